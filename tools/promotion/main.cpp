// scriblo_promotion OUTPUT_FOLDER
// Draws the promotion screen's background and close cross and encodes its looping clip.

#include "Promotion.h"

#include <cstdio>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = promotion::writeBackground(folder);
    ok = promotion::writeCrossIcon(folder) && ok;
    ok = promotion::writeClip(folder) && ok;
    if (!ok) std::fprintf(stderr, "scriblo_promotion: could not write every file into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
