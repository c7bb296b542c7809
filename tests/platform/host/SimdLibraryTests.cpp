#include "platform/core/Dispatch.h"
#include "platform/gfx/SimdLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <hwy/targets.h>

namespace {

bool simdLibraryLoaded() {
    void* handle = dlopen(SCRIBLO_SONAME_HWY, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

[[noreturn]] void openSoonAndDispatch() {
    if (simdLibraryLoaded()) std::exit(2); // loaded at exec
    gfx::openSimdLibrarySoon();
    core::WorkerPool::shared().waitIdle();
    if (!simdLibraryLoaded()) std::exit(3);
    std::exit(hwy::SupportedTargets() != 0 ? 0 : 4);
}

} // namespace

// The program (here a test program that, like it, links the pixel kernels but not the SIMD library)
// starts without the SIMD library; a start's early call opens it on a worker, and the dispatch then
// answers from it. A process of its own: nothing may have dispatched before.
TEST(SimdLibraryDeathTest, OpenedOnAWorkerNotAtExec) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openSoonAndDispatch(), testing::ExitedWithCode(0), "");
}
