// The entry point of the scriblo executable.

#include "app/SCBArchiveClasses.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <cstdio>

int main(int, char**) {
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    std::puts("Scriblo: there is no window yet.");
    return 0;
}
