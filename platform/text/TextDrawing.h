#pragma once
// Drawing shaped text. Glyphs are filled as unhinted outlines at exactly the positions measuring
// uses (TextMeasure.h), so the drawn ink is the measured ink. Points are in the context's user
// space, y down; the context's global alpha and blend mode apply, and its state is left as it was.

#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"
#include "platform/text/TextMeasure.h"

typedef struct _cairo cairo_t;

namespace txt {

// One line with its baseline origin at `baseline`.
void drawText(gfx::Context& context, const Font& font, std::u16string_view text, gfx::Point baseline,
              const gfx::Color& color, double kern = 0, TextDirection direction = TextDirection::Natural);
void drawGlyphRun(gfx::Context& context, const Font& font, const GlyphRun& run, gfx::Point baseline,
                  const gfx::Color& color);

// A single glyph with its origin (pen position on the baseline, before the glyph's offsets) at
// `origin`. Draw it under a rotation to set glyphs on a curve.
void drawGlyph(gfx::Context& context, const Font& font, const Glyph& glyph, gfx::Point origin,
               const gfx::Color& color);
// The glyph's outline placed the same way. For a face that cuts its letters out of tiles or tape,
// the backing comes first and the letter after it: fill it with the even-odd rule.
gfx::Path glyphPath(const Font& font, const Glyph& glyph, gfx::Point origin);

// For code that draws with Cairo directly (the colour's alpha is used as given).
void drawGlyphRun(cairo_t* cr, const Font& font, const GlyphRun& run, gfx::Point baseline,
                  const gfx::Color& color);

} // namespace txt
