/*
 * Builds the plain text element: a touchable base element with a black, unoffset shadow of blur 5
 * and a minimum scale of 0.5, whose content view holds one SCBTextLabel inset 10 points on each
 * side.
 */
#include "Views/ImageEditorView/Elements/SCBTextElementView.h"

#include "Views/ImageEditorView/SCBLayerSupport.h"

#include <algorithm>

SCBTextElementView::SCBTextElementView(const gfx::Rect& frame, txt::AttributedString string)
    : SCBBaseElementView(frame)
    , attributedString(string) {
    setMinimumScale(0.5);
    setUserInteractionEnabled(true);
    setClipsToBounds(false);
    SCBMakeElementFollowItsSize(*this);
    setShadowBlurRadius(5);
    setShadowColor(gfx::Color::black());
    setShadowOffset({0, 0});
    // A frame narrower or lower than the inset leaves the label without area, never negative.
    const double w = frame.size.width, h = frame.size.height;
    // A 100 by 40 frame gives the label the rect {10, 10, 80, 20}.
    m_textLabel = std::make_shared<SCBTextLabel>(
        gfx::Rect{10, 10, std::max(w - 20, 0.0), std::max(h - 20, 0.0)}, std::move(string));
    m_textLabel->setBackgroundColor(gfx::Color::clear());
    contentView()->addSubview(m_textLabel);
}

void SCBTextElementView::setColors(std::vector<gfx::Color> colors) {
    // An empty list leaves the text's colour as it was.
    if (!colors.empty()) m_textLabel->setColor(colors.front());
}
