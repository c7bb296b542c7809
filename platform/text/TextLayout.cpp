#include "platform/text/TextLayout.h"

#include <cairo.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"

namespace txt {

namespace {

bool isParagraphSeparator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// A stretch of one line in one run of attributes.
struct Piece {
    size_t start, end;
    const TextAttributes* attributes;
};

template <typename F> void forEachPiece(const AttributedString& text, size_t start, size_t end, F&& f) {
    for (const auto& run : text.runs()) {
        size_t a = std::max(start, run.start), b = std::min(end, run.start + run.length);
        if (a < b) f(Piece{a, b, &run.attributes});
    }
}

double pieceWidth(const AttributedString& text, const Piece& piece) {
    FontPtr font = fontOf(*piece.attributes);
    if (!font) return 0;
    std::u16string_view s(text.string());
    return measureLine(*font, s.substr(piece.start, piece.end - piece.start), piece.attributes->kern).width;
}

size_t trimmedEnd(const std::u16string& s, size_t start, size_t end) {
    while (end > start) {
        size_t before = end;
        UChar32 c;
        U16_PREV(s.data(), start, before, c);
        if (!isWhitespace(static_cast<char32_t>(c))) break;
        end = before;
    }
    return end;
}

// The width of [start, end) without its trailing white space.
double fragmentWidth(const AttributedString& text, size_t start, size_t end) {
    double width = 0;
    forEachPiece(text, start, trimmedEnd(text.string(), start, end),
                 [&](const Piece& p) { width += pieceWidth(text, p); });
    return width;
}

void setVerticalMetrics(const AttributedString& text, LayoutLine& line) {
    auto take = [&](const TextAttributes& attributes, std::u16string_view s) {
        FontPtr font = fontOf(attributes);
        if (!font) return;
        LineMetrics m = measureLine(*font, s);
        line.ascent = std::max(line.ascent, m.ascent);
        line.descent = std::max(line.descent, m.descent);
        line.leading = std::max(line.leading, m.leading);
    };
    if (line.start == line.end) {
        take(text.attributesAt(line.start == 0 ? 0 : line.start - 1), {});
        return;
    }
    std::u16string_view s(text.string());
    forEachPiece(text, line.start, line.end,
                 [&](const Piece& p) { take(*p.attributes, s.substr(p.start, p.end - p.start)); });
}

std::vector<size_t> boundaries(icu::BreakIterator* iterator, const std::u16string& s, size_t start,
                               size_t end) {
    std::vector<size_t> result;
    if (!iterator) return result;
    icu::UnicodeString paragraph(false, s.data() + start, int32_t(end - start));
    iterator->setText(paragraph);
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next())
        result.push_back(start + size_t(b));
    return result;
}

std::unique_ptr<icu::BreakIterator> makeIterator(bool lines) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        lines ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
              : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
}

constexpr double kTolerance = 1e-9;

// A line up to this many UTF-16 units is measured at every opportunity it may break at, as it is
// drawn. Only a run with no break opportunity, or a line of very many narrow letters, grows
// longer: its width is taken to grow with its length, so that laying it out costs about what its
// lines hold rather than what the whole run holds.
constexpr size_t kMeasuredInFull = 1024;
// Where the measuring of a longer fragment's start begins.
constexpr size_t kFirstProbe = 64;

// Whether [start, end) fits the width. A fragment longer than kMeasuredInFull is first measured
// by its start, over a length that doubles from kFirstProbe: a start that alone is too wide
// settles it.
bool fits(const AttributedString& text, size_t start, size_t end, double maxWidth) {
    if (end - start > kMeasuredInFull) {
        const std::u16string& s = text.string();
        for (size_t length = kFirstProbe; length < end - start; length *= 2) {
            size_t probe = start + length;
            if (U16_IS_TRAIL(s[probe]) && U16_IS_LEAD(s[probe - 1])) ++probe; // whole code points
            if (fragmentWidth(text, start, probe) > maxWidth + kTolerance) return false;
        }
    }
    return fragmentWidth(text, start, end) <= maxWidth + kTolerance;
}

