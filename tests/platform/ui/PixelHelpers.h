#pragma once
// Renders a layer tree into a fresh transparent bitmap and reads premultiplied pixels back.

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Renderer.h"

#include <cstdint>
#include <ostream>

namespace uitest {

struct Pixel {
    int a = 0, r = 0, g = 0, b = 0; // premultiplied bytes
    bool operator==(const Pixel&) const = default;
    bool near(const Pixel& o, int tolerance) const {
        auto close = [&](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
        return close(a, o.a) && close(r, o.r) && close(g, o.g) && close(b, o.b);
    }
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

inline constexpr Pixel kClear{0, 0, 0, 0};
inline constexpr Pixel kRed{255, 255, 0, 0};
inline constexpr Pixel kGreen{255, 0, 255, 0};
inline constexpr Pixel kBlue{255, 0, 0, 255};
inline constexpr Pixel kBlack{255, 0, 0, 0};
inline constexpr Pixel kWhite{255, 255, 255, 255};

inline Pixel pixelAt(const gfx::Image& image, int x, int y) {
    uint32_t v = image.pixel(x, y);
    return {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

// Renders `layer` placed by its frame into a canvas of `size` points at `scale`.
inline gfx::ImagePtr renderPlaced(const ui::Layer& layer, gfx::Size size, double scale = 1) {
    auto context = gfx::Context::create(size, scale);
    if (!context.ok()) return nullptr;
    ui::Renderer::renderPlaced(layer, **context);
    return (*context)->target();
}

} // namespace uitest
