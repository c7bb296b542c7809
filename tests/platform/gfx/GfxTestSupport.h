#pragma once
// Small images made in code for the gfx tests.

#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace gfx_test {

inline uint32_t argb(int a, int r, int g, int b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

inline int channel(uint32_t p, int shift) {
    return int((p >> shift) & 0xff);
}

// An image whose pixel (x, y) is f(x, y) (premultiplied ARGB).
inline gfx::ImagePtr makeImage(int w, int h, const std::function<uint32_t(int, int)>& f, double scale = 1) {
    auto image = *gfx::Image::create(w, h, scale);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(x, y, f(x, y));
    image->markDirty();
    return image;
}

// A photo-like opaque pattern: smooth gradients with some texture.
inline uint32_t photoPixel(int x, int y) {
    int r = (x * 255 / 97 + (y & 7)) & 0xff;
    int g = (y * 255 / 89 + ((x * y) & 3)) & 0xff;
    int b = ((x + y) * 3 + ((x ^ y) & 15)) & 0xff;
    return argb(255, r, g, b);
}

// Largest per-channel difference between two images of the same size (-1 when the sizes differ).
inline int maxDifference(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(channel(a.pixel(x, y), s) - channel(b.pixel(x, y), s)));
    return worst;
}

} // namespace gfx_test
