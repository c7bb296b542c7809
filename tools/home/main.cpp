// scriblo_homepictures OUTPUT_FOLDER
// Draws the pictures of the home screens at two pixels a point (name@2x.png): "ScribloLogo" (the
// product's mark, 75 points: three slabs of type on the theme's red), the three FOLLOW US ON marks
// of the info card (44 points; the card tints them white, so only their shapes count): a camera, a
// bird and a lower-case f, "ClipvistaBanner" (the sibling video application's banner, 200 x 60) and
// "DellmoorLogo" (the maker's word mark, 160 x 30, tinted white by the card); and the home screen's
// own: "InfoIcon", the stock search field's "MagnifyingGlassIcon", "DownTriangleSmall" and
// "CrossIcon", "TransparentBackground_thumbnail", the checkerboard of the transparent tile, and
// "AlbumsIcon", the album browser's tile of the photo grid: two framed pictures, one behind the other.

#include "tools/support/ToolSupport.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kScale = 2;

bool draw(const std::filesystem::path& folder, const char* name, double width, double height,
          const std::function<void(cairo_t*, double, double)>& paint) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * kScale), int(height * kScale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    paint(cr, width, height);
    cairo_destroy(cr);
    return toolsupport::savePng(surface, folder / (std::string(name) + "@2x.png"));
}

// Three slabs of type, each line as wide as the mark allows, on the theme's red (#EB2541).
void logo(cairo_t* cr, double side, double) {
    toolsupport::roundedRect(cr, 0, 0, side, side, side * 0.22);
    cairo_set_source_rgb(cr, 0xEB / 255.0, 0x25 / 255.0, 0x41 / 255.0);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    const double left = side * 0.2, width = side * 0.6;
    const double rows[][3] = {{0.22, 0.13, 1.0}, {0.40, 0.22, 0.78}, {0.67, 0.11, 0.92}};
    for (const auto& row : rows) {
        toolsupport::roundedRect(cr, left, side * row[0], width * row[2], side * row[1], side * 0.02);
        cairo_fill(cr);
    }
}

// A camera: a rounded body with a lens and a small light.
void camera(cairo_t* cr, double side, double) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, side * 0.08);
    toolsupport::roundedRect(cr, side * 0.1, side * 0.1, side * 0.8, side * 0.8, side * 0.24);
    cairo_stroke(cr);
    cairo_arc(cr, side / 2, side / 2, side * 0.19, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, side * 0.71, side * 0.29, side * 0.05, 0, 2 * kPi);
    cairo_fill(cr);
}

// A small bird in flight: a round body, a raised wing and a beak.
void bird(cairo_t* cr, double side, double) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, side * 0.08, side * 0.62);
    cairo_curve_to(cr, side * 0.30, side * 0.86, side * 0.68, side * 0.84, side * 0.80, side * 0.50);
    cairo_line_to(cr, side * 0.94, side * 0.34);
    cairo_line_to(cr, side * 0.80, side * 0.36);
    cairo_curve_to(cr, side * 0.74, side * 0.22, side * 0.56, side * 0.20, side * 0.50, side * 0.36);
    cairo_curve_to(cr, side * 0.36, side * 0.30, side * 0.22, side * 0.22, side * 0.14, side * 0.12);
    cairo_curve_to(cr, side * 0.12, side * 0.30, side * 0.20, side * 0.42, side * 0.30, side * 0.48);
    cairo_curve_to(cr, side * 0.22, side * 0.54, side * 0.14, side * 0.58, side * 0.08, side * 0.62);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A lower-case f in a rounded square, cut out of it.
void letterF(cairo_t* cr, double side, double) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    toolsupport::roundedRect(cr, side * 0.08, side * 0.08, side * 0.84, side * 0.84, side * 0.16);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, side * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, side * 0.56, side * 0.92);
    cairo_line_to(cr, side * 0.56, side * 0.40);
    cairo_curve_to(cr, side * 0.56, side * 0.26, side * 0.62, side * 0.22, side * 0.76, side * 0.22);
    cairo_stroke(cr);
    cairo_move_to(cr, side * 0.40, side * 0.50);
    cairo_line_to(cr, side * 0.74, side * 0.50);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void text(cairo_t* cr, const char* words, double x, double baseline, double size) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, words);
}

// The sibling video application: a play mark and its name on a deep violet gradient.
void banner(cairo_t* cr, double width, double height) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.23, 0.10, 0.42);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.62, 0.16, 0.45);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 30, height / 2, 17, 0, 2 * kPi);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 25, height / 2 - 9);
    cairo_line_to(cr, 39, height / 2);
    cairo_line_to(cr, 25, height / 2 + 9);
    cairo_close_path(cr);
    cairo_fill(cr);
    text(cr, "CLIPVISTA", 58, height / 2 + 2, 20);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    text(cr, "videos that move", 58, height / 2 + 17, 10);
}

