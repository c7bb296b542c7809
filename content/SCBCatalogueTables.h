#pragma once
// The fixed tables behind the built-in catalogues: the overlay table, the colour tables and the
// watermark font table. Colours are six-digit hexadecimal strings here; SCBContentManager turns
// them into colours.

#include "model/SCBBlendMode.h"

#include <string>
#include <vector>

struct SCBOverlayTableEntry {
    std::string identifier;
    std::string name;
    std::string packName;
    std::string thumbnailName; // resource file name, "Bokeh_3_thumbnail.jpg"
    std::string fileName;      // "Bokeh_3.jpg"; empty for the two entries built with their item
    std::string readyItemFile; // "BrokenGlass_1.png" for the two ready entries, else empty
    SCBBlendMode readyItemBlendMode = SCBBlendModeNormal; // blend mode of the ready item
    SCBBlendMode blendMode = SCBBlendModeNormal; // of the item made later; Normal for the ready entries
};

// The 99 overlays in display order.
const std::vector<SCBOverlayTableEntry>& SCBOverlayTable();

// The background palette: 203 upper-case colours, the six greys first.
const std::vector<std::string>& SCBBackgroundPaletteHexes();

// Colour entries: each entry is one colour or a few shown as bands.
using SCBColorEntryHexes = std::vector<std::string>;
const std::vector<SCBColorEntryHexes>& SCBSingleColorEntries();   // 67, lower case
const std::vector<SCBColorEntryHexes>& SCBMultipleColorEntries(); // 40: 15 of two colours, then 25 of three

struct SCBFontTableEntry {
    const char* name; // nullptr for the fonts that are never listed
    const char* postScriptName;
    bool curvable, ribbonable, leftRightItemable, alwaysUpperCase, alwaysLowerCase;
};

// The 86 watermark fonts in making order.
const std::vector<SCBFontTableEntry>& SCBWatermarkFontTable();
