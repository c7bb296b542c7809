/*
 * Draws the two selection handles and the no-overlay button as PNG images with cairo. Each write
 * function makes a square Canvas of the side given in the header, draws on its context and returns
 * what writePng returns. The handles share drawDisc and arrowhead, and their geometry comes from
 * kCentre and kRadius. Changing kHandleSide moves and resizes the shapes, but line widths and
 * arrowhead lengths are fixed pixel values.
 */
#include "Handles.h"

#include "Canvas.h"

#include <cmath>
#include <numbers>

namespace resgen {

namespace {

constexpr double kCentre = kHandleSide / 2.0;
constexpr double kRadius = kHandleSide / 2.0 - 4;

// A round button with a soft drop shadow, so it reads on light and dark pictures alike.
void drawDisc(cairo_t* cr, double r, double g, double b) {
    cairo_save(cr);
    // The shadow is drawn first, 1 px larger and 1.5 px lower, so it shows as a dark edge below
    // the coloured disc.
    cairo_arc(cr, kCentre, kCentre + 1.5, kRadius + 1, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, kCentre, kCentre, kRadius, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(cr, r, g, b);
    // fill_preserve keeps the disc's path, so the white rim is stroked on the same circle, half
    // inside and half outside it.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A filled arrowhead whose tip is at (x, y), pointing along `angle`.
void arrowhead(cairo_t* cr, double x, double y, double angle, double length) {
    // Each base corner lies 0.55 rad (about 31.5 degrees) off the axis and `length` back from the
    // tip. Subtracting from the tip is what makes the point face along `angle`.
    const double spread = 0.55;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - length * std::cos(angle - spread), y - length * std::sin(angle - spread));
    cairo_line_to(cr, x - length * std::cos(angle + spread), y - length * std::sin(angle + spread));
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

bool writeRotateAndScaleHandle(const std::filesystem::path& path) {
    Canvas canvas(kHandleSide, kHandleSide);
    cairo_t* cr = canvas.cr();
    drawDisc(cr, 0.16, 0.17, 0.2);
    // Three quarters of a circle with an arrowhead: turn; a short diagonal double arrow: scale.
    const double ring = kRadius * 0.52;
    // The arc sweeps 1.55π, about 279 degrees. In cairo's y-down space the gap is at the top, and
    // the arrow at `end` points into it.
    const double start = -0.35 * std::numbers::pi, end = 1.2 * std::numbers::pi;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 4.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, kCentre, kCentre, ring, start, end);
    cairo_stroke(cr);
    const double tipX = kCentre + ring * std::cos(end), tipY = kCentre + ring * std::sin(end);
    // The tip is pushed 3 px on along the tangent at `end`, so it lies beyond the arc's round cap,
    // which reaches 2.25 px past the end.
    arrowhead(cr, tipX + 3 * std::cos(end + std::numbers::pi / 2),
              tipY + 3 * std::sin(end + std::numbers::pi / 2), end + std::numbers::pi / 2, 11);
    cairo_set_line_width(cr, 3.5);
    // With ring at about 17.4, d is about 7.3, so the shaft runs from lower left to upper right
    // across about 14.6 px each way.
    const double d = ring * 0.42;
    cairo_move_to(cr, kCentre - d, kCentre + d);
    cairo_line_to(cr, kCentre + d, kCentre - d);
    cairo_stroke(cr);
    // Each head sits 2.5 px beyond its end of the shaft and points outward: -π/4 is up-right and
    // 3π/4 is down-left.
    arrowhead(cr, kCentre + d + 2.5, kCentre - d - 2.5, -std::numbers::pi / 4, 7.5);
    arrowhead(cr, kCentre - d - 2.5, kCentre + d + 2.5, 3 * std::numbers::pi / 4, 7.5);
    return writePng(canvas, path);
}

bool writeDeleteHandle(const std::filesystem::path& path) {
    Canvas canvas(kHandleSide, kHandleSide);
    cairo_t* cr = canvas.cr();
    drawDisc(cr, 0.9, 0.22, 0.2);
    // arm is 13.4, so the cross spans 26.8 px of the 67-pixel disc. Both strokes share one path
    // and one cairo_stroke.
    const double arm = kRadius * 0.4;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, kCentre - arm, kCentre - arm);
    cairo_line_to(cr, kCentre + arm, kCentre + arm);
    cairo_move_to(cr, kCentre + arm, kCentre - arm);
    cairo_line_to(cr, kCentre - arm, kCentre + arm);
    cairo_stroke(cr);
    return writePng(canvas, path);
}

bool writeNoOverlay(const std::filesystem::path& path) {
    Canvas canvas(kNoOverlaySide, kNoOverlaySide);
    cairo_t* cr = canvas.cr();
    const double side = kNoOverlaySide, centre = side / 2;
    // The gradient runs vertically, lighter at the top and darker at the bottom. Destroying it
    // after the paint is fine, because cairo holds its own reference while the pattern is in use.
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, side);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0.3, 0.32, 0.37);
    cairo_pattern_add_color_stop_rgb(tile, 1, 0.16, 0.17, 0.2);
    cairo_set_source(cr, tile);
    cairo_paint(cr);
    cairo_pattern_destroy(tile);
    // The sign sits a little below the middle, clear of the name strip a selected button shows.
    const double radius = side * 0.2, y = centre + side * 0.08;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    // On a side of 210 the ring has radius 42, is centred at y 121.8 and is drawn with a 9.45 px
    // line.
    cairo_set_line_width(cr, side * 0.045);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, centre, y, radius, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    // Ends placed ±radius·√2/2 (about 29.7) from the centre put the slash's ends on the ring at 45
    // degrees.
    const double d = radius * std::numbers::sqrt2 / 2;
    cairo_move_to(cr, centre - d, y + d);
    cairo_line_to(cr, centre + d, y - d);
    cairo_stroke(cr);
    return writePng(canvas, path);
}

} // namespace resgen
