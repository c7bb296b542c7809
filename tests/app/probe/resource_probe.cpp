// Prints where a resource is found (or nothing), for the installation test: copied into an
// installed bin folder, it resolves resources as the installed program does.

#include "platform/core/Resources.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    auto path = core::Resources::pathForResource(argv[1], argv[2]);
    if (!path) return 1;
    std::printf("%s\n", path->c_str());
    return 0;
}
