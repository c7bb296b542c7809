/*
 * Defines hwy::GetChosenTarget and hwy::SupportedTargets as forwarders through function pointers
 * that highway() binds from the shared library on its first call, and openSimdLibrarySoon makes
 * that first call on a background worker. The bindings sit in a function-local static, so C++ runs
 * the binding once even when several threads reach it together.
 */
#include "platform/gfx/SimdLibrary.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"

#include <hwy/targets.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct Highway {
    hwy::ChosenTarget& (*chosenTarget)() = nullptr;
    int64_t (*supportedTargets)() = nullptr;
};

// The library's functions, bound once; a program without the library cannot draw and ends.
const Highway& highway() {
    static const Highway functions = [] {
        Highway bound;
        auto library = core::SharedLibrary::open(SCRIBLO_SONAME_HWY);
        if (!library.ok()) {
            core::log(library.error().description);
            std::abort();
        }
        // The strings are the exported C++ symbol names of the two functions; failing to bind
        // either is as fatal as the library being absent.
        if (!library->bind(bound.chosenTarget, "_ZN3hwy15GetChosenTargetEv") ||
            !library->bind(bound.supportedTargets, "_ZN3hwy16SupportedTargetsEv")) {
            core::log(core::missingLibraryFunction(*library).description);
            std::abort();
        }
        return bound;
    }();
    return functions;
}

} // namespace

namespace hwy {

ChosenTarget& GetChosenTarget() {
    return highway().chosenTarget();
}

int64_t SupportedTargets() {
    return highway().supportedTargets();
}

} // namespace hwy

namespace gfx {

void openSimdLibrarySoon() {
    core::dispatchBackground([] { (void)highway(); });
}

} // namespace gfx
