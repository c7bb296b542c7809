#pragma once
// Drawing shaped text with Cairo. Glyphs are drawn unhinted, at exactly the positions measuring
// uses (TextMeasure.h), so the drawn ink is the measured ink. Points are in the context's user
// space, y down; each call leaves the context's state as it found it (the path excepted for
// appendGlyphPath).

#include <string_view>

#include "platform/text/Geometry.h"
#include "platform/text/TextMeasure.h"

typedef struct _cairo cairo_t;

namespace txt {

// One line with its baseline origin at `baseline`.
void drawText(cairo_t* cr, const Font& font, std::u16string_view text, Point baseline, const Color& color,
              double kern = 0);
void drawGlyphRun(cairo_t* cr, const Font& font, const GlyphRun& run, Point baseline, const Color& color);

// A single glyph with its origin (pen position on the baseline, before the glyph's offsets) at
// `origin`. Draw it under a rotation to set glyphs on a curve.
void drawGlyph(cairo_t* cr, const Font& font, const Glyph& glyph, Point origin, const Color& color);
// Adds the glyph's outline to the current path.
void appendGlyphPath(cairo_t* cr, const Font& font, const Glyph& glyph, Point origin);

} // namespace txt
