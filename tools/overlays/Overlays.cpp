/*
 * Paints the procedural photo overlays. overlaySpecs lists each overlay's file base name, kind and
 * number, and paintOverlay builds a Random from that name and passes the canvas to the painter for
 * that kind. Most painters start from opaque black and draw with the additive operator, so unlit
 * areas stay black. Their soft parts go onto a smaller canvas, which is blurred and then drawn
 * over the full one with drawScaled. The overlay number picks palettes, shapes, edges and film
 * characters by modulo, so numbers past a table's size wrap round. Broken glass starts from
 * transparent; grain writes its pixels directly.
 */
#include "Overlays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace resgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Linear blend per channel: t = 0 gives a and t = 1 gives b. For example, t = 0.5 between (1, 0,
// 0) and (0, 0, 1) gives (0.5, 0, 0.5).
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Takes two random entries and blends at most halfway, so the result stays closer to the first. If
// both picks hit the same entry, the colour is unchanged. The palette must not be empty.
Rgb pick(Random& random, const std::vector<Rgb>& palette) {
    const Rgb a = palette[random.integer(0, int(palette.size()) - 1)];
    const Rgb b = palette[random.integer(0, int(palette.size()) - 1)];
    return mix(a, b, random.uniform(0, 0.5));
}

// Palettes for the light overlays, chosen by the overlay's number.
const std::vector<std::vector<Rgb>>& lightPalettes() {
    // A function-local static: the eight palettes are built on the first call and reused after
    // that.
    static const std::vector<std::vector<Rgb>> palettes = {
        {{1.0, 0.78, 0.35}, {1.0, 0.62, 0.22}, {1.0, 0.9, 0.6}},                // gold
        {{1.0, 0.35, 0.55}, {1.0, 0.6, 0.3}, {0.5, 0.6, 1.0}, {0.6, 1.0, 0.7}}, // party
        {{0.35, 0.65, 1.0}, {0.45, 0.95, 1.0}, {0.7, 0.8, 1.0}},                // blue
        {{1.0, 0.45, 0.75}, {0.75, 0.4, 1.0}, {1.0, 0.7, 0.9}},                 // pink and violet
        {{0.95, 0.95, 1.0}, {0.8, 0.85, 0.95}, {1.0, 0.95, 0.85}},              // silver
        {{0.4, 1.0, 0.7}, {0.3, 0.85, 0.9}, {0.9, 1.0, 0.5}},                   // green and teal
        {{1.0, 0.3, 0.25}, {1.0, 0.55, 0.2}, {1.0, 0.85, 0.3}},                 // fire
        {{1.0, 0.4, 0.4}, {1.0, 0.85, 0.3}, {0.4, 1.0, 0.5}, {0.35, 0.6, 1.0}, {0.8, 0.4, 1.0}}, // rainbow
    };
    return palettes;
}

const std::vector<Rgb>& paletteFor(int n, int offset = 0) {
    const auto& palettes = lightPalettes();
    // Wraps the number over the eight palettes. For example, n = 9 gives index 1 (party) and n = 8
    // gives index 0 (gold).
    return palettes[(n + offset) % palettes.size()];
}

// A shape centred on (x, y) with radius r: a circle, a polygon of `sides`
// sides, or a heart.
enum class Shape { Circle, Polygon, Heart };

void shapePath(cairo_t* cr, Shape shape, double x, double y, double r, int sides, double rotation) {
    // Starts a fresh path, so the caller's fill or stroke covers only this shape. Circle ignores
    // sides and rotation, and Heart ignores sides.
    cairo_new_path(cr);
    switch (shape) {
    case Shape::Circle:
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        break;
    case Shape::Polygon:
        for (int i = 0; i < sides; ++i) {
            // Vertices lie on the circle of radius r, starting at `rotation`. For example, 4 sides
            // with rotation 0 give a diamond with points at 0, π/2, π and 3π/2. The first line_to,
            // with no current point, starts the path.
            const double a = rotation + 2 * kPi * i / sides;
            cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        }
        cairo_close_path(cr);
        break;
    case Shape::Heart:
        // The classic parametric heart, 16 units wide, scaled to the radius and
        // turned slightly.
        for (int i = 0; i < 72; ++i) {
            // 72 samples, one every 5 degrees of t.
            const double t = 2 * kPi * i / 72;
            const double hx = 16 * std::pow(std::sin(t), 3);
            // The curve's own y is negated so the lobes point up in y-down space. At t = 0, hy is
            // -5 (the dip between the lobes); at t = π, hy is 17 (the tip). After scaling by r/16,
            // the heart is 2r wide and its tip sits 17r/16 below the centre.
            const double hy =
                -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
            // A plain 2D rotation of the heart point by `rotation` before it is moved to (x, y).
            const double px = hx * std::cos(rotation) - hy * std::sin(rotation);
            const double py = hx * std::sin(rotation) + hy * std::cos(rotation);
            cairo_line_to(cr, x + px * r / 16, y + py * r / 16);
        }
        cairo_close_path(cr);
        break;
    }
}

