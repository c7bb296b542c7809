/*
 * Draws the saturation and brightness square into a cached bitmap and answers picks with the same
 * per-channel formula, taken at the middle of the device pixel, so a reported colour matches the
 * pixel under the marker. setInputColor normalises the hue and asks for a redraw. drawRect gets
 * the bitmap from squareImage, which rebuilds it only when the size, scale or hue changed. A touch
 * inside the bounds moves touchPoint and the marker, then reports colorOfTouchPoint, which uses
 * the scale of the last drawing, or the screen's scale before any drawing.
 */
#include "panels/QRVGradientPickerView.h"

#include "panels/QRVTouchPointView.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// How far the gradient across has gone from white to the hue.
double hueShareAt(double x, double width) {
    // Example: for width 200, x = 100 gives (0.5 - 0.05) / 0.85, about 0.53.
    return std::clamp((x / width - 0.05) / 0.85, 0.0, 1.0);
}

// How far the overlay has gone from clear white to opaque black: its alpha.
double overlayAt(double y, double height) {
    // Example: for height 100, y = 50 gives (0.5 - 0.1) / 0.8 = 0.5.
    return std::clamp((y / height - 0.1) / 0.8, 0.0, 1.0);
}

// A channel of the gradient across (0-1) under the overlay at alpha u, whose unpremultiplied grey
// is 1 - u.
double underOverlay(double across, double u) {
    // With u = 0.5 an across channel of 1 gives 0.25 + 0.5 = 0.75, and a channel of 0 gives 0.25.
    return (1 - u) * u + across * (1 - u);
}

// The middle of the device pixel that holds the coordinate.
double pixelMiddle(double coordinate, double scale) {
    // At scale 2 the coordinate 10.3 falls in pixel 20, whose middle is 10.25.
    return (std::floor(coordinate * scale) + 0.5) / scale;
}

// The gradient across at that share of the pure hue (largest component 1, smallest 0).
gfx::Color across(const gfx::Color& hue, double share) {
    // A share of 0 gives white and a share of 1 gives the hue; for hue (1, 0.5, 0) at share 0.5
    // the result is (1, 0.75, 0.5).
    auto channel = [&](double c) { return 1 - share + share * c; };
    return {channel(hue.red), channel(hue.green), channel(hue.blue), 1};
}

} // namespace

QRVGradientPickerView::QRVGradientPickerView(const gfx::Rect& frame)
    : ui::View(frame)
    , touchPointView(QRVMakeTouchPointView()) {
    setUserInteractionEnabled(true);
    addSubview(touchPointView);
}

gfx::Color QRVGradientPickerView::normalizedColor(const gfx::Color& color) {
    const double r = color.red, g = color.green, b = color.blue;
    // The largest component is tested for blue first, then green, then red, so ties go in that
    // order. Example: (0.2, 0.6, 0.9) has blue largest and r < g, which gives (0, 0.6, 1).
    if (b >= r && b >= g) return {r >= g ? r : 0, r < g ? g : 0, 1, 1};
    if (g >= r && g >= b) return r < b ? gfx::Color(0, 1, b, 1) : gfx::Color(r, 1, 0, 1);
    return g < b ? gfx::Color(1, 0, b, 1) : gfx::Color(1, g, 0, 1);
}

void QRVGradientPickerView::setInputColor(const gfx::Color& color) {
    m_inputColor = normalizedColor(color);
    setNeedsDisplay();
}

double QRVGradientPickerView::pickScale() const {
    // A pick made before the first drawing falls back to the screen's scale.
    return m_drawnScale > 0 ? m_drawnScale : core::SystemInfo::shared().screenScale();
}

gfx::Color QRVGradientPickerView::colorAtPoint(gfx::Point point, double scale) const {
    const gfx::Size size = bounds().size;
    if (size.width < 1 || size.height < 1) return gfx::Color::clear();
    const gfx::Color c = across(m_inputColor, hueShareAt(pixelMiddle(point.x, scale), size.width));
    const double u = overlayAt(pixelMiddle(point.y, scale), size.height);
    return {underOverlay(c.red, u), underOverlay(c.green, u), underOverlay(c.blue, u), 1};
}

gfx::Color QRVGradientPickerView::colorOfTouchPoint() const {
    return colorAtPoint(touchPoint, pickScale());
}

void QRVGradientPickerView::setTouchPointViewHidden(bool) {
    touchPointView->setHidden(true);
}

