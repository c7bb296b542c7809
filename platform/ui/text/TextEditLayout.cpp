/*
 * Builds a line model of the text once, in the constructor: where each line starts and ends in the
 * text, its vertical position, its aligned x and its shaped glyph run. All caret, hit-test,
 * selection and drawing queries then read only that model. lineIndexOf maps an index to a line by
 * line starts, xOnLine maps an index to an x through the run's glyph clusters, and indexOnLine
 * reverses that by trying each grapheme boundary. Any change of text, font, alignment or width
 * needs a new layout. Without a font there are no lines, and the queries fall back to zero or
 * empty results.
 */
#include "platform/ui/text/TextEditLayout.h"

#include "platform/text/TextDrawing.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/text/TextBoundaries.h"

#include <algorithm>
#include <cmath>

namespace ui {

TextEditLayout::TextEditLayout(std::u16string_view text, txt::FontPtr font, txt::TextAlignment alignment,
                               double width, bool wraps)
    : m_text(text)
    , m_font(std::move(font)) {
    // With no font nothing is measured, so m_lines stays empty and m_size stays zero; m_text is
    // still kept.
    if (!m_font) return;
    // Only a finite, positive width aligns or breaks lines; for example, infinity or 0 leaves
    // every line at x 0.
    const bool limited = std::isfinite(width) && width > 0;
    txt::TextAttributes attributes;
    attributes.font = m_font;
    attributes.paragraphStyle.lineBreakMode =
        wraps ? txt::LineBreakMode::WordWrapping : txt::LineBreakMode::Clipping;
    txt::AttributedString string(m_text, attributes);
    // The width is given to the breaker only when wrapping with a limited width; otherwise 0 is
    // passed.
    txt::TextLayout layout(string, wraps && limited ? width : 0);

    std::vector<txt::LayoutLine> lines = layout.lines();
    // An empty text gets no lines from the layout, so one empty line with the font's metrics and
    // start = end = 0 is added to give the caret a place and the text a height.
    if (lines.empty()) {
        txt::LayoutLine empty;
        txt::LineMetrics metrics = txt::measureLine(*m_font, {});
        empty.ascent = metrics.ascent;
        empty.descent = metrics.descent;
        empty.leading = metrics.leading;
        lines.push_back(empty);
    }
    double top = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const txt::LayoutLine& from = lines[i];
        Line line;
        line.start = from.start;
        line.end = from.end;
        // A line that wraps onto the next gives its end position to the next line's start.
        const bool softWrap = i + 1 < lines.size() && lines[i + 1].start == from.end && from.end > from.start;
        line.lastCaret = softWrap ? previousGraphemeBoundary(m_text, from.end) : from.end;
        // True only when the line stops at a separator: it is not wrapped and does not reach the
        // end of the text. selectionRects draws the sliver from this.
        line.endsInBreak = !softWrap && from.end < m_text.size();
        line.top = top;
        line.ascent = from.ascent;
        line.height = from.height();
        // Each line is shaped on its own from x 0, so glyph clusters are offsets from line.start.
        line.run =
            txt::layoutGlyphs(*m_font, std::u16string_view(m_text).substr(from.start, from.end - from.start),
                              0, from.direction);
        if (limited) {
            // Free space is clamped at 0, so a line wider than the width stays at x 0 instead of
            // moving left. The default case leaves every other alignment at x 0.
            double free = std::max(0.0, width - from.width);
            switch (alignment) {
            case txt::TextAlignment::Center:
                line.x = free / 2;
                break;
            case txt::TextAlignment::Right:
                line.x = free;
                break;
            default:
                break;
            }
        }
        top += line.height;
        // The width includes the alignment offset, so a centred line counts from 0 to its right
        // edge.
        m_size.width = std::max(m_size.width, line.x + from.width);
        m_lines.push_back(std::move(line));
    }
    m_size.height = top;
}

// Finds the last line whose start is at or before index, by a full scan. Lines are in text order,
// so a position shared by a soft wrap goes to the later line, and an index past the text falls on
// the last line.
size_t TextEditLayout::lineIndexOf(size_t index) const {
    size_t found = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].start <= index) found = i;
    }
    return found;
}

