/*
 * Records a path as a list of elements, each a verb with up to three points, and tracks the
 * current point, the start of the subpath and whether a subpath is open. Every shape helper and
 * addPath() goes through moveTo, lineTo, curveTo and close, so those keep the state right.
 * Quadratic curves and arcs become cubic curves, so only four verbs are stored. appendTo() replays
 * the elements into a cairo context, and contains() uses that replay to hit-test.
 */
#include "platform/gfx/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {
// Control-point distance of a quarter circle drawn as one cubic curve.
constexpr double kKappa = 0.5522847498307936;
} // namespace

// Opens a subpath. lineTo, curveTo and quadCurveTo rely on m_open to know whether there is a
// current point to draw from.
void Path::moveTo(Point p) {
    m_elements.push_back({Verb::Move, {p, {}, {}}});
    m_current = m_subpathStart = p;
    m_open = true;
}

void Path::lineTo(Point p) {
    // With no open subpath, as after close(), a line does not start from the old subpath's start.
    // It only moves to p.
    if (!m_open) {
        moveTo(p);
        return;
    }
    m_elements.push_back({Verb::Line, {p, {}, {}}});
    m_current = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    // A curve with no current point starts at its first control point.
    if (!m_open) moveTo(c1);
    m_elements.push_back({Verb::Curve, {c1, c2, end}});
    m_current = end;
}

void Path::quadCurveTo(Point control, Point end) {
    if (!m_open) moveTo(control);
    Point start = m_current;
    // Raises the quadratic to a cubic by putting each control point two thirds of the way from an
    // end to the quadratic's control. For start (0,0), control (3,0) and end (3,3), that gives c1
    // (2,0) and c2 (3,1).
    curveTo(start + (control - start) * (2.0 / 3), end + (control - end) * (2.0 / 3), end);
}

void Path::close() {
    // Closing when no subpath is open adds nothing, so repeated closes leave a single Close
    // element.
    if (!m_open) return;
    m_elements.push_back({Verb::Close, {}});
    m_current = m_subpathStart;
    m_open = false;
}

void Path::addRect(const Rect& r) {
    Rect s = r.standardized();
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    close();
}

void Path::addRoundedRect(const Rect& r, const CornerRadii& radii) {
    Rect s = r.standardized();
    double w = s.width(), h = s.height();
    double tl = std::max(0.0, radii.topLeft), tr = std::max(0.0, radii.topRight);
    double br = std::max(0.0, radii.bottomRight), bl = std::max(0.0, radii.bottomLeft);
    // All four radii shrink by one factor, the smallest that lets each pair of radii on a side fit
    // that side. For width 10 with tl 8 and tr 4, f is 10/12, which gives about 6.67 and 3.33.
    double f = 1;
    auto limit = [&](double side, double a, double b) {
        if (a + b > side && a + b > 0) f = std::min(f, side / (a + b));
    };
    limit(w, tl, tr);
    limit(w, bl, br);
    limit(h, tl, bl);
    limit(h, tr, br);
    tl *= f;
    tr *= f;
    br *= f;
    bl *= f;
    double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
    // Starts just after the top-left corner. A corner whose radius is 0 gets no curve, only the
    // meeting of its two lines.
    moveTo({x0 + tl, y0});
    lineTo({x1 - tr, y0});
    if (tr > 0) curveTo({x1 - tr + tr * kKappa, y0}, {x1, y0 + tr - tr * kKappa}, {x1, y0 + tr});
    lineTo({x1, y1 - br});
    if (br > 0) curveTo({x1, y1 - br + br * kKappa}, {x1 - br + br * kKappa, y1}, {x1 - br, y1});
    lineTo({x0 + bl, y1});
    if (bl > 0) curveTo({x0 + bl - bl * kKappa, y1}, {x0, y1 - bl + bl * kKappa}, {x0, y1 - bl});
    lineTo({x0, y0 + tl});
    if (tl > 0) curveTo({x0, y0 + tl - tl * kKappa}, {x0 + tl - tl * kKappa, y0}, {x0 + tl, y0});
    close();
}

