// Built into the program only in the sanitizer build. The desktop bus library, which SDL opens for
// the desktop's input methods and screen saver, keeps one buffer for the life of the process and
// never frees it; without this every quit of a sanitizer build would report it as a leak and end
// with a failure status. Nothing else is suppressed.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
