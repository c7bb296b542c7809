/*
 * Renders the promotion card background and the close cross with cairo, then passes each finished
 * image surface to toolsupport::savePng. The background is painted in layers, each one covering
 * the last: a diagonal gradient, glowing lights, two film strips and a darkening vignette. The
 * lights come from a Sequence with a fixed seed, so every run paints the same picture. The cross
 * is drawn once per scale in 45-unit coordinates, with the context scaled to 1x or 2x pixels.
 */
#include "Promotion.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace promotion {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed sequence of pseudo-random numbers in [0, 1), the same on every build.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed)
        : m_state(seed) {}
    double next() {
        // One linear congruential step. The uint32 arithmetic wraps modulo 2^32, so the whole
        // sequence depends only on the seed.
        m_state = m_state * 1664525u + 1013904223u;
        // Keeps the top 24 bits and divides by 2^24, so the largest result is 16777215/16777216
        // and 1 is never reached.
        return (m_state >> 8) / double(1u << 24);
    }

private:
    std::uint32_t m_state;
};

} // namespace

bool writeBackground(const std::filesystem::path& folder) {
    const int width = 900, height = 1300;
    // RGB24 has no alpha channel, so the card comes out opaque.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);

    // The gradient runs from the top left to a point 360 pixels along the bottom edge, which tilts
    // its bands.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width * 0.4, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.02, 0.16, 0.20);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.03, 0.07, 0.12);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.01, 0.02, 0.05);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // Soft out-of-focus lights in the sibling application's mint and a cold blue.
    Sequence random(0xC11B);
    // Each light takes exactly five numbers in a fixed order: x, y, radius, colour, alpha.
    // Changing that order or the count moves every later light.
    for (int i = 0; i < 46; ++i) {
        double x = random.next() * width, y = random.next() * height;
        double radius = 20 + random.next() * 90;
        bool mint = random.next() < 0.55;
        double alpha = 0.05 + random.next() * 0.12;
        cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, radius);
        if (mint) {
            cairo_pattern_add_color_stop_rgba(glow, 0, 0.0, 1.0, 0.75, alpha);
            cairo_pattern_add_color_stop_rgba(glow, 0.7, 0.0, 1.0, 0.75, alpha * 0.6);
        } else {
            cairo_pattern_add_color_stop_rgba(glow, 0, 0.25, 0.55, 1.0, alpha);
            cairo_pattern_add_color_stop_rgba(glow, 0.7, 0.25, 0.55, 1.0, alpha * 0.6);
        }
        // The last stop fades to full transparency at the rim, so the filled disc has no hard
        // edge.
        cairo_pattern_add_color_stop_rgba(glow, 1, 0, 0, 0, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, x, y, radius, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }

    // Two strips of film frames crossing the card at an angle, faint.
    for (int strip = 0; strip < 2; ++strip) {
        cairo_save(cr);
        // The origin moves to the strip's centre line, at 18% or 86% of the height, before the
        // rotation, so each strip tilts about its own middle.
        cairo_translate(cr, width / 2.0, strip == 0 ? height * 0.18 : height * 0.86);
        cairo_rotate(cr, strip == 0 ? -0.22 : 0.18);
        const double stripHeight = 120, frameWidth = 150;
        cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
        // The band runs from -width to +width, twice the card's width, so it still crosses the
        // whole card after the small rotation.
        cairo_rectangle(cr, -width, -stripHeight / 2, 2.0 * width, stripHeight);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        // Frames step 164 units (150 wide plus a 14-unit gap), so eleven of them start from -900.
        // Each is 76 tall, and all are filled in one call.
        for (double x = -width; x < width; x += frameWidth + 14)
            roundedRect(cr, x, -stripHeight / 2 + 22, frameWidth, stripHeight - 44, 8);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
        // Perforations, 14 x 9 every 28 units, sit in the 16-unit margins above and below the
        // frames.
        for (double x = -width; x < width; x += 28) {
            cairo_rectangle(cr, x, -stripHeight / 2 + 6, 14, 9);
            cairo_rectangle(cr, x, stripHeight / 2 - 15, 14, 9);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // Darker towards the edges, so white text reads anywhere on the card.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(width / 2.0, height / 2.0, height * 0.2,
                                                            width / 2.0, height / 2.0, height * 0.75);
    // The vignette is clear within 260 pixels of the centre and rises to 0.55 at 975. A corner
    // lies about 791 away, so it gets about 0.41.
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);

    cairo_destroy(cr);
    return toolsupport::savePng(surface, folder / "ClipvistaAdBackground.png");
}

bool writeCrossIcon(const std::filesystem::path& folder) {
    bool ok = true;
    for (int scale : {1, 2}) {
        const int side = 45 * scale;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(surface);
        // Scaling lets both sizes share the same 45-unit coordinates. At scale 2 the surface is 90
        // pixels and every length doubles.
        cairo_scale(cr, scale, scale);
        // A soft shadow first, so the cross reads on the light parts of the clip too.
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass is a wider, translucent black stroke shifted 0.8 down and right. The
            // white pass follows, so it lies on top.
            double offset = pass == 0 ? 0.8 : 0;
            cairo_set_source_rgba(cr, pass == 0 ? 0 : 1, pass == 0 ? 0 : 1, pass == 0 ? 0 : 1,
                                  pass == 0 ? 0.35 : 1);
            cairo_set_line_width(cr, pass == 0 ? 3.4 : 2.6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 15 + offset, 15 + offset);
            cairo_line_to(cr, 30 + offset, 30 + offset);
            cairo_move_to(cr, 30 + offset, 15 + offset);
            cairo_line_to(cr, 15 + offset, 30 + offset);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        const char* name = scale == 1 ? "WhiteCrossIcon.png" : "WhiteCrossIcon@2x.png";
        // savePng is evaluated before ok, so the 2x file is still written when the 1x one failed.
        ok = toolsupport::savePng(surface, folder / name) && ok;
    }
    return ok;
}

} // namespace promotion
