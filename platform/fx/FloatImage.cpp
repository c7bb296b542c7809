#include "platform/fx/FloatImage.h"

#include <algorithm>
#include <cstring>

namespace fx {

FloatImage::FloatImage(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(4 * static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0f) {}

void FloatImage::setStraight(int x, int y, float r, float g, float b, float a) {
    float* p = pixel(x, y);
    p[0] = r * a;
    p[1] = g * a;
    p[2] = b * a;
    p[3] = a;
}

void FloatImage::fill(float r, float g, float b, float a) {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = r;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = b;
        m_pixels[i + 3] = a;
    }
}

void loadARGB32Row(const uint8_t* pixels, int count, float* rgba) {
    constexpr float k = 1.0f / 255.0f;
    for (int i = 0; i < count; ++i) {
        uint32_t w;
        std::memcpy(&w, pixels + 4 * static_cast<size_t>(i), 4);
        rgba[4 * i] = float((w >> 16) & 0xff) * k;
        rgba[4 * i + 1] = float((w >> 8) & 0xff) * k;
        rgba[4 * i + 2] = float(w & 0xff) * k;
        rgba[4 * i + 3] = float(w >> 24) * k;
    }
}

static inline uint32_t toByte(float v) {
    // Clamped first, so NaN ends as 0 and infinities as 0 or 255.
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

void storeARGB32Row(const float* rgba, int count, uint8_t* pixels) {
    for (int i = 0; i < count; ++i) {
        const uint32_t a = toByte(rgba[4 * i + 3]);
        const uint32_t r = std::min(toByte(rgba[4 * i]), a);
        const uint32_t g = std::min(toByte(rgba[4 * i + 1]), a);
        const uint32_t b = std::min(toByte(rgba[4 * i + 2]), a);
        const uint32_t w = (a << 24) | (r << 16) | (g << 8) | b;
        std::memcpy(pixels + 4 * static_cast<size_t>(i), &w, 4);
    }
}

FloatImage floatImageFromARGB32(const ARGB32Pixels& pixels) {
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) return FloatImage();
    FloatImage image(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        loadARGB32Row(pixels.data + static_cast<size_t>(y) * pixels.stride, pixels.width, image.row(y));
    return image;
}

} // namespace fx
