#pragma once
// The data of one line of a slab of text: everything about the line that is drawn at random or
// measured. The element view builds the line's views from it alone, and it is archived with the
// instance. Optional members are the keys that only some lines have.

#include "platform/gfx/Color.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SCBSlabLineData {
    std::int32_t index = 0; // position in the whole text + 10; the tag of the line's view
    std::string text;       // after the font's case rule and the character substitution
    SCBConstFontPtr font;
    std::optional<gfx::Color> color;
    bool placesLeftRightItems = false;
    std::uint32_t leftRightItemIndex = 0; // unchecked draw below the side-item count
    bool placesSeparatorLine = false;
    std::uint32_t separatorLineIndex = 0; // unchecked draw below the separator count
    SCBSlabRibbonPtr ribbon;
    std::optional<std::vector<std::string>> phrases;
    // The fonts (PostScript names) a blocked or ornamented line's phrases are set in, in the order
    // its block sets them, once the block was first built and drew them: every later build (the
    // design opened again, the styles history's picture) sets the phrases in them again. None
    // before, and in archives of earlier builds.
    std::optional<std::vector<std::string>> phraseFonts;
    std::optional<std::uint32_t> twoLinesOnLeft;
    bool multilineBlockedText = false;
    bool multilineOrnamentedText = false;
    std::optional<std::uint32_t> ornamentOnLeftSide;
    std::optional<std::string> blockedLineOrnamentImageName;
    std::optional<float> skewingAngle;
    std::optional<std::vector<double>> letterRotationAngles;
    float fontSize = 0;
    double lineWidth = 0;
    double lineHeight = 0;
};
