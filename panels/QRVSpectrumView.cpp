/*
 * Builds the hue bar as a bitmap one pixel high, with one pixel for each whole-point column, and
 * stretches it over the bounds. columnBytes is the one formula behind both the drawing and the
 * colour that the bar's picker reports for a column.
 */
#include "panels/QRVSpectrumView.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"

#include <algorithm>
#include <cmath>

namespace {
// The value is clamped, then truncated, so 0.999 gives 254 rather than 255.
uint8_t toByte(float value) {
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}
} // namespace

QRVSpectrumView::QRVSpectrumView(const gfx::Rect& frame)
    : ui::View(frame) {}

QRVSpectrumView::Bytes QRVSpectrumView::columnBytes(int j, int w) {
    if (w < 1) return {};
    const float t = 6.0f * float(j) / float(w);
    float r, g, b;
    // The segment bounds use integer division. Example: with w = 600, column 150 has t = 1.5 and
    // falls in the second segment, giving (0.5, 1, 0), which becomes the bytes (127, 255, 0).
    if (j <= w / 6) {
        r = 1, g = t, b = 0;
    } else if (j <= w / 3) {
        r = 2 - t, g = 1, b = 0;
    } else if (j <= w / 2) {
        r = 0, g = 1, b = t - 2;
    } else if (j <= 4 * w / 6) {
        r = 0, g = 4 - t, b = 1;
    } else if (j <= 5 * w / 6) {
        r = t - 4, g = 0, b = 1;
    } else {
        r = 1, g = 0, b = 6 - t;
    }
    return {toByte(r), toByte(g), toByte(b)};
}

gfx::Color QRVSpectrumView::columnColor(int column, int width) {
    const Bytes bytes = columnBytes(column, width);
    return gfx::Color::fromBytes(bytes.red, bytes.green, bytes.blue);
}

void QRVSpectrumView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const int w = int(bounds().width()), h = int(bounds().height());
    if (w < 1 || h < 1) return;
    // One pixel per column, stretched over the bar's height and smoothed between columns.
    auto image = gfx::Image::create(w, 1);
    if (!image.ok()) return;
    uint32_t* row = (*image)->row(0);
    for (int j = 0; j < w; ++j) {
        const Bytes bytes = columnBytes(j, w);
        row[j] = 0xFF000000u | uint32_t(bytes.red) << 16 | uint32_t(bytes.green) << 8 | uint32_t(bytes.blue);
    }
    (*image)->markDirty();
    // The single row is stretched over the whole height, so every row of the bar shows the same
    // colours.
    context.drawImage(**image, {0, 0, double(w), double(h)});
}
