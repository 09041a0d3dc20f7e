// fontconfig, which Qt loads for its fonts, keeps caches that it never frees;
// the leak checker of sanitizer builds must not count them as ours. Weak, so
// that the shell's copy or a program's own suppressions take precedence.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
