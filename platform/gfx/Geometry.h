/*
 * Point and Size carry plain arithmetic, and Rect builds on them, reading every edge through minX,
 * maxX, minY and maxY so that each set operation treats a negative size like its standardized
 * form. Rect::null() leaves unionWith unchanged and turns every intersection null, and isNull()
 * recognises it by an infinite origin. IntRect holds whole pixels: it is reached from a Rect
 * through integral() and enclosing() and goes back through toRect(). Its own intersection returns
 * an all-zero rectangle rather than a null one.
 */
#pragma once
// Plain geometric values in points (or pixels where a name says so): Point, Size, Rect, IntRect and
// EdgeInsets. Rectangles have an origin at their minimum corner and a size; a negative size is
// allowed and read through standardized(), as the drawing code of the application expects.

#include <algorithm>
#include <cmath>
#include <limits>

namespace gfx {

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x, double y)
        : x(x)
        , y(y) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double s) const { return {x * s, y * s}; }
    constexpr Point operator/(double s) const { return {x / s, y / s}; }
    constexpr Point operator-() const { return {-x, -y}; }
    Point& operator+=(Point o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Point& operator-=(Point o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Point&) const = default;

    // std::hypot avoids the overflow that squaring large components would cause.
    double length() const { return std::hypot(x, y); }
    double distanceTo(Point o) const { return (*this - o).length(); }
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double width, double height)
        : width(width)
        , height(height) {}

    constexpr Size operator*(double s) const { return {width * s, height * s}; }
    constexpr Size operator/(double s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
    // Because of the negations, a NaN side also counts as empty, and so does a negative side,
    // unlike Rect::isEmpty.
    constexpr bool isEmpty() const { return !(width > 0) || !(height > 0); }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double top, double left, double bottom, double right)
        : top(top)
        , left(left)
        , bottom(bottom)
        , right(right) {}
    static constexpr EdgeInsets uniform(double v) { return {v, v, v, v}; }
    constexpr bool operator==(const EdgeInsets&) const = default;
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size)
        : origin(origin)
        , size(size) {}
    constexpr Rect(double x, double y, double width, double height)
        : origin(x, y)
        , size(width, height) {}
    // The size is positive only when each maximum is at least its minimum: fromEdges(10, 20, 4,
    // 30) gives {10, 20, -6, 10}.
    static constexpr Rect fromEdges(double minX, double minY, double maxX, double maxY) {
        return {minX, minY, maxX - minX, maxY - minY};
    }
    // The rectangle that no union grows and every intersection with it is empty.
    static constexpr Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        // isNull() looks only at the origin, so any rectangle with an infinite x or y counts as
        // null, whatever its size.
        return {inf, inf, 0, 0};
    }

    constexpr bool operator==(const Rect&) const = default;

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    // With a negative width the origin is the maximum edge: {10, 0, -4, 1} has minX 6 and maxX 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    // This gives the true middle for either sign of width: {10, 0, -4, 1} has midX 8, halfway
    // between 6 and 10.
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    // Only a zero side is empty and a negative one is not. intersects() relies on this, because
    // intersection never yields a negative size, and edges that only touch give a zero side.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    Rect standardized() const { return fromEdges(minX(), minY(), maxX(), maxY()); }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Negative insets grow the rectangle.
    Rect insetBy(double dx, double dy) const {
        // The rectangle is standardized first, so insets move inward from the minimum corner
        // whatever the sign of the size. An inset larger than half a side leaves it negative: {0,
        // 0, 10, 10}.insetBy(6, 0) is {6, 0, -2, 10}.
        Rect r = standardized();
        return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& e) const {
        Rect r = standardized();
        return {r.origin.x + e.left, r.origin.y + e.top, r.size.width - e.horizontal(),
                r.size.height - e.vertical()};
    }
    Rect unionWith(const Rect& o) const {
        // A null operand returns the other one as it is, not standardized; otherwise the result is
        // always standardized.
        if (isNull()) return o;
        if (o.isNull()) return *this;
        return fromEdges(std::min(minX(), o.minX()), std::min(minY(), o.minY()), std::max(maxX(), o.maxX()),
                         std::max(maxY(), o.maxY()));
    }
    // Null when the two do not overlap.
    Rect intersection(const Rect& o) const {
        if (isNull() || o.isNull()) return null();
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Edges that only touch (x1 == x0) pass this test and give a zero-width rectangle, which
        // isEmpty() then reports.
        if (x1 < x0 || y1 < y0) return null();
        return fromEdges(x0, y0, x1, y1);
    }
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    // Half-open: the maximum edges are outside.
    bool contains(Point p) const {
        // Because the maximum edges are excluded, a rectangle of zero width or height contains no
        // point.
        return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool contains(const Rect& o) const {
        // Unlike the point test, the edges are inclusive here, so a rectangle contains itself.
        return !isNull() && !o.isNull() && o.minX() >= minX() && o.maxX() <= maxX() && o.minY() >= minY() &&
               o.maxY() <= maxY();
    }
    // The smallest rectangle with whole-number edges that contains this one.
    Rect integral() const {
        if (isNull()) return *this;
        // {0.5, 1.2, 2, 1} has edges 0.5..2.5 and 1.2..2.2, which round outward to {0, 1, 3, 2}.
        return fromEdges(std::floor(minX()), std::floor(minY()), std::ceil(maxX()), std::ceil(maxY()));
    }
};

// A rectangle of whole pixels: crops, dirty regions, the target area of a warp.
struct IntRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr bool operator==(const IntRect&) const = default;
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr int maxX() const { return x + width; }
    constexpr int maxY() const { return y + height; }
    IntRect intersection(const IntRect& o) const {
        int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        int x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Touching edges count as no overlap here (<=), and the result is then the default {0, 0,
        // 0, 0}.
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The whole pixels a point rectangle touches.
    static IntRect enclosing(const Rect& r) {
        // The edges are already whole after integral(), so the casts lose no fraction for values
        // within int range.
        Rect i = r.integral();
        return {static_cast<int>(i.minX()), static_cast<int>(i.minY()), static_cast<int>(i.width()),
                static_cast<int>(i.height())};
    }
    Rect toRect() const { return {double(x), double(y), double(width), double(height)}; }
};

} // namespace gfx
