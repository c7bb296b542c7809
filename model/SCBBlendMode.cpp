/*
 * Names a blend mode by indexing a table laid out in enum order, so entry i must be the name of
 * value i.
 */
#include "model/SCBBlendMode.h"

#include <array>

std::string_view SCBBlendModeName(SCBBlendMode mode) {
    static constexpr std::array<std::string_view, 9> kNames = {
        "SCBBlendModeNormal",   "SCBBlendModeScreen",     "SCBBlendModeOverlay",
        "SCBBlendModeLighten",  "SCBBlendModeLuminosity", "SCBBlendModeColor",
        "SCBBlendModeMultiply", "SCBBlendModeDivide",     "SCBBlendModeSoftLight",
    };
    // An archived number that is negative or past 8 gets the empty view instead of an out-of-range
    // read.
    if (mode < 0 || static_cast<std::size_t>(mode) >= kNames.size()) return {};
    return kNames[static_cast<std::size_t>(mode)];
}