// The maker's word mark: a diamond and the name.
void wordMark(cairo_t* cr, double, double height) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 11, 3);
    cairo_line_to(cr, 19, height / 2);
    cairo_line_to(cr, 11, height - 3);
    cairo_line_to(cr, 3, height / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    text(cr, "DELLMOOR", 26, height / 2 + 7, 20);
}

// The home header's info button: a white ring with a lower-case i.
void infoIcon(cairo_t* cr, double side, double) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, side / 2, side / 2, side * 0.25, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, side / 2, side * 0.37, 1.3, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_rectangle(cr, side / 2 - 1, side * 0.44, 2, side * 0.2);
    cairo_fill(cr);
}

// The stock search field's magnifying glass (35 x 43, drawn in the middle): a ring and a handle.
void magnifyingGlass(cairo_t* cr, double width, double height) {
    cairo_set_source_rgb(cr, 0x40 / 255.0, 0x43 / 255.0, 0x4E / 255.0);
    cairo_set_line_width(cr, 2);
    const double cx = width / 2 - 2, cy = height / 2 - 2;
    cairo_arc(cr, cx, cy, 6, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + 4.5, cy + 4.5);
    cairo_line_to(cr, cx + 9, cy + 9);
    cairo_stroke(cr);
}

// The search service switch's small triangle pointing down, white.
void downTriangle(cairo_t* cr, double width, double height) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 0, height * 0.2);
    cairo_line_to(cr, width, height * 0.2);
    cairo_line_to(cr, width / 2, height * 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The clear button of the search field: a grey cross.
void cross(cairo_t* cr, double side, double) {
    cairo_set_source_rgb(cr, 0x40 / 255.0, 0x43 / 255.0, 0x4E / 255.0);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double a = side * 0.32, b = side * 0.68;
    cairo_move_to(cr, a, a);
    cairo_line_to(cr, b, b);
    cairo_move_to(cr, b, a);
    cairo_line_to(cr, a, b);
    cairo_stroke(cr);
}

// The transparent colour tile: a light checkerboard of 8-point squares.
void transparentThumbnail(cairo_t* cr, double side, double) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    const double tile = 8;
    for (int row = 0; row * tile < side; ++row)
        for (int column = row % 2; column * tile < side; column += 2)
            cairo_rectangle(cr, column * tile, row * tile, tile, tile);
    cairo_fill(cr);
}

// Two framed pictures in white, the back one peeking out above and to the right of the front one,
// which shows a hill under a sun.
void albums(cairo_t* cr, double width, double height) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    const double line = 2;
    cairo_set_line_width(cr, line);
    const double w = width * 0.78, h = height * 0.74;
    const double back = width - w - line / 2;
    cairo_move_to(cr, back, line / 2 + (height - h - line) * 0.5);
    cairo_line_to(cr, back, line / 2);
    cairo_line_to(cr, width - line / 2, line / 2);
    cairo_line_to(cr, width - line / 2, h - line);
    cairo_line_to(cr, width - (width - w) * 0.5, h - line);
    cairo_stroke(cr);
    const double x = line / 2, y = height - h - line / 2;
    toolsupport::roundedRect(cr, x, y, w, h, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 2, y + h - 2);
    cairo_line_to(cr, x + w * 0.4, y + h * 0.45);
    cairo_line_to(cr, x + w * 0.62, y + h * 0.7);
    cairo_line_to(cr, x + w * 0.75, y + h * 0.58);
    cairo_line_to(cr, x + w - 2, y + h - 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, x + w * 0.74, y + h * 0.28, h * 0.1, 0, 2 * kPi);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char** argv) {
    const auto output = toolsupport::outputFolder(argc, argv);
    if (!output) return 2;
    const std::filesystem::path& folder = *output;
    bool ok = draw(folder, "ScribloLogo", 75, 75, logo);
    ok = draw(folder, "FollowUsOnInstagramLogo", 44, 44, camera) && ok;
    ok = draw(folder, "FollowUsOnTwitterLogo", 44, 44, bird) && ok;
    ok = draw(folder, "FollowUsOnFacebookLogo", 44, 44, letterF) && ok;
    ok = draw(folder, "ClipvistaBanner", 200, 60, banner) && ok;
    ok = draw(folder, "DellmoorLogo", 160, 30, wordMark) && ok;
    ok = draw(folder, "InfoIcon", 44, 44, infoIcon) && ok;
    ok = draw(folder, "MagnifyingGlassIcon", 35, 43, magnifyingGlass) && ok;
    ok = draw(folder, "DownTriangleSmall", 10, 6, downTriangle) && ok;
    ok = draw(folder, "CrossIcon", 30, 30, cross) && ok;
    ok = draw(folder, "TransparentBackground_thumbnail", 128, 128, transparentThumbnail) && ok;
    ok = draw(folder, "AlbumsIcon", 40, 32, albums) && ok;
    if (!ok)
        std::fprintf(stderr, "scriblo_homepictures: could not write every picture into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
