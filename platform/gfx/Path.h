#pragma once
// A Path is a recorded outline (moves, lines, cubic curves, closes) in user space, built once and
// drawn, filled, clipped or hit-tested later. Rectangles, rounded rectangles with a radius per
// corner, ellipses and arcs are added as curves.

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Geometry.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace gfx {

struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    constexpr CornerRadii() = default;
    constexpr CornerRadii(double all)
        : topLeft(all)
        , topRight(all)
        , bottomRight(all)
        , bottomLeft(all) {}
    constexpr CornerRadii(double topLeft, double topRight, double bottomRight, double bottomLeft)
        : topLeft(topLeft)
        , topRight(topRight)
        , bottomRight(bottomRight)
        , bottomLeft(bottomLeft) {}
    constexpr bool operator==(const CornerRadii&) const = default;
};

enum class FillRule { Winding, EvenOdd };

class Path {
public:
    enum class Verb { Move, Line, Curve, Close };
    struct Element {
        Verb verb;
        Point points[3]; // Move/Line use points[0]; Curve uses all three (c1, c2, end)
    };

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    // The current point (the last point added), or the origin when there is none.
    Point currentPoint() const { return m_current; }

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void quadCurveTo(Point control, Point end);
    void close();

    void addRect(const Rect& r);
    // Radii larger than half a side are scaled down together so the corners meet, as a layer's
    // rounded corners do.
    void addRoundedRect(const Rect& r, const CornerRadii& radii);
    void addEllipse(const Rect& r);
    // An arc of a circle; angles in radians, positive towards +y. `clockwise` is as seen on screen
    // (y down): the angle grows from start to end. Starts a new sub-path unless one is open, in
    // which case a line joins it to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addPath(const Path& other);
    void addLines(const std::vector<Point>& points);

    Path transformed(const AffineTransform& t) const;
    // The box of every point including curve control points (cheap, conservative).
    Rect controlBounds() const;
    // Whether a point is inside the filled path.
    bool contains(Point p, FillRule rule = FillRule::Winding) const;

    // Appends the path (from element `first` on) to the current Cairo path.
    void appendTo(cairo_t* cr, size_t first = 0) const;

private:
    std::vector<Element> m_elements;
    Point m_current;
    Point m_subpathStart;
    bool m_open = false;
};

} // namespace gfx
