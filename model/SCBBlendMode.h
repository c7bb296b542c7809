#pragma once
// The blend-mode numbers shared by overlays, overlay items and the image pipeline; archives keep
// them as 32-bit integers, so a record read back may hold a number outside the list. Their names
// are also the words an overlay file name carries ("Dust-SCBBlendModeScreen.jpg").

#include <cstdint>
#include <string_view>

enum SCBBlendMode : std::int32_t {
    SCBBlendModeNormal = 0,
    SCBBlendModeScreen = 1,
    SCBBlendModeOverlay = 2,
    SCBBlendModeLighten = 3,
    SCBBlendModeLuminosity = 4,
    SCBBlendModeColor = 5,
    SCBBlendModeMultiply = 6,
    SCBBlendModeDivide = 7,
    SCBBlendModeSoftLight = 8,
};

// "SCBBlendModeNormal" ... "SCBBlendModeSoftLight"; the empty text for a number outside the list.
std::string_view SCBBlendModeName(SCBBlendMode mode);
