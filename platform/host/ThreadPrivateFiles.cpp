#include "platform/host/ThreadPrivateFiles.h"

#include <cstdio>
#include <dlfcn.h>
#include <stdio_ext.h>

namespace {

thread_local bool t_privateFiles = false;

using OpenFunction = FILE* (*)(const char*, const char*);

OpenFunction nextOpen() {
    static const OpenFunction next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "fopen"));
    return next;
}

} // namespace

// The program's fopen, which every library's call reaches (the program exports it): the C library's
// (or the sanitizer's in front of it), with the locking left to the caller on a thread that holds a
// ThreadPrivateFiles.
extern "C" FILE* fopen(const char* path, const char* mode) {
    OpenFunction open = nextOpen();
    if (!open) return nullptr;
    FILE* file = open(path, mode);
    if (file && t_privateFiles) __fsetlocking(file, FSETLOCKING_BYCALLER);
    return file;
}

namespace host {

ThreadPrivateFiles::ThreadPrivateFiles()
    : m_outer(!t_privateFiles) {
    t_privateFiles = true;
}

ThreadPrivateFiles::~ThreadPrivateFiles() {
    if (m_outer) t_privateFiles = false;
}

} // namespace host
