#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <cmath>

SCBSlabTextLineView::SCBSlabTextLineView(gfx::Point position, std::string text,
                                         const txt::TextAttributes& textAttributes, SCBSlabRibbonPtr ribbon,
                                         bool alignsTextToBounds)
    : m_text(std::move(text))
    , m_utf16(txt::toUtf16(m_text))
    , m_textAttributes(textAttributes)
    , m_alignsTextToBounds(alignsTextToBounds) {
    setClipsToBounds(false);
    setBackgroundColor(gfx::Color::clear());
    setUserInteractionEnabled(true);
    m_font = txt::fontOf(m_textAttributes);
    m_textAttributes.font = m_font;
    m_fontSize = m_font ? m_font->pointSize() : 0;
    m_letterKerning = static_cast<float>(m_textAttributes.kern);
    m_textAttributes.kern = m_letterKerning;
    measure();
    m_color = m_textAttributes.foregroundColor;
    setShadowSize(0);
    m_ribbon = std::move(ribbon);
    if (m_ribbon) m_ribbonPicture = SCBTintedPicture(m_ribbon->imageName);

    double height = m_textBoundingRect.height();
    if (!m_alignsTextToBounds) height = m_font ? m_font->metrics().ascender - m_font->metrics().descender : 0;
    setFrame({position.x, position.y, m_textBoundingRect.width(), height});
    m_fontBoundsSize = bounds().size;
}

void SCBSlabTextLineView::measure() {
    m_textBoundingRect = m_font ? txt::inkBounds(*m_font, m_utf16, m_letterKerning,
                                                 m_textAttributes.paragraphStyle.baseWritingDirection)
                                : gfx::Rect();
}

void SCBSlabTextLineView::setColor(const gfx::Color& color) {
    m_color = color;
    setNeedsDisplay();
}

void SCBSlabTextLineView::setShadowSize(double shadowSize) {
    m_shadowSize = shadowSize;
    const auto& layer = this->layer();
    layer->setShadowColor(gfx::Color::black());
    layer->setShadowOffset({0, 0});
    layer->setShadowOpacity(static_cast<float>(shadowSize));
    layer->setShadowRadius(10 * shadowSize);
}

void SCBSlabTextLineView::layoutSubviews() {
    SCBBaseView::layoutSubviews();
    if (!(frameBeforeAutoResize.width() > 0) || !m_font) return;
    // The growth is taken from the view's own size when its font was last set, not from the
    // recorded frame: the recorded frame still carries the transform the element takes off before
    // resizing (a side-item line's half scale would otherwise double its font), and a second layout
    // pass after one resize must not grow the text again.
    const gfx::Size size = bounds().size;
    const double before = m_fontBoundsSize.width * m_fontBoundsSize.height;
    if (!(before > 0) || size == m_fontBoundsSize) return;
    const double k = std::sqrt(size.width * size.height / before);
    const double fontSize = m_fontSize * k;
    m_font = m_font->withSize(fontSize);
    m_letterKerning = fontSize * m_letterKerningPercentage;
    m_textAttributes.font = m_font;
    m_textAttributes.kern = m_letterKerning;
    m_fontSize = fontSize;
    m_fontBoundsSize = size;
    measure();
    setNeedsDisplay();
}

void SCBSlabTextLineView::drawText(gfx::Context& context, const txt::Font& font, double kerning,
                                   gfx::Point point) const {
    txt::drawText(context, font, m_utf16, {point.x, point.y + font.metrics().ascender}, m_color, kerning,
                  m_textAttributes.paragraphStyle.baseWritingDirection);
}

void SCBSlabTextLineView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    if (!m_font) return;
    m_textAttributes.foregroundColor = m_color;
    if (m_ribbon) {
        // The ribbon is made at the pixels the line covers in the target. A ribbon without its
        // picture shows the line as a plain line: the text would otherwise exist only as a hole in
        // nothing.
        if (const gfx::ImagePtr ribbon = m_ribbonPicture.at(pixelsCovered(context, rect), m_color)) {
            drawRibbon(context, rect, *ribbon);
            return;
        }
    }
    const gfx::Rect& ink = m_textBoundingRect;
    const double y = m_alignsTextToBounds ? ink.height() + ink.y() - m_font->metrics().ascender : 0;
    drawText(context, *m_font, m_letterKerning, {-ink.x(), y});
}

// The ribbon fills the rectangle and the text, at half size, is erased from it. Both are drawn in a
// transparency layer of the target clipped to the rectangle, so the knock-out has the target's
// resolution (the screen's, or the export's) and leaves what lies behind the view alone.
void SCBSlabTextLineView::drawRibbon(gfx::Context& context, const gfx::Rect& rect,
                                     const gfx::Image& ribbon) const {
    const gfx::Rect& ink = m_textBoundingRect;
    const double w = ink.width(), h = ink.height(), y = ink.y();
    const double ascender = m_font->metrics().ascender;
    const txt::FontPtr half = m_font->withSize(m_fontSize * 0.5);
    const gfx::Point at{(w - 0.5 * w) * 0.5,
                        (h - 0.5 * h) * 0.5 - (ascender - h - y) * 0.5 + h * m_ribbon->multiplier};
    context.save();
    context.clipToRect(rect);
    context.beginTransparencyLayer();
    context.drawImage(ribbon, rect);
    context.setBlendMode(gfx::BlendMode::DestinationOut);
    drawText(context, *half, 0.5 * m_letterKerning, at);
    context.endTransparencyLayer();
    context.restore();
}
