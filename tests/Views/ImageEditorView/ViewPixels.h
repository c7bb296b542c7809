#pragma once
// Renders a view's tree into a transparent bitmap and reads its pixels back.

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace viewpixels {

inline int alpha(const gfx::Image& image, int x, int y) {
    return int(image.pixel(x, y) >> 24);
}

// The view drawn in its own bounds coordinates, moved by `offset` points, into a canvas of
// `canvas` points at `scale`.
inline gfx::ImagePtr render(const ui::View& view, double scale, gfx::Size canvas, gfx::Point offset = {}) {
    auto context = gfx::Context::create(canvas, scale);
    EXPECT_TRUE(context.ok());
    if (!context.ok()) return nullptr;
    (*context)->translate(offset.x, offset.y);
    ui::Renderer::render(*view.layer(), **context, ui::LayerTree::Model);
    return (*context)->target();
}

// The pixel box of the pixels that pass `inked`: first and last column and row, or -1s when none.
struct PixelBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool empty() const { return left < 0; }
};

inline PixelBox boxOf(const gfx::Image& image, const std::function<bool(uint32_t)>& inked) {
    PixelBox box;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (!inked(image.pixel(x, y))) continue;
            if (box.empty()) box = {x, y, x, y};
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

inline PixelBox inkBox(const gfx::Image& image) {
    return boxOf(image, [](uint32_t p) { return (p >> 24) > 0; });
}

// The largest difference of any channel between two images of one size (-1 when they differ).
inline int maxDifference(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int pa = int((a.pixel(x, y) >> shift) & 255), pb = int((b.pixel(x, y) >> shift) & 255);
                worst = std::max(worst, std::abs(pa - pb));
            }
    return worst;
}

} // namespace viewpixels
