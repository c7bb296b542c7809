#pragma once
// TextLayout breaks an attributed string into lines within a width: paragraphs end at line and
// paragraph separators; word wrapping breaks at Unicode line-break opportunities and splits a word
// that does not fit on a line of its own between characters; character wrapping breaks between
// any two characters; clipping and the truncating modes keep each paragraph on one line. A line's
// width leaves out its trailing white space; its height is the largest ascent, descent and
// leading of the fonts it uses. Every line takes its paragraph's direction: the paragraph style's,
// or that of the paragraph's first strong character. Nothing is rounded.

#include <limits>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Geometry.h"
#include "platform/text/AttributedString.h"

namespace txt {

struct LayoutLine {
    size_t start = 0; // UTF-16 range of the line, its trailing spaces included, its separator not
    size_t end = 0;
    double top = 0; // from the top of the text, y down
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    // The paragraph's: every line of a paragraph is ordered from its direction.
    TextDirection direction = TextDirection::Natural;
    // Word wrapping split a word too wide for a line of its own: the line ends inside it.
    bool splitsWord = false;
    double height() const { return ascent + descent + leading; }
};

class TextLayout {
public:
    // A width that is not positive or not finite means no limit.
    TextLayout(const AttributedString& text, double maxWidth);

    const std::vector<LayoutLine>& lines() const { return m_lines; }
    // The widest line and the sum of the line heights.
    gfx::Size size() const { return m_size; }

private:
    std::vector<LayoutLine> m_lines;
    gfx::Size m_size;
};

// The bounding rectangle of the text laid out within `size.width`, with its origin at {0, 0}
// (the line-fragment origin); the height is not limited.
gfx::Rect boundingRect(const AttributedString& text, gfx::Size size);

// Draws the text as a single line (no wrapping, alignment has no effect) with the top-left corner
// of the line at `point`: the baseline lies at point.y plus the line's ascent.
void drawAttributedString(gfx::Context& context, const AttributedString& text, gfx::Point point);

// Draws the text laid out within rect.width, from rect's top, each line aligned by its
// paragraph's alignment (justified lines are set flush left).
void drawAttributedString(gfx::Context& context, const AttributedString& text, const gfx::Rect& rect);

} // namespace txt
