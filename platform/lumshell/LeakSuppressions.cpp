// fontconfig, which Qt loads for its fonts, keeps caches that it never frees,
// and so does the D-Bus library that Qt's X11 platform talks to the desktop
// through; the leak checker of sanitizer builds must not count them as ours.
// Weak, so that a program with suppressions of its own keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