// How many of positions[from], positions[from + 1], ... positions[to - 1] (ascending, after
// `start`) in a row the line from `start` can run to, each fitting the width. While the line is
// short every position is tried in turn; past that, the last that fits is found by doubling steps
// and then halving them.
size_t fittingCount(const AttributedString& text, size_t start, const std::vector<size_t>& positions,
                    size_t from, size_t to, double maxWidth) {
    size_t lo = from;
    for (; lo < to && positions[lo] - start <= kMeasuredInFull; ++lo)
        if (!fits(text, start, positions[lo], maxWidth)) return lo - from;
    size_t hi = to; // the first position known not to fit, or `to`
    for (size_t step = 1; lo < hi; step *= 2) {
        const size_t probe = std::min(lo + step - 1, hi - 1);
        if (!fits(text, start, positions[probe], maxWidth)) {
            hi = probe;
            break;
        }
        lo = probe + 1;
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(text, start, positions[mid], maxWidth))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - from;
}

// Greedy breaking of one paragraph: each line takes as many break opportunities as fit; a first
// piece that alone is too wide is split between characters, keeping at least one character.
void breakParagraph(const AttributedString& text, size_t start, size_t end, double maxWidth, bool byCharacter,
                    std::vector<LayoutLine>& lines) {
    const std::u16string& s = text.string();
    static thread_local auto lineIterator = makeIterator(true);
    static thread_local auto characterIterator = makeIterator(false);
    std::vector<size_t> opportunities =
        boundaries(byCharacter ? characterIterator.get() : lineIterator.get(), s, start, end);
    if (opportunities.empty() || opportunities.back() != end) opportunities.push_back(end);
    std::vector<size_t> characters;

    size_t lineStart = start;
    size_t next = 0; // first opportunity after lineStart
    while (lineStart < end) {
        while (next < opportunities.size() && opportunities[next] <= lineStart)
            ++next;
        const size_t fitting =
            fittingCount(text, lineStart, opportunities, next, opportunities.size(), maxWidth);
        size_t lineEnd = fitting > 0 ? opportunities[next + fitting - 1] : 0;
        bool split = false;
        if (lineEnd == 0) {
            // Not even the first piece fits: split it between characters, the first one kept
            // whatever its width.
            const size_t pieceEnd = opportunities[next];
            if (characters.empty()) characters = boundaries(characterIterator.get(), s, start, end);
            const auto first = std::upper_bound(characters.begin(), characters.end(), lineStart);
            const auto last = std::upper_bound(first, characters.end(), pieceEnd);
            if (first == last) {
                lineEnd = pieceEnd;
            } else {
                const size_t from = size_t(first - characters.begin()),
                             to = size_t(last - characters.begin());
                lineEnd =
                    characters[from + fittingCount(text, lineStart, characters, from + 1, to, maxWidth)];
            }
            split = !byCharacter && lineEnd < pieceEnd;
        }
        lines.push_back(LayoutLine{lineStart, lineEnd});
        lines.back().splitsWord = split;
        lineStart = lineEnd;
    }
}

} // namespace

