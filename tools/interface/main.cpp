// scriblo_interface OUTPUT_FOLDER
// Draws "DoneIcon" (a tick in a ring) and "WarningIcon" (an exclamation mark in a triangle), the
// marks the progress indicator shows on success and on error, in the dark slate of the theme at
// 28 points, "SliderKnob", the sliders' white knob with a soft shadow, at 28 points, and
// "GradientAdjustIcon", the grip on the gradient bar's split (a white disc ringed in the split
// line's teal with an arrow to either side) at 21 points; all at two pixels a point (name@2x.png).

#include "tools/support/ToolSupport.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 2;
// The theme's dark slate (#40434E).
constexpr double kSlate[3] = {0x40 / 255.0, 0x43 / 255.0, 0x4E / 255.0};

bool draw(const std::filesystem::path& folder, const char* name, double points,
          const std::function<void(cairo_t*, double)>& paint) {
    const int side = int(points * kScale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    paint(cr, points);
    cairo_destroy(cr);
    return toolsupport::savePng(surface, folder / (std::string(name) + "@2x.png"));
}

void slate(cairo_t* cr) {
    cairo_set_source_rgb(cr, kSlate[0], kSlate[1], kSlate[2]);
}

void done(cairo_t* cr, double side) {
    const double c = side / 2;
    slate(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, c, c, c - 1.5, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, side * 0.28, side * 0.52);
    cairo_line_to(cr, side * 0.44, side * 0.68);
    cairo_line_to(cr, side * 0.73, side * 0.36);
    cairo_stroke(cr);
}

void warning(cairo_t* cr, double side) {
    slate(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, side / 2, 2);
    cairo_line_to(cr, side - 1.5, side - 3);
    cairo_line_to(cr, 1.5, side - 3);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, side / 2, side * 0.36);
    cairo_line_to(cr, side / 2, side * 0.62);
    cairo_stroke(cr);
    cairo_arc(cr, side / 2, side * 0.76, 1.6, 0, 2 * kPi);
    cairo_fill(cr);
}

void knob(cairo_t* cr, double side) {
    const double c = side / 2, r = c - 3;
    // A soft shadow below: rings of falling alpha.
    for (int i = 6; i >= 1; --i) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.035 * (7 - i));
        cairo_arc(cr, c, c + 1, r + i * 0.45, 0, 2 * kPi);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
    cairo_set_line_width(cr, 0.5);
    cairo_arc(cr, c, c, r - 0.25, 0, 2 * kPi);
    cairo_stroke(cr);
}

// The grip of the gradient bar's split: it sits on a 1-point teal line between two colours of any
// kind, so a white disc with a teal ring reads on all of them; the arrows say it moves sideways.
void gradientGrip(cairo_t* cr, double side) {
    const double c = side / 2, r = c - 1;
    constexpr double kTeal[3] = {0x13 / 255.0, 0x54 / 255.0, 0x6a / 255.0};
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, kTeal[0], kTeal[1], kTeal[2]);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int direction : {-1, 1}) {
        const double tip = c + direction * (r - 3), base = c + direction * 2;
        cairo_move_to(cr, tip, c);
        cairo_line_to(cr, base, c - 4);
        cairo_line_to(cr, base, c + 4);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto output = toolsupport::outputFolder(argc, argv);
    if (!output) return 2;
    const std::filesystem::path& folder = *output;
    bool ok = draw(folder, "DoneIcon", 28, done);
    ok = draw(folder, "WarningIcon", 28, warning) && ok;
    ok = draw(folder, "SliderKnob", 28, knob) && ok;
    ok = draw(folder, "GradientAdjustIcon", 21, gradientGrip) && ok;
    if (!ok)
        std::fprintf(stderr, "scriblo_interface: could not write every picture into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
