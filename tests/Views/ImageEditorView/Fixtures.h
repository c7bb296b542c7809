#pragma once
// Small pictures for the canvas tests.

#include "platform/core/UserDefaults.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace canvas_test {

// An image of w x h pixels whose pixel (x, y) is colour(x, y) (straight colour).
inline gfx::ImagePtr imageOf(int w, int h, const std::function<gfx::Color(int, int)>& colour,
                             double scale = 1) {
    auto image = gfx::Image::create(w, h, scale).value();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(x, y, colour(x, y).premultipliedARGB());
    image->markDirty();
    return image;
}

// Smooth colour fields with some detail, opaque: filters visibly change every pixel of it.
inline gfx::ImagePtr photo(int w = 48, int h = 32) {
    return imageOf(w, h, [=](int x, int y) {
        const double u = double(x) / w, v = double(y) / h;
        return gfx::Color(0.15 + 0.7 * u, 0.5 + 0.3 * std::sin(6 * u * v + 3 * v),
                          0.8 * (1 - v) + 0.1 * std::cos(9 * u));
    });
}

inline gfx::ImagePtr solid(int w, int h, const gfx::Color& c) {
    return gfx::solidColorImage({double(w), double(h)}, c).value();
}

// Straight colour of a pixel, 0..255 per channel.
struct RGBA {
    int r, g, b, a;
};
inline RGBA at(const gfx::Image& image, int x, int y) {
    const uint32_t p = image.pixel(x, y);
    const int a = int(p >> 24);
    auto un = [a](uint32_t c) { return a ? int(std::lround(double(c & 0xff) * 255 / a)) : 0; };
    return {un(p >> 16), un(p >> 8), un(p), a};
}

// Largest difference of any channel between two images of one size (premultiplied bytes).
inline int maxDifference(const gfx::Image& a, const gfx::Image& b) {
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff);
                worst = std::max(worst, std::abs(d));
            }
    return worst;
}

// The render quality the user chose, warning accepted: exports render their layers at it.
inline void setRenderQuality(int quality) {
    core::UserDefaults::standard().setInteger(quality, "user_selected_quality");
    core::UserDefaults::standard().setBool(true, "quality_disclaimer_accepted");
}

} // namespace canvas_test