TextLayout::TextLayout(const AttributedString& text, double maxWidth) {
    const std::u16string& s = text.string();
    if (s.empty()) return;
    const bool limited = std::isfinite(maxWidth) && maxWidth > 0;

    size_t paragraphStart = 0;
    for (;;) {
        size_t paragraphEnd = paragraphStart;
        while (paragraphEnd < s.size() && !isParagraphSeparator(s[paragraphEnd]))
            ++paragraphEnd;
        const ParagraphStyle& style = text.attributesAt(paragraphStart).paragraphStyle;
        const bool wraps = style.lineBreakMode == LineBreakMode::WordWrapping ||
                           style.lineBreakMode == LineBreakMode::CharWrapping;
        const size_t first = m_lines.size();
        if (paragraphStart == paragraphEnd || !limited || !wraps)
            m_lines.push_back(LayoutLine{paragraphStart, paragraphEnd});
        else
            breakParagraph(text, paragraphStart, paragraphEnd, maxWidth,
                           style.lineBreakMode == LineBreakMode::CharWrapping, m_lines);
        const TextDirection direction = style.baseWritingDirection != TextDirection::Natural
                                            ? style.baseWritingDirection
                                            : paragraphDirection(std::u16string_view(s).substr(
                                                  paragraphStart, paragraphEnd - paragraphStart));
        for (size_t i = first; i < m_lines.size(); ++i)
            m_lines[i].direction = direction;
        if (paragraphEnd == s.size()) break;
        // "\r\n" is one separator.
        paragraphStart =
            paragraphEnd +
            (s[paragraphEnd] == u'\r' && paragraphEnd + 1 < s.size() && s[paragraphEnd + 1] == u'\n' ? 2 : 1);
    }

    double top = 0;
    for (LayoutLine& line : m_lines) {
        line.top = top;
        line.width = fragmentWidth(text, line.start, line.end);
        const LineBreakMode mode = text.attributesAt(line.start).paragraphStyle.lineBreakMode;
        const bool truncates = mode == LineBreakMode::TruncatingHead ||
                               mode == LineBreakMode::TruncatingTail ||
                               mode == LineBreakMode::TruncatingMiddle;
        if (limited && truncates) line.width = std::min(line.width, maxWidth);
        setVerticalMetrics(text, line);
        top += line.height();
        m_size.width = std::max(m_size.width, line.width);
    }
    m_size.height = top;
}

gfx::Rect boundingRect(const AttributedString& text, gfx::Size size) {
    TextLayout layout(text, size.width);
    return gfx::Rect{{0, 0}, layout.size()};
}

namespace {

void drawLine(gfx::Context& context, const AttributedString& text, const LayoutLine& line, double x,
              double top) {
    cairo_t* cr = context.cairo();
    const double baseline = top + line.ascent;
    std::u16string_view s(text.string());
    forEachPiece(text, line.start, line.end, [&](const Piece& piece) {
        FontPtr font = fontOf(*piece.attributes);
        if (!font) return;
        auto slice = s.substr(piece.start, piece.end - piece.start);
        GlyphRun run = layoutGlyphs(*font, slice, piece.attributes->kern, line.direction);
        if (const auto& background = piece.attributes->backgroundColor) {
            cairo_save(cr);
            cairo_set_source_rgba(cr, background->red, background->green, background->blue,
                                  std::clamp(background->alpha, 0.0, 1.0) * context.alpha());
            cairo_rectangle(cr, x, top, run.width, line.height());
            cairo_fill(cr);
            cairo_restore(cr);
        }
        drawGlyphRun(context, *font, run, gfx::Point{x, baseline}, piece.attributes->foregroundColor);
        x += run.width;
    });
}

} // namespace

void drawAttributedString(gfx::Context& context, const AttributedString& text, gfx::Point point) {
    if (text.empty()) return;
    LayoutLine line{0, text.length()};
    line.direction = text.attributesAt(0).paragraphStyle.baseWritingDirection;
    setVerticalMetrics(text, line);
    drawLine(context, text, line, point.x, point.y);
}

void drawAttributedString(gfx::Context& context, const AttributedString& text, const gfx::Rect& rect) {
    TextLayout layout(text, rect.size.width);
    for (const LayoutLine& line : layout.lines()) {
        double offset = 0;
        switch (text.attributesAt(line.start).paragraphStyle.alignment) {
        case TextAlignment::Center:
            offset = (rect.size.width - line.width) / 2;
            break;
        case TextAlignment::Right:
            offset = rect.size.width - line.width;
            break;
        default:
            break;
        }
        drawLine(context, text, line, rect.origin.x + offset, rect.origin.y + line.top);
    }
}

} // namespace txt
