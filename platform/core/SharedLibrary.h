#pragma once
// A library opened on first use rather than at start: the picture codecs, network and video
// libraries that the first frame does not need bring dozens of further libraries with them, each
// with its relocations and initialisers. The code that uses one opens it by the file name the build
// found (see cmake/Dependencies.cmake) and binds the functions it calls, declared by the library's
// own headers.

#include "platform/core/Error.h"

#include <string>

namespace core {

class SharedLibrary {
public:
    // Opens the library for the rest of the process (an open library is never closed).
    static Result<SharedLibrary> open(const std::string& fileName);

    // Binds `function` to the library's function `name`; false when the library has none.
    template <typename Function> bool bind(Function*& function, const char* name) const {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }
    const std::string& fileName() const { return m_fileName; }

private:
    SharedLibrary(void* handle, std::string fileName)
        : m_handle(handle)
        , m_fileName(std::move(fileName)) {}
    void* symbol(const char* name) const;

    void* m_handle = nullptr;
    std::string m_fileName;
};

// The error of a library whose functions could not all be bound.
Error missingLibraryFunction(const SharedLibrary& library);

} // namespace core
