#pragma once
// SCBTextLabel draws an attributed string in its bounds and keeps the text's size in step with its
// own: when its area changes by a factor k², the font grows by k, so a watermark text resized with
// its element is set again at the new size rather than scaled as a picture. The string carries one
// set of attributes throughout (the watermark's), kept in textAttributes to rebuild it.

#include "platform/text/AttributedString.h"
#include "platform/ui/View.h"

class SCBTextLabel : public ui::View {
public:
    SCBTextLabel(const gfx::Rect& frame, txt::AttributedString attributedString);

    const txt::AttributedString& attributedString() const { return m_attributedString; }
    const txt::TextAttributes& textAttributes() const { return m_textAttributes; }
    const gfx::Color& color() const { return m_color; }
    // The area the font size was last fitted to.
    double areaBeforeRotate() const { return m_areaBeforeRotate; }

    // Only the colour changes: same characters, same font.
    void setColor(const gfx::Color& color);
    // Fits the font to the new frame, then moves there. Size changes that come another way (the
    // superview resizing this label by its mask) refit the font in the next layout pass.
    void setFrame(const gfx::Rect& frame);
    // The font scaled by the square root of the change in area from the current frame to `frame`;
    // a frame of no area on either side leaves it as it is.
    void updateAttributedStringBasedOnNewFrame(const gfx::Rect& frame);

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    void refitFont(double oldArea, double newArea);

    txt::AttributedString m_attributedString;
    txt::TextAttributes m_textAttributes;
    gfx::Color m_color;
    double m_areaBeforeRotate = 0;
};
