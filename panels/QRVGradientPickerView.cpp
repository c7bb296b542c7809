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

double saturationAt(double x, double width) {
    return std::clamp((x / width - 0.05) / 0.85, 0.0, 1.0);
}

double brightnessAt(double y, double height) {
    return 1 - std::clamp((y / height - 0.1) / 0.8, 0.0, 1.0);
}

// The middle of the device pixel that holds the coordinate.
double pixelMiddle(double coordinate, double scale) {
    return (std::floor(coordinate * scale) + 0.5) / scale;
}

// The pure hue (largest component 1, smallest 0) at that saturation and brightness.
gfx::Color shade(const gfx::Color& hue, double saturation, double brightness) {
    auto channel = [&](double c) { return brightness * (1 - saturation + saturation * c); };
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
    if (b >= r && b >= g) return {r >= g ? r : 0, r < g ? g : 0, 1, 1};
    if (g >= r && g >= b) return r < b ? gfx::Color(0, 1, b, 1) : gfx::Color(r, 1, 0, 1);
    return g < b ? gfx::Color(1, 0, b, 1) : gfx::Color(1, g, 0, 1);
}

void QRVGradientPickerView::setInputColor(const gfx::Color& color) {
    m_inputColor = normalizedColor(color);
    setNeedsDisplay();
}

double QRVGradientPickerView::pickScale() const {
    return m_drawnScale > 0 ? m_drawnScale : core::SystemInfo::shared().screenScale();
}

gfx::Color QRVGradientPickerView::colorAtPoint(gfx::Point point, double scale) const {
    const gfx::Size size = bounds().size;
    if (size.width < 1 || size.height < 1) return gfx::Color::clear();
    return shade(m_inputColor, saturationAt(pixelMiddle(point.x, scale), size.width),
                 brightnessAt(pixelMiddle(point.y, scale), size.height));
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
    // Only a new size puts the marker back in the corner; moving the marker lays nothing out.
    if (size == m_laidOutSize) return;
    m_laidOutSize = size;
    touchPoint = {size.width - 2, 2};
    touchPointView->setFrame({0, 0, 18, 18});
    touchPointView->setCenter(touchPoint);
    setNeedsDisplay();
}

gfx::ImagePtr QRVGradientPickerView::squareImage(gfx::Size size, double scale) {
    if (m_image && m_imageSize == size && m_drawnScale == scale && m_imageColor == m_inputColor)
        return m_image;
    const int pixelWidth = int(std::ceil(size.width * scale)),
              pixelHeight = int(std::ceil(size.height * scale));
    auto image = gfx::Image::create(pixelWidth, pixelHeight, scale);
    if (!image.ok()) return nullptr;
    // Each column has one saturation and each row one brightness: a pixel is its column's colour
    // (in levels 0-255) times its row's brightness, rounded.
    std::vector<std::array<double, 3>> columns(static_cast<size_t>(pixelWidth));
    for (int i = 0; i < pixelWidth; ++i) {
        const gfx::Color c = shade(m_inputColor, saturationAt((i + 0.5) / scale, size.width), 1);
        columns[size_t(i)] = {c.red * 255, c.green * 255, c.blue * 255};
    }
    for (int j = 0; j < pixelHeight; ++j) {
        const double brightness = brightnessAt((j + 0.5) / scale, size.height);
        uint32_t* row = (*image)->row(j);
        for (int i = 0; i < pixelWidth; ++i) {
            const auto& c = columns[size_t(i)];
            row[i] = 0xFF000000u | uint32_t(c[0] * brightness + 0.5) << 16 |
                     uint32_t(c[1] * brightness + 0.5) << 8 | uint32_t(c[2] * brightness + 0.5);
        }
    }
    (*image)->markDirty();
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
    if (!location || !bounds().contains(*location)) return;
    const gfx::Point p = *location;
    touchPointView->setHidden(false);
    touchPointView->setCenter(p);
    touchPoint = p;
    if (auto listener = delegate.lock()) listener->gradientPickerViewPickedColor(*this, colorOfTouchPoint());
}
