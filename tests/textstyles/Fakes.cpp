/*
 * Fake measurer whose ink width grows linearly with size and trimmed length, with per-font
 * factors.
 */
#include "Fakes.h"

#include "textstyles/SCBTextUtilities.h"

SCBInkRect LinearMeasurer::inkBounds(std::string_view text, const std::string& name, double size,
                                     double kerning) {
    ++inkCalls;
    const auto ink = slabtext::trimmed(text);
    const auto units = static_cast<double>(slabtext::utf16Length(ink));
    if (units == 0) return {};
    const auto it = widthFactor.find(name);
    const double factor = it == widthFactor.end() ? 0.5 : it->second;
    // Example: "HELLO" at size 10, factor 0.5, kerning 1 gives width 10 x 0.5 x 5 + 1 x 4 = 29,
    // height 7.
    return {0, 0, size * factor * units + kerning * (units - 1), size * 0.7};
}
