/*
 * Builds and paints the black line art for decoration pictures. The shape helpers only add to the
 * current cairo path, and fillBlack or strokeBlack then paint that path. While a DoodleScope is
 * alive on the calling thread, both painters pass the path to sketch instead, which redraws it as
 * wobbly hand-drawn strokes using the scope's Random. The Random must therefore outlive every
 * drawing call made inside the scope. chalkify is a separate pass over a finished image surface
 * that breaks the ink into grain.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace slabart {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDoodlePen = 2.6;
// One per thread; null means plain painting, and sketch is only reached through the painters when
// it is set.
thread_local Random* t_doodle = nullptr;

// Strokes the current path as a hand would draw it: the flattened outline is walked in short
// steps, each pushed sideways by a slow random wave, twice with different waves.
void sketch(cairo_t* cr, double width) {
    // The flat copy turns curves into line segments, so only move, line and close entries reach
    // the switch below; the path is then cleared so each pass rebuilds it from scratch.
    cairo_path_t* path = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass uses a small wobble at full width, and the second a larger wobble at 0.55
        // of the width, so the two lines drift apart slightly.
        const double amplitude = pass == 0 ? 0.6 : 1.1;
        const double phase = t_doodle->uniform(0, 2 * kPi), frequency = t_doodle->uniform(0.25, 0.4);
        double length = 0, startX = 0, startY = 0, lastX = 0, lastY = 0;
        bool open = false;
        auto to = [&](double x, double y) {
            const double dx = x - lastX, dy = y - lastY, d = std::hypot(dx, dy);
            // A point roughly every 2.5 units: a 10-unit segment gives 4 steps, and a zero-length
            // one gives a single step with no sideways push.
            const int steps = std::max(1, static_cast<int>(d / 2.5));
            for (int k = 1; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                // s is the distance along the whole outline, so the wave carries on across corners
                // instead of restarting at each segment.
                const double s = length + d * t;
                // A product of two sines, so the sideways push never exceeds the amplitude.
                const double n = amplitude * std::sin(s * frequency + phase) * std::sin(s * 0.13 + 2 * phase);
                const double nx = d > 0 ? -dy / d : 0, ny = d > 0 ? dx / d : 0;
                cairo_line_to(cr, lastX + dx * t + nx * n, lastY + dy * t + ny * n);
            }
            length += d;
            lastX = x;
            lastY = y;
        };
        // Stops at once if the copy failed; header.length skips over the point entries that follow
        // each header.
        for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data;
             i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                startX = lastX = d[1].point.x;
                startY = lastY = d[1].point.y;
                cairo_move_to(cr, lastX, lastY);
                open = true;
                break;
            case CAIRO_PATH_LINE_TO:
                // Segments before any move_to are ignored.
                if (open) to(d[1].point.x, d[1].point.y);
                break;
            case CAIRO_PATH_CLOSE_PATH:
                // Closing is drawn as a wobbly segment back to the start rather than with
                // cairo_close_path, so the round cap covers the seam.
                if (open) to(startX, startY);
                break;
            default:
                break;
            }
        }
        cairo_set_line_width(cr, pass == 0 ? width : width * 0.55);
        cairo_stroke(cr);
    }
    cairo_path_destroy(path);
}
} // namespace

// Only a pointer is kept, so the Random has to outlive the scope.
DoodleScope::DoodleScope(Random& random) {
    t_doodle = &random;
}

// Resets to null rather than to any earlier scope's Random.
DoodleScope::~DoodleScope() {
    t_doodle = nullptr;
}

bool doodling() {
    return t_doodle != nullptr;
}

// Seeded from std::hash of the string, so the same seed gives the same sequence within one
// standard library implementation.
Random::Random(const std::string& seed)
    : m_engine(std::hash<std::string>{}(seed)) {}

double Random::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(m_engine);
}

// Alternates between the outer and inner radius across 2 * points vertices, each pi / points
// apart. With rotation 0 the first tip points up in cairo's y-down space; five points give ten
// vertices 36 degrees apart.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = rotation - kPi / 2 + i * kPi / points;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The point sits at cy + 0.45s and the dip at cy - 0.25s, and the lobes reach 0.5s either side, so
// s is about the full width.
void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy + 0.45 * s);
    cairo_curve_to(cr, cx - 0.1 * s, cy + 0.3 * s, cx - 0.5 * s, cy + 0.1 * s, cx - 0.5 * s, cy - 0.15 * s);
    cairo_curve_to(cr, cx - 0.5 * s, cy - 0.45 * s, cx - 0.1 * s, cy - 0.5 * s, cx, cy - 0.25 * s);
    cairo_curve_to(cr, cx + 0.1 * s, cy - 0.5 * s, cx + 0.5 * s, cy - 0.45 * s, cx + 0.5 * s, cy - 0.15 * s);
    cairo_curve_to(cr, cx + 0.5 * s, cy + 0.1 * s, cx + 0.1 * s, cy + 0.3 * s, cx, cy + 0.45 * s);
    cairo_close_path(cr);
}

void regularPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation) {
    for (int i = 0; i < sides; ++i) {
        const double a = rotation - kPi / 2 + i * 2 * kPi / sides;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The radius is r2 at each lobe peak and r1 midway between peaks. Raising t to the sixth power in
// pointed mode narrows the peaks into spikes. With 24 samples per lobe, the last sample lands back
// on the first.
void wavyCircle(cairo_t* cr, double cx, double cy, double r1, double r2, int lobes, bool pointed) {
    const int steps = lobes * 24;
    for (int i = 0; i <= steps; ++i) {
        const double a = i * 2 * kPi / steps;
        double t = 0.5 + 0.5 * std::cos(a * lobes);
        if (pointed) t = std::pow(t, 6);
        const double r = r1 + (r2 - r1) * t;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void leaf(cairo_t* cr, double x, double y, double length, double width, double angle) {
    // cairo stores path points in device space, so the rotated leaf keeps its shape after the
    // restore.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, -width, length * 0.7, -width, length, 0);
    cairo_curve_to(cr, length * 0.7, width, length * 0.3, width, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void spiral(cairo_t* cr, double x, double y, double radius, double turns, double startAngle, bool clockwise) {
    // Centre so that the spiral starts at (x, y).
    const double cx = x - radius * std::cos(startAngle), cy = y - radius * std::sin(startAngle);
    // Samples 64 times per turn, and the radius shrinks to 15% of its start by the end.
    const int steps = static_cast<int>(turns * 64);
    // Positive angles turn clockwise on screen because y points down.
    const double direction = clockwise ? 1 : -1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double a = startAngle + direction * t * turns * 2 * kPi;
        const double r = radius * (1 - 0.85 * t);
        const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
}

void wave(cairo_t* cr, double x0, double x1, double y, double amplitude, double wavelength) {
    cairo_move_to(cr, x0, y);
    // Samples every 2 units, so the last point can stop up to 2 units short of x1.
    for (double x = x0; x <= x1; x += 2)
        cairo_line_to(cr, x, y + amplitude * std::sin((x - x0) / wavelength * 2 * kPi));
}

void wobblyLine(cairo_t* cr, Random& random, double x0, double y0, double x1, double y1, double wobble) {
    const int steps = 12;
    cairo_move_to(cr, x0, y0);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The final point gets no jitter, so the line ends exactly at (x1, y1); the sideways
        // jitter in x is 0.3 of the jitter in y.
        const double w = i == steps ? 0 : random.uniform(-wobble, wobble);
        cairo_line_to(cr, x0 + (x1 - x0) * t + w * 0.3, y0 + (y1 - y0) * t + w);
    }
}

void fillBlack(cairo_t* cr) {
    // In doodle mode a fill becomes a sketched outline drawn with the fixed pen width.
    if (t_doodle) return sketch(cr, kDoodlePen);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
}

void strokeBlack(cairo_t* cr, double width) {
    // Wide strokes are capped at the pen width when doodling.
    if (t_doodle) return sketch(cr, std::min(width, kDoodlePen));
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Treats the surface as 32-bit premultiplied pixels and keeps only scaled alpha with zero colour,
// so the result is black ink. A kept grain retains 65 to 100% of its alpha, and a dropped one at
// most 15%.
void chalkify(cairo_surface_t* surface, Random& random, double keep) {
    // Flush before touching the pixel memory directly, and mark the surface dirty afterwards.
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Grains of 3 x 3 pixels, each kept with probability `keep` and at a random strength.
    for (int gy = 0; gy < height; gy += 3) {
        for (int gx = 0; gx < width; gx += 3) {
            const double factor =
                random.uniform() < keep ? random.uniform(0.65, 1.0) : random.uniform(0, 0.15);
            for (int y = gy; y < gy + 3 && y < height; ++y) {
                // stride is in bytes, so the row is found from the byte pointer before casting it
                // to pixels.
                auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
                for (int x = gx; x < gx + 3 && x < width; ++x) {
                    const auto a = static_cast<std::uint32_t>((row[x] >> 24) * factor);
                    row[x] = a << 24; // black, premultiplied
                }
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace slabart
