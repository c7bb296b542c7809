#pragma once
// Measuring one line of text in one font: the whole text is shaped as a single line, never
// wrapped. `kern` is the kerning attribute: extra advance in points after every character
// (cluster), on top of the font's own pair kerning, which is always applied (a kern of 0 keeps
// it). `direction` is the direction of the paragraph the line belongs to. Everything scales with the
// font size exactly: shapes are unhinted outlines.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/text/Font.h"
#include "platform/text/TextDirection.h"

namespace txt {

// The typographic size of a line. ascent and descent are distances above and below the baseline
// (both >= 0), the largest among the faces the line uses.
struct LineMetrics {
    double width = 0; // the advances plus the kern after every character
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double height() const { return ascent + descent + leading; }
};

LineMetrics measureLine(const Font& font, std::u16string_view text, double kern = 0,
                        TextDirection direction = TextDirection::Natural);

// The ink of a line: the union of the glyphs' outline boxes at their pen positions, in points,
// y up, relative to the line's origin on the baseline. origin.y is the bottom of the ink (negative
// with descenders). Glyphs without an outline add nothing; no ink gives {0, 0, 0, 0}.
gfx::Rect inkBounds(const Font& font, std::u16string_view text, double kern = 0,
                    TextDirection direction = TextDirection::Natural);

// One glyph of a shaped line, in points, for code that places glyphs itself (text on an arc).
struct Glyph {
    const FontFace* face = nullptr;    // the font's face, or the face that stands in for a character
    const FontFace* backing = nullptr; // the Tiles or Tape face whose backing is drawn under it
    uint32_t glyph = 0;
    uint32_t cluster = 0; // UTF-16 index of its first character
    double x = 0;         // pen position from the line's origin
    double advance = 0;   // the glyph's own advance plus the kern if it ends a character
    double xOffset = 0;   // from the pen position
    double yOffset = 0;   // y up
    gfx::Rect ink;        // outline box relative to the glyph's origin (pen + offsets), y up
};

struct GlyphRun {
    std::vector<Glyph> glyphs;
    double width = 0; // the sum of the advances, trailing spaces included
};

GlyphRun layoutGlyphs(const Font& font, std::u16string_view text, double kern = 0,
                      TextDirection direction = TextDirection::Natural);

} // namespace txt
