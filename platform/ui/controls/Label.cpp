/*
 * Lays out and draws a label's text. fitted() does most of the work: it takes the attributed text,
 * finds a font scale with fitScale (a bisection over fitsAt) when shrinking is on, and breaks the
 * text into DrawnLines with layoutLines, which ellipsizes the last line through truncated. It
 * caches the result for the bounds size. sizeThatFits runs layoutLines on its own at full scale
 * and keeps a separate one-entry cache keyed by width, and textDidChange clears both caches.
 * drawRect stacks the cached lines, centred vertically as a block, and places each line by its own
 * alignment.
 */
#include "platform/ui/controls/Label.h"

#include "platform/gfx/Context.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Look.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

using txt::AttributedString;
using txt::LineBreakMode;

// Passed as a layout width, this lays text out without wrapping; kTolerance absorbs rounding in
// every width and height comparison.
constexpr double kUnlimited = std::numeric_limits<double>::infinity();
constexpr double kTolerance = 1e-6;
constexpr char16_t kEllipsis[] = u"\u2026";

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingHead || mode == LineBreakMode::TruncatingTail ||
           mode == LineBreakMode::TruncatingMiddle;
}

bool wraps(LineBreakMode mode) {
    return mode == LineBreakMode::WordWrapping || mode == LineBreakMode::CharWrapping;
}

// Paragraph separators: line feed, carriage return and the Unicode line and paragraph separators.
bool isSeparator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// The text with every run's line-break mode replaced and its fonts and kerning scaled.
AttributedString prepared(const AttributedString& source, LineBreakMode mode, double scale) {
    // Each run keeps its range; a scale of 1 leaves fonts and kerning untouched, and a run whose
    // font does not resolve still has its kerning scaled.
    AttributedString out;
    std::u16string_view s(source.string());
    for (const auto& run : source.runs()) {
        txt::TextAttributes attributes = run.attributes;
        attributes.paragraphStyle.lineBreakMode = mode;
        if (scale != 1) {
            txt::FontPtr font = txt::fontOf(attributes);
            if (font) attributes.font = font->withSize(font->pointSize() * scale);
            attributes.kern *= scale;
        }
        out.append(s.substr(run.start, run.length), std::move(attributes));
    }
    return out;
}

// The width of one line of text (trailing white space left out).
double lineWidth(const AttributedString& text) {
    return txt::TextLayout(text, kUnlimited).size().width;
}

} // namespace

// One line as drawn: its text (with an ellipsis where it was truncated) and its metrics.
struct DrawnLine {
    AttributedString text;
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    txt::TextAlignment alignment = txt::TextAlignment::Natural;
    double height() const { return ascent + descent + leading; }
};

struct Label::Fitted {
    std::vector<DrawnLine> lines;
    double scale = 1;
    gfx::Size size; // the widest line and the sum of the heights
};

