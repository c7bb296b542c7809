#pragma once
// One ordinary line of a slab of text: one run in one font at one size, placed so that its ink fills
// the view exactly (alignsTextToBounds) or so that the view holds the font's whole typographic line.
// A line may carry a ribbon: the ribbon picture, tinted in the line's colour, with the text cut out
// of it at half size so that whatever lies behind shows through the letters.
//
// The text is measured and drawn through the text layer's one shaping path, so the drawn ink is the
// measured ink. When the element records the line's frame (frameBeforeAutoResize) and then resizes
// it for an export, the next layout sets the font again at a size scaled with the view: the text
// is never stretched as a bitmap, and the ribbon's knock-out is drawn at the resolution of whatever
// the view is drawn into.

#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/text/AttributedString.h"
#include "textstyles/Forward.h"

#include <string>

class SCBSlabTextLineView : public SCBBaseView {
public:
    // A view at `position` sized to the line: as wide as the ink, and as tall as the ink
    // (alignsTextToBounds) or as the font's ascender minus its descender. The attributes give the
    // font (the system font at 12 points when they have none), the kerning in points and the
    // colour. A ribbon may be none.
    SCBSlabTextLineView(gfx::Point position, std::string text, const txt::TextAttributes& textAttributes,
                        SCBSlabRibbonPtr ribbon, bool alignsTextToBounds);

    const std::string& text() const { return m_text; }
    const txt::TextAttributes& textAttributes() const { return m_textAttributes; }
    const txt::FontPtr& font() const { return m_font; }
    double fontSize() const { return m_fontSize; }
    double letterKerning() const { return m_letterKerning; }
    bool alignsTextToBounds() const { return m_alignsTextToBounds; }
    const SCBSlabRibbonPtr& ribbon() const { return m_ribbon; }

    // The ink of the text at the full font size, y up, relative to the line's origin on the
    // baseline: x is the left edge of the ink, y its bottom (negative below the baseline).
    const gfx::Rect& textBoundingRect() const { return m_textBoundingRect; }

    // The colour of the text, or of the ribbon on a ribbon line; setting it redraws.
    const gfx::Color& color() const { return m_color; }
    void setColor(const gfx::Color& color);

    // Drives the layer's shadow: black, no offset, opacity s and radius 10 s. Always 0 today.
    double shadowSize() const { return m_shadowSize; }
    void setShadowSize(double shadowSize);

    // The instance's kerning as a fraction of the font size; a relayout kerns the new size by it.
    double letterKerningPercentage() const { return m_letterKerningPercentage; }
    void setLetterKerningPercentage(double percentage) { m_letterKerningPercentage = percentage; }

    // The scale the element shows this line at (a line between side items), 0 when not scaled.
    // Only stored here; the element applies it.
    double targetScale() const { return m_targetScale; }
    void setTargetScale(double scale) { m_targetScale = scale; }

    // With a recorded frame (frameBeforeAutoResize of positive width), sets the font again at its
    // size times the square root of the growth of the view's area since the font was last set, and
    // measures and redraws. The frame is left as the element set it. Laying out again without a new
    // resize changes nothing.
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    // Draws the text with the top-left corner of the font's typographic line at `point`: the
    // baseline lies the font's ascender below it.
    void drawText(gfx::Context& context, const txt::Font& font, double kerning, gfx::Point point) const;
    void drawRibbon(gfx::Context& context, const gfx::Rect& rect, const gfx::Image& ribbon) const;
    void measure();

    std::string m_text;
    std::u16string m_utf16;
    txt::TextAttributes m_textAttributes;
    txt::FontPtr m_font;
    double m_fontSize = 0;
    double m_letterKerning = 0;
    bool m_alignsTextToBounds = false;
    SCBSlabRibbonPtr m_ribbon;
    gfx::Rect m_textBoundingRect;
    gfx::Color m_color;
    double m_shadowSize = 0;
    double m_letterKerningPercentage = 0;
    double m_targetScale = 0;
    // The bounds size the current font size was set for.
    gfx::Size m_fontBoundsSize;
    // The ribbon picture in the line's colour at the pixels the line was last drawn at, so that a
    // redraw copies pixels instead of shrinking the picture again.
    SCBTintedPicture m_ribbonPicture;
};

using SCBSlabTextLineViewPtr = std::shared_ptr<SCBSlabTextLineView>;
