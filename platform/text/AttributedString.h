#pragma once
// An AttributedString is UTF-16 text with runs of attributes: font, colour, kerning, background
// colour and paragraph style. The paragraph style of a paragraph is the one at its first
// character. Runs with equal attributes are not merged; they measure and draw the same either way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/text/Font.h"
#include "platform/text/TextDirection.h"

namespace txt {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode {
    WordWrapping,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    // Natural: the direction of the paragraph's first strong character.
    TextDirection baseWritingDirection = TextDirection::Natural;
};

struct TextAttributes {
    FontPtr font; // none: the system font at 12 points
    gfx::Color foregroundColor{0, 0, 0, 1};
    double kern = 0; // extra advance in points after every character
    std::optional<gfx::Color> backgroundColor;
    ParagraphStyle paragraphStyle;
};

class AttributedString {
public:
    struct Run {
        size_t start = 0;
        size_t length = 0;
        TextAttributes attributes;
    };

    AttributedString() = default;
    AttributedString(std::u16string_view text, TextAttributes attributes);

    void append(std::u16string_view text, TextAttributes attributes);

    const std::u16string& string() const { return m_text; }
    size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    const std::vector<Run>& runs() const { return m_runs; }

    // The characters [start, end) with their attributes; the range is clamped to the string.
    AttributedString substring(size_t start, size_t end) const;

    // The attributes at a UTF-16 index (the last run's at the end); default attributes when the
    // string is empty.
    const TextAttributes& attributesAt(size_t index) const;

private:
    std::u16string m_text;
    std::vector<Run> m_runs;
};

// The font a run draws with: its own, or the system font at 12 points.
FontPtr fontOf(const TextAttributes& attributes);

} // namespace txt
