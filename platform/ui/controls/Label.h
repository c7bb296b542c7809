#pragma once
// A Label shows read-only text: a plain text in one font, colour and alignment, or an attributed
// text. The text is laid out in the bounds and centred vertically:
//
// - numberOfLines limits the lines (0: as many as the height holds); one line keeps each
//   paragraph on its line, more lines wrap at words unless the mode wraps by characters;
// - the last line shown ends in an ellipsis (at its end, start or middle, per the truncating
//   mode) when text is left over; clipping and the wrapping modes cut it off instead;
// - adjustsFontSizeToFitWidth shrinks every font by one factor, down to minimumScaleFactor, until
//   the text fits the width (one line) or the lines and height (more lines) without a word
//   wrapped at words being split between characters; baselineAdjustment says where a shrunk
//   single line sits (shrunk text of more lines stays centred).
//
// Labels take no touches unless user interaction is turned on.

#include "platform/text/AttributedString.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

// Where text shrunk to fit sits vertically: its baseline where the full-size text's would be,
// its centre at the centre, or its top where the full-size text's top would be.
enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

class Label : public View {
public:
    explicit Label(const gfx::Rect& frame = {});

    // Plain text (UTF-8). Setting it drops an attributed text.
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // The attributed text: the one set, or the plain text with the label's attributes.
    txt::AttributedString attributedText() const;
    // Sets the text from the string; its own attributes rule until plain text is set again.
    void setAttributedText(txt::AttributedString text);

    const txt::FontPtr& font() const { return m_font; }
    void setFont(txt::FontPtr font);
    gfx::Color textColor() const { return m_textColor; }
    void setTextColor(const gfx::Color& color);
    txt::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(txt::TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    txt::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(txt::LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    // 0 (the default) never shrinks.
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);
    BaselineAdjustment baselineAdjustment() const { return m_baselineAdjustment; }
    void setBaselineAdjustment(BaselineAdjustment adjustment);
    // The width multi-line text wraps at for the intrinsic size (0: no limit).
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width);
    bool isEnabled() const { return m_enabled; }
    // A disabled label draws its text faded.
    void setEnabled(bool enabled);

    // The size of the text laid out within `size.width` (0 or less: no limit) and the number of
    // lines, at the full font size; whole points.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    gfx::Size intrinsicContentSize() const override;
    // What drawing the bounds would show: the text of each line (an ellipsis included) and the
    // factor the fonts were shrunk by.
    std::vector<std::u16string> visibleLines() const;
    double currentScaleFactor() const;

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    struct Fitted;
    // The text laid out for the bounds (kept until the text, an attribute or the size changes).
    const Fitted& fitted() const;
    void textDidChange();

    std::string m_text;
    std::optional<txt::AttributedString> m_attributedText;
    txt::FontPtr m_font;
    gfx::Color m_textColor;
    txt::TextAlignment m_alignment = txt::TextAlignment::Natural;
    int m_numberOfLines = 1;
    txt::LineBreakMode m_lineBreakMode = txt::LineBreakMode::TruncatingTail;
    bool m_adjustsFontSize = false;
    double m_minimumScaleFactor = 0;
    BaselineAdjustment m_baselineAdjustment = BaselineAdjustment::AlignBaselines;
    double m_preferredMaxLayoutWidth = 0;
    bool m_enabled = true;
    mutable std::shared_ptr<const Fitted> m_fitted;
    mutable gfx::Size m_fittedSize{-1, -1};
    // What sizeThatFits gave last and the width it laid the text out in (kept as m_fitted is).
    mutable gfx::Size m_sizeThatFits;
    mutable double m_sizeThatFitsWidth = -1;
};

} // namespace ui
