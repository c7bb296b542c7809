#pragma once
// The theme: the application's font at a size and the seven theme colours.

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"

#include <cstdint>
#include <optional>

// The theme colours, by the numbers colorWithType takes.
enum class SCBColorType : std::int32_t {
    NearBlack = 0, // #080705
    DarkSlate = 1, // #40434E
    OffWhite = 2,  // #EDF2F3
    LightGrey = 3,
    Red = 4, // #EB2541
    White = 5,
    Black = 6,
};

inline constexpr const char* kSCBApplicationFontName = "QuorvelAlternateGotNo3D";

class SCBUIManager {
public:
    // The application font at that size; nullptr when its font file is missing.
    static txt::FontPtr fontWithSize(double pointSize);
    // The theme colour of a type; every screen asks by name.
    static gfx::Color colorWithType(SCBColorType type);
    // The theme colour of a number read from outside the code (a stored or configured value);
    // none for a number outside 0..6.
    static std::optional<gfx::Color> colorWithType(std::int32_t type);
};