void QRVGradientPickerView::layoutSubviews() {
    ui::View::layoutSubviews();
    const gfx::Size size = bounds().size;
    // 2 points in from the right edge and 2 down from the top, where the overlay is still clear
    // and the colour across is the full hue.
    touchPoint = {size.width - 2, 2};
    touchPointView->setFrame({0, 0, 18, 18});
    touchPointView->setCenter(touchPoint);
    // The size may have changed, so the square is drawn again; squareImage decides whether its
    // bitmap has to be rebuilt.
    setNeedsDisplay();
}

gfx::ImagePtr QRVGradientPickerView::squareImage(gfx::Size size, double scale) {
    // The cache key is the size in points, the scale and the normalised hue; a change in any of
    // them rebuilds the bitmap.
    if (m_image && m_imageSize == size && m_drawnScale == scale && m_imageColor == m_inputColor)
        return m_image;
    // The pixel size is rounded up: 100.5 points at scale 2 gives 201 pixels.
    const int pixelWidth = int(std::ceil(size.width * scale)),
              pixelHeight = int(std::ceil(size.height * scale));
    auto image = gfx::Image::create(pixelWidth, pixelHeight, scale);
    // If the bitmap can't be made, nothing is cached, and drawRect draws nothing.
    if (!image.ok()) return nullptr;
    // Each column has one colour across and each row one overlay: a pixel is its column's colour
    // (in levels 0-255) under its row's overlay, rounded.
    std::vector<std::array<double, 3>> columns(static_cast<size_t>(pixelWidth));
    for (int i = 0; i < pixelWidth; ++i) {
        const gfx::Color c = across(m_inputColor, hueShareAt((i + 0.5) / scale, size.width));
        columns[size_t(i)] = {c.red * 255, c.green * 255, c.blue * 255};
    }
    for (int j = 0; j < pixelHeight; ++j) {
        const double u = overlayAt((j + 0.5) / scale, size.height);
        // This is the overlay's own part, (1 - u) u, in levels; each channel of the column adds
        // its share scaled by 1 - u.
        const double grey = (1 - u) * u * 255;
        uint32_t* row = (*image)->row(j);
        auto level = [&](double c) { return uint32_t(grey + c * (1 - u) + 0.5); };
        for (int i = 0; i < pixelWidth; ++i) {
            const auto& c = columns[size_t(i)];
            // Opaque ARGB with red in bits 16 to 23. For u = 0.5 and a column level of 255 the
            // channel is 63.75 + 127.5 + 0.5, truncated to 191.
            row[i] = 0xFF000000u | level(c[0]) << 16 | level(c[1]) << 8 | level(c[2]);
        }
    }
    (*image)->markDirty();
    // The cache key is stored only after the bitmap is complete, and it matches the key the bitmap
    // was made for.
    m_image = *image;
    m_imageSize = size;
    m_drawnScale = scale;
    m_imageColor = m_inputColor;
    return m_image;
}

void QRVGradientPickerView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Size size = bounds().size;
    if (size.width < 1 || size.height < 1) return;
    auto image = squareImage(size, context.scale());
    if (!image) return;
    context.save();
    // With no interpolation each device pixel shows its own stored value, which is what
    // colorAtPoint computes.
    context.setInterpolationQuality(gfx::InterpolationQuality::None);
    context.drawImage(*image,
                      {0, 0, image->pixelWidth() / context.scale(), image->pixelHeight() / context.scale()});
    context.restore();
}

void QRVGradientPickerView::touchesBegan(const ui::TouchSet&, const ui::Event& event) {
    handleTouchWithEvent(event);
}

void QRVGradientPickerView::touchesMoved(const ui::TouchSet&, const ui::Event& event) {
    handleTouchWithEvent(event);
}

void QRVGradientPickerView::handleTouchWithEvent(const ui::Event& event) {
    const auto location = QRVTouchLocation(event, *this);
    // A touch outside the bounds leaves the marker where it was and reports nothing.
    if (!location || !bounds().contains(*location)) return;
    const gfx::Point p = *location;
    touchPointView->setHidden(false);
    touchPointView->setCenter(p);
    // touchPoint is set before the report, because colorOfTouchPoint reads it.
    touchPoint = p;
    if (auto listener = delegate.lock()) listener->gradientPickerViewPickedColor(*this, colorOfTouchPoint());
}
