/*
 * Converts Color values to and from hex text, HSB and premultiplied ARGB32 pixels, and compares
 * two colours within a tolerance. Two local helpers support the conversions: hexDigit maps one
 * character to 0..15, or -1 for anything else, and toByte clamps a 0..1 component and rounds it to
 * 0..255. Outward conversions clamp out-of-range components instead of failing, and fromHSB wraps
 * the hue around the circle.
 */
#include "platform/gfx/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {
// Returning -1 lets fromHex reject the whole string on the first bad character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Example: 0.5 gives 127.5, which lround turns into 128; 1.2 clamps to 1 and gives 255.
int toByte(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}
} // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = hexDigit(text[i]);
        if (v[i] < 0) return std::nullopt;
    }
    // Digits pair as high then low nibble, so "1a" gives 1 * 16 + 10 = 26. Alpha keeps fromBytes'
    // default of 255.
    return fromBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

Color Color::fromHSB(double hue, double saturation, double brightness, double alpha) {
    double h = hue - std::floor(hue); // hue wraps around the circle
    double s = std::clamp(saturation, 0.0, 1.0), v = std::clamp(brightness, 0.0, 1.0);
    if (s == 0) return {v, v, v, alpha};
    double sector = h * 6;
    // The % 6 keeps the sector index in 0..5. Example: h = 0.25 gives sector 1.5, i = 1 and f =
    // 0.5; with s = v = 1 that is (q, v, p) = (0.5, 1, 0).
    int i = static_cast<int>(sector) % 6;
    double f = sector - std::floor(sector);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p, alpha};
    case 1:
        return {q, v, p, alpha};
    case 2:
        return {p, v, t, alpha};
    case 3:
        return {p, q, v, alpha};
    case 4:
        return {t, p, v, alpha};
    default:
        return {v, p, q, alpha};
    }
}

HSB Color::hsb() const {
    double mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    double delta = mx - mn;
    HSB r;
    r.brightness = mx;
    r.alpha = alpha;
    // Black gets saturation 0 instead of a division by zero.
    r.saturation = mx > 0 ? delta / mx : 0;
    // Greys have delta 0 and keep the default hue 0.
    if (delta > 0) {
        double h;
        if (mx == red)
            h = (green - blue) / delta;
        else if (mx == green)
            h = 2 + (blue - red) / delta;
        else
            h = 4 + (red - green) / delta;
        h /= 6;
        // Example: (1, 0, 0.5) gives h = -0.5 / 6, about -0.083, which wraps to about 0.917.
        if (h < 0) h += 1;
        r.hue = h;
    }
    return r;
}

std::string Color::hexString() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", toByte(red), toByte(green), toByte(blue));
    return buf;
}

Color Color::fromPremultipliedARGB(uint32_t p) {
    int a = p >> 24;
    // A zero alpha cannot be divided out, so every fully transparent pixel reads as clear.
    if (a == 0) return clear();
    double fa = a / 255.0;
    // The stored channel is divided by alpha. Example: 0x80404040 gives fa of about 0.502 and 64 /
    // 255 / 0.502, about 0.5. min caps channels stored above their alpha at 1.
    auto ch = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xff) / 255.0 / fa); };
    return {ch(16), ch(8), ch(0), fa};
}

uint32_t Color::premultipliedARGB() const {
    double a = std::clamp(alpha, 0.0, 1.0);
    // Each channel is scaled by the clamped alpha before rounding. Red 1 at alpha 0.5 gives
    // lround(127.5) = 128, the same as the alpha byte.
    auto ch = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
    return (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (ch(red) << 16) | (ch(green) << 8) |
           ch(blue);
}

bool Color::isClose(const Color& o, double tol) const {
    return std::abs(red - o.red) <= tol && std::abs(green - o.green) <= tol &&
           std::abs(blue - o.blue) <= tol && std::abs(alpha - o.alpha) <= tol;
}

} // namespace gfx
