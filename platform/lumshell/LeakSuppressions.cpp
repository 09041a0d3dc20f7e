// fontconfig, which Qt loads for its fonts, keeps caches that it never frees;
// the leak checker of sanitizer builds must not count them as ours. Weak, so
// that a program with suppressions of its own keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
