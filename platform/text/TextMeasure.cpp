/*
 * Each function shapes the text once in the font's face through shapeText and scales the em-unit
 * results by the font's point size. measureLine keeps only the totals, while inkBounds and
 * layoutGlyphs walk the shaped glyphs with a pen. In every function the kern is added once per
 * cluster, so the three agree on where each character ends.
 */
#include "platform/text/TextMeasure.h"

#include <algorithm>
#include <limits>

#include "platform/text/ShapedText.h"

namespace txt {

LineMetrics measureLine(const Font& font, std::u16string_view text, double kern, TextDirection direction) {
    auto shaped = shapeText(font.face(), text, direction);
    const double size = font.pointSize();
    LineMetrics metrics;
    // Worked example: an advance of 2.5 em at 12 pt, with kern 1 over 3 clusters, gives 30 + 3 =
    // 33 points.
    metrics.width = shaped->advance * size + kern * shaped->clusterCount;
    metrics.ascent = shaped->ascender * size;
    // The descender is negated so that descent comes out as a distance below the baseline, which
    // LineMetrics requires to be >= 0.
    metrics.descent = -shaped->descender * size;
    metrics.leading = shaped->leading * size;
    return metrics;
}

gfx::Rect inkBounds(const Font& font, std::u16string_view text, double kern, TextDirection direction) {
    auto shaped = shapeText(font.face(), text, direction);
    const double size = font.pointSize();
    // The pen runs in em units with the kern converted, so the union is scaled once at the end.
    const double kernEm = size != 0 ? kern / size : 0;
    double pen = 0;
    // The union starts empty, at plus and minus infinity, so the first glyph box replaces it.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    for (const ShapedGlyph& glyph : shaped->glyphs) {
        if (!glyph.box.empty()) {
            const double x = pen + glyph.xOffset, y = glyph.yOffset;
            x0 = std::min(x0, x + glyph.box.x0);
            y0 = std::min(y0, y + glyph.box.y0);
            x1 = std::max(x1, x + glyph.box.x1);
            y1 = std::max(y1, y + glyph.box.y1);
        }
        // The pen moves for every glyph, including glyphs without a box such as spaces, so later
        // glyphs keep their places.
        pen += glyph.advance + (glyph.endsCluster ? kernEm : 0);
    }
    // If no glyph had a box, x1 is still minus infinity. That case, and ink with no width, returns
    // the empty rectangle.
    if (!(x1 > x0)) return {};
    return gfx::Rect{{x0 * size, y0 * size}, {(x1 - x0) * size, (y1 - y0) * size}};
}

GlyphRun layoutGlyphs(const Font& font, std::u16string_view text, double kern, TextDirection direction) {
    auto shaped = shapeText(font.face(), text, direction);
    const double size = font.pointSize();
    GlyphRun run;
    run.glyphs.reserve(shaped->glyphs.size());
    double pen = 0;
    for (const ShapedGlyph& shapedGlyph : shaped->glyphs) {
        Glyph glyph;
        glyph.face = shapedGlyph.face;
        glyph.backing = shapedGlyph.backing;
        glyph.glyph = shapedGlyph.glyph;
        glyph.cluster = shapedGlyph.cluster;
        // x is the pen position before this glyph's own advance.
        glyph.x = pen;
        // The kern goes only on the glyph that ends a cluster, so a cluster of several glyphs gets
        // it once, as in measureLine.
        glyph.advance = shapedGlyph.advance * size + (shapedGlyph.endsCluster ? kern : 0);
        glyph.xOffset = shapedGlyph.xOffset * size;
        glyph.yOffset = shapedGlyph.yOffset * size;
        if (!shapedGlyph.box.empty()) {
            const EmBox& box = shapedGlyph.box;
            glyph.ink = gfx::Rect{{box.x0 * size, box.y0 * size},
                                  {(box.x1 - box.x0) * size, (box.y1 - box.y0) * size}};
        }
        pen += glyph.advance;
        run.glyphs.push_back(glyph);
    }
    run.width = pen;
    return run;
}

} // namespace txt
