// Fontconfig 2.14 loses a few hundred bytes once while it parses its configuration files; that is
// not ours to fix, and every program that loads the configuration shows it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
