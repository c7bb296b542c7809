#pragma once
// Small value types of the filter library: pixel extents, filter vectors and the raw 8-bit
// premultiplied pixel buffers the library reads from and renders into.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace fx {

// A rectangle of whole pixels in the frame every image of a chain shares: the origin is the
// photo's top-left corner, y grows downward. An infinite extent (a gradient) covers any rectangle.
struct Extent {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool infinite = false;

    static Extent whole() { return Extent{0, 0, 0, 0, true}; }
    bool isEmpty() const { return !infinite && (width <= 0 || height <= 0); }
    bool operator==(const Extent&) const = default;
};

// The union of two extents (what a blend of both covers).
Extent unite(const Extent& a, const Extent& b);
// The part of a inside b.
Extent intersect(const Extent& a, const Extent& b);

// A filter input of one to four numbers: a point (x, y), polynomial coefficients, a colour
// (r, g, b, a, not premultiplied) or a colour-matrix row.
struct Vector {
    std::array<double, 4> values{};
    int count = 0;

    Vector() = default;
    Vector(std::initializer_list<double> list) {
        for (double v : list)
            if (count < 4) values[count++] = v;
    }
    double operator[](int i) const { return i < count ? values[i] : 0.0; }
    bool operator==(const Vector&) const = default;
};

// A borrowed 8-bit buffer of premultiplied pixels in the layout of a Cairo ARGB32 surface: one
// native-endian 32-bit word per pixel, alpha in the top byte, then red, green, blue.
struct ARGB32Pixels {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
};

} // namespace fx