// A defocused light: a flat disc, a little brighter at its rim, as a lens
// renders a point light.
void bokehDisc(cairo_t* cr, Shape shape, double x, double y, double r, int sides, double rotation, Rgb c,
               double alpha) {
    // The gradient is always circular even when the path is a polygon or a heart. Its alpha rises
    // from 55% at the centre to 70% at three quarters of the radius and full at the rim. For
    // example, alpha 0.6 gives 0.33, 0.42 and 0.6.
    cairo_pattern_t* gradient = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(gradient, 0.0, c.r, c.g, c.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(gradient, 0.75, c.r, c.g, c.b, alpha * 0.7);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0, c.r, c.g, c.b, alpha);
    cairo_set_source(cr, gradient);
    shapePath(cr, shape, x, y, r, sides, rotation);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void glow(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
    // Opacity falls from `alpha` at the centre to 45% of it at 0.35 of the radius, then to zero at
    // the edge, so the glow has no hard rim.
    cairo_pattern_t* gradient = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(gradient, 0.0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 0.35, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0, c.r, c.g, c.b, 0);
    cairo_set_source(cr, gradient);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

// A four-pointed glint: two thin tapering rays crossed, with a small glow.
void glint(cairo_t* cr, double x, double y, double length, Rgb c, double alpha, double rotation) {
    // A halo 35% of the ray length wide, at 80% of the glint's alpha.
    glow(cr, x, y, length * 0.35, c, alpha * 0.8);
    // Two rays, the second at a right angle to the first.
    for (int i = 0; i < 2; ++i) {
        const double a = rotation + i * kPi / 2;
        const double dx = std::cos(a) * length, dy = std::sin(a) * length;
        // Along each ray the gradient is transparent at both tips and white at the crossing.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(x - dx, y - dy, x + dx, y + dy);
        cairo_pattern_add_color_stop_rgba(gradient, 0.0, c.r, c.g, c.b, 0);
        cairo_pattern_add_color_stop_rgba(gradient, 0.5, 1, 1, 1, alpha);
        cairo_pattern_add_color_stop_rgba(gradient, 1.0, c.r, c.g, c.b, 0);
        cairo_set_source(cr, gradient);
        // Half-width at the centre is 4% of the length, with a floor of 0.6 px. For example,
        // length 20 gives 0.8 and length 10 gives 0.6.
        const double w = std::max(0.6, length * 0.04);
        // A thin diamond: one tip, a side point pushed out along the normal, the other tip, then
        // the opposite side point.
        cairo_move_to(cr, x - dx, y - dy);
        cairo_line_to(cr, x - std::sin(a) * w, y + std::cos(a) * w);
        cairo_line_to(cr, x + dx, y + dy);
        cairo_line_to(cr, x + std::sin(a) * w, y - std::cos(a) * w);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }
}

// Soft content is drawn small, blurred and enlarged: smooth and cheap.
constexpr int kSoftDivisor = 4;

// Hearts use a fixed pink palette and the heart shape. Other overlays take their palette from the
// number and use polygons when n is a multiple of 3. Since sides is 5 + n % 3, those polygons
// always have 5 sides.
void paintBokehLike(Canvas& canvas, Random& random, int n, bool hearts) {
    canvas.fill(0, 0, 0);
    // The conditional yields a temporary vector, which the const reference keeps alive for the
    // whole function.
    const auto& palette = hearts ? std::vector<Rgb>{{1.0, 0.3, 0.45},
                                                    {1.0, 0.55, 0.7},
                                                    {0.95, 0.2, 0.3},
                                                    {1.0, 0.75, 0.8},
                                                    {1.0, 0.6, 0.4}}
                                 : paletteFor(n);
    const Shape shape = hearts ? Shape::Heart : (n % 3 == 0 ? Shape::Polygon : Shape::Circle);
    const int sides = 5 + n % 3;
    // The soft canvas is a quarter of the size in each direction. For example, 2000×1500 becomes
    // 500×375.
    Canvas soft(canvas.width() / kSoftDivisor, canvas.height() / kSoftDivisor);
    soft.fill(0, 0, 0, 0);
    // Radii and blur scale with the longer side, so portrait and landscape pictures get lights of
    // the same relative size.
    const double side = std::max(soft.width(), soft.height());
    // A far layer, strongly defocused, then a near layer of larger, crisper
    // lights.
    for (int layer = 0; layer < 2; ++layer) {
        // Each layer goes on its own transparent canvas so it can get its own blur before being
        // added into soft.
        Canvas layerCanvas(soft.width(), soft.height());
        layerCanvas.fill(0, 0, 0, 0);
        cairo_t* cr = layerCanvas.cr();
        // With additive drawing, overlapping lights brighten each other instead of covering one
        // another.
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        // The far layer starts at 40 lights and the near one at 18, each plus a random extra.
        const int count = layer == 0 ? 40 + random.integer(0, 30) : 18 + random.integer(0, 14);
        // The lights gather along a band, as a row of street lights or a string of
        // fairy lights.
        const double bandAngle = random.uniform(-0.6, 0.6);
        // The band's centre line lies between 30% and 70% of the height. Its tilt of up to ±0.6
        // rad gives a slope of up to about 0.68.
        const double bandOffset = random.uniform(0.3, 0.7) * soft.height();
        for (int i = 0; i < count; ++i) {
            // x runs 5% past each side, so some lights are cut by the frame.
            const double x = random.uniform(-0.05, 1.05) * soft.width();
            const double y = bandOffset + (x - soft.width() / 2.0) * std::tan(bandAngle) +
                             random.gaussian(0, soft.height() * 0.22);
            // On a soft side of 500, far radii are 6 to 17.5 and near radii 15 to 40. Hearts are
            // 10% larger.
            const double r = side * (layer == 0 ? random.uniform(0.012, 0.035) : random.uniform(0.03, 0.08)) *
                             (hearts ? 1.1 : 1.0);
            const double rotation = hearts ? random.uniform(-0.4, 0.4) : random.uniform(0, kPi);
            bokehDisc(cr, shape, x, y, r, sides, rotation, pick(random, palette),
                      layer == 0 ? random.uniform(0.25, 0.6) : random.uniform(0.35, 0.85));
        }
        // On a side of 500 the far layer is blurred by 3 and the near one by 1.25, which keeps the
        // near lights crisper.
        layerCanvas.blur(layer == 0 ? side * 0.006 : side * 0.0025);
        // save/restore keeps the ADD operator from staying set on soft's context.
        cairo_save(soft.cr());
        cairo_set_operator(soft.cr(), CAIRO_OPERATOR_ADD);
        cairo_set_source_surface(soft.cr(), layerCanvas.surface(), 0, 0);
        cairo_paint(soft.cr());
        cairo_restore(soft.cr());
    }
    canvas.drawScaled(soft, CAIRO_OPERATOR_ADD);
}

// 2200 sharp dots are drawn at full size, then 260 glows on the quarter-size canvas, which is
// blurred and added on top.
void paintSnow(Canvas& canvas, Random& random) {
    canvas.fill(0, 0, 0);
    cairo_t* cr = canvas.cr();
    const double side = std::max(canvas.width(), canvas.height());
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    // Far flakes: many small sharp dots.
    for (int i = 0; i < 2200; ++i) {
        // On a side of 2000, far flakes have a radius of 1.6 to 4.4 px.
        const double r = random.uniform(0.0008, 0.0022) * side;
        cairo_set_source_rgba(cr, 1, 1, 1, random.uniform(0.35, 0.9));
        cairo_arc(cr, random.uniform(0, canvas.width()), random.uniform(0, canvas.height()), r, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // Middle and near flakes: larger and out of focus.
    Canvas soft(canvas.width() / kSoftDivisor, canvas.height() / kSoftDivisor);
    soft.fill(0, 0, 0, 0);
    cairo_set_operator(soft.cr(), CAIRO_OPERATOR_ADD);
    const double softSide = std::max(soft.width(), soft.height());
    for (int i = 0; i < 260; ++i) {
        // The first 40 of the 260 are near flakes. On a soft side of 500 they get radii of 5 to
        // 11, against 1.5 to 3.5 for the middle ones.
        const bool near = i < 40;
        const double r = softSide * (near ? random.uniform(0.01, 0.022) : random.uniform(0.003, 0.007));
        glow(soft.cr(), random.uniform(0, soft.width()), random.uniform(0, soft.height()), r, {1, 1, 1},
             near ? random.uniform(0.5, 0.8) : random.uniform(0.6, 1.0));
    }
    soft.blur(softSide * 0.003);
    canvas.drawScaled(soft, CAIRO_OPERATOR_ADD);
}

void paintGlitter(Canvas& canvas, Random& random, int n) {
    canvas.fill(0, 0, 0);
    const auto& palette = paletteFor(n, 0);
    const double w = canvas.width(), h = canvas.height();
    const double side = std::max(w, h);
    // The glitter is blown from one corner across the picture along a curve,
    // widening as it goes.
    const bool fromLeft = n % 2 == 1;
    const double x0 = fromLeft ? -0.05 * w : 1.05 * w, y0 = random.uniform(0.55, 0.95) * h;
    const double x3 = fromLeft ? 1.05 * w : -0.05 * w, y3 = random.uniform(0.05, 0.45) * h;
    const double x1 = w * 0.35, y1 = random.uniform(0.2, 0.9) * h;
    const double x2 = w * 0.65, y2 = random.uniform(0.1, 0.8) * h;
    // Evaluates a cubic Bézier: t = 0 gives (x0, y0) and t = 1 gives (x3, y3), with control points
    // at 35% and 65% of the width.
    auto curve = [&](double t, double& x, double& y) {
        const double u = 1 - t;
        x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
        y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
    };
    Canvas soft(canvas.width() / kSoftDivisor, canvas.height() / kSoftDivisor);
    soft.fill(0, 0, 0, 0);
    cairo_set_operator(soft.cr(), CAIRO_OPERATOR_ADD);
    cairo_t* cr = canvas.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    // 5000 flakes, plus 400 for each step of n % 5, so 5000 to 6600.
    const int count = 5000 + 400 * (n % 5);
    for (int i = 0; i < count; ++i) {
        // The power 0.8 shifts t toward the end; for example, 0.5 becomes about 0.574. More flakes
        // therefore land where the spread is wide.
        const double t = std::pow(random.uniform(), 0.8);
        double x, y;
        curve(t, x, y);
        // Scatter grows from 2% of the side at the start to 18% at the end. The vertical scatter
        // is 70% of that.
        const double spread = side * (0.02 + 0.16 * t);
        x += random.gaussian(0, spread);
        y += random.gaussian(0, spread * 0.7);
        const Rgb c = pick(random, palette);
        // Flakes shrink along the curve: the factor is 1.2 at t = 0 and 0.7 at t = 1.
        const double r = side * random.uniform(0.0008, 0.0028) * (1.2 - 0.5 * t);
        const double alpha = random.uniform(0.4, 1.0);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
        // Flakes are little tilted squares and discs.
        if (random.chance(0.5)) {
            // A square of circumradius 1.3r has area 3.38r², close to the disc's 3.14r², so both
            // kinds look about the same size.
            shapePath(cr, Shape::Polygon, x, y, r * 1.3, 4, random.uniform(0, kPi));
        } else {
            shapePath(cr, Shape::Circle, x, y, r, 0, 0);
        }
        cairo_fill(cr);
        if (random.chance(0.025))
            glint(cr, x, y, side * random.uniform(0.008, 0.022), c, 0.9, random.uniform(0, 1));
        // Position is divided by kSoftDivisor to land on the quarter-size soft canvas, and about
        // one flake in five gets a glow there.
        if (random.chance(0.2)) glow(soft.cr(), x / kSoftDivisor, y / kSoftDivisor, r * 2.5, c, 0.35);
    }
    soft.blur(2);
    canvas.drawScaled(soft, CAIRO_OPERATOR_ADD);
}

void paintSmoke(Canvas& canvas, Random& random, int n) {
    canvas.fill(0, 0, 0);
    Canvas soft(canvas.width() / kSoftDivisor, canvas.height() / kSoftDivisor);
    std::uint32_t* pixels = soft.pixels();
    const int stride = soft.stride();
    // The noise seed is drawn from `random`, so each overlay gets its own smoke from its own name.
    const auto seed = std::uint32_t(random.integer(1, 1 << 30));
    // Most smoke is grey-white; a few take a colour.
    const Rgb tint = n % 4 == 0 ? Rgb{0.75, 0.85, 1.0} : n % 4 == 2 ? Rgb{1.0, 0.8, 0.9} : Rgb{1, 1, 1};
    const double scale = random.uniform(2.0, 3.2);
    const double sourceX = random.uniform(0.25, 0.75);
    for (int y = 0; y < soft.height(); ++y) {
        for (int x = 0; x < soft.width(); ++x) {
            // u and v are normalised to 0–1, so the pattern does not depend on the canvas size.
            const double u = double(x) / soft.width(), v = double(y) / soft.height();
            // Domain-warped noise gives the curling wisps; the plume rises from the
            // bottom and spreads.
            const double qx = fractalNoise(u * scale, v * scale, 4, seed);
            const double qy = fractalNoise(u * scale + 5.2, v * scale + 1.3, 4, seed + 7);
            // Domain warping: the two noise fields qx and qy shift where the final field is
            // sampled, by up to 4 units. The extra -v moves the sampling with height.
            const double f =
                fractalNoise(u * scale * 1.5 + 4 * qx, v * scale * 1.5 + 4 * qy - v, 5, seed + 13);
            // The plume is 0.12 wide at the bottom (v = 1) and 0.67 at the top (v = 0).
            const double width = 0.12 + 0.55 * (1 - v);
            // Horizontal distance from the source column, swayed by qx and measured in plume
            // widths.
            const double dx = (u - sourceX - 0.25 * (qx - 0.5)) / width;
            // A Gaussian falloff across the plume. The vertical factor is 1.0 at the bottom, 0.925
            // halfway up and 0.4 at the top, so the smoke thins as it rises.
            const double plume =
                std::exp(-dx * dx * 2.0) * std::clamp(1.3 - 0.3 * v - 0.9 * (1 - v) * (1 - v), 0.0, 1.0);
            // Noise below 0.38 stays clear, and from about 0.765 it is full. Squaring gives a soft
            // onset; for example, f = 0.57 gives 0.494 and then 0.244.
            double density = std::clamp((f - 0.38) * 2.6, 0.0, 1.0);
            density = density * density * plume;
            const int value = int(std::clamp(density, 0.0, 1.0) * 255);
            // Writes opaque 0xAARRGGBB words, each channel scaled by the tint. For example, value
            // 200 with tint 0.75 gives 150.
            pixels[y * stride + x] = 0xFF000000u | (std::uint32_t(value * tint.r) << 16) |
                                     (std::uint32_t(value * tint.g) << 8) | std::uint32_t(value * tint.b);
        }
    }
    // Cairo must be told about pixels written directly before blurring or drawing from the
    // surface.
    cairo_surface_mark_dirty(soft.surface());
    soft.blur(1.5);
    // SOURCE makes the smoke replace the black fill instead of adding to it.
    canvas.drawScaled(soft, CAIRO_OPERATOR_SOURCE);
}

void paintFlare(Canvas& canvas, Random& random, int n) {
    canvas.fill(0, 0, 0);
    cairo_t* cr = canvas.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    const double w = canvas.width(), h = canvas.height();
    const double side = std::max(w, h);
    static const std::array<Rgb, 4> cores = {Rgb{1.0, 0.85, 0.6}, Rgb{0.7, 0.85, 1.0}, Rgb{1.0, 0.7, 0.5},
                                             Rgb{1.0, 0.95, 0.85}};
    // Core colours cycle from n = 1: numbers 1 and 5 share the first, 2 and 6 the second, and so
    // on.
    const Rgb core = cores[(n - 1) % cores.size()];
    // The sun sits at 22% of the width for odd n and 78% for even n, between 15% and 35% down the
    // frame.
    const double sx = w * (n % 2 ? 0.22 : 0.78), sy = h * random.uniform(0.15, 0.35);
    // The bright source and its wide halo.
    glow(cr, sx, sy, side * 0.45, core, 0.35);
    glow(cr, sx, sy, side * 0.12, {1, 1, 1}, 0.9);
    glow(cr, sx, sy, side * 0.035, {1, 1, 1}, 1.0);
    // The star rays.
    const int rays = 8 + 2 * (n % 3);
    for (int i = 0; i < rays; ++i) {
        const double a = 2 * kPi * i / rays + random.uniform(-0.08, 0.08);
        const double length = side * random.uniform(0.12, 0.3);
        cairo_pattern_t* gradient =
            cairo_pattern_create_linear(sx, sy, sx + std::cos(a) * length, sy + std::sin(a) * length);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 1, 1, 0.7);
        cairo_pattern_add_color_stop_rgba(gradient, 1, core.r, core.g, core.b, 0);
        cairo_set_source(cr, gradient);
        // Each ray is a triangle ±0.012 rad wide. At a length of 300 it is about 7.2 px across at
        // its far end.
        const double spread = 0.012;
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, sx + std::cos(a - spread) * length, sy + std::sin(a - spread) * length);
        cairo_line_to(cr, sx + std::cos(a + spread) * length, sy + std::sin(a + spread) * length);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }
    // The anamorphic streak across the frame.
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    // Scaling y by 0.02 squashes the round glow into a streak. On a side of 2000 it is 1600 px
    // long either side but only 32 px tall.
    cairo_scale(cr, 1.0, 0.02);
    glow(cr, 0, 0, side * 0.8, {0.6, 0.75, 1.0}, 0.55);
    cairo_restore(cr);
    // Ghosts of the lens elements along the line through the centre, and a faint
    // halo ring.
    const double cx = w / 2, cy = h / 2;
    static const std::array<Rgb, 5> ghostColours = {
        Rgb{0.4, 1.0, 0.5}, Rgb{0.7, 0.4, 1.0}, Rgb{1.0, 0.6, 0.3}, Rgb{0.4, 0.7, 1.0}, Rgb{1.0, 0.4, 0.5}};
    for (int i = 0; i < 7; ++i) {
        const double t = random.uniform(0.4, 2.2);
        // t runs along the line from the source through the frame centre. t = 1 is the centre, and
        // values up to 2.2 place ghosts past it on the far side.
        const double gx = sx + (cx - sx) * t, gy = sy + (cy - sy) * t;
        const double r = side * random.uniform(0.015, 0.07);
        const Rgb c = ghostColours[random.integer(0, int(ghostColours.size()) - 1)];
        // Odd numbers get hexagons turned 0.3 rad, and even numbers discs.
        bokehDisc(cr, n % 2 ? Shape::Polygon : Shape::Circle, gx, gy, r, 6, 0.3, c,
                  random.uniform(0.12, 0.3));
    }
    cairo_set_line_width(cr, side * 0.006);
    cairo_set_source_rgba(cr, 0.8, 0.7, 1.0, 0.12);
    cairo_arc(cr, sx, sy, side * 0.3, 0, 2 * kPi);
    cairo_stroke(cr);
}

void paintLightLeak(Canvas& canvas, Random& random, int n) {
    canvas.fill(0, 0, 0);
    static const std::vector<Rgb> warm = {{1.0, 0.35, 0.1},  {1.0, 0.6, 0.15}, {1.0, 0.85, 0.4},
                                          {0.95, 0.2, 0.35}, {1.0, 0.45, 0.6}, {0.6, 0.3, 1.0}};
    // An eighth-size canvas, coarser than kSoftDivisor, because the leak is blurred heavily
    // anyway.
    Canvas soft(canvas.width() / 8, canvas.height() / 8);
    soft.fill(0, 0, 0, 0);
    cairo_t* cr = soft.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    const double w = soft.width(), h = soft.height();
    // Light comes in at one edge of the film.
    const int edge = n % 4;
    for (int i = 0; i < 5; ++i) {
        double x = random.uniform(0, w), y = random.uniform(0, h);
        // Only the coordinate across that edge is pinned. For edge 0, x lies between -10% and 15%
        // of the width while y stays anywhere.
        if (edge == 0) x = random.uniform(-0.1, 0.15) * w;
        if (edge == 1) x = random.uniform(0.85, 1.1) * w;
        if (edge == 2) y = random.uniform(-0.1, 0.15) * h;
        if (edge == 3) y = random.uniform(0.85, 1.1) * h;
        glow(cr, x, y, std::max(w, h) * random.uniform(0.3, 0.65), pick(random, warm),
             random.uniform(0.5, 0.9));
    }
    // A bright vertical band, the classic leak across the frame.
    const double bx = random.uniform(0.2, 0.8) * w;
    // The gradient is horizontal and 30% of the width wide, centred on bx. Painting it over the
    // whole canvas makes every row the same, which gives a vertical band.
    cairo_pattern_t* band = cairo_pattern_create_linear(bx - w * 0.15, 0, bx + w * 0.15, 0);
    const Rgb c = pick(random, warm);
    cairo_pattern_add_color_stop_rgba(band, 0, c.r, c.g, c.b, 0);
    cairo_pattern_add_color_stop_rgba(band, 0.5, c.r, c.g, c.b, random.uniform(0.2, 0.5));
    cairo_pattern_add_color_stop_rgba(band, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
    // The blur is 3% of the longer side of the eighth-size canvas.
    soft.blur(std::max(w, h) * 0.03);
    canvas.drawScaled(soft, CAIRO_OPERATOR_ADD);
}

void paintDust(Canvas& canvas, Random& random, int n) {
    canvas.fill(0, 0, 0);
    // Multiples of 3 use the silver palette (index 4) and the rest gold (index 0).
    const auto& palette = n % 3 == 0 ? lightPalettes()[4] : lightPalettes()[0];
    cairo_t* cr = canvas.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    const double w = canvas.width(), h = canvas.height(), side = std::max(w, h);
    Canvas soft(canvas.width() / kSoftDivisor, canvas.height() / kSoftDivisor);
    soft.fill(0, 0, 0, 0);
    cairo_set_operator(soft.cr(), CAIRO_OPERATOR_ADD);
    // Dust floats in a few light shafts; a diagonal band keeps most of the photo
    // clear.
    const double angle = random.uniform(-0.8, 0.8);
    const double offset = random.uniform(0.35, 0.65);
    for (int i = 0; i < 3500; ++i) {
        double x = random.uniform(0, w);
        double y = h * offset + (x - w / 2) * std::tan(angle) + random.gaussian(0, h * 0.2);
        const Rgb c = pick(random, palette);
        // The cube makes most specks tiny. Radii run from a 0.6 px floor up to 0.6 + 0.003·side;
        // for example, a side of 2000 with u = 0.5 gives 1.35.
        const double r = side * std::pow(random.uniform(), 3) * 0.003 + 0.6;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, random.uniform(0.2, 1.0));
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_fill(cr);
        // Glints are rare (1.2%) and all turned π/4, so each shows as a diagonal cross.
        if (random.chance(0.012)) glint(cr, x, y, side * random.uniform(0.01, 0.03), c, 1.0, kPi / 4);
        if (random.chance(0.08)) glow(soft.cr(), x / kSoftDivisor, y / kSoftDivisor, side * 0.004, c, 0.5);
    }
    soft.blur(2);
    canvas.drawScaled(soft, CAIRO_OPERATOR_ADD);
}

// Film grain, scratches, dust specks and hairs. The plain texture sits on mid
// grey for the overlay blend (lighter and darker than grey both show); the
// inverted one is light on black for screen. Each number has its own character:
// the size and strength of the grain, how blotchy the development is, and how
// scratched, dusty, hairy or burnt at the edges the film is.
void paintGrain(Canvas& canvas, Random& random, int n, bool inverted) {
    const int w = canvas.width(), h = canvas.height();
    std::uint32_t* pixels = canvas.pixels();
    const int stride = canvas.stride();
    // One row of the tables below describes the look of one numbered texture.
    struct Character {
        int clump;       // pixels per grain
        double amount;   // strength of the grain
        double blotches; // strength of the uneven development
        int scratches, specks;
        double hairs; // share of specks that are hairs
        double burn;  // darkening toward the edges
    };
    static constexpr Character kPlain[] = {
        {1, 16, 20, 3, 90, 0.1, 0},      {2, 26, 30, 8, 160, 0.1, 0},   {3, 34, 14, 2, 60, 0.4, 0},
        {1, 22, 60, 5, 260, 0.15, 0.5},  {2, 18, 40, 16, 80, 0.05, 0},  {4, 30, 25, 4, 420, 0.1, 0},
        {1, 30, 10, 10, 120, 0.6, 0.35}, {3, 20, 55, 1, 200, 0.2, 0.7},
    };
    static constexpr Character kInverted[] = {
        {1, 18, 10, 4, 140, 0.1, 0}, {2, 24, 20, 12, 90, 0.1, 0},  {3, 30, 8, 2, 420, 0.15, 0},
        {1, 20, 30, 6, 200, 0.6, 0}, {2, 16, 16, 20, 60, 0.05, 0}, {4, 28, 24, 3, 300, 0.3, 0},
    };
    // Rows are picked by (n - 1) modulo the table size. Plain number 9 reuses row 0, and inverted
    // number 7 does too.
    const Character& look =
        inverted ? kInverted[(n - 1) % std::size(kInverted)] : kPlain[(n - 1) % std::size(kPlain)];
    const auto seed = std::uint32_t(random.integer(1, 1 << 30));
    // A separate engine seeded from `random` makes the per-pixel grain. The number of draws from
    // `random` for the scratches and specks therefore does not depend on the image size.
    std::mt19937 engine(seed);
    // The standard deviation equals the grain amount; for example, 26 keeps most grains within ±52
    // of the base.
    std::normal_distribution<float> grain(0.f, float(look.amount));
    // Grains of `clump` x `clump` pixels: one value per clump, drawn a row of clumps at a time.
    const int clumpsW = w / look.clump + 1;
    // Large faint blotches of uneven development under the fine grain: smooth, so
    // sampled on a coarse grid and interpolated.
    constexpr int kCell = 16;
    // The two extra cells let the interpolation read gx + 1 and gy + 1 on the last cell. For
    // example, h = 1000 gives gridH = 64, and row 62 reads row 63.
    const int gridW = w / kCell + 2, gridH = h / kCell + 2;
    std::vector<double> grid(size_t(gridW) * gridH);
    for (int gy = 0; gy < gridH; ++gy)
        for (int gx = 0; gx < gridW; ++gx)
            grid[gy * gridW + gx] =
                (fractalNoise(gx * kCell / 260.0, gy * kCell / 260.0, 3, seed) - 0.5) * 2 * look.blotches;
    std::vector<float> row(static_cast<size_t>(clumpsW));
    for (int y = 0; y < h; ++y) {
        // Fresh grain values are drawn only every `clump` rows, so each clump×clump block shares
        // one value.
        if (y % look.clump == 0)
            for (float& g : row)
                g = grain(engine);
        const int gy = y / kCell;
        const double ty = double(y % kCell) / kCell;
        // Centred coordinates from -0.5 to 0.5, used for the edge burn.
        const double v = (y + 0.5) / h - 0.5;
        for (int x = 0; x < w; ++x) {
            const int gx = x / kCell;
            const double tx = double(x % kCell) / kCell;
            const double* cell = &grid[gy * gridW + gx];
            // Bilinear interpolation of the four surrounding grid samples gives a smooth blotch
            // value.
            const double top = cell[0] + (cell[1] - cell[0]) * tx;
            const double bottom = cell[gridW] + (cell[gridW + 1] - cell[gridW]) * tx;
            const double blotch = top + (bottom - top) * ty;
            const double g = row[size_t(x / look.clump)];
            const double u = (x + 0.5) / w - 0.5;
            // (u² + v²)·2 reaches 1 at the corners, and the result is squared, then multiplied by
            // 110 and by burn. For example, burn 0.5 gives 55 in a corner and about 13.75 at the
            // middle of an edge.
            const double edge = look.burn * std::pow(std::min(1.0, (u * u + v * v) * 2), 2) * 110;
            double value;
            // Inverted: only grain above 0.7 of the amount survives, amplified 3.5 times, which
            // leaves sparse light specks on black. For example, amount 20 with g = 30 gives 56.
            // Only positive blotches count, and the burn lightens instead of darkening.
            if (inverted)
                value = std::max(0.0, g - look.amount * 0.7) * 3.5 + std::max(0.0, blotch * 0.5) + edge * 0.4;
            else
                value = 128 + g + blotch - edge;
            const auto c = std::uint32_t(std::clamp(value, 0.0, 255.0));
            // The same grey goes into all three channels, with alpha opaque.
            pixels[y * stride + x] = 0xFF000000u | (c << 16) | (c << 8) | c;
        }
    }
    // Cairo drawing of the scratches follows, so it must first be told about the pixels written
    // directly.
    cairo_surface_mark_dirty(canvas.surface());
    cairo_t* cr = canvas.cr();
    const double mark = inverted ? 1.0 : 0.05; // scratches and dust: light on black, dark on grey
    // Vertical scratches, slightly wavy, some broken.
    for (int i = 0; i < look.scratches; ++i) {
        double x = random.uniform(0, w);
        // Scratches start between 10% above the frame and 60% down, and run for 30% to 100% of the
        // height.
        const double top = random.uniform(-0.1, 0.6) * h, bottom = top + random.uniform(0.3, 1.0) * h;
        cairo_set_line_width(cr, random.uniform(0.8, 2.6));
        cairo_set_source_rgba(cr, mark, mark, mark, random.uniform(0.35, 0.8));
        cairo_move_to(cr, x, top);
        // The line wobbles up to 1.2 px sideways every 40 px.
        for (double y = top; y < bottom; y += 40) {
            x += random.uniform(-1.2, 1.2);
            cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    // Dust specks and hairs.
    for (int i = 0; i < look.specks; ++i) {
        const double x = random.uniform(0, w), y = random.uniform(0, h);
        cairo_set_source_rgba(cr, mark, mark, mark, random.uniform(0.5, 0.95));
        // look.hairs is the chance that a speck becomes a curved hair 15 to 90 px long instead of
        // a dot.
        if (random.chance(look.hairs)) {
            cairo_set_line_width(cr, random.uniform(0.8, 1.8));
            cairo_move_to(cr, x, y);
            const double length = random.uniform(15, 90);
            const double a = random.uniform(0, 2 * kPi);
            cairo_curve_to(cr, x + random.uniform(-30, 30), y + random.uniform(-30, 30),
                           x + random.uniform(-30, 30), y + random.uniform(-30, 30), x + std::cos(a) * length,
                           y + std::sin(a) * length);
            cairo_stroke(cr);
        } else {
            cairo_arc(cr, x, y, random.uniform(0.8, 3.5), 0, 2 * kPi);
            cairo_fill(cr);
        }
    }
}

// A crack: nearly straight, as glass breaks, with a slight change of direction
// at one or two points.
void crack(cairo_t* cr, Random& random, double x0, double y0, double x1, double y1) {
    // Builds a path from (x0, y0) to (x1, y1) for the caller to stroke. A zero-length crack
    // returns without adding anything.
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (length <= 0) return;
    // (nx, ny) is the unit normal, used to push the kinks sideways.
    const double nx = -(y1 - y0) / length, ny = (x1 - x0) / length;
    const int kinks = length > 200 ? 2 : 1;
    cairo_move_to(cr, x0, y0);
    for (int i = 1; i <= kinks; ++i) {
        // Kinks sit near even fractions of the length, give or take 0.1, and are pushed up to 3%
        // of the length sideways. For example, a 300-px crack gets 2 kinks near one third and two
        // thirds, each moved by at most 9 px.
        const double t = double(i) / (kinks + 1) + random.uniform(-0.1, 0.1);
        const double off = random.uniform(-0.03, 0.03) * length;
        cairo_line_to(cr, x0 + (x1 - x0) * t + nx * off, y0 + (y1 - y0) * t + ny * off);
    }
    cairo_line_to(cr, x1, y1);
}

// A pane broken by one blow: long straight cracks run out from the point of
// impact, some forking; short straight cracks cross between neighbouring ones
// at uneven distances, and the crushed centre is a tangle of small ones. Some
// wedges between cracks catch the light.
void paintBrokenGlass(Canvas& canvas, Random& random) {
    // Starts transparent, so only cracks and shards cover the photo. The impact point is at 58% of
    // the width and 42% of the height.
    canvas.fill(0, 0, 0, 0);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height(), side = std::max(w, h);
    const double cx = w * 0.58, cy = h * 0.42;
    const int spokes = 17;
    std::vector<double> angles;
    for (int i = 0; i < spokes; ++i)
        angles.push_back(2 * kPi * (i + random.uniform(-0.35, 0.35)) / spokes);
    // Spokes are jittered by up to ±0.35 of their spacing, then sorted so that spoke i and spoke i
    // + 1 are neighbours.
    std::sort(angles.begin(), angles.end());
    // Returns the point at distance r along spoke i. The index wraps, so spoke 16's neighbour is
    // spoke 0.
    auto along = [&](int i, double r) {
        return std::pair{cx + std::cos(angles[size_t(i % spokes)]) * r,
                         cy + std::sin(angles[size_t(i % spokes)]) * r};
    };
    // Faint shards: wedges between two radial cracks, from the centre out to an
    // uneven distance.
    for (int i = 0; i < spokes; ++i) {
        // About 45% of the wedges get a shard, each faintly light or dark at 3% to 9% opacity. The
        // shards draw from `random`, not `lines`.
        if (!random.chance(0.45)) continue;
        const double r0 = side * random.uniform(0.02, 0.2), r1 = r0 + side * random.uniform(0.1, 0.5);
        auto [ax, ay] = along(i, r0);
        auto [bx, by] = along(i, r1);
        auto [ccx, ccy] = along(i + 1, r1 * random.uniform(0.8, 1.1));
        auto [dx, dy] = along(i + 1, r0);
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, bx, by);
        cairo_line_to(cr, ccx, ccy);
        cairo_line_to(cr, dx, dy);
        cairo_close_path(cr);
        const double shade = random.chance(0.5) ? 1.0 : 0.0;
        cairo_set_source_rgba(cr, shade, shade, shade, random.uniform(0.03, 0.09));
        cairo_fill(cr);
    }
    // The cracks, twice: a dark line and a light edge beside it, as glass
    // refracts.
    for (int pass = 0; pass < 2; ++pass) {
        Random lines("BrokenGlass cracks"); // the same cracks for both passes
        cairo_save(cr);
        // The light pass is shifted 1.2 px down and right, next to the dark line.
        if (pass == 1) cairo_translate(cr, 1.2, 1.2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_source_rgba(cr, pass == 0 ? 0.0 : 1.0, pass == 0 ? 0.0 : 1.0, pass == 0 ? 0.0 : 1.0,
                              pass == 0 ? 0.55 : 0.9);
        for (int i = 0; i < spokes; ++i) {
            // Radial cracks, most running off the pane, a few stopping short.
            const double reach = side * (lines.chance(0.8) ? 1.2 : lines.uniform(0.3, 0.7));
            auto [ex, ey] = along(i, reach);
            cairo_set_line_width(cr, pass == 0 ? 3.0 : 1.4);
            crack(cr, lines, cx, cy, ex, ey);
            cairo_stroke(cr);
            // Forks leaving the crack at a shallow angle.
            for (int f = 0; f < 2; ++f) {
                if (!lines.chance(0.5)) continue;
                // Capping at 80% of the reach keeps each fork's start on its crack.
                const double r = std::min(side * lines.uniform(0.1, 0.45), reach * 0.8);
                auto [fx, fy] = along(i, r);
                // A fork turns 0.2 to 0.45 rad to either side of its spoke.
                const double a = angles[size_t(i)] + (lines.chance(0.5) ? 1 : -1) * lines.uniform(0.2, 0.45);
                const double len = side * lines.uniform(0.15, 0.5);
                cairo_set_line_width(cr, pass == 0 ? 2.2 : 1.0);
                crack(cr, lines, fx, fy, fx + std::cos(a) * len, fy + std::sin(a) * len);
                cairo_stroke(cr);
            }
            // Cross cracks to the next radial one, each at its own distance.
            const int crossings = lines.integer(0, 3);
            for (int k = 0; k < crossings; ++k) {
                // There are 0 to 3 crossings. The factor (k + 1)/crossings tends to move later
                // ones outward, and each is capped at 90% of the spoke's reach.
                const double r = std::min(side * lines.uniform(0.03, 0.5) * (k + 1) / crossings, reach * 0.9);
                auto [ax, ay] = along(i, r);
                auto [bx, by] = along(i + 1, r * lines.uniform(0.75, 1.25));
                cairo_set_line_width(cr, pass == 0 ? 2.0 : 0.9);
                crack(cr, lines, ax, ay, bx, by);
                cairo_stroke(cr);
            }
        }
        // The crushed centre: many short straight cracks.
        cairo_set_line_width(cr, pass == 0 ? 2.0 : 1.0);
        for (int i = 0; i < 50; ++i) {
            const double a = lines.uniform(0, 2 * kPi), r0 = side * lines.uniform(0, 0.03);
            const double r1 = r0 + side * lines.uniform(0.01, 0.04), b = a + lines.uniform(-0.6, 0.6);
            crack(cr, lines, cx + std::cos(a) * r0, cy + std::sin(a) * r0, cx + std::cos(b) * r1,
                  cy + std::sin(b) * r1);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    // A faint glow marks the impact point, drawn over both crack passes.
    glow(cr, cx, cy, side * 0.03, {1, 1, 1}, 0.5);
}

} // namespace

// Returns 99 specs in order: BrokenGlass_1, the only one with its last field set to true, then
// Snow_1, then each run numbered from 1, such as Bokeh_1 to Bokeh_16.
std::vector<OverlaySpec> overlaySpecs() {
    std::vector<OverlaySpec> specs;
    specs.push_back({"BrokenGlass_1", OverlayKind::BrokenGlass, 1, true});
    specs.push_back({"Snow_1", OverlayKind::Snow, 1, false});
    struct Run {
        const char* prefix;
        OverlayKind kind;
        int count;
    };
    const Run runs[] = {
        {"Bokeh_", OverlayKind::Bokeh, 16},
        {"Heart_", OverlayKind::Heart, 8},
        {"Blowing_Glitter_", OverlayKind::Glitter, 16},
        {"Smoke_Effect_", OverlayKind::Smoke, 12},
        {"Flare_", OverlayKind::Flare, 4},
        {"Lomo_Light_Leaks_", OverlayKind::LightLeak, 15},
        {"Sparkling_Dust_Overlays_", OverlayKind::Dust, 12},
        {"Vintage_Grain_Textures_", OverlayKind::Grain, 8},
        {"Vintage_Grain_Textures_Inverted_", OverlayKind::GrainInverted, 6},
    };
    for (const Run& run : runs)
        for (int n = 1; n <= run.count; ++n)
            specs.push_back({run.prefix + std::to_string(n), run.kind, n, false});
    return specs;
}

bool isFineTexture(OverlayKind kind) {
    // True only for the plain and inverted grain textures.
    return kind == OverlayKind::Grain || kind == OverlayKind::GrainInverted;
}

void paintOverlay(Canvas& canvas, const OverlaySpec& spec) {
    // The Random is built from the spec's file base name, so each overlay draws from a sequence
    // tied to its name.
    Random random(spec.fileBase);
    switch (spec.kind) {
    case OverlayKind::BrokenGlass:
        paintBrokenGlass(canvas, random);
        break;
    case OverlayKind::Snow:
        paintSnow(canvas, random);
        break;
    case OverlayKind::Bokeh:
        paintBokehLike(canvas, random, spec.n, false);
        break;
    case OverlayKind::Heart:
        paintBokehLike(canvas, random, spec.n, true);
        break;
    case OverlayKind::Glitter:
        paintGlitter(canvas, random, spec.n);
        break;
    case OverlayKind::Smoke:
        paintSmoke(canvas, random, spec.n);
        break;
    case OverlayKind::Flare:
        paintFlare(canvas, random, spec.n);
        break;
    case OverlayKind::LightLeak:
        paintLightLeak(canvas, random, spec.n);
        break;
    case OverlayKind::Dust:
        paintDust(canvas, random, spec.n);
        break;
    case OverlayKind::Grain:
        paintGrain(canvas, random, spec.n, false);
        break;
    case OverlayKind::GrainInverted:
        paintGrain(canvas, random, spec.n, true);
        break;
    }
}

} // namespace resgen
