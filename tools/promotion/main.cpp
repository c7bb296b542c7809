// scriblo_promotion OUTPUT_FOLDER
// Draws the promotion screen's background and close cross and encodes its looping clip.

#include "Promotion.h"
#include "tools/support/ToolSupport.h"

#include <cstdio>

int main(int argc, char** argv) {
    const auto output = toolsupport::outputFolder(argc, argv);
    if (!output) return 2;
    const std::filesystem::path& folder = *output;
    bool ok = promotion::writeBackground(folder);
    ok = promotion::writeCrossIcon(folder) && ok;
    ok = promotion::writeClip(folder) && ok;
    if (!ok) std::fprintf(stderr, "scriblo_promotion: could not write every file into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
