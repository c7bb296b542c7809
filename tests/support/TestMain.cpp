// The main() of every test program: the test thread is the main thread, and every program runs with
// its own empty data folder so no test reads or writes the user's files.

#include "platform/core/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Fontconfig keeps its configuration and caches for the life of the process and loses a few hundred
// bytes once while parsing its files; that is not ours, and every program that opens a font shows it.
// Likewise D-Bus, which SDL opens for the desktop's input methods and screen saver.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    core::RunLoop::main().bindToCurrentThread();
    testing_support::TempDir home;
    setenv("SCRIBLO_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    return RUN_ALL_TESTS();
}
