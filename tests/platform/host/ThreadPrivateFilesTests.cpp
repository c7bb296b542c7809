#include "platform/host/ThreadPrivateFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <future>
#include <stdio_ext.h>
#include <thread>

namespace {

// How a file opened now through the fopen that the libraries bind to (looked up as the dynamic
// linker does for them) is locked.
int lockingOfANewFile() {
    using Open = FILE* (*)(const char*, const char*);
    auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "fopen"));
    FILE* file = open ? open("/dev/null", "r") : nullptr;
    if (!file) return -1;
    const int locking = __fsetlocking(file, FSETLOCKING_QUERY);
    std::fclose(file);
    return locking;
}

} // namespace

// Only files opened on a thread while it holds a scope leave the locking to their caller: not those
// of another thread meanwhile, nor the thread's own after the scope; a nested scope ending does not
// end the outer one.
TEST(ThreadPrivateFiles, OnlyTheScopedThreadsFilesAreOpenedWithoutLocking) {
    std::promise<void> opened, checked;
    int inScope = 0, afterNested = 0, afterScope = 0;
    std::thread reader([&] {
        {
            host::ThreadPrivateFiles scope;
            inScope = lockingOfANewFile();
            { host::ThreadPrivateFiles nested; }
            afterNested = lockingOfANewFile();
            opened.set_value();
            checked.get_future().wait();
        }
        afterScope = lockingOfANewFile();
    });
    opened.get_future().wait();
    EXPECT_EQ(lockingOfANewFile(), FSETLOCKING_INTERNAL) << "another thread meanwhile";
    checked.set_value();
    reader.join();
    EXPECT_EQ(inScope, FSETLOCKING_BYCALLER);
    EXPECT_EQ(afterNested, FSETLOCKING_BYCALLER);
    EXPECT_EQ(afterScope, FSETLOCKING_INTERNAL);
}
