#pragma once
// ShapedText is one line of text shaped by HarfBuzz, in em units, so one shaping serves every
// size. The line is put in visual order by the bidirectional algorithm, from its paragraph's
// direction (TextDirection.h), and split into runs of one
// script; a run whose letters the font lacks is set whole (its spaces and punctuation too) in one
// fallback face, an emoji sequence in a face that has it, and each run is shaped with its face. Measuring and
// drawing both start from it, so what is measured is what is drawn. shapeText() keeps recent results of
// texts of a line's length, because the text-style engine measures the same line dozens of times
// while it searches a size.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/FontFace.h"
#include "platform/text/TextDirection.h"

namespace txt {

struct ShapedGlyph {
    const FontFace* face = nullptr;
    const FontFace* backing = nullptr; // the Tiles or Tape face whose backing lies under the glyph
    uint32_t glyph = 0;
    uint32_t cluster = 0; // UTF-16 index of the first character the glyph comes from
    double advance = 0;   // em
    double xOffset = 0;   // em
    double yOffset = 0;   // em, y up
    EmBox box;            // outline box relative to the glyph's origin, em, y up
    bool endsCluster = false;
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs; // in visual order
    double advance = 0;              // em, the sum of the advances
    int clusterCount = 0;            // where the kerning attribute adds its extra advance
    double ascender = 0;             // em, the largest of the faces used
    double descender = 0;            // em, the lowest of the faces used (< 0)
    double leading = 0;              // em
};

// Never null; an empty text gives no glyphs and the face's own metrics.
std::shared_ptr<const ShapedText> shapeText(const FontFace& face, std::u16string_view text,
                                            TextDirection direction = TextDirection::Natural);

// Forgets every cached shaping (tests and benchmarks).
void clearShapingCache();

// The UTF-16 units shaped so far (not those answered from the cache), across all threads: what
// measuring and drawing text has cost, for tests and benchmarks.
size_t shapedTextUnits();

} // namespace txt
