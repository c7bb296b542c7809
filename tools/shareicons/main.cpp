// scriblo_shareicons OUTPUT_FOLDER
// Draws the pictures of the share panel's targets, "<Target>Icon@2x.png" for Save, Instagram,
// Facebook, Whatsapp, Mail, Message, Messenger, Twitter, Clipvista and Other: plain white line
// marks, 30 points square, at two pixels a point. They say what a target does (a photo, a
// conversation, a letter, a film, ...), not whose it is.

#include "tools/support/ToolSupport.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 2;
constexpr double kSide = 30;

bool draw(const std::filesystem::path& folder, const std::string& target,
          const std::function<void(cairo_t*)>& paint) {
    const int pixels = int(std::lround(kSide * kScale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint(cr);
    cairo_destroy(cr);
    return toolsupport::savePng(surface, folder / (target + "Icon@2x.png"));
}

// A speech bubble with its tail at the lower left.
void bubble(cairo_t* cr, double x, double y, double w, double h) {
    toolsupport::roundedRect(cr, x, y, w, h, 5);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 5, y + h);
    cairo_line_to(cr, x + 3, y + h + 5);
    cairo_line_to(cr, x + 11, y + h);
    cairo_stroke(cr);
}

// An arrow pointing down into a tray.
void save(cairo_t* cr) {
    cairo_move_to(cr, 15, 4);
    cairo_line_to(cr, 15, 19);
    cairo_move_to(cr, 9, 13);
    cairo_line_to(cr, 15, 19);
    cairo_line_to(cr, 21, 13);
    cairo_move_to(cr, 5, 18);
    cairo_line_to(cr, 5, 25);
    cairo_line_to(cr, 25, 25);
    cairo_line_to(cr, 25, 18);
    cairo_stroke(cr);
}

// A photo: a frame with a hill and a sun.
void photo(cairo_t* cr) {
    toolsupport::roundedRect(cr, 4, 6, 22, 18, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 22);
    cairo_line_to(cr, 12, 14);
    cairo_line_to(cr, 17, 19);
    cairo_line_to(cr, 20, 16);
    cairo_line_to(cr, 24, 22);
    cairo_stroke(cr);
    cairo_arc(cr, 20, 11, 2, 0, 2 * kPi);
    cairo_fill(cr);
}

// Two people.
void people(cairo_t* cr) {
    cairo_arc(cr, 11, 10, 4, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, 11, 26, 8, kPi, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, 21, 11, 3, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, 22, 24, 6, 1.15 * kPi, 2 * kPi);
    cairo_stroke(cr);
}

// A speech bubble with a handset's sound waves.
void chat(cairo_t* cr) {
    bubble(cr, 4, 5, 22, 16);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 9.5 + 5.5 * i, 13, 1.5, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// A letter.
void mail(cairo_t* cr) {
    toolsupport::roundedRect(cr, 4, 8, 22, 15, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 5, 9);
    cairo_line_to(cr, 15, 17);
    cairo_line_to(cr, 25, 9);
    cairo_stroke(cr);
}

// A bubble with lines of text.
void message(cairo_t* cr) {
    bubble(cr, 4, 5, 22, 16);
    cairo_move_to(cr, 9, 11);
    cairo_line_to(cr, 21, 11);
    cairo_move_to(cr, 9, 15);
    cairo_line_to(cr, 17, 15);
    cairo_stroke(cr);
}

// Two overlapping bubbles.
void conversation(cairo_t* cr) {
    bubble(cr, 3, 4, 16, 12);
    toolsupport::roundedRect(cr, 12, 12, 15, 11, 4);
    cairo_stroke(cr);
}

// A short post: a hash mark.
void post(cairo_t* cr) {
    cairo_move_to(cr, 12, 5);
    cairo_line_to(cr, 10, 25);
    cairo_move_to(cr, 20, 5);
    cairo_line_to(cr, 18, 25);
    cairo_move_to(cr, 6, 11);
    cairo_line_to(cr, 25, 11);
    cairo_move_to(cr, 5, 19);
    cairo_line_to(cr, 24, 19);
    cairo_stroke(cr);
}

// A film: a strip frame with a play triangle.
void film(cairo_t* cr) {
    toolsupport::roundedRect(cr, 4, 6, 22, 18, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 12, 10);
    cairo_line_to(cr, 20, 15);
    cairo_line_to(cr, 12, 20);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// More: three dots.
void more(cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 7 + 8 * i, 15, 2.5, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto output = toolsupport::outputFolder(argc, argv);
    if (!output) return 2;
    const std::filesystem::path& folder = *output;
    bool ok = draw(folder, "Save", save);
    ok = draw(folder, "Instagram", photo) && ok;
    ok = draw(folder, "Facebook", people) && ok;
    ok = draw(folder, "Whatsapp", chat) && ok;
    ok = draw(folder, "Mail", mail) && ok;
    ok = draw(folder, "Message", message) && ok;
    ok = draw(folder, "Messenger", conversation) && ok;
    ok = draw(folder, "Twitter", post) && ok;
    ok = draw(folder, "Clipvista", film) && ok;
    ok = draw(folder, "Other", more) && ok;
    if (!ok)
        std::fprintf(stderr, "scriblo_shareicons: could not write every picture into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