namespace {

// Metrics come from the first layout line; empty text yields zero metrics.
DrawnLine measured(AttributedString text, txt::TextAlignment alignment) {
    DrawnLine line;
    txt::TextLayout layout(text, kUnlimited);
    if (!layout.lines().empty()) {
        const auto& l = layout.lines().front();
        line.width = l.width;
        line.ascent = l.ascent;
        line.descent = l.descent;
        line.leading = l.leading;
    }
    line.text = std::move(text);
    line.alignment = alignment;
    return line;
}

// The characters [start, end) of one paragraph made to fit `width` with an ellipsis at the end,
// the start or in the middle; `more` says that text follows, so the end needs an ellipsis even
// when the paragraph fits.
DrawnLine truncated(const AttributedString& text, size_t start, size_t end, double width, LineBreakMode mode,
                    bool more) {
    // The alignment is read from the paragraph's first character in the full text.
    const txt::TextAlignment alignment = text.attributesAt(start).paragraphStyle.alignment;
    AttributedString paragraph = text.substring(start, end);
    const std::u16string& s = paragraph.string();
    auto withEllipsis = [&](size_t headEnd, size_t tailStart) {
        // The ellipsis takes the attributes of the character before it (of the first one kept
        // after it when nothing comes before).
        size_t from = headEnd > 0 ? headEnd - 1 : std::min(tailStart, s.empty() ? 0 : s.size() - 1);
        AttributedString out = paragraph.substring(0, headEnd);
        // No white space before the ellipsis.
        while (out.length() > 0 && txt::isWhitespace(out.string().back()))
            out = out.substring(0, out.length() - 1);
        // `from` indexes the paragraph, so start is added to reach the same character in the full
        // text.
        out.append(kEllipsis, text.attributesAt(start + from));
        AttributedString tail = paragraph.substring(tailStart, s.size());
        for (const auto& run : tail.runs())
            out.append(std::u16string_view(tail.string()).substr(run.start, run.length), run.attributes);
        return out;
    };
    // A paragraph that fits is returned as it is unless more text follows. In that case a trailing
    // ellipsis is tried, and if that overflows, the paragraph falls through to tail truncation
    // even in head or middle mode, so the ellipsis still marks the end.
    if (lineWidth(paragraph) <= width + kTolerance) {
        if (!more) return measured(std::move(paragraph), alignment);
        AttributedString ended = withEllipsis(s.size(), s.size());
        if (lineWidth(ended) <= width + kTolerance) return measured(std::move(ended), alignment);
        mode = LineBreakMode::TruncatingTail;
    }
    // Cuts fall only on these boundaries, so no cluster is split; candidate indexes b from 0 to
    // clusters, one entry more than there are clusters.
    const std::vector<size_t> b = txt::graphemeBoundaries(s);
    const size_t clusters = b.size() - 1;
    // The most clusters kept that still fit (binary search; fewer kept is never wider).
    auto candidate = [&](size_t kept) {
        switch (mode) {
        case LineBreakMode::TruncatingHead:
            return withEllipsis(0, b[clusters - kept]);
        case LineBreakMode::TruncatingMiddle: {
            // With an odd count the front gets the extra cluster: kept 5 keeps 3 at the front and
            // 2 at the back.
            size_t front = (kept + 1) / 2, back = kept / 2;
            return withEllipsis(b[front], b[clusters - back]);
        }
        default:
            return withEllipsis(b[kept], s.size());
        }
    };
    // lo 0 (the ellipsis alone) is returned when nothing fits. mid rounds up, so lo = mid always
    // makes progress. Example: with 8 clusters and up to 5 fitting, mid 4 fits (lo 4), mid 6 fails
    // (hi 5) and mid 5 fits (lo 5).
    size_t lo = 0, hi = clusters;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (lineWidth(candidate(mid)) <= width + kTolerance)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Rebuilds the winning candidate, since the search keeps only its count.
    return measured(candidate(lo), alignment);
}

// Returns the index of the next separator at or after `from`, or the string's length.
size_t paragraphEnd(const std::u16string& s, size_t from) {
    while (from < s.size() && !isSeparator(s[from]))
        ++from;
    return from;
}

// The lines that show `source` in `box` (a width <= 0 and an infinite height are unlimited).
std::vector<DrawnLine> layoutLines(const AttributedString& source, gfx::Size box, int numberOfLines,
                                   LineBreakMode mode, double scale) {
    std::vector<DrawnLine> out;
    if (source.empty()) return out;
    // Wrapping modes wrap as asked. A single line is laid out clipped, so each paragraph stays on
    // one line, and more lines wrap at words; truncation is applied afterwards, to the last shown
    // line only.
    const LineBreakMode layoutMode = wraps(mode)          ? mode
                                     : numberOfLines == 1 ? LineBreakMode::Clipping
                                                          : LineBreakMode::WordWrapping;
    const AttributedString text = prepared(source, layoutMode, scale);
    // A width of 0 or less, or an infinite one, lays the text out without wrapping.
    const double width = box.width > 0 && std::isfinite(box.width) ? box.width : kUnlimited;
    txt::TextLayout layout(text, width);
    const auto& all = layout.lines();
    // numberOfLines 0 keeps every line.
    size_t shown = numberOfLines > 0 ? std::min(all.size(), size_t(numberOfLines)) : all.size();
    if (std::isfinite(box.height)) {
        double height = 0;
        size_t fit = 0;
        while (fit < shown && (fit == 0 || height + all[fit].height() <= box.height + kTolerance))
            height += all[fit++].height();
        shown = fit;
    }
    // True when the line count or the height dropped lines.
    const bool leftOver = shown < all.size();
    for (size_t i = 0; i < shown; ++i) {
        const txt::LayoutLine& l = all[i];
        const bool last = i + 1 == shown;
        // Only the last shown line is truncated, and only when lines were dropped or the line is
        // wider than the box (as a single clipped line can be).
        if (last && truncates(mode) && (leftOver || l.width > width + kTolerance)) {
            // The rest of the line's paragraph; when that is the line itself, lines were left
            // over and it ends in an ellipsis even if it fits.
            out.push_back(
                truncated(text, l.start, paragraphEnd(text.string(), l.start), width, mode, leftOver));
            continue;
        }
        DrawnLine line;
        line.text = text.substring(l.start, l.end);
        // Wrapped widths are capped at the box; in clipping mode the full width is kept, and
        // drawRect aligns by it.
        line.width =
            std::isfinite(width) && mode != LineBreakMode::Clipping ? std::min(l.width, width) : l.width;
        line.ascent = l.ascent;
        line.descent = l.descent;
        line.leading = l.leading;
        // Each line takes the alignment of its own first character, so paragraphs may align
        // differently.
        line.alignment = text.attributesAt(l.start).paragraphStyle.alignment;
        out.push_back(std::move(line));
    }
    return out;
}

// Whether the text fits without truncation at a font scale.
bool fitsAt(const AttributedString& source, gfx::Size box, int numberOfLines, LineBreakMode mode,
            double scale) {
    // Unlike layoutLines, a single line is laid out clipped even in a wrapping mode and at
    // unlimited width, so its full width can be compared with the box.
    const LineBreakMode layoutMode = numberOfLines == 1 ? LineBreakMode::Clipping
                                     : wraps(mode)      ? mode
                                                        : LineBreakMode::WordWrapping;
    const double width = box.width > 0 && std::isfinite(box.width) ? box.width : kUnlimited;
    txt::TextLayout layout(prepared(source, layoutMode, scale), numberOfLines == 1 ? kUnlimited : width);
    const auto& lines = layout.lines();
    // Empty text always fits.
    if (lines.empty()) return true;
    if (numberOfLines == 1) return lines.front().width <= width + kTolerance;
    if (numberOfLines > 0 && lines.size() > size_t(numberOfLines)) return false;
    // The height limits the fit only when it is finite.
    if (std::isfinite(box.height) && layout.size().height > box.height + kTolerance) return false;
    // Wrapped at words, text that had to split a word does not fit: it shrinks further first.
    return std::all_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.width <= width + kTolerance && !l.splitsWord; });
}