double TextEditLayout::xOnLine(const Line& line, size_t index) const {
    // The offset from the line start is clamped at 0, so an index before line.start maps to the
    // line's left edge.
    const size_t offset = index - std::min(index, line.start);
    for (const txt::Glyph& glyph : line.run.glyphs) {
        // Takes the first glyph whose cluster is at or after the offset; for example, with
        // clusters 0, 1 and 3, offset 2 gets the x of the glyph at cluster 3. Past every glyph,
        // the end of the run is used.
        if (glyph.cluster >= offset) return line.x + glyph.x;
    }
    return line.x + line.run.width;
}

// Compares line.start and every grapheme boundary up to lastCaret. The strict comparison keeps the
// earliest index on ties, and the slice keeps a wrapped line's shared end position off this line.
size_t TextEditLayout::indexOnLine(const Line& line, double x) const {
    size_t best = line.start;
    double bestDistance = std::abs(xOnLine(line, line.start) - x);
    const auto slice = std::u16string_view(m_text).substr(line.start, line.lastCaret - line.start);
    for (size_t offset : txt::graphemeBoundaries(slice)) {
        const double distance = std::abs(xOnLine(line, line.start + offset) - x);
        if (distance < bestDistance) {
            best = line.start + offset;
            bestDistance = distance;
        }
    }
    return best;
}

gfx::Rect TextEditLayout::caretRect(size_t index) const {
    if (m_lines.empty()) return {};
    const Line& line = m_lines[lineIndexOf(index)];
    // Indices at the separator or beyond are clamped to line.end, so the caret sits at the end of
    // the line.
    return {xOnLine(line, std::min(index, line.end)), line.top, 0, line.height};
}

size_t TextEditLayout::indexAtPoint(gfx::Point point) const {
    if (m_lines.empty()) return 0;
    size_t i = 0;
    // Scans from the top: a point above the text lands on the first line, and one below it on the
    // last.
    while (i + 1 < m_lines.size() && point.y >= m_lines[i].top + m_lines[i].height)
        ++i;
    return indexOnLine(m_lines[i], point.x);
}

std::vector<gfx::Rect> TextEditLayout::selectionRects(TextRange range) const {
    std::vector<gfx::Rect> rects;
    if (range.empty()) return rects;
    for (const Line& line : m_lines) {
        // Clamps the range to this line's span.
        size_t a = std::max(range.location, line.start), b = std::min(range.end(), line.end);
        // A selected line break shows as a sliver, so a selected empty line can be seen.
        const bool takesBreak = line.endsInBreak && range.location <= line.end && range.end() > line.end;
        if (a > b || (a == b && !takesBreak)) continue;
        double x0 = xOnLine(line, a), x1 = xOnLine(line, b);
        // The sliver is a quarter of the font's point size wide.
        if (takesBreak) x1 += m_font ? m_font->pointSize() / 4 : 0;
        rects.push_back({x0, line.top, x1 - x0, line.height});
    }
    return rects;
}

size_t TextEditLayout::lineStart(size_t index) const {
    return m_lines.empty() ? 0 : m_lines[lineIndexOf(index)].start;
}

size_t TextEditLayout::lineEnd(size_t index) const {
    return m_lines.empty() ? 0 : m_lines[lineIndexOf(index)].lastCaret;
}

size_t TextEditLayout::indexAbove(size_t index, double x) const {
    size_t i = lineIndexOf(index);
    // Up from the first line goes to the start of the text.
    if (i == 0) return 0;
    return indexOnLine(m_lines[i - 1], x);
}

size_t TextEditLayout::indexBelow(size_t index, double x) const {
    size_t i = lineIndexOf(index);
    // Down from the last line goes to the end of the text.
    if (i + 1 >= m_lines.size()) return m_text.size();
    return indexOnLine(m_lines[i + 1], x);
}

void TextEditLayout::draw(gfx::Context& context, gfx::Point origin, const gfx::Color& color) const {
    if (!m_font) return;
    for (const Line& line : m_lines) {
        // Empty lines have no glyphs to draw.
        if (line.run.glyphs.empty()) continue;
        // The run is drawn on its baseline: the line's top plus its ascent, shifted by the line's
        // alignment offset and by origin.
        txt::drawGlyphRun(context, *m_font, line.run, {origin.x + line.x, origin.y + line.top + line.ascent},
                          color);
    }
}

} // namespace ui
