/*
 * Makes float working buffers and fills them from 8-bit bitmaps: the constructors size one flat
 * vector of width times height pixels, setStraight and fill write one pixel or all of them, and
 * floatImageFromARGB32 converts a bitmap row by row.
 */
#include "platform/fx/FloatImage.h"

#include <algorithm>
#include <cstring>

namespace fx {

// Zero-filled: a 3 by 2 image holds 24 floats, all 0, and a negative width gives an empty image.
FloatImage::FloatImage(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(4 * static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0f) {}

// Made without a value, so the allocator's one-argument construct leaves every float unset.
FloatImage::FloatImage(int width, int height, Uncleared)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(4 * static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) {}

// Any channel count but 3 is taken as 4.
FloatImage::FloatImage(int width, int height, int channels, Uncleared)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_channels(channels == 3 ? 3 : 4)
    , m_pixels(size_t(m_channels) * static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) {}

// Stores colour times alpha: (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0, 0.5).
void FloatImage::setStraight(int x, int y, float r, float g, float b, float a) {
    float* p = pixel(x, y);
    p[0] = r * a;
    p[1] = g * a;
    p[2] = b * a;
    p[3] = a;
}

// Steps four floats a pixel, the layout of a four-channel buffer.
void FloatImage::fill(float r, float g, float b, float a) {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = r;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = b;
        m_pixels[i + 3] = a;
    }
}

// loadARGB32Row and storeARGB32Row are built per processor target with the kernels (Kernels.cpp).

FloatImage floatImageFromARGB32(const ARGB32Pixels& pixels) {
    // A missing or sizeless bitmap gives the empty image; rows are found by byte stride, so
    // padding after each row is skipped.
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) return FloatImage();
    FloatImage image(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        loadARGB32Row(pixels.data + static_cast<size_t>(y) * pixels.stride, pixels.width, image.row(y));
    return image;
}

} // namespace fx