double fitScale(const AttributedString& source, gfx::Size box, int numberOfLines, LineBreakMode mode,
                double minimum) {
    if (fitsAt(source, box, numberOfLines, mode, 1)) return 1;
    // The minimum is returned even when the text does not fit there; layoutLines then truncates at
    // that scale.
    if (!fitsAt(source, box, numberOfLines, mode, minimum)) return minimum;
    // Example with minimum 0.5: twelve halvings narrow [0.5, 1] to about 0.5 / 4096 ≈ 0.00012, and
    // lo, the largest scale known to fit, is returned.
    double lo = minimum, hi = 1;
    for (int i = 0; i < 12; ++i) {
        double mid = (lo + hi) / 2;
        (fitsAt(source, box, numberOfLines, mode, mid) ? lo : hi) = mid;
    }
    return lo;
}

} // namespace

Label::Label(const gfx::Rect& frame)
    : View(frame)
    , m_font(txt::FontRegistry::shared().systemFont(look::kLabelFontSize))
    , m_textColor(look::kLabelColor) {
    setUserInteractionEnabled(false);
    setContentMode(ContentMode::Redraw);
}

void Label::textDidChange() {
    // Resetting the width key to -1 clears the sizeThatFits cache, since every width it is
    // compared with is positive or infinite.
    m_fitted.reset();
    m_sizeThatFitsWidth = -1;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setText(std::string text) {
    // The same plain text still goes on when an attributed text is set, so that the attributed
    // text is dropped.
    if (text == m_text && !m_attributedText) return;
    m_text = std::move(text);
    m_attributedText.reset();
    textDidChange();
}

txt::AttributedString Label::attributedText() const {
    // Without an attributed text, a fresh string is built from the plain properties on each call.
    if (m_attributedText) return *m_attributedText;
    txt::TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_textColor;
    attributes.paragraphStyle.alignment = m_alignment;
    attributes.paragraphStyle.lineBreakMode = m_lineBreakMode;
    return txt::AttributedString(txt::toUtf16(m_text), attributes);
}

void Label::setAttributedText(txt::AttributedString text) {
    // m_text mirrors the attributed string, so text() and the empty check in intrinsicContentSize
    // stay in step with it.
    m_text = txt::toUtf8(text.string());
    m_attributedText = std::move(text);
    textDidChange();
}

void Label::setFont(txt::FontPtr font) {
    // A null font falls back to the system label font; any call invalidates, even with the same
    // font.
    if (!font) font = txt::FontRegistry::shared().systemFont(look::kLabelFontSize);
    m_font = std::move(font);
    textDidChange();
}

void Label::setTextColor(const gfx::Color& color) {
    if (m_textColor == color) return;
    m_textColor = color;
    textDidChange();
}

void Label::setTextAlignment(txt::TextAlignment alignment) {
    if (m_alignment == alignment) return;
    m_alignment = alignment;
    textDidChange();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, which means no line limit.
    lines = std::max(lines, 0);
    if (m_numberOfLines == lines) return;
    m_numberOfLines = lines;
    textDidChange();
}

void Label::setLineBreakMode(txt::LineBreakMode mode) {
    if (m_lineBreakMode == mode) return;
    m_lineBreakMode = mode;
    textDidChange();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (m_adjustsFontSize == adjusts) return;
    m_adjustsFontSize = adjusts;
    textDidChange();
}

void Label::setMinimumScaleFactor(double factor) {
    // After clamping, a factor of 0 or 1 turns shrinking off, because fitted shrinks only for
    // factors strictly between them.
    factor = std::clamp(factor, 0.0, 1.0);
    if (m_minimumScaleFactor == factor) return;
    m_minimumScaleFactor = factor;
    textDidChange();
}

void Label::setBaselineAdjustment(BaselineAdjustment adjustment) {
    if (m_baselineAdjustment == adjustment) return;
    m_baselineAdjustment = adjustment;
    // Only the drawing position depends on this, so the caches stay and a redraw is enough.
    setNeedsDisplay();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    if (m_preferredMaxLayoutWidth == width) return;
    m_preferredMaxLayoutWidth = width;
    // This feeds only intrinsicContentSize; the drawn lines do not depend on it.
    invalidateIntrinsicContentSize();
}

void Label::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    setNeedsDisplay();
}

