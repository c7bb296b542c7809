/*
 * Draws an attributed string in its bounds and rescales its font with its area. setFrame refits
 * against the current bounds before it moves. layoutSubviews catches area changes that arrive any
 * other way by comparing with m_areaBeforeRotate, which refitFont updates on every call. The
 * string is always rebuilt from its characters and the single attribute set in m_textAttributes.
 */
#include "Views/ImageEditorView/Elements/SCBTextLabel.h"

#include "platform/text/TextLayout.h"

#include <cmath>

namespace {
double areaOf(gfx::Size size) {
    return size.width * size.height;
}
} // namespace

SCBTextLabel::SCBTextLabel(const gfx::Rect& frame, txt::AttributedString attributedString)
    : ui::View(frame)
    , m_attributedString(std::move(attributedString)) {
    setClipsToBounds(false);
    setAutoresizingMask(ui::kAutoresizingFlexibleAll);
    m_areaBeforeRotate = areaOf(bounds().size);
    // The attributes of the last run stand for the whole string.
    if (!m_attributedString.runs().empty()) m_textAttributes = m_attributedString.runs().back().attributes;
    m_color = m_textAttributes.foregroundColor;
    setNeedsDisplay();
}

void SCBTextLabel::setColor(const gfx::Color& color) {
    m_color = color;
    m_textAttributes.foregroundColor = color;
    // Per-run attributes other than the kept set do not survive a colour change.
    m_attributedString = txt::AttributedString(m_attributedString.string(), m_textAttributes);
    setNeedsDisplay();
}

void SCBTextLabel::setFrame(const gfx::Rect& frame) {
    updateAttributedStringBasedOnNewFrame(frame);
    ui::View::setFrame(frame);
}

void SCBTextLabel::updateAttributedStringBasedOnNewFrame(const gfx::Rect& frame) {
    refitFont(areaOf(bounds().size), areaOf(frame.size));
}

void SCBTextLabel::layoutSubviews() {
    ui::View::layoutSubviews();
    const double area = areaOf(bounds().size);
    // After a setFrame the two areas already match, so one resize never scales the font twice.
    if (area != m_areaBeforeRotate) refitFont(m_areaBeforeRotate, area);
}

void SCBTextLabel::refitFont(double oldArea, double newArea) {
    setNeedsDisplay();
    m_areaBeforeRotate = newArea;
    if (m_attributedString.empty() || !m_textAttributes.font) return;
    // From or to no area there is no ratio: the font keeps its size until the label has an area.
    if (!(oldArea > 0) || !(newArea > 0) || !std::isfinite(oldArea) || !std::isfinite(newArea)) return;
    // Going from 100×50 to 200×100 makes the area four times larger, so a 12 point font becomes 12
    // × √4 = 24 points.
    const double size = std::sqrt(newArea / oldArea) * m_textAttributes.font->pointSize();
    m_textAttributes.font = m_textAttributes.font->withSize(size);
    m_attributedString = txt::AttributedString(m_attributedString.string(), m_textAttributes);
}

void SCBTextLabel::drawRect(gfx::Context& context, const gfx::Rect&) {
    txt::drawAttributedString(context, m_attributedString, bounds());
}
