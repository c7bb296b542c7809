// The font registry asks fontconfig for fonts by name; fontconfig keeps its configuration and
// caches for the life of the process, which LeakSanitizer would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