// Layout.

const Label::Fitted& Label::fitted() const {
    gfx::Size box = bounds().size;
    // The cache is keyed only by the bounds size; changes to the text and its attributes clear it
    // through textDidChange.
    if (m_fitted && m_fittedSize == box) return *m_fitted;
    auto out = std::make_shared<Fitted>();
    AttributedString text = attributedText();
    // The scale stays 1 unless shrinking is on and the factor lies strictly between 0 and 1.
    if (m_adjustsFontSize && m_minimumScaleFactor > 0 && m_minimumScaleFactor < 1)
        out->scale = fitScale(text, box, m_numberOfLines, m_lineBreakMode, m_minimumScaleFactor);
    out->lines = layoutLines(text, box, m_numberOfLines, m_lineBreakMode, out->scale);
    for (const auto& line : out->lines) {
        out->size.width = std::max(out->size.width, line.width);
        out->size.height += line.height();
    }
    m_fitted = out;
    m_fittedSize = box;
    return *out;
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    // The height is always unlimited here, whatever size.height holds.
    const double width = size.width > 0 ? size.width : kUnlimited;
    // One entry: a repeated width returns the last result without another layout.
    if (width == m_sizeThatFitsWidth) return m_sizeThatFits;
    gfx::Size fit;
    for (const auto& line :
         layoutLines(attributedText(), {width, kUnlimited}, m_numberOfLines, m_lineBreakMode, 1)) {
        fit.width = std::max(fit.width, line.width);
        fit.height += line.height();
    }
    if (std::isfinite(width)) fit.width = std::min(fit.width, width);
    // Rounded up to whole points, less the tolerance, so 20.0000001 gives 20 rather than 21.
    m_sizeThatFits = {std::ceil(fit.width - kTolerance), std::ceil(fit.height - kTolerance)};
    m_sizeThatFitsWidth = width;
    return m_sizeThatFits;
}

