#pragma once
// TextEditLayout places the text of a text input and answers the geometric questions of editing:
// where the caret stands for an index, which index a point falls on, what a selection covers,
// where Home, End, Up and Down go. Lines are broken within the width when wrapping (word wrap),
// else each paragraph is one line; each line is aligned within the width. An empty text (and an
// empty last line after a line break) still has one line of the font's height, where the caret
// stands.
//
// Coordinates are the text's own: {0, 0} is the top left of the first line, y down. Indices are
// UTF-16 code units of the laid-out text. The layout keeps its own copy of the text.

#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Geometry.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/text/TextRange.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class TextEditLayout {
public:
    TextEditLayout() = default;
    // `width` is what lines are aligned (and, with `wraps`, broken) within; a width that is not
    // positive or not finite aligns nothing and breaks nothing.
    TextEditLayout(std::u16string_view text, txt::FontPtr font, txt::TextAlignment alignment, double width,
                   bool wraps);

    const std::u16string& text() const { return m_text; }
    // The widest line (from x 0) and the height of all lines.
    gfx::Size size() const { return m_size; }
    size_t lineCount() const { return m_lines.size(); }

    // The caret before `index`: a zero-wide rectangle as high as its line.
    gfx::Rect caretRect(size_t index) const;
    // The caret position nearest to `point`, on the line under it (the first or last line above
    // or below the text).
    size_t indexAtPoint(gfx::Point point) const;
    // One rectangle per line the range touches.
    std::vector<gfx::Rect> selectionRects(TextRange range) const;

    // Where Home and End go on the line of `index`.
    size_t lineStart(size_t index) const;
    size_t lineEnd(size_t index) const;
    // The caret position at `x` on the line above or below that of `index`; the start of the
    // text above the first line, its end below the last.
    size_t indexAbove(size_t index, double x) const;
    size_t indexBelow(size_t index, double x) const;

    void draw(gfx::Context& context, gfx::Point origin, const gfx::Color& color) const;

private:
    struct Line {
        size_t start = 0;
        size_t end = 0;       // its separator not included
        size_t lastCaret = 0; // the last caret position that belongs to this line
        bool endsInBreak = false;
        double x = 0; // aligned start
        double top = 0;
        double ascent = 0;
        double height = 0;
        txt::GlyphRun run;
    };
    size_t lineIndexOf(size_t index) const;
    double xOnLine(const Line& line, size_t index) const;
    size_t indexOnLine(const Line& line, double x) const;

    std::u16string m_text;
    txt::FontPtr m_font;
    std::vector<Line> m_lines;
    gfx::Size m_size;
};

} // namespace ui
