/*
 * Opens shared libraries with dlopen and looks up their functions with dlsym. Every failure
 * becomes a platform error that carries the same code and the library's file name.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace core {

namespace {

constexpr int kLibraryError = 40;

} // namespace

Result<SharedLibrary> SharedLibrary::open(const std::string& fileName) {
    // An empty name would open the program itself.
    if (fileName.empty()) return platformError(kLibraryError, "No library name given");
    // RTLD_NOW resolves all of the library's undefined symbols here, so a missing dependency fails
    // at open instead of at a later call. RTLD_LOCAL keeps its symbols from resolving those of
    // libraries loaded afterwards.
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, hence the fallback text.
        const char* reason = dlerror();
        return platformError(kLibraryError, "The library " + fileName +
                                                " cannot be loaded: " + (reason ? reason : "not found"));
    }
    return SharedLibrary(handle, fileName);
}

void* SharedLibrary::symbol(const char* name) const {
    // Null when the library has no such symbol, which bind reports as false.
    return dlsym(m_handle, name);
}

Error missingLibraryFunction(const SharedLibrary& library) {
    return platformError(kLibraryError,
                         "The library " + library.fileName() + " lacks a function this program uses");
}

} // namespace core
