#pragma once
// A colour as red, green, blue and alpha doubles in 0..1, not premultiplied, in the device's RGB
// (no colour management anywhere in the application).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gfx {

struct HSB {
    double hue = 0;        // 0..1 (a full turn)
    double saturation = 0; // 0..1
    double brightness = 0; // 0..1
    double alpha = 1;
};

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1)
        : red(red)
        , green(green)
        , blue(blue)
        , alpha(alpha) {}
    static constexpr Color white(double w = 1, double alpha = 1) { return {w, w, w, alpha}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // From 0..255 components.
    static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    }
    // "RRGGBB" with or without a leading "#", any case; anything else gives nothing.
    static std::optional<Color> fromHex(std::string_view text);
    static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1);
    static Color fromHSB(const HSB& hsb) {
        return fromHSB(hsb.hue, hsb.saturation, hsb.brightness, hsb.alpha);
    }
    // From a premultiplied ARGB32 pixel (alpha in the top byte) as image surfaces hold them.
    static Color fromPremultipliedARGB(uint32_t pixel);

    bool operator==(const Color&) const = default;

    HSB hsb() const;
    Color withAlpha(double a) const { return {red, green, blue, a}; }
    // "RRGGBB" in upper case, components rounded and clamped.
    std::string hexString() const;
    // The premultiplied ARGB32 pixel of this colour, components clamped to 0..1.
    uint32_t premultipliedARGB() const;
    // Each component within `tolerance` of the other's.
    bool isClose(const Color& o, double tolerance = 1.0 / 255) const;
};

} // namespace gfx