void Path::addEllipse(const Rect& r) {
    Rect s = r.standardized();
    double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    double kx = rx * kKappa, ky = ry * kKappa;
    // Draws four quarter-circle cubics, starting at the right-most point and going toward the
    // bottom (maxY) first.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addArc(Point c, double radius, double start, double end, bool clockwise) {
    radius = std::abs(radius);
    // Normalise the sweep the way the drawing APIs do: clockwise grows the angle by at most a turn.
    const double turn = 2 * M_PI;
    double sweep = end - start;
    if (clockwise) {
        // A clockwise arc gets a sweep in (0, 2π]. For start 0 and end −π/2, the sweep is
        // fmod(−π/2, 2π) + 2π = 3π/2. A sweep of exactly 0 stays 0.
        if (sweep < 0) sweep = std::fmod(sweep, turn) + turn;
        if (sweep > turn) sweep = turn;
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, turn) - turn;
        if (sweep < -turn) sweep = -turn;
    }
    Point p0{c.x + radius * std::cos(start), c.y + radius * std::sin(start)};
    // When a subpath is open, a line joins it to where the arc begins.
    if (m_open)
        lineTo(p0);
    else
        moveTo(p0);
    if (radius == 0 || sweep == 0) return;
    // Each cubic covers at most a quarter turn. The 1e-9 keeps a sweep of exactly π/2 at one
    // segment, and a sweep of 3π/2 gives three.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    double step = sweep / segments;
    double k = 4.0 / 3 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point pa{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        Point pb{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
        // The control points lie along the circle's tangents at a and b, at k·radius from the
        // ends.
        Point c1{pa.x - k * radius * std::sin(a), pa.y + k * radius * std::cos(a)};
        Point c2{pb.x + k * radius * std::sin(b), pb.y - k * radius * std::cos(b)};
        curveTo(c1, c2, pb);
        a = b;
    }
}

void Path::addPath(const Path& other) {
    // Goes through the public methods, so a Line that comes first in `other` turns into a moveTo
    // here.
    for (const Element& e : other.m_elements) {
        switch (e.verb) {
        case Verb::Move:
            moveTo(e.points[0]);
            break;
        case Verb::Line:
            lineTo(e.points[0]);
            break;
        case Verb::Curve:
            curveTo(e.points[0], e.points[1], e.points[2]);
            break;
        case Verb::Close:
            close();
            break;
        }
    }
}

void Path::addLines(const std::vector<Point>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            moveTo(points[i]);
        else
            lineTo(points[i]);
    }
}

Path Path::transformed(const AffineTransform& t) const {
    Path out = *this;
    for (Element& e : out.m_elements)
        for (Point& p : e.points)
            p = t.apply(p);
    out.m_current = t.apply(m_current);
    out.m_subpathStart = t.apply(m_subpathStart);
    return out;
}

Rect Path::controlBounds() const {
    Rect r = Rect::null();
    for (const Element& e : m_elements) {
        // Counts only the points each verb uses. Curve control points are included, so the box can
        // be larger than the drawn shape.
        int n = e.verb == Verb::Curve ? 3 : e.verb == Verb::Close ? 0 : 1;
        for (int i = 0; i < n; ++i)
            r = r.unionWith(Rect(e.points[i], Size()));
    }
    return r;
}

// Elements before `first` are skipped, so a caller can add only the elements appended since some
// point.
void Path::appendTo(cairo_t* cr, size_t first) const {
    for (size_t i = first; i < m_elements.size(); ++i) {
        const Element& e = m_elements[i];
        switch (e.verb) {
        case Verb::Move:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Verb::Line:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Verb::Curve:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case Verb::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

bool Path::contains(Point p, FillRule rule) const {
    // A 1x1 surface is enough, because cairo_in_fill tests the path's geometry and draws no
    // pixels.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    appendTo(cr);
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return inside;
}

} // namespace gfx