gfx::Size Label::intrinsicContentSize() const {
    // Empty text, plain or attributed (m_text mirrors it), measures zero.
    if (m_text.empty()) return {0, 0};
    // Single-line labels, and labels without a preferred width, pass 0, which sizeThatFits treats
    // as unlimited.
    double width = m_numberOfLines != 1 && m_preferredMaxLayoutWidth > 0 ? m_preferredMaxLayoutWidth : 0;
    return sizeThatFits({width, 0});
}

std::vector<std::u16string> Label::visibleLines() const {
    std::vector<std::u16string> out;
    for (const auto& line : fitted().lines)
        out.push_back(line.text.string());
    return out;
}

double Label::currentScaleFactor() const {
    return fitted().scale;
}

void Label::drawRect(gfx::Context& context, const gfx::Rect&) {
    const Fitted& f = fitted();
    if (f.lines.empty()) return;
    const gfx::Rect b = bounds();
    // The lines are centred as a block; text taller than the bounds starts above the top.
    double top = b.y() + (b.height() - f.size.height) / 2;
    // The adjustment holds for one line only; shrunk lines of a longer text stay centred.
    if (f.scale < 1 && m_numberOfLines == 1 && m_baselineAdjustment != BaselineAdjustment::AlignCenters) {
        // Where the full-size text would sit: metrics scale with the fonts.
        double fullTop = b.y() + (b.height() - f.size.height / f.scale) / 2;
        top = m_baselineAdjustment == BaselineAdjustment::None
                  ? fullTop
                  : fullTop + f.lines.front().ascent / f.scale - f.lines.front().ascent;
    }
    context.save();
    // The fade multiplies the context's alpha; restore puts it back for whatever draws next.
    if (!m_enabled) context.setAlpha(context.alpha() * look::kDisabledAlpha);
    for (const auto& line : f.lines) {
        double x = b.x();
        // Other alignments, Natural included, start at the left edge.
        if (line.alignment == txt::TextAlignment::Center)
            x += (b.width() - line.width) / 2;
        else if (line.alignment == txt::TextAlignment::Right)
            x += b.width() - line.width;
        txt::drawAttributedString(context, line.text, gfx::Point{x, top});
        top += line.height();
    }
    context.restore();
}

} // namespace ui
