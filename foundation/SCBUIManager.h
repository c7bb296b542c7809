#pragma once
// The theme: the application's font at a size and the seven theme colours.

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"

#include <optional>

// The colours of colorWithType.
enum SCBColorType : int {
    SCBColorTypeNearBlack = 0, // #080705
    SCBColorTypeDarkSlate = 1, // #40434E
    SCBColorTypeOffWhite = 2,  // #EDF2F3
    SCBColorTypeLightGrey = 3,
    SCBColorTypeRed = 4, // #EB2541
    SCBColorTypeWhite = 5,
    SCBColorTypeBlack = 6,
};

inline constexpr const char* kSCBApplicationFontName = "QuorvelAlternateGotNo3D";

class SCBUIManager {
public:
    // The application font at that size; nullptr when its font file is missing.
    static txt::FontPtr fontWithSize(double pointSize);
    // The theme colour; none for a type outside 0..6.
    static std::optional<gfx::Color> colorWithType(int type);
};
