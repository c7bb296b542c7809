// scriblo_interface OUTPUT_FOLDER
// Draws "DoneIcon" (a tick in a ring) and "WarningIcon" (an exclamation mark in a triangle), the
// marks the progress indicator shows on success and on error, in the dark slate of the theme at
// 28 points, and "SliderKnob", the sliders' white knob with a soft shadow, at 28 points; all at two
// pixels a point (name@2x.png). For the panels: "SelectionTriangle", the hint bubble's downward
// pointer (19.5 x 10 points, a shape in the alpha channel to be tinted), "CircleColorPaletteIcon",
// the colour panel's spectrum button (a ring of hues fading to white in the middle, 45 points),
// "DiceIcon", the mark of the random colour swatch (a white die showing five, 21 points), and
// "GradientAdjustIcon", the grip on the gradient bar's split (a white disc ringed in the split
// line's teal with an arrow to either side, 21 points). For the editor: "PlusIcon", the white
// cross of the header's rounded add button (14 points), and the white marks of the main menu's
// three sections at 24 points: "TextIcon" (a serif T), "BackgroundIcon" (a framed picture with a
// hill and a sun) and "WatermarkIcon" (a drop in a ring, a mark stamped over a picture).

#include "tools/support/ToolSupport.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 2;
// The theme's dark slate (#40434E).
constexpr double kSlate[3] = {0x40 / 255.0, 0x43 / 255.0, 0x4E / 255.0};

bool draw(const std::filesystem::path& folder, const char* name, double width, double height,
          const std::function<void(cairo_t*, double, double)>& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, int(std::lround(width * kScale)), int(std::lround(height * kScale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    paint(cr, width, height);
    cairo_destroy(cr);
    return toolsupport::savePng(surface, folder / (std::string(name) + "@2x.png"));
}

bool draw(const std::filesystem::path& folder, const char* name, double points,
          const std::function<void(cairo_t*, double)>& paint) {
    return draw(folder, name, points, points, [&](cairo_t* cr, double side, double) { paint(cr, side); });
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

void selectionTriangle(cairo_t* cr, double width, double height) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, 0);
    cairo_line_to(cr, width / 2, height);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Hue h (0-1) at full saturation and brightness.
void setHue(cairo_t* cr, double h) {
    const double t = 6 * (h - std::floor(h));
    const double r = std::clamp(std::abs(t - 3) - 1, 0.0, 1.0);
    const double g = std::clamp(2 - std::abs(t - 2), 0.0, 1.0);
    const double b = std::clamp(2 - std::abs(t - 4), 0.0, 1.0);
    cairo_set_source_rgb(cr, r, g, b);
}

void colorPalette(cairo_t* cr, double side) {
    const double c = side / 2, r = side * 0.36;
    constexpr int kWedges = 180;
    for (int i = 0; i < kWedges; ++i) {
        const double a0 = 2 * kPi * i / kWedges - kPi / 2, a1 = 2 * kPi * (i + 1.5) / kWedges - kPi / 2;
        setHue(cr, double(i) / kWedges);
        cairo_move_to(cr, c, c);
        cairo_arc(cr, c, c, r, a0, a1);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_pattern_t* haze = cairo_pattern_create_radial(c, c, 0, c, c, r);
    cairo_pattern_add_color_stop_rgba(haze, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(haze, 1, 1, 1, 1, 0);
    cairo_set_source(cr, haze);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(haze);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, c, c, r + 0.75, 0, 2 * kPi);
    cairo_stroke(cr);
}

void dice(cairo_t* cr, double side) {
    toolsupport::roundedRect(cr, 1, 1, side - 2, side - 2, side * 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 0.75);
    cairo_stroke(cr);
    slate(cr);
    const double pip = side * 0.09, near = side * 0.3, far = side * 0.7, mid = side / 2;
    const double pips[5][2] = {{near, near}, {far, near}, {mid, mid}, {near, far}, {far, far}};
    for (const auto& p : pips) {
        cairo_arc(cr, p[0], p[1], pip, 0, 2 * kPi);
        cairo_fill(cr);
    }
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

void white(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
}

void plus(cairo_t* cr, double side) {
    white(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, side / 2, 2);
    cairo_line_to(cr, side / 2, side - 2);
    cairo_move_to(cr, 2, side / 2);
    cairo_line_to(cr, side - 2, side / 2);
    cairo_stroke(cr);
}

void textMark(cairo_t* cr, double side) {
    white(cr);
    // The bar with its two serifs, then the stem with its foot.
    cairo_rectangle(cr, side * 0.18, side * 0.16, side * 0.64, side * 0.1);
    cairo_rectangle(cr, side * 0.18, side * 0.16, side * 0.07, side * 0.2);
    cairo_rectangle(cr, side * 0.75, side * 0.16, side * 0.07, side * 0.2);
    cairo_rectangle(cr, side * 0.45, side * 0.2, side * 0.1, side * 0.6);
    cairo_rectangle(cr, side * 0.35, side * 0.76, side * 0.3, side * 0.08);
    cairo_fill(cr);
}

void backgroundMark(cairo_t* cr, double side) {
    white(cr);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_rectangle(cr, 2.5, 4.5, side - 5, side - 9);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, side - 6);
    cairo_line_to(cr, side * 0.4, side * 0.45);
    cairo_line_to(cr, side * 0.62, side * 0.65);
    cairo_line_to(cr, side * 0.75, side * 0.55);
    cairo_line_to(cr, side - 4, side - 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, side * 0.7, side * 0.33, side * 0.07, 0, 2 * kPi);
    cairo_fill(cr);
}

void watermarkMark(cairo_t* cr, double side) {
    const double c = side / 2;
    white(cr);
    cairo_set_line_width(cr, 1.8);
    cairo_arc(cr, c, c, c - 1.5, 0, 2 * kPi);
    cairo_stroke(cr);
    // A drop: a point at the top, round below.
    cairo_move_to(cr, c, side * 0.2);
    cairo_curve_to(cr, c + side * 0.05, side * 0.35, c + side * 0.2, side * 0.45, c + side * 0.2,
                   side * 0.58);
    cairo_arc(cr, c, side * 0.58, side * 0.2, 0, kPi);
    cairo_curve_to(cr, c - side * 0.2, side * 0.45, c - side * 0.05, side * 0.35, c, side * 0.2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char** argv) {
    const auto output = toolsupport::outputFolder(argc, argv);
    if (!output) return 2;
    const std::filesystem::path& folder = *output;
    bool ok = draw(folder, "DoneIcon", 28, done);
    ok = draw(folder, "WarningIcon", 28, warning) && ok;
    ok = draw(folder, "SliderKnob", 28, knob) && ok;
    ok = draw(folder, "SelectionTriangle", 19.5, 10, selectionTriangle) && ok;
    ok = draw(folder, "CircleColorPaletteIcon", 45, colorPalette) && ok;
    ok = draw(folder, "DiceIcon", 21, dice) && ok;
    ok = draw(folder, "GradientAdjustIcon", 21, gradientGrip) && ok;
    ok = draw(folder, "PlusIcon", 14, plus) && ok;
    ok = draw(folder, "TextIcon", 24, textMark) && ok;
    ok = draw(folder, "BackgroundIcon", 24, backgroundMark) && ok;
    ok = draw(folder, "WatermarkIcon", 24, watermarkMark) && ok;
    if (!ok)
        std::fprintf(stderr, "scriblo_interface: could not write every picture into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
