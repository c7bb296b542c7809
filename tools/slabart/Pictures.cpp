/*
 * Defines every picture of the slab art set as a Draw callback over a cairo context and a Random;
 * allPictures lists them with file name, pixel size and chalk flag. Drawings use units 100 tall:
 * badges and icons are 100 square, ribbons 500 wide, side items 200 wide, ornaments wider. Small
 * helpers build paths and hand them to fillBlack, strokeBlack, cut or cutStroke. Because cut and
 * cutStroke clear what is already drawn, the order of calls decides what shows: leaves before
 * blossoms, discs before their holes. Icons pass through withMargin, which records them once and
 * replays them shrunk when their ink nears an edge.
 */
#include "Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace slabart {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Draw = std::function<void(cairo_t*, Random&)>;

// Sizes in pixels: large enough for a 2048-pixel export, where a text block is about 1400 wide.
constexpr int kBadge = 1400;
constexpr int kIcon = 720;

// new_sub_path comes first so cairo_arc starts a fresh figure instead of joining the current point
// with a straight line. Several circles can then be collected and filled in one call.
void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

// Only builds the path. The caller picks the width with strokeBlack or cutStroke, and several
// lines can share one stroke.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// The stroke is centred on r, so the ink spans r - width/2 to r + width/2. For example, ring(…,
// 46.7, 5.6) covers radii 43.9 to 49.5.
void ring(cairo_t* cr, double cx, double cy, double r, double width) {
    circle(cr, cx, cy, r);
    strokeBlack(cr, width);
}

// Cuts what the current path covers out of the picture; a doodle draws the hole's outline instead.
void cut(cairo_t* cr) {
    // In doodling mode the hole becomes ink through fillBlack. Otherwise the CLEAR operator
    // removes colour and alpha under the path, whatever the source.
    if (doodling()) return fillBlack(cr);
    // save/restore keeps the CLEAR operator local. The path is not part of the saved state, so the
    // path built before the call is the one cairo_fill consumes.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void cutStroke(cairo_t* cr, double width) {
    // Doodling strokes the outline in ink instead. Otherwise this clears a band of the given width
    // along the path, with round caps, and the caller's operator, width and cap come back on
    // restore.
    if (doodling()) return strokeBlack(cr, width);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Draws a picture of `width` x 100 units so that its ink keeps `margin` units from every edge:
// drawn once into a recording, then replayed shrunk about the centre when its ink reaches further
// out (a leaf, a foot or a corner would otherwise be cut by the picture's edge).
Draw withMargin(Draw draw, double width = 100, double margin = 2) {
    // The inner draw runs once, into the recording, so it takes its random numbers only once; the
    // replay below only repaints what was recorded.
    return [draw = std::move(draw), width, margin](cairo_t* cr, Random& random) {
        // A null extents rectangle makes the recording unbounded, so ink lying outside the nominal
        // 0..width box is kept and measured rather than clipped.
        cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t* rec = cairo_create(recording);
        draw(rec, random);
        cairo_destroy(rec);
        double x = 0, y = 0, w = 0, h = 0;
        // The bounding box of everything the recording inked, in its user units, which are the
        // picture units.
        cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
        const double cx = width / 2, cy = 50;
        double scale = 1;
        // An empty drawing reports zero width or height, and the scale stays 1.
        if (w > 0 && h > 0) {
            // The largest distance of the ink from the centre along each axis, against the room.
            const double reachX = std::max(cx - x, x + w - cx), reachY = std::max(cy - y, y + h - cy);
            // The min with 1.0 means a picture can shrink but is never enlarged. For example,
            // crown's balls reach x 1 and 99, so reachX is 49 and the scale is (50 - 2) / 49 ≈
            // 0.98.
            scale = std::min({1.0, (cx - margin) / reachX, (cy - margin) / reachY});
        }
        cairo_save(cr);
        // Translate, scale, translate back: the shrink happens about the picture's centre, so the
        // picture stays centred.
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -cx, -cy);
        // The recording is painted as a source under the scaled matrix, so it is resampled smaller
        // rather than redrawn.
        cairo_set_source_surface(cr, recording, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(recording);
    };
}

// ---- badges (100 x 100) -------------------------------------------------------------------

// Each badge keeps a plain middle at least 0.83 of its width across (a radius of 41.5 or more),
// which holds the text box of 0.8 of the width the style table gives; the design lies around it.
Draw roundBadge(int i) {
    // seqAdd passes 1..17. Any number without its own case draws the star-edge design in default,
    // which is what NewRound17 gets.
    return [i](cairo_t* cr, Random&) {
        switch (i) {
        case 1:
            circle(cr, 50, 50, 49);
            fillBlack(cr);
            break;
        case 2: // a scalloped edge with a thin ring cut inside it
            // cutStroke clears radii 41.8 to 43.2 through the filled scallop, leaving a thin clear
            // ring inside its edge.
            wavyCircle(cr, 50, 50, 44, 49.5, 24, false);
            fillBlack(cr);
            circle(cr, 50, 50, 42.5);
            cutStroke(cr, 1.4);
            break;
        case 3:
            star(cr, 50, 50, 49.5, 44.5, 32);
            fillBlack(cr);
            break;
        case 4: // a target: a disc inside a broad ring
            // The disc ends at 41.5 and the ring covers 43.9 to 49.5, so a clear band 2.4 units
            // wide separates them.
            circle(cr, 50, 50, 41.5);
            fillBlack(cr);
            ring(cr, 50, 50, 46.7, 5.6);
            break;
        case 5: // a cloud of fourteen round bumps
            // The bumps are centred on radius 42 with radius 7.5, so they reach 49.5 and their
            // inner halves overlap the disc.
            circle(cr, 50, 50, 42);
            fillBlack(cr);
            for (int k = 0; k < 14; ++k) {
                const double a = k * 2 * kPi / 14;
                circle(cr, 50 + 42 * std::cos(a), 50 + 42 * std::sin(a), 7.5);
                fillBlack(cr);
            }
            break;
        case 6: // a cog with twelve square teeth
            circle(cr, 50, 50, 43);
            fillBlack(cr);
            for (int k = 0; k < 12; ++k) {
                // Each tooth is built under a rotated matrix. The path keeps its rotated device
                // coordinates after cairo_restore, so fillBlack fills it with the normal state.
                cairo_save(cr);
                cairo_translate(cr, 50, 50);
                cairo_rotate(cr, k * 2 * kPi / 12);
                // The tooth spans radius 41.5 to 49.5, overlapping the disc of 43 by 1.5 so there
                // is no seam.
                roundedRect(cr, -5.5, -49.5, 11, 8, 1.5);
                cairo_restore(cr);
                fillBlack(cr);
            }
            break;
        case 7: // a rosette with two tails at the lower corners
            // The tails are filled first and the rosette is drawn over them. The rosette is
            // centred one unit higher, at y 49, leaving the tails room to reach y 98.5.
            cairo_move_to(cr, 24, 72);
            cairo_line_to(cr, 8, 98.5);
            cairo_line_to(cr, 18, 94);
            cairo_line_to(cr, 24, 98.5);
            cairo_line_to(cr, 36, 80);
            fillBlack(cr);
            cairo_move_to(cr, 76, 72);
            cairo_line_to(cr, 92, 98.5);
            cairo_line_to(cr, 82, 94);
            cairo_line_to(cr, 76, 98.5);
            cairo_line_to(cr, 64, 80);
            fillBlack(cr);
            wavyCircle(cr, 50, 49, 44, 48, 22, false);
            fillBlack(cr);
            break;
        case 8:
            wavyCircle(cr, 50, 50, 42, 49.5, 16, true);
            fillBlack(cr);
            break;
        case 9: // a disc with thin sun rays
            circle(cr, 50, 50, 41.5);
            fillBlack(cr);
            for (int k = 0; k < 24; ++k) {
                // spread is half a ray's angular width, π/48. Each ray's base sits at radius 41,
                // just inside the disc of 41.5, so the rays join it cleanly.
                const double a = k * 2 * kPi / 24, spread = kPi / 24 * 0.5;
                cairo_move_to(cr, 50 + 41 * std::cos(a - spread), 50 + 41 * std::sin(a - spread));
                cairo_line_to(cr, 50 + 49.5 * std::cos(a), 50 + 49.5 * std::sin(a));
                cairo_line_to(cr, 50 + 41 * std::cos(a + spread), 50 + 41 * std::sin(a + spread));
                cairo_close_path(cr);
                fillBlack(cr);
            }
            break;
        case 10: // a disc with a ring of round holes inside its edge
            circle(cr, 50, 50, 49);
            fillBlack(cr);
            for (int k = 0; k < 16; ++k) {
                const double a = k * 2 * kPi / 16;
                // The sixteen holes span radii 41.8 to 49.2, punched after the disc of 49 is
                // filled.
                circle(cr, 50 + 45.5 * std::cos(a), 50 + 45.5 * std::sin(a), 3.7);
                cut(cr);
            }
            break;
        case 11:
            circle(cr, 50, 50, 42);
            fillBlack(cr);
            for (int k = 0; k < 20; ++k) {
                const double a = k * 2 * kPi / 20;
                // The dots span radii 42.5 to 49.5, half a unit clear of the disc of 42.
                circle(cr, 50 + 46 * std::cos(a), 50 + 46 * std::sin(a), 3.5);
                fillBlack(cr);
            }
            break;
        case 12:
            star(cr, 50, 50, 49.5, 41.5, 8);
            fillBlack(cr);
            break;
        case 13:
            wavyCircle(cr, 50, 50, 36, 49.5, 8, false);
            fillBlack(cr);
            break;
        case 14: // ten broad petals
            wavyCircle(cr, 50, 50, 42.5, 49.5, 10, false);
            fillBlack(cr);
            break;
        case 15: // a scalloped frame around a separate inner disc
            wavyCircle(cr, 50, 50, 45.5, 49.5, 8, false);
            fillBlack(cr);
            // Cutting radius 45 clears everything inside it, including the scallop's inner part.
            // The disc of 41.5 is then refilled, leaving a clear band from 41.5 to 45 between disc
            // and frame.
            circle(cr, 50, 50, 45);
            cut(cr);
            circle(cr, 50, 50, 41.5);
            fillBlack(cr);
            break;
        case 16:
            circle(cr, 50, 50, 44);
            fillBlack(cr);
            // The band spans x 0.5 to 99.5 and y 38 to 62, crossing the whole disc of 44 like a
            // belt.
            cairo_rectangle(cr, 0.5, 38, 99, 24);
            fillBlack(cr);
            break;
        default: // a star edge around a separate inner disc
            // Same clear-band approach as case 15: the star is cut back to radius 44, then the
            // disc of 41.5 is refilled.
            star(cr, 50, 50, 49.5, 45, 6);
            fillBlack(cr);
            circle(cr, 50, 50, 44);
            cut(cr);
            circle(cr, 50, 50, 41.5);
            fillBlack(cr);
            break;
        }
    };
}

Draw ringBadge(double innerRadius, bool stars) {
    // The even-odd rule turns the two circles into a ring from innerRadius to 49. The rule stays
    // set on this context for everything drawn after it.
    return [=](cairo_t* cr, Random&) {
        circle(cr, 50, 50, 49);
        circle(cr, 50, 50, innerRadius);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        fillBlack(cr);
        if (stars) {
            for (int k = 0; k < 12; ++k) {
                const double a = k * 2 * kPi / 12;
                // The stars sit midway across the band. For innerRadius 32, that is radius 40.5,
                // with star sizes 5.1 and about 2.2.
                const double r = (49 + innerRadius) / 2;
                star(cr, 50 + r * std::cos(a), 50 + r * std::sin(a), (49 - innerRadius) * 0.3,
                     (49 - innerRadius) * 0.13, 5, a);
                cut(cr);
            }
        } else {
            // For innerRadius 40 the stroke at 44 lies inside the already filled band, and the cut
            // then clears 43.6 to 44.4. When doodling, both calls draw outlines instead.
            ring(cr, 50, 50, innerRadius + 4, 1.2);
            circle(cr, 50, 50, innerRadius + 4);
            cutStroke(cr, 0.8);
        }
    };
}

// Motifs shared with the horizontal ornaments further down.
void flower(cairo_t* cr, double cx, double cy, double r, int petals);
void bow(cairo_t* cr, double c, double y, double s);

// The point at `angle` (clockwise from the right) and `r` from the middle of a badge.
std::pair<double, double> onRing(double angle, double r) {
    // Cairo's y grows downward, so a rising angle turns clockwise on screen. Angle π/2 is the
    // bottom point (50, 50 + r).
    return {50 + r * std::cos(angle), 50 + r * std::sin(angle)};
}

// A leaf growing out of a circular stem at `angle` and `r`, pointing along the stem in `direction`
// (1 clockwise, -1 counterclockwise) and leaning `lean` radians out of the ring (in when negative).
void stemLeaf(cairo_t* cr, double angle, double r, double length, double width, int direction, double lean) {
    const auto [x, y] = onRing(angle, r);
    // angle ± π/2 is the tangent of the circle, and lean tips it outward. For example, at the foot
    // (angle π/2) with direction 1 and lean 0.46, the angle passed to leaf is π - 0.46: leftwards
    // and slightly down, away from the centre.
    leaf(cr, x, y, length, width, angle + direction * (kPi / 2 - lean));
    fillBlack(cr);
}

// A circular stem from angle a0 to a1 (clockwise when a1 > a0).
void stem(cairo_t* cr, double r, double a0, double a1, double width) {
    cairo_new_sub_path(cr);
    // cairo_arc runs with increasing angle and cairo_arc_negative with decreasing angle, so either
    // order of a0 and a1 draws the short arc between them. new_sub_path keeps it from joining an
    // earlier point.
    a1 > a0 ? cairo_arc(cr, 50, 50, r, a0, a1) : cairo_arc_negative(cr, 50, 50, r, a0, a1);
    strokeBlack(cr, width);
}

// A flower on the ring, set off from the leaves under it by a thin gap round its petals.
void blossom(cairo_t* cr, double angle, double r, double size, int petals) {
    const auto [x, y] = onRing(angle, r);
    // The outline is cleared 0.6 units each side first, which cuts the leaves already drawn under
    // it; the flower is then drawn inside that gap. A blossom drawn before its leaves would get no
    // gap.
    wavyCircle(cr, x, y, size * 0.45, size, petals, false);
    cutStroke(cr, 1.2);
    flower(cr, x, y, size, petals);
}

// Floral1: a laurel wreath, two branches tied with a bow at the foot and open at the top.
void laurelWreath(cairo_t* cr) {
    // reach is about 2.52 rad, so each tip stops at π/2 ± 2.52. That leaves an open gap of about
    // 1.24 rad at the top.
    const double r = 46, foot = kPi / 2, reach = kPi - 0.62; // from the foot to the tip of a branch
    // The right branch rises counterclockwise, the left one clockwise.
    for (int direction : {-1, 1}) {
        // Each stem starts 0.1 rad beyond the foot, on the other branch's side, so the two stems
        // overlap under the bow.
        stem(cr, r, foot - direction * 0.1, foot + direction * reach, 1.1);
        const int pairs = 14;
        for (int k = 0; k < pairs; ++k) {
            // Leaves sit at the middles of 14 equal steps and shrink from about 6.64 to 5.06
            // toward the tip.
            const double t = (k + 0.5) / pairs, length = 6.7 - 1.7 * t;
            for (double lean : {0.46, -0.46})
                stemLeaf(cr, foot + direction * reach * t, r, length, length * 0.3, direction, lean);
        }
        // A single leaf with no lean ends each branch along the stem.
        stemLeaf(cr, foot + direction * reach, r, 4.6, 1.4, direction, 0);
    }
    // The bow is drawn last, at the foot (50, 95.6), so it covers where the stems overlap.
    bow(cr, 50, 50 + 45.6, 4);
}

// Floral2: a crescent of blossoms and leaves heaped on the left, closed by a thin ring.
void blossomCrescent(cairo_t* cr) {
    // middle is the left point of the ring; half spreads the crescent a quarter turn up and down
    // to the top and bottom.
    const double r = 45.3, middle = kPi, half = kPi / 2;
    circle(cr, 50, 50, r);
    strokeBlack(cr, 0.7);
    for (int direction : {-1, 1}) { // leaves growing from the middle toward both ends
        const int pairs = 13;
        for (int k = 0; k < pairs; ++k) {
            // Thirteen pairs per side, from length about 7.07 near the middle to about 3.93 at the
            // ends.
            const double t = (k + 0.5) / pairs, length = 7.2 - 3.4 * t;
            for (double lean : {0.55, -0.55})
                stemLeaf(cr, middle + direction * half * t, r, length, length * 0.32, direction, lean);
        }
    }
    // The seven blossoms sit symmetrically about the middle, shrinking from 4 to 2.1. They come
    // after the leaves so their cut gaps take effect.
    for (auto [t, size] : {std::pair{0.0, 4.0},
                           {0.28, 3.3},
                           {-0.28, 3.3},
                           {0.56, 2.7},
                           {-0.56, 2.7},
                           {0.82, 2.1},
                           {-0.82, 2.1}})
        blossom(cr, middle + half * t, r, size, 5);
}

// Floral3: a thin ring with a bouquet on each diagonal, a blossom between two buds and leaves.
void diagonalBouquets(cairo_t* cr) {
    const double r = 46;
    circle(cr, 50, 50, r);
    strokeBlack(cr, 0.6);
    for (int k = 0; k < 4; ++k) {
        // a steps through the four diagonals, 45° apart from the axes.
        const double a = kPi / 4 + k * kPi / 2;
        for (int direction : {-1, 1}) {
            for (int j = 0; j < 4; ++j) {
                const double length = 6.3 - 0.8 * j;
                for (double lean : {0.5, -0.5})
                    stemLeaf(cr, a + direction * (0.1 + 0.09 * j), r, length, length * 0.32, direction, lean);
            }
            // The buds sit one unit off the ring, outside on one side and inside on the other,
            // 0.13 rad from the diagonal.
            blossom(cr, a + direction * 0.13, r + direction * 1, 2.2, 5);
        }
        // The large blossom is drawn last, so its gap cuts through the buds and leaves around it.
        blossom(cr, a, r, 3.2, 6);
    }
}

// Floral4: two garlands, one over the text and one under it, each a vine of leaves round a flower
// that ends in curling tendrils; the sides stay open.
void twoGarlands(cairo_t* cr) {
    const double r = 46, half = 0.7;
    // -π/2 is the top of the ring and π/2 the bottom. Each garland spans 0.7 rad to either side,
    // leaving the left and right sides empty.
    for (double middle : {-kPi / 2, kPi / 2}) {
        stem(cr, r, middle - half, middle + half, 1);
        for (int direction : {-1, 1}) {
            const int leaves = 8;
            for (int k = 0; k < leaves; ++k) {
                // t runs from about 0.09 to 0.89, so no leaf lands on the middle blossom or on the
                // tendril at the end.
                const double t = (k + 0.8) / (leaves + 0.8), length = 6 - 2.2 * t;
                // The lean alternates between out and in from leaf to leaf along the vine.
                stemLeaf(cr, middle + direction * half * t, r, length, length * 0.36, direction,
                         k % 2 ? 0.5 : -0.5);
            }
            const auto [tx, ty] = onRing(middle + direction * half, r);
            // The tendril starts at the vine's end point and follows its angle.
            spiral(cr, tx, ty, 1.6, 1.3, middle + direction * half, direction > 0);
            strokeBlack(cr, 0.7);
            blossom(cr, middle + direction * 0.2, r, 2.4, 5);
        }
        // The centre blossom is drawn after both sides, so its gap cuts the inner leaves.
        blossom(cr, middle, r, 3.2, 6);
    }
}

// Floral rings: wreaths around the text, keeping their ink between a radius of 42.5 and 49.5 (41
// where the text takes 0.82 of the width). Each puts its weight somewhere else on the ring, so that
// they are told apart in a style's preview, where a ring of small leaves blurs into one band.
Draw floralRing(int i) {
    return [i](cairo_t* cr, Random&) {
        // Sixteen leaf pairs every π/8, with a berry halfway between neighbouring pairs, at a +
        // π/16.
        if (i == 6) { // pairs of leaves with a berry between them, on a double stem
            for (int k = 0; k < 16; ++k) {
                const double a = k * 2 * kPi / 16;
                for (double lean : {0.5, -0.5})
                    stemLeaf(cr, a, 46.5, 5.5, 2, 1, lean);
                const auto [x, y] = onRing(a + kPi / 16, 46.5);
                circle(cr, x, y, 1.7);
                fillBlack(cr);
            }
            // The two thin rings at 44.5 and 48.3 bracket the leaves growing on radius 46.5.
            ring(cr, 50, 50, 44.5, 0.7);
            ring(cr, 50, 50, 48.3, 0.7);
            return;
        }
        if (i == 5) { // a rose vine winding in and out, a blossom on each outer bend
            const int bends = 12;
            // The vine's radius swings between 44.1 and 46.5, twelve times round the circle.
            auto radius = [&](double a) { return 45.3 + 1.2 * std::sin(bends * a); };
            for (int k = 0; k <= 720; ++k) {
                const double a = k * 2 * kPi / 720;
                const auto [x, y] = onRing(a, radius(a));
                // 721 points, the last one equal to the first, so close_path adds no visible edge.
                k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            strokeBlack(cr, 1.1);
            for (int k = 0; k < bends; ++k) {
                // sin(12a) is 1 at out and -1 at in. Blossoms go on the outer bends at 46.5, where
                // a reach of 3 keeps them within 49.5, and leaves go on the inner bends at 44.1.
                const double out = (k + 0.25) * 2 * kPi / bends, in = (k + 0.75) * 2 * kPi / bends;
                const auto [bx, by] = onRing(out, radius(out));
                wavyCircle(cr, bx, by, 1.6, 3.0, 5, false);
                fillBlack(cr);
                // A small hole punched in each blossom marks its centre.
                circle(cr, bx, by, 0.9);
                cut(cr);
                // A pair of leaves on each inner bend, leaning out along the vine both ways.
                for (int turn : {-1, 1})
                    stemLeaf(cr, in, radius(in), 5, 1.8, turn, 0.5);
            }
            return;
        }
        // Numbers without a case of their own, 4 included, get twoGarlands.
        switch (i) {
        case 1:
            return laurelWreath(cr);
        case 2:
            return blossomCrescent(cr);
        case 3:
            return diagonalBouquets(cr);
        default:
            return twoGarlands(cr);
        }
    };
}

// ---- ribbons (500 x 100) ------------------------------------------------------------------

// The grain of chalk dragged along a board: thin lengthwise streaks where the board shows through
// in part, so the band reads as chalk and letters cut out of it stay clean and legible.
void chalkStreaks(cairo_t* cr, Random& random, double width) {
    // Returns before drawing any numbers, so a doodle takes fewer numbers from random than the
    // chalk version.
    if (doodling()) return;
    cairo_save(cr);
    // DEST_OUT lowers existing alpha by the source alpha. A streak with alpha 0.4 leaves 60% of
    // the band's coverage under it.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // For a width of 500 this gives 450 streaks.
    const int count = int(width * 0.9);
    for (int k = 0; k < count; ++k) {
        // x starts 20 units left of the edge so streaks enter from the left as well.
        const double x = random.uniform(-20, width), y = random.uniform(4, 96);
        const double length = random.uniform(8, 60);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + length, y + random.uniform(-0.6, 0.6));
        cairo_set_line_width(cr, random.uniform(0.4, 1.4));
        cairo_set_source_rgba(cr, 0, 0, 0, random.uniform(0.25, 0.7));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

Draw ribbon(int i) {
    // allPictures passes 1..5 for the plain ribbons and 6 and 7 for the chalk ones. Anything
    // without its own case draws the streaked band in default.
    return [i](cairo_t* cr, Random& random) {
        switch (i) {
        case 1: // swallowtail banner
            // Both ends are notched 25 units deep at mid-height.
            cairo_move_to(cr, 0, 8);
            cairo_line_to(cr, 500, 8);
            cairo_line_to(cr, 475, 50);
            cairo_line_to(cr, 500, 92);
            cairo_line_to(cr, 0, 92);
            cairo_line_to(cr, 25, 50);
            cairo_close_path(cr);
            fillBlack(cr);
            break;
        case 2: // banner with folded ends behind
            // The tails are filled first and the main band, x 30 to 470, overlaps them. The cut
            // lines at x 45 and 455 below the band separate each fold from its tail.
            cairo_move_to(cr, 0, 25);
            cairo_line_to(cr, 45, 25);
            cairo_line_to(cr, 45, 100);
            cairo_line_to(cr, 0, 100);
            cairo_line_to(cr, 18, 62);
            cairo_close_path(cr);
            fillBlack(cr);
            cairo_move_to(cr, 500, 25);
            cairo_line_to(cr, 455, 25);
            cairo_line_to(cr, 455, 100);
            cairo_line_to(cr, 500, 100);
            cairo_line_to(cr, 482, 62);
            cairo_close_path(cr);
            fillBlack(cr);
            cairo_rectangle(cr, 30, 0, 440, 84);
            fillBlack(cr);
            line(cr, 45, 84, 45, 100);
            line(cr, 455, 84, 455, 100);
            cutStroke(cr, 3);
            break;
        case 3:
            // A corner radius of 46, half the 92-unit height, makes the ends fully round.
            roundedRect(cr, 0, 4, 500, 92, 46);
            fillBlack(cr);
            break;
        case 4: // arched banner, its middle lower
            // Top and bottom edges share the same downward bow, so the band keeps a 72-unit
            // thickness as it arches.
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 160, 30, 340, 30, 500, 0);
            cairo_line_to(cr, 500, 72);
            cairo_curve_to(cr, 340, 102, 160, 102, 0, 72);
            cairo_close_path(cr);
            fillBlack(cr);
            break;
        case 5:
            cairo_rectangle(cr, 0, 0, 500, 100);
            fillBlack(cr);
            break;
        case 6: { // a band laid on with the side of the chalk, its edges broken
            cairo_move_to(cr, 4, 10);
            // The top edge is sampled every 8 units from the left and the bottom edge from the
            // right, each point jittered ±3. Changing either loop shifts every later random
            // number, including the streaks.
            for (double x = 4; x <= 496; x += 8)
                cairo_line_to(cr, x, 8 + random.uniform(-3, 3));
            for (double x = 496; x >= 4; x -= 8)
                cairo_line_to(cr, x, 92 + random.uniform(-3, 3));
            cairo_close_path(cr);
            fillBlack(cr);
            chalkStreaks(cr, random, 500);
            break;
        }
        default: // a band of broad strokes side by side, streaked
            // Seven rows from y 12 to 81, 11.5 apart. Their 12-unit width makes neighbours overlap
            // by 0.5, and each end is inset by a random 6 to 40.
            for (double y = 12; y <= 88; y += 11.5) {
                wobblyLine(cr, random, random.uniform(6, 40), y, 500 - random.uniform(6, 40),
                           y + random.uniform(-2, 2), 1.5);
                strokeBlack(cr, 12);
            }
            chalkStreaks(cr, random, 500);
            break;
        }
    };
}

// ---- side items (200 x 100), drawn on the left of a line and pointing at it -----------------

void cross(cairo_t* cr, double cx, double cy, double s) {
    // Only builds the two diagonals of a square 2s across; the caller strokes them.
    line(cr, cx - s, cy - s, cx + s, cy + s);
    line(cr, cx - s, cy + s, cx + s, cy - s);
}

void arrowRight(cairo_t* cr, Random& random, double x0, double x1, double y, bool wobbly) {
    // The wobbly shaft starts 6 units lower than its tip, so it slopes slightly up.
    if (wobbly)
        wobblyLine(cr, random, x0, y + 6, x1, y, 3);
    else
        line(cr, x0, y, x1, y);
    // Arms 22 back and 16 to each side. This builds the path only; the caller strokes shaft and
    // head together.
    line(cr, x1 - 22, y - 16, x1, y);
    line(cr, x1 - 22, y + 16, x1, y);
}

Draw sideItem(const std::string& name) {
    // Names are matched in order, and any name not listed falls to the last branch, 3Stars.
    return [name](cairo_t* cr, Random& random) {
        if (name == "dash") {
            // A corner radius of 6, half the 12-unit height, gives round ends. The dash is
            // centred, x 25 to 175.
            roundedRect(cr, 25, 44, 150, 12, 6);
            fillBlack(cr);
        } else if (name == "Lines") {
            for (double y : {22.0, 50.0, 78.0}) {
                cairo_rectangle(cr, 0, y - 4, 200, 8);
                fillBlack(cr);
            }
        } else if (name == "HalfRibbon") {
            // The notch is 35 units deep at the far left. The other end is square on the right, at
            // the line.
            cairo_move_to(cr, 10, 20);
            cairo_line_to(cr, 200, 20);
            cairo_line_to(cr, 200, 80);
            cairo_line_to(cr, 10, 80);
            cairo_line_to(cr, 45, 50);
            cairo_close_path(cr);
            fillBlack(cr);
        } else if (name == "threexes" || name == "ChalkExes") {
            for (double x : {40.0, 100.0, 160.0}) {
                if (name == "ChalkExes") {
                    // The chalk version uses wobblyLine and takes random numbers. The plain one
                    // uses fixed crosses. Both are stroked 9 wide.
                    wobblyLine(cr, random, x - 18, 32, x + 18, 68, 2);
                    wobblyLine(cr, random, x - 18, 68, x + 18, 32, 2);
                } else {
                    cross(cr, x, 50, 17);
                }
                strokeBlack(cr, 9);
            }
        } else if (name == "handdrawnArrow" || name == "ChalkArrows") {
            arrowRight(cr, random, 15, 185, 50, true);
            strokeBlack(cr, 8);
            // ChalkArrows adds a second head 45 units behind the first.
            if (name == "ChalkArrows") {
                line(cr, 120, 30, 140, 50);
                line(cr, 120, 70, 140, 50);
                strokeBlack(cr, 8);
            }
        } else if (name == "Curl") {
            spiral(cr, 190, 50, 30, 1.6, kPi / 2 + kPi, false);
            cairo_new_path(cr);
            cairo_move_to(cr, 190, 50);
            // The curl is a chain of three curves from (190, 50) that loops round and ends at (75,
            // 50).
            cairo_curve_to(cr, 140, 50, 120, 20, 80, 30);
            cairo_curve_to(cr, 40, 40, 40, 80, 70, 78);
            cairo_curve_to(cr, 95, 76, 95, 50, 75, 50);
            strokeBlack(cr, 6);
        } else if (name == "Hearts") {
            // Three hearts, sized 34, 44 and 56, grow toward the right, where the line is.
            heart(cr, 40, 52, 34);
            fillBlack(cr);
            heart(cr, 100, 52, 44);
            fillBlack(cr);
            heart(cr, 163, 52, 56);
            fillBlack(cr);
        } else if (name == "Chalkdashes") {
            for (double x : {20.0, 80.0, 140.0}) {
                wobblyLine(cr, random, x, 50, x + 42, 50, 2);
                strokeBlack(cr, 10);
            }
        } else if (name == "ChalkDots") {
            for (double x : {30.0, 80.0, 130.0, 180.0}) {
                circle(cr, x, 50, 10);
                fillBlack(cr);
            }
        } else if (name == "Star2") {
            star(cr, 100, 52, 46, 19, 5);
            fillBlack(cr);
        } else { // 3Stars
            // The middle star is larger and 5 units higher than the two outer ones.
            star(cr, 40, 55, 24, 10, 5);
            fillBlack(cr);
            star(cr, 100, 50, 34, 14, 5);
            fillBlack(cr);
            star(cr, 160, 55, 24, 10, 5);
            fillBlack(cr);
        }
    };
}

// ---- icons (100 x 100) ----------------------------------------------------------------------

void anchor(cairo_t* cr, bool withRope) {
    // The ring sits on top of the shank, whose stroke starts at the ring's lower edge, y 21.
    ring(cr, 50, 14, 7, 5);
    line(cr, 50, 21, 50, 88);
    strokeBlack(cr, 8);
    line(cr, 30, 32, 70, 32);
    strokeBlack(cr, 7);
    cairo_new_sub_path(cr);
    // The arms are the lower arc, 0.15π to 0.85π. Their ends lie near (80.3, 70.4) and (19.7,
    // 70.4), where the flukes go.
    cairo_arc(cr, 50, 55, 34, kPi * 0.15, kPi * 0.85);
    strokeBlack(cr, 7);
    star(cr, 17, 68, 8, 3, 3, -kPi / 3);
    fillBlack(cr);
    star(cr, 83, 68, 8, 3, 3, kPi / 3);
    fillBlack(cr);
    // The rope starts at the ring's right edge, swings out right and crosses under to the left
    // arm.
    if (withRope) { // a rope wound round the shank and over the arms
        cairo_move_to(cr, 57, 14);
        cairo_curve_to(cr, 95, 20, 95, 60, 70, 55);
        cairo_curve_to(cr, 50, 50, 30, 70, 12, 55);
        strokeBlack(cr, 3);
    }
}

// An anchor on a round life ring: the ring, its four bands and a small anchor inside.
void anchorOnRing(cairo_t* cr) {
    // With the even-odd rule the two circles leave a ring from radius 31 to 47.
    circle(cr, 50, 50, 47);
    circle(cr, 50, 50, 31);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillBlack(cr);
    // Resets the fill rule to cairo's default so the anchor's fills below are not turned inside
    // out where their sub-paths overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int k = 0; k < 4; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 50, 50);
        cairo_rotate(cr, kPi / 4 + k * kPi / 2);
        // Each band is cut from radius 30.5 to 47.5 and is 10 wide, on the four diagonals.
        cairo_rectangle(cr, -5, -47.5, 10, 17);
        cairo_restore(cr);
        cut(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    // Half scale about the centre maps the anchor's 100-unit box into 25..75, inside the ring's
    // hole.
    cairo_scale(cr, 0.5, 0.5);
    cairo_translate(cr, -50, -50);
    anchor(cr, false);
    cairo_restore(cr);
}

void crown(cairo_t* cr) {
    // The balls at x 6 and 94 reach x 1 and 99. withMargin therefore shrinks the crown to about
    // 0.98.
    cairo_move_to(cr, 10, 80);
    cairo_line_to(cr, 6, 30);
    cairo_line_to(cr, 30, 55);
    cairo_line_to(cr, 50, 20);
    cairo_line_to(cr, 70, 55);
    cairo_line_to(cr, 94, 30);
    cairo_line_to(cr, 90, 80);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_rectangle(cr, 10, 84, 80, 9);
    fillBlack(cr);
    for (double x : {6.0, 50.0, 94.0}) {
        circle(cr, x, x == 50 ? 16 : 26, 5);
        fillBlack(cr);
    }
}

void king(cairo_t* cr) { // the chess king
    // The cross is two rectangles, filled separately.
    cairo_rectangle(cr, 46, 4, 8, 22);
    fillBlack(cr);
    cairo_rectangle(cr, 38, 10, 24, 8);
    fillBlack(cr);
    cairo_move_to(cr, 30, 30);
    cairo_line_to(cr, 70, 30);
    cairo_line_to(cr, 62, 75);
    cairo_line_to(cr, 38, 75);
    cairo_close_path(cr);
    fillBlack(cr);
    roundedRect(cr, 24, 78, 52, 16, 4);
    fillBlack(cr);
}

void fire(cairo_t* cr) {
    cairo_move_to(cr, 50, 96);
    cairo_curve_to(cr, 18, 96, 10, 70, 20, 50);
    cairo_curve_to(cr, 26, 38, 30, 48, 32, 54);
    cairo_curve_to(cr, 30, 30, 45, 18, 50, 4);
    cairo_curve_to(cr, 58, 22, 75, 30, 72, 50);
    cairo_curve_to(cr, 76, 44, 80, 40, 80, 36);
    cairo_curve_to(cr, 92, 56, 90, 96, 50, 96);
    cairo_close_path(cr);
    fillBlack(cr);
    // The inner flame is cut out of the filled outer one, leaving a flame outline with a tongue
    // inside.
    cairo_move_to(cr, 50, 92);
    cairo_curve_to(cr, 36, 92, 34, 76, 42, 66);
    cairo_curve_to(cr, 46, 72, 50, 60, 52, 52);
    cairo_curve_to(cr, 62, 64, 66, 92, 50, 92);
    cut(cr);
}

void fish(cairo_t* cr) {
    cairo_move_to(cr, 6, 50);
    cairo_curve_to(cr, 25, 22, 60, 22, 76, 50);
    cairo_curve_to(cr, 60, 78, 25, 78, 6, 50);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 70, 50);
    cairo_line_to(cr, 96, 30);
    cairo_line_to(cr, 90, 50);
    cairo_line_to(cr, 96, 70);
    cairo_close_path(cr);
    fillBlack(cr);
    // The eye is a hole. The gill is an arc cleared across the body.
    circle(cr, 22, 45, 3.5);
    cut(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 30, 50, 12, -kPi / 3, kPi / 3);
    cutStroke(cr, 2);
}

void crab(cairo_t* cr) {
    // The body circle is squashed to an ellipse under a scaled matrix. After restore the path
    // keeps that shape.
    cairo_save(cr);
    cairo_translate(cr, 50, 60);
    cairo_scale(cr, 1, 0.65);
    circle(cr, 0, 0, 28);
    cairo_restore(cr);
    fillBlack(cr);
    for (int side : {-1, 1}) {
        for (int k = 0; k < 3; ++k) {
            // Three legs per side, stroked one at a time.
            line(cr, 50 + side * 22, 62 + k * 6, 50 + side * 44, 70 + k * 10);
            strokeBlack(cr, 4);
        }
        line(cr, 50 + side * 18, 45, 50 + side * 32, 28);
        strokeBlack(cr, 5);
        cairo_new_sub_path(cr);
        // Each claw is a disc with a clear slit cut from its centre upward, so it opens at the
        // top.
        cairo_arc(cr, 50 + side * 34, 20, 10, 0, 2 * kPi);
        fillBlack(cr);
        line(cr, 50 + side * 34, 20, 50 + side * 34, 8);
        cutStroke(cr, 4);
        line(cr, 50 + side * 8, 48, 50 + side * 10, 36);
        strokeBlack(cr, 3);
        circle(cr, 50 + side * 10, 34, 3.5);
        fillBlack(cr);
    }
}

void starfish(cairo_t* cr) {
    star(cr, 50, 54, 48, 19, 5);
    // Doodles fill the star as it is. Otherwise a round-joined stroke 8 wide is laid over the
    // fill, rounding every point and widening the outline by 4.
    if (doodling()) {
        fillBlack(cr);
    } else { // rounded arms: the outline stroked round as well as filled
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 8);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    for (int k = 0; k < 5; ++k) {
        const double a = -kPi / 2 + k * 2 * kPi / 5;
        // Three holes per arm at radii 12, 22 and 32, cut after the body is filled.
        for (double r : {12.0, 22.0, 32.0}) {
            circle(cr, 50 + r * std::cos(a), 54 + r * std::sin(a), 2.2);
            cut(cr);
        }
    }
}

void sun(cairo_t* cr, bool withDisc) {
    for (int k = 0; k < 16; ++k) {
        const double a = k * 2 * kPi / 16;
        // Odd rays end at 42 and even ones at 49. With a disc they start at 32, clear of the disc
        // of 25; without one they start at 18, around the small star.
        const double r0 = withDisc ? 32 : 18, r1 = k % 2 ? 42 : 49;
        line(cr, 50 + r0 * std::cos(a), 50 + r0 * std::sin(a), 50 + r1 * std::cos(a), 50 + r1 * std::sin(a));
        strokeBlack(cr, withDisc ? 5 : 4);
    }
    if (withDisc) {
        circle(cr, 50, 50, 25);
        fillBlack(cr);
    } else {
        star(cr, 50, 50, 12, 4, 4);
        fillBlack(cr);
    }
}

void ship(cairo_t* cr) {
    cairo_move_to(cr, 6, 66);
    cairo_line_to(cr, 94, 66);
    cairo_line_to(cr, 80, 88);
    cairo_line_to(cr, 20, 88);
    cairo_close_path(cr);
    fillBlack(cr);
    // The mast is stroked after the hull, and the sails sit either side of it.
    line(cr, 50, 8, 50, 66);
    strokeBlack(cr, 4);
    cairo_move_to(cr, 54, 12);
    cairo_line_to(cr, 86, 58);
    cairo_line_to(cr, 54, 58);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 46, 20);
    cairo_line_to(cr, 46, 58);
    cairo_line_to(cr, 18, 58);
    cairo_close_path(cr);
    fillBlack(cr);
    wave(cr, 4, 96, 95, 2.5, 16);
    strokeBlack(cr, 3);
}

void wheel(cairo_t* cr) {
    // The knobs at radius 45 with radius 4.5 reach 49.5, so withMargin shrinks the wheel to 48 /
    // 49.5 ≈ 0.97.
    ring(cr, 50, 50, 30, 8);
    circle(cr, 50, 50, 9);
    fillBlack(cr);
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4;
        line(cr, 50, 50, 50 + 46 * std::cos(a), 50 + 46 * std::sin(a));
        strokeBlack(cr, 5);
        circle(cr, 50 + 45 * std::cos(a), 50 + 45 * std::sin(a), 4.5);
        fillBlack(cr);
    }
}

void leafIcon(cairo_t* cr) {
    // The leaf points up and right from its stalk at the lower left.
    leaf(cr, 12, 88, 96, 30, -kPi / 4);
    fillBlack(cr);
    // The midrib is cleared along the same diagonal, and four pairs of veins are then cut from it
    // at fifths along its length.
    line(cr, 8, 92, 72, 28);
    cutStroke(cr, 3);
    for (int k = 1; k < 5; ++k) {
        const double t = k / 5.0, x = 8 + 64 * t, y = 92 - 64 * t;
        line(cr, x, y, x + 12, y + 2);
        line(cr, x, y, x - 2, y - 12);
        cutStroke(cr, 2);
    }
}

// ---- Halloween, Christmas and travel motifs ----------------------------------------------------

void pumpkin(cairo_t* cr) {
    // Three overlapping ellipses side by side make the ribbed body.
    for (double dx : {-18.0, 0.0, 18.0}) {
        cairo_save(cr);
        cairo_translate(cr, 50 + dx, 58);
        cairo_scale(cr, 0.75, 1);
        circle(cr, 0, 0, 36);
        cairo_restore(cr);
        fillBlack(cr);
    }
    roundedRect(cr, 45, 10, 10, 16, 3);
    fillBlack(cr);
    // Eyes and mouth are cut out after the body and stem are filled.
    star(cr, 36, 50, 8, 3, 3);
    cut(cr);
    star(cr, 64, 50, 8, 3, 3);
    cut(cr);
    cairo_move_to(cr, 30, 68);
    cairo_line_to(cr, 70, 68);
    cairo_line_to(cr, 62, 78);
    cairo_line_to(cr, 56, 72);
    cairo_line_to(cr, 50, 78);
    cairo_line_to(cr, 44, 72);
    cairo_line_to(cr, 38, 78);
    cairo_close_path(cr);
    cut(cr);
}

void bat(cairo_t* cr) {
    // One closed outline from the body's top, out along the left wing, round the hem and back
    // along the right wing.
    cairo_move_to(cr, 50, 38);
    cairo_curve_to(cr, 40, 26, 20, 20, 2, 30);
    cairo_curve_to(cr, 12, 36, 14, 46, 10, 56);
    cairo_curve_to(cr, 20, 50, 28, 54, 30, 62);
    cairo_curve_to(cr, 36, 54, 44, 56, 50, 66);
    cairo_curve_to(cr, 56, 56, 64, 54, 70, 62);
    cairo_curve_to(cr, 72, 54, 80, 50, 90, 56);
    cairo_curve_to(cr, 86, 46, 88, 36, 98, 30);
    cairo_curve_to(cr, 80, 20, 60, 26, 50, 38);
    cairo_close_path(cr);
    fillBlack(cr);
    // The ears are a separate small shape filled on top.
    cairo_move_to(cr, 43, 40);
    cairo_line_to(cr, 44, 26);
    cairo_line_to(cr, 50, 34);
    cairo_line_to(cr, 56, 26);
    cairo_line_to(cr, 57, 40);
    cairo_close_path(cr);
    fillBlack(cr);
}

void ghost(cairo_t* cr) {
    cairo_move_to(cr, 20, 92);
    cairo_line_to(cr, 20, 42);
    cairo_arc(cr, 50, 42, 30, kPi, 2 * kPi);
    cairo_line_to(cr, 80, 92);
    // Four scallops run from x 80 leftward. The last ends at x 20, where the outline began, so the
    // hem closes cleanly.
    for (int k = 0; k < 4; ++k)
        cairo_curve_to(cr, 76 - k * 15, 80, 72 - k * 15, 80, 65 - k * 15, 92);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_save(cr);
    cairo_translate(cr, 40, 42);
    cairo_scale(cr, 0.7, 1);
    circle(cr, 0, 0, 6);
    cairo_restore(cr);
    cut(cr);
    cairo_save(cr);
    cairo_translate(cr, 60, 42);
    cairo_scale(cr, 0.7, 1);
    circle(cr, 0, 0, 6);
    cairo_restore(cr);
    cut(cr);
    circle(cr, 50, 60, 5);
    cut(cr);
}

void witchHat(cairo_t* cr) {
    // The brim is a circle squashed to 0.22 of its height: 96 wide and about 21 tall.
    cairo_save(cr);
    cairo_translate(cr, 50, 80);
    cairo_scale(cr, 1, 0.22);
    circle(cr, 0, 0, 48);
    cairo_restore(cr);
    fillBlack(cr);
    cairo_move_to(cr, 26, 80);
    cairo_curve_to(cr, 36, 60, 40, 30, 60, 6);
    cairo_curve_to(cr, 58, 30, 66, 60, 74, 80);
    cairo_close_path(cr);
    fillBlack(cr);
    // The band is cut across the cone after both parts are filled.
    cairo_rectangle(cr, 30, 64, 40, 8);
    cut(cr);
}

void moon(cairo_t* cr) {
    circle(cr, 44, 54, 38);
    fillBlack(cr);
    // Cutting an offset circle out of the disc leaves a crescent. The stars come after the cut, so
    // they are not affected.
    circle(cr, 62, 44, 32);
    cut(cr);
    star(cr, 76, 72, 10, 4, 5);
    fillBlack(cr);
    star(cr, 84, 20, 6, 2.5, 5);
    fillBlack(cr);
}

void spider(cairo_t* cr) {
    // The thread starts at the top edge, y 0, so withMargin shrinks the spider to at most 48 / 50
    // = 0.96.
    line(cr, 50, 0, 50, 40);
    strokeBlack(cr, 1.5);
    circle(cr, 50, 46, 8);
    fillBlack(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 66);
    cairo_scale(cr, 0.85, 1);
    circle(cr, 0, 0, 16);
    cairo_restore(cr);
    fillBlack(cr);
    for (int side : {-1, 1})
        for (int k = 0; k < 4; ++k) {
            const double y = 52 + k * 7;
            cairo_move_to(cr, 50 + side * 8, y);
            cairo_line_to(cr, 50 + side * 30, y - 12 + k * 4);
            cairo_line_to(cr, 50 + side * 40, y + 8 + k * 4);
            strokeBlack(cr, 3);
        }
}

void web(cairo_t* cr) {
    // All eight spokes, out to radius 49, share one stroke.
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4;
        line(cr, 50, 50, 50 + 49 * std::cos(a), 50 + 49 * std::sin(a));
    }
    strokeBlack(cr, 2);
    // Each ring is eight curves whose control points sit at 0.8 of the radius, so every segment
    // sags toward the centre.
    for (double r : {10.0, 20.0, 30.0, 40.0}) {
        for (int k = 0; k < 8; ++k) {
            const double a0 = k * kPi / 4, a1 = (k + 1) * kPi / 4, am = (a0 + a1) / 2;
            cairo_move_to(cr, 50 + r * std::cos(a0), 50 + r * std::sin(a0));
            cairo_curve_to(cr, 50 + r * 0.8 * std::cos(am), 50 + r * 0.8 * std::sin(am),
                           50 + r * 0.8 * std::cos(am), 50 + r * 0.8 * std::sin(am), 50 + r * std::cos(a1),
                           50 + r * std::sin(a1));
        }
        strokeBlack(cr, 1.6);
    }
}

void skull(cairo_t* cr) {
    circle(cr, 50, 42, 34);
    fillBlack(cr);
    roundedRect(cr, 32, 56, 36, 30, 6);
    fillBlack(cr);
    // The eyes, nose and tooth gaps are all holes, cut after the head and jaw are filled.
    circle(cr, 37, 44, 9);
    cut(cr);
    circle(cr, 63, 44, 9);
    cut(cr);
    cairo_move_to(cr, 50, 56);
    cairo_line_to(cr, 45, 66);
    cairo_line_to(cr, 55, 66);
    cairo_close_path(cr);
    cut(cr);
    for (double x : {40.0, 47.0, 54.0, 61.0}) {
        line(cr, x, 74, x, 86);
        cutStroke(cr, 2);
    }
}

void cat(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 46, 70);
    cairo_scale(cr, 0.8, 1);
    circle(cr, 0, 0, 26);
    cairo_restore(cr);
    fillBlack(cr);
    circle(cr, 46, 34, 17);
    fillBlack(cr);
    cairo_move_to(cr, 31, 28);
    cairo_line_to(cr, 32, 8);
    cairo_line_to(cr, 44, 20);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 61, 28);
    cairo_line_to(cr, 60, 8);
    cairo_line_to(cr, 48, 20);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 64, 88);
    cairo_curve_to(cr, 90, 92, 96, 70, 84, 56);
    strokeBlack(cr, 6);
    cairo_save(cr);
    // The eyes are circles squashed to half height, cut as slits.
    cairo_translate(cr, 40, 34);
    cairo_scale(cr, 1, 0.5);
    circle(cr, 0, 0, 3.5);
    cairo_restore(cr);
    cut(cr);
    cairo_save(cr);
    cairo_translate(cr, 52, 34);
    cairo_scale(cr, 1, 0.5);
    circle(cr, 0, 0, 3.5);
    cairo_restore(cr);
    cut(cr);
}

void candy(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, 1.2, 1);
    circle(cr, 0, 0, 20);
    cairo_restore(cr);
    fillBlack(cr);
    cairo_move_to(cr, 28, 50);
    cairo_line_to(cr, 4, 32);
    cairo_line_to(cr, 10, 50);
    cairo_line_to(cr, 4, 68);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 72, 50);
    cairo_line_to(cr, 96, 32);
    cairo_line_to(cr, 90, 50);
    cairo_line_to(cr, 96, 68);
    cairo_close_path(cr);
    fillBlack(cr);
    // Three slanted stripes are cleared across the sweet, between its twisted wrapper ends.
    for (double x : {40.0, 52.0, 64.0}) {
        line(cr, x - 6, 34, x + 2, 66);
        cutStroke(cr, 3);
    }
}

void cauldron(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 50, 62);
    cairo_scale(cr, 1, 0.85);
    circle(cr, 0, 0, 34);
    cairo_restore(cr);
    fillBlack(cr);
    roundedRect(cr, 10, 30, 80, 10, 5);
    fillBlack(cr);
    line(cr, 30, 88, 24, 96);
    line(cr, 70, 88, 76, 96);
    strokeBlack(cr, 6);
    // Three bubbles of different sizes above the pot, each a ring.
    for (auto [x, y, r] :
         {std::array{36.0, 20.0, 7.0}, std::array{54.0, 14.0, 5.0}, std::array{66.0, 22.0, 4.0}}) {
        ring(cr, x, y, r, 2.5);
    }
}

void tombstone(cairo_t* cr) {
    cairo_move_to(cr, 20, 92);
    cairo_line_to(cr, 20, 40);
    cairo_arc(cr, 50, 40, 30, kPi, 2 * kPi);
    cairo_line_to(cr, 80, 92);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_rectangle(cr, 8, 90, 84, 8);
    fillBlack(cr);
    // The cross is two strokes cleared together out of the stone.
    line(cr, 50, 28, 50, 64);
    line(cr, 38, 40, 62, 40);
    cutStroke(cr, 6);
}

void candle(cairo_t* cr, bool drips) {
    roundedRect(cr, 36, 40, 28, 56, 3);
    fillBlack(cr);
    line(cr, 50, 40, 50, 32);
    strokeBlack(cr, 2);
    cairo_move_to(cr, 50, 4);
    cairo_curve_to(cr, 62, 18, 60, 32, 50, 32);
    cairo_curve_to(cr, 40, 32, 38, 18, 50, 4);
    cairo_close_path(cr);
    fillBlack(cr);
    // The christmasIcon variant, drips true, punches a round drip and a long drip into the body.
    // The halloweenIcon variant clears diagonal stripes instead.
    if (drips) {
        circle(cr, 40, 52, 4);
        cut(cr);
        roundedRect(cr, 54, 40, 6, 18, 3);
        cut(cr);
    } else {
        for (double y : {56.0, 72.0}) {
            line(cr, 36, y, 64, y - 8);
            cutStroke(cr, 4);
        }
    }
}

// A witch's broom lying diagonally: a knobbly handle, a binding and a fan of twigs.
void broom(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    // Everything in broom is drawn in a frame turned 45° about the centre, and it is undone only
    // by the final restore.
    cairo_rotate(cr, -kPi / 4);
    // Handle from the top right down to the binding, with a knot.
    line(cr, 52, 0, -6, 0);
    strokeBlack(cr, 5.5);
    circle(cr, 30, 0, 3.8);
    fillBlack(cr);
    // The twigs flare out from the binding to a ragged end.
    cairo_move_to(cr, -8, -5);
    cairo_curve_to(cr, -22, -8, -34, -17, -50, -20);
    // Nine points down the end, alternating between x -50 and -45 with a little sine jitter, give
    // the ragged tips.
    for (int k = 0; k <= 8; ++k) {
        const double y = -20 + k * 5, x = -50 + (k % 2 ? 5 : 0) - 2 * std::sin(k * 1.3);
        cairo_line_to(cr, x, y);
    }
    cairo_curve_to(cr, -34, 17, -22, 8, -8, 5);
    cairo_close_path(cr);
    fillBlack(cr);
    // Seven grain lines fan out from the binding, from a spread of ±3.6 to ±16.2, and are cleared
    // in one cut.
    for (int k = -3; k <= 3; ++k) {
        cairo_move_to(cr, -13, k * 1.2);
        cairo_line_to(cr, -46, k * 5.4);
    }
    cutStroke(cr, 1.3);
    // Loose twigs sticking out of the end.
    for (auto [y0, y1] : {std::pair{-12.0, -24.0}, {6.0, 21.0}, {-3.0, -9.0}}) {
        line(cr, -40, y0, -56, y1);
        strokeBlack(cr, 1.6);
    }
    // Two cords around the binding.
    roundedRect(cr, -13, -7.5, 9, 15, 3);
    fillBlack(cr);
    // Two thin lines are cleared across the binding block so it reads as two cords.
    line(cr, -10.5, -8, -10.5, 8);
    line(cr, -6.5, -8, -6.5, 8);
    cutStroke(cr, 1.2);
    cairo_restore(cr);
}

void candyCorn(cairo_t* cr) {
    cairo_move_to(cr, 50, 6);
    cairo_curve_to(cr, 62, 30, 84, 70, 84, 86);
    cairo_curve_to(cr, 70, 96, 30, 96, 16, 86);
    cairo_curve_to(cr, 16, 70, 38, 30, 50, 6);
    cairo_close_path(cr);
    fillBlack(cr);
    // Two bands are cleared across the kernel, dividing it into three.
    line(cr, 26, 64, 74, 64);
    line(cr, 36, 40, 64, 40);
    cutStroke(cr, 4);
}

void tree(cairo_t* cr, bool withStar) {
    for (int k = 0; k < 3; ++k) {
        // Three triangles each 32 tall, starting at y 10, 30 and 50 with half-widths 18, 28 and
        // 38, so each overlaps the one above.
        const double top = 10 + k * 20, half = 18 + k * 10;
        cairo_move_to(cr, 50, top);
        cairo_line_to(cr, 50 + half, top + 32);
        cairo_line_to(cr, 50 - half, top + 32);
        cairo_close_path(cr);
        fillBlack(cr);
    }
    cairo_rectangle(cr, 43, 82, 14, 14);
    fillBlack(cr);
    // Without the star, a cleared garland winds across each tier. With it, cleared bauble holes
    // and a top star follow instead.
    if (!withStar) { // a garland wound round the tree
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, 50 - 14 - k * 9, 30 + k * 20);
            cairo_curve_to(cr, 44 - k * 4, 38 + k * 20, 56 + k * 4, 34 + k * 20, 50 + 14 + k * 9,
                           24 + k * 20);
            cutStroke(cr, 3);
        }
    }
    if (withStar) {
        star(cr, 50, 10, 10, 4, 5);
        fillBlack(cr);
        for (auto [x, y] : {std::pair{42.0, 48.0}, {60.0, 64.0}, {36.0, 74.0}}) {
            circle(cr, x, y, 3);
            cut(cr);
        }
    }
}

void bell(cairo_t* cr, double cx, double cy, double s) {
    // Every measure is a fraction of s. At s 90 the bell spans 81 units, 40.5 either side of cx.
    cairo_move_to(cr, cx - 0.45 * s, cy + 0.3 * s);
    cairo_curve_to(cr, cx - 0.3 * s, cy + 0.1 * s, cx - 0.38 * s, cy - 0.45 * s, cx, cy - 0.45 * s);
    cairo_curve_to(cr, cx + 0.38 * s, cy - 0.45 * s, cx + 0.3 * s, cy + 0.1 * s, cx + 0.45 * s, cy + 0.3 * s);
    cairo_close_path(cr);
    fillBlack(cr);
    circle(cr, cx, cy + 0.36 * s, 0.09 * s);
    fillBlack(cr);
    ring(cr, cx, cy - 0.5 * s, 0.06 * s, 0.03 * s);
}

void gift(cairo_t* cr, bool tall) {
    // The tall box starts at y 24, the short one at 40. The lid is always 10 above the box and 14
    // deep.
    const double top = tall ? 24 : 40;
    cairo_rectangle(cr, 16, top, 68, 96 - top);
    fillBlack(cr);
    cairo_rectangle(cr, 10, top - 10, 80, 14);
    fillBlack(cr);
    line(cr, 50, top - 10, 50, 96);
    cutStroke(cr, 7);
    line(cr, 10, top + 4, 90, top + 4);
    cutStroke(cr, 3);
    // The bow loops are ellipses built under a rotated, squashed matrix but stroked after restore,
    // so their line width stays even all round.
    cairo_save(cr);
    cairo_translate(cr, 40, top - 18);
    cairo_rotate(cr, -0.5);
    cairo_scale(cr, 1, 0.55);
    circle(cr, 0, 0, 11);
    cairo_restore(cr);
    strokeBlack(cr, 4);
    cairo_save(cr);
    cairo_translate(cr, 60, top - 18);
    cairo_rotate(cr, 0.5);
    cairo_scale(cr, 1, 0.55);
    circle(cr, 0, 0, 11);
    cairo_restore(cr);
    strokeBlack(cr, 4);
}

void candyCane(cairo_t* cr) {
    // The hook is a single path stroked 14 wide, the shaft up and then a half turn over to the
    // left.
    cairo_move_to(cr, 60, 96);
    cairo_line_to(cr, 60, 30);
    cairo_arc_negative(cr, 42, 30, 18, 0, kPi);
    cairo_line_to(cr, 24, 40);
    strokeBlack(cr, 14);
    for (double y : {44.0, 60.0, 76.0, 92.0}) {
        line(cr, 52, y, 68, y - 8);
        cutStroke(cr, 4);
    }
    cairo_new_sub_path(cr);
    // A short arc on the upper right of the hook is cleared as a highlight.
    cairo_arc_negative(cr, 42, 30, 18, -0.3, -1.2);
    cutStroke(cr, 4);
}

void snowflake(cairo_t* cr, bool fancy) {
    for (int k = 0; k < 6; ++k) {
        const double a = k * kPi / 3;
        const double cx = std::cos(a), sx = std::sin(a);
        line(cr, 50, 50, 50 + 46 * cx, 50 + 46 * sx);
        // Fancy flakes get branches at radii 20 and 34, plain ones at 28. Each branch is a pair of
        // 12-unit twigs at ±0.8 rad, and all lines share one stroke.
        for (double r : fancy ? std::vector<double>{20, 34} : std::vector<double>{28}) {
            const double bx = 50 + r * cx, by = 50 + r * sx;
            line(cr, bx, by, bx + 12 * std::cos(a + 0.8), by + 12 * std::sin(a + 0.8));
            line(cr, bx, by, bx + 12 * std::cos(a - 0.8), by + 12 * std::sin(a - 0.8));
        }
    }
    strokeBlack(cr, fancy ? 4 : 5);
    if (fancy) {
        regularPolygon(cr, 50, 50, 9, 6);
        fillBlack(cr);
    }
}

void stocking(cairo_t* cr) {
    cairo_move_to(cr, 36, 22);
    cairo_line_to(cr, 66, 22);
    cairo_line_to(cr, 66, 62);
    cairo_curve_to(cr, 66, 80, 60, 92, 40, 92);
    cairo_line_to(cr, 20, 92);
    cairo_curve_to(cr, 8, 92, 8, 72, 22, 70);
    cairo_line_to(cr, 36, 62);
    cairo_close_path(cr);
    fillBlack(cr);
    roundedRect(cr, 30, 6, 42, 18, 6);
    fillBlack(cr);
    line(cr, 30, 26, 72, 26);
    cutStroke(cr, 3);
}

void bauble(cairo_t* cr, bool striped) {
    // The cap and hanging ring are drawn after the ball. The stripes or highlight are then cleared
    // from the ball.
    circle(cr, 50, 58, 36);
    fillBlack(cr);
    cairo_rectangle(cr, 42, 14, 16, 10);
    fillBlack(cr);
    ring(cr, 50, 9, 5, 2.5);
    if (striped) {
        for (double y : {46.0, 70.0}) {
            wave(cr, 14, 86, y, 3, 14);
            cutStroke(cr, 4);
        }
    } else {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 58, 26, -2.6, -1.9);
        cutStroke(cr, 5);
    }
}

// A holly leaf: long and pointed, with spikes along both edges.
void hollyLeaf(cairo_t* cr, double x, double y, double length, double halfWidth, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    const int spikes = 4;
    cairo_move_to(cr, 0, 0);
    for (int side : {-1, 1}) {
        for (int k = 1; k <= 2 * spikes; ++k) {
            // The leaf's first side runs steps 1 to 8 and the second side steps 7 back to 0, so
            // the outline goes out along one edge and home along the other.
            const int step = side < 0 ? k : 2 * spikes - k;
            const double t = static_cast<double>(step) / (2 * spikes);
            // Odd steps are pulled in to 0.65 and even steps pushed out to 1.25, which makes the
            // spikes. With halfWidth 15, step 2 lies about 13.3 out and step 3 about 9 out.
            const double w = halfWidth * std::sin(kPi * t) * (step % 2 ? 0.65 : 1.25);
            cairo_line_to(cr, length * t, side * w);
        }
        if (side < 0) cairo_line_to(cr, length, 0);
    }
    cairo_close_path(cr);
    // The path keeps its rotated coordinates after restore, and fillBlack then fills it in the
    // normal state.
    cairo_restore(cr);
    fillBlack(cr);
}

// A sprig: two broad leaves hanging down to the sides, each with its midrib, and a cluster of
// berries where they meet, on top.
void holly(cairo_t* cr) {
    // The two leaves hang down-left and down-right from (50, 42).
    const std::pair<double, double> leaves[] = {{kPi - 0.55, 46}, {0.85, 42}};
    for (auto [angle, length] : leaves) {
        hollyLeaf(cr, 50, 42, length, 15, angle);
        cairo_move_to(cr, 50 + 6 * std::cos(angle), 42 + 6 * std::sin(angle));
        // The midrib is cleared from 6 units out to 8 short of the tip.
        cairo_line_to(cr, 50 + (length - 8) * std::cos(angle), 42 + (length - 8) * std::sin(angle));
        cutStroke(cr, 2.2);
    }
    for (auto [x, y, r] : {std::tuple{41.0, 34.0, 9.0}, {59.0, 33.0, 9.0}, {50.0, 19.0, 9.0}}) {
        // A slightly larger hole is cut before each berry is filled, so every berry has a clear
        // rim against the leaves and the berries drawn before it.
        circle(cr, x, y, r + 2.2);
        cut(cr);
        circle(cr, x, y, r);
        fillBlack(cr);
        // The highlight hole is offset up and left inside each berry.
        circle(cr, x - r * 0.35, y - r * 0.35, r * 0.25);
        cut(cr);
    }
}

void snowman(cairo_t* cr) {
    circle(cr, 50, 72, 24);
    fillBlack(cr);
    circle(cr, 50, 36, 16);
    fillBlack(cr);
    cairo_rectangle(cr, 36, 6, 28, 16);
    fillBlack(cr);
    cairo_rectangle(cr, 30, 20, 40, 4);
    fillBlack(cr);
    // The eyes and buttons are holes. The arms are stroked last, outside the body.
    circle(cr, 44, 34, 2.5);
    cut(cr);
    circle(cr, 56, 34, 2.5);
    cut(cr);
    for (double y : {64.0, 76.0}) {
        circle(cr, 50, y, 3);
        cut(cr);
    }
    line(cr, 30, 62, 10, 48);
    line(cr, 70, 62, 90, 48);
    strokeBlack(cr, 3);
}

void gingerbread(cairo_t* cr) {
    circle(cr, 50, 22, 15);
    fillBlack(cr);
    roundedRect(cr, 34, 34, 32, 38, 10);
    fillBlack(cr);
    // The limbs are wide strokes that overlap the body.
    line(cr, 36, 42, 14, 54);
    line(cr, 64, 42, 86, 54);
    line(cr, 40, 68, 28, 94);
    line(cr, 60, 68, 72, 94);
    strokeBlack(cr, 14);
    circle(cr, 45, 19, 2.5);
    cut(cr);
    circle(cr, 55, 19, 2.5);
    cut(cr);
    for (double y : {44.0, 54.0, 64.0}) {
        circle(cr, 50, y, 3);
        cut(cr);
    }
}

void wreath(cairo_t* cr) {
    for (double r : {30.0, 38.0}) {
        for (int k = 0; k < 24; ++k) {
            // The inner ring is offset half a step and the outer about 0.63 of a step, so their
            // leaves don't line up.
            const double a = (k + r / 60) * 2 * kPi / 24;
            leaf(cr, 50 + r * std::cos(a), 50 + r * std::sin(a), 20, 7, a + kPi / 2 + 0.5);
            fillBlack(cr);
        }
    }
    circle(cr, 50, 50, 22);
    // The centre of 22 is cleared, which trims the inner leaves to a clean edge. Six berry holes
    // then go through the leaves at radius 34.
    cut(cr);
    for (int k = 0; k < 6; ++k) {
        const double a = k * 2 * kPi / 6 + 0.4;
        circle(cr, 50 + 34 * std::cos(a), 50 + 34 * std::sin(a), 4);
        cut(cr);
    }
    // The bow is two triangles meeting at (50, 84) below the wreath.
    cairo_move_to(cr, 50, 84);
    cairo_line_to(cr, 36, 76);
    cairo_line_to(cr, 36, 92);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 50, 84);
    cairo_line_to(cr, 64, 76);
    cairo_line_to(cr, 64, 92);
    cairo_close_path(cr);
    fillBlack(cr);
}

void mitten(cairo_t* cr) {
    cairo_move_to(cr, 30, 74);
    // The cuff is filled after the hand and has a line cleared across it.
    cairo_line_to(cr, 28, 30);
    cairo_curve_to(cr, 28, 4, 72, 4, 72, 30);
    cairo_line_to(cr, 72, 74);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_save(cr);
    cairo_translate(cr, 24, 46);
    cairo_rotate(cr, -0.5);
    cairo_scale(cr, 0.6, 1);
    circle(cr, 0, 0, 14);
    cairo_restore(cr);
    fillBlack(cr);
    roundedRect(cr, 24, 74, 52, 20, 4);
    fillBlack(cr);
    line(cr, 24, 78, 76, 78);
    cutStroke(cr, 2);
}

void santaHat(cairo_t* cr) {
    cairo_move_to(cr, 14, 74);
    cairo_curve_to(cr, 20, 30, 50, 8, 76, 20);
    cairo_curve_to(cr, 86, 26, 90, 40, 88, 50);
    cairo_curve_to(cr, 80, 36, 72, 34, 70, 40);
    cairo_line_to(cr, 84, 74);
    cairo_close_path(cr);
    fillBlack(cr);
    // The brim is filled over the cone's base, and a line is then cleared along its top edge.
    roundedRect(cr, 8, 72, 84, 18, 9);
    fillBlack(cr);
    circle(cr, 88, 56, 8);
    fillBlack(cr);
    line(cr, 8, 70, 92, 70);
    cutStroke(cr, 3);
}

void mug(cairo_t* cr) {
    roundedRect(cr, 18, 36, 50, 56, 8);
    fillBlack(cr);
    ring(cr, 72, 60, 12, 6);
    for (double x : {30.0, 43.0, 56.0}) {
        cairo_move_to(cr, x, 30);
        cairo_curve_to(cr, x - 6, 22, x + 6, 16, x, 6);
        strokeBlack(cr, 3);
    }
    // The heart is cut out of the mug's body.
    heart(cr, 43, 64, 18);
    cut(cr);
}

// Travel doodles.
void plane(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    // The plane is drawn in a frame turned 45° up, with the fuselage along the frame's x axis and
    // wings and tail mirrored above and below it.
    cairo_rotate(cr, -kPi / 4);
    roundedRect(cr, -44, -6, 88, 12, 6);
    fillBlack(cr);
    cairo_move_to(cr, -4, -5);
    cairo_line_to(cr, -14, -40);
    cairo_line_to(cr, -4, -40);
    cairo_line_to(cr, 16, -5);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, -4, 5);
    cairo_line_to(cr, -14, 40);
    cairo_line_to(cr, -4, 40);
    cairo_line_to(cr, 16, 5);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, -38, -4);
    cairo_line_to(cr, -44, -18);
    cairo_line_to(cr, -36, -18);
    cairo_line_to(cr, -28, -4);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, -38, 4);
    cairo_line_to(cr, -44, 18);
    cairo_line_to(cr, -36, 18);
    cairo_line_to(cr, -28, 4);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_restore(cr);
}

void suitcase(cairo_t* cr) {
    roundedRect(cr, 10, 30, 80, 58, 8);
    fillBlack(cr);
    roundedRect(cr, 36, 16, 28, 18, 5);
    strokeBlack(cr, 5);
    line(cr, 30, 30, 30, 88);
    line(cr, 70, 30, 70, 88);
    // Two straps are cleared down the case.
    cutStroke(cr, 4);
    circle(cr, 22, 92, 4);
    fillBlack(cr);
    circle(cr, 78, 92, 4);
    fillBlack(cr);
}

void camera(cairo_t* cr) {
    roundedRect(cr, 8, 30, 84, 56, 8);
    fillBlack(cr);
    roundedRect(cr, 32, 20, 30, 14, 4);
    fillBlack(cr);
    // Cutting 19 and refilling 12 leaves a clear ring round the lens.
    circle(cr, 50, 58, 19);
    cut(cr);
    circle(cr, 50, 58, 12);
    fillBlack(cr);
    circle(cr, 80, 40, 4);
    cut(cr);
}

void palm(cairo_t* cr) {
    cairo_move_to(cr, 50, 96);
    cairo_curve_to(cr, 48, 70, 52, 50, 58, 34);
    strokeBlack(cr, 7);
    // Five fronds fan out from the top of the trunk, between angles -2.8 and -0.4.
    for (double a : {-2.8, -2.2, -1.6, -1.0, -0.4}) {
        leaf(cr, 58, 34, 40, 8, a);
        fillBlack(cr);
    }
    circle(cr, 54, 40, 4);
    fillBlack(cr);
    circle(cr, 62, 41, 4);
    fillBlack(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 96);
    cairo_scale(cr, 1, 0.15);
    circle(cr, 0, 0, 40);
    cairo_restore(cr);
    fillBlack(cr);
}

void compass(cairo_t* cr) {
    ring(cr, 50, 50, 42, 6);
    cairo_move_to(cr, 50, 14);
    cairo_line_to(cr, 58, 50);
    cairo_line_to(cr, 50, 86);
    cairo_line_to(cr, 42, 50);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 14, 50);
    cairo_line_to(cr, 50, 44);
    cairo_line_to(cr, 86, 50);
    cairo_line_to(cr, 50, 56);
    cairo_close_path(cr);
    fillBlack(cr);
    circle(cr, 50, 50, 4);
    cut(cr);
}

void globe(cairo_t* cr) {
    ring(cr, 50, 50, 40, 5);
    // The meridian ellipse is built under a squashed matrix but stroked after restore, so its
    // width stays 3.5 all round.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, 0.45, 1);
    circle(cr, 0, 0, 40);
    cairo_restore(cr);
    strokeBlack(cr, 3.5);
    line(cr, 50, 10, 50, 90);
    line(cr, 10, 50, 90, 50);
    strokeBlack(cr, 3.5);
    for (double y : {28.0, 72.0}) {
        line(cr, 18, y, 82, y);
    }
    strokeBlack(cr, 3);
}

void mapPin(cairo_t* cr) {
    cairo_move_to(cr, 50, 96);
    cairo_curve_to(cr, 40, 70, 18, 56, 18, 36);
    // The pin is the top half of a circle with curves tapering to a point at (50, 96). The hole in
    // its head is cut after.
    cairo_arc(cr, 50, 36, 32, kPi, 2 * kPi);
    cairo_curve_to(cr, 82, 56, 60, 70, 50, 96);
    cairo_close_path(cr);
    fillBlack(cr);
    circle(cr, 50, 36, 12);
    cut(cr);
}

void mountain(cairo_t* cr) {
    cairo_move_to(cr, 2, 88);
    cairo_line_to(cr, 36, 24);
    cairo_line_to(cr, 54, 56);
    cairo_line_to(cr, 68, 36);
    cairo_line_to(cr, 98, 88);
    cairo_close_path(cr);
    fillBlack(cr);
    // The snowcap is cut out of the left peak.
    cairo_move_to(cr, 36, 24);
    cairo_line_to(cr, 28, 40);
    cairo_line_to(cr, 36, 36);
    cairo_line_to(cr, 44, 40);
    cairo_close_path(cr);
    cut(cr);
    circle(cr, 80, 16, 8);
    fillBlack(cr);
}

void car(cairo_t* cr) {
    cairo_move_to(cr, 6, 70);
    cairo_line_to(cr, 6, 54);
    cairo_line_to(cr, 24, 50);
    cairo_line_to(cr, 36, 32);
    cairo_line_to(cr, 66, 32);
    cairo_line_to(cr, 78, 50);
    cairo_line_to(cr, 94, 54);
    cairo_line_to(cr, 94, 70);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 38, 37);
    cairo_line_to(cr, 49, 37);
    cairo_line_to(cr, 49, 49);
    cairo_line_to(cr, 30, 49);
    cairo_close_path(cr);
    cut(cr);
    cairo_move_to(cr, 53, 37);
    cairo_line_to(cr, 64, 37);
    cairo_line_to(cr, 72, 49);
    cairo_line_to(cr, 53, 49);
    cairo_close_path(cr);
    cut(cr);
    // Each wheel is a ring of clear space, from 9 to 12, around a filled hub.
    for (double x : {26.0, 74.0}) {
        circle(cr, x, 72, 12);
        cut(cr);
        circle(cr, x, 72, 9);
        fillBlack(cr);
    }
}

void balloon(cairo_t* cr) {
    // These transforms are not undone inside balloon. They map the 100-unit box to x 5..95 and y
    // 6..96 for everything drawn after them in this call.
    cairo_translate(cr, 5, 6);
    cairo_scale(cr, 0.9, 0.9);
    cairo_move_to(cr, 50, 66);
    cairo_curve_to(cr, 20, 50, 14, 34, 14, 28);
    cairo_arc(cr, 50, 30, 36, kPi, 2 * kPi);
    cairo_curve_to(cr, 86, 34, 80, 50, 50, 66);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 34);
    cairo_scale(cr, 0.4, 1);
    circle(cr, 0, 0, 34);
    cairo_restore(cr);
    cutStroke(cr, 3);
    line(cr, 40, 64, 42, 80);
    line(cr, 60, 64, 58, 80);
    strokeBlack(cr, 2);
    cairo_rectangle(cr, 40, 80, 20, 14);
    fillBlack(cr);
}

void tent(cairo_t* cr) {
    cairo_move_to(cr, 50, 10);
    cairo_line_to(cr, 94, 88);
    cairo_line_to(cr, 6, 88);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 50, 42);
    cairo_line_to(cr, 66, 88);
    cairo_line_to(cr, 34, 88);
    cairo_close_path(cr);
    cut(cr);
    line(cr, 50, 10, 50, 2);
    strokeBlack(cr, 3);
    line(cr, 2, 92, 98, 92);
    strokeBlack(cr, 3);
}

void umbrella(cairo_t* cr) {
    cairo_move_to(cr, 6, 50);
    cairo_arc(cr, 50, 50, 44, kPi, 2 * kPi);
    // Four scallops run leftward from x 94. The last ends at x 6, where the canopy starts, so
    // close_path adds no edge.
    for (int k = 0; k < 4; ++k)
        cairo_curve_to(cr, 89 - k * 22, 42, 83 - k * 22, 42, 72 - k * 22, 50);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 50, 50);
    cairo_line_to(cr, 50, 86);
    cairo_arc(cr, 42, 86, 8, 0, kPi);
    strokeBlack(cr, 5);
    line(cr, 50, 6, 50, 0);
    strokeBlack(cr, 4);
}

void sunglasses(cairo_t* cr) {
    cairo_move_to(cr, 8, 40);
    cairo_line_to(cr, 44, 40);
    cairo_curve_to(cr, 44, 70, 12, 70, 8, 40);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 56, 40);
    cairo_line_to(cr, 92, 40);
    cairo_curve_to(cr, 88, 70, 56, 70, 56, 40);
    cairo_close_path(cr);
    fillBlack(cr);
    line(cr, 40, 42, 60, 42);
    line(cr, 8, 40, 2, 34);
    line(cr, 92, 40, 98, 34);
    strokeBlack(cr, 4);
}

void backpack(cairo_t* cr) {
    roundedRect(cr, 20, 22, 60, 72, 16);
    fillBlack(cr);
    roundedRect(cr, 36, 8, 28, 20, 8);
    strokeBlack(cr, 5);
    roundedRect(cr, 30, 58, 40, 26, 6);
    cutStroke(cr, 3);
    line(cr, 30, 46, 70, 46);
    cutStroke(cr, 3);
}

void ticket(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    // The whole ticket is tilted -0.3 rad about its centre.
    cairo_rotate(cr, -0.3);
    cairo_rectangle(cr, -44, -24, 88, 48);
    fillBlack(cr);
    circle(cr, -44, 0, 8);
    cut(cr);
    circle(cr, 44, 0, 8);
    cut(cr);
    // Six perforation dashes at x 18, y -20 to 20 in steps of 8, share one cut.
    for (double y = -20; y <= 20; y += 8) {
        line(cr, 18, y, 18, y + 4);
    }
    cutStroke(cr, 2.5);
    star(cr, -10, 0, 12, 5, 5);
    cut(cr);
    cairo_restore(cr);
}

void cactus(cairo_t* cr) {
    roundedRect(cr, 40, 10, 20, 80, 10);
    fillBlack(cr);
    cairo_move_to(cr, 42, 56);
    cairo_line_to(cr, 24, 56);
    cairo_line_to(cr, 24, 34);
    strokeBlack(cr, 12);
    cairo_move_to(cr, 58, 46);
    cairo_line_to(cr, 76, 46);
    cairo_line_to(cr, 76, 26);
    strokeBlack(cr, 12);
    cairo_rectangle(cr, 28, 86, 44, 10);
    fillBlack(cr);
}

void beachBall(cairo_t* cr) {
    circle(cr, 50, 50, 42);
    fillBlack(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, 0.45, 1);
    circle(cr, 0, 0, 42);
    cairo_restore(cr);
    cutStroke(cr, 4);
    line(cr, 8, 50, 92, 50);
    cutStroke(cr, 4);
    circle(cr, 50, 50, 7);
    cut(cr);
}

void island(cairo_t* cr) {
    cairo_move_to(cr, 14, 80);
    cairo_curve_to(cr, 30, 60, 70, 60, 86, 80);
    cairo_close_path(cr);
    fillBlack(cr);
    cairo_move_to(cr, 48, 68);
    cairo_curve_to(cr, 46, 50, 50, 36, 56, 26);
    strokeBlack(cr, 5);
    for (double a : {-2.7, -2.0, -1.3, -0.6}) {
        leaf(cr, 56, 26, 30, 6, a);
        fillBlack(cr);
    }
    wave(cr, 2, 98, 90, 3, 18);
    strokeBlack(cr, 3);
}

void trainFront(cairo_t* cr) {
    roundedRect(cr, 20, 10, 60, 70, 14);
    fillBlack(cr);
    roundedRect(cr, 28, 20, 44, 24, 4);
    cut(cr);
    circle(cr, 34, 62, 5);
    cut(cr);
    circle(cr, 66, 62, 5);
    cut(cr);
    line(cr, 30, 82, 18, 96);
    line(cr, 70, 82, 82, 96);
    strokeBlack(cr, 5);
}

void passport(cairo_t* cr) {
    roundedRect(cr, 18, 6, 64, 88, 6);
    fillBlack(cr);
    ring(cr, 50, 44, 16, 3);
    cairo_save(cr);
    cairo_translate(cr, 50, 44);
    cairo_scale(cr, 0.45, 1);
    circle(cr, 0, 0, 16);
    cairo_restore(cr);
    line(cr, 34, 44, 66, 44);
    line(cr, 36, 76, 64, 76);
    cutStroke(cr, 2.5);
    circle(cr, 50, 44, 16);
    cutStroke(cr, 3);
}

using Motif = void (*)(cairo_t*);

Motif travelMotif(int i) {
    // 25 motifs. The captureless lambdas convert to plain function pointers, so they can sit in
    // this array.
    static const Motif motifs[] = {plane,
                                   suitcase,
                                   camera,
                                   palm,
                                   compass,
                                   globe,
                                   mapPin,
                                   mountain,
                                   car,
                                   balloon,
                                   tent,
                                   umbrella,
                                   sunglasses,
                                   backpack,
                                   ticket,
                                   cactus,
                                   beachBall,
                                   island,
                                   trainFront,
                                   passport,
                                   [](cairo_t* cr) { ship(cr); },
                                   [](cairo_t* cr) { anchor(cr, false); },
                                   [](cairo_t* cr) { sun(cr, true); },
                                   [](cairo_t* cr) { fish(cr); },
                                   [](cairo_t* cr) { starfish(cr); }};
    // Numbers past 25 wrap round. For example, 27 gives index 1, suitcase, and 34 gives index 8,
    // car.
    return motifs[(i - 1) % std::size(motifs)];
}

// Doodles beyond the first set of motifs come in a sketched circle, so no two look the same.
Draw travelDoodle(int i) {
    return [i](cairo_t* cr, Random& random) {
        // The DoodleScope lives for the whole lambda, so the frame and the motif are both drawn
        // inside its scope.
        DoodleScope doodle(random);
        // Numbers 26 and up get a hand-drawn circle and reuse a motif, shrunk inside it.
        const bool framed = i > 25;
        if (framed) {
            cairo_new_sub_path(cr);
            for (int k = 0; k <= 64; ++k) {
                const double a = k * 2 * kPi / 64;
                // Each of the 65 points on the circle moves by up to one unit, so each framed
                // doodle's circle is irregular in its own way.
                const double r = 47 + random.uniform(-1, 1);
                if (k == 0)
                    cairo_move_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
                else
                    cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
            }
            strokeBlack(cr, 3);
            // This maps the motif's 100-unit box into 20..80, inside the circle of about 47. It is
            // not undone, since the recording context is discarded after drawing.
            cairo_translate(cr, 20, 20);
            cairo_scale(cr, 0.6, 0.6);
        }
        travelMotif(i)(cr);
    };
}

Draw christmasIcon(int i) {
    return [i](cairo_t* cr, Random&) {
        // Cases 13 and 14 fall to the tall gift in default, but allPictures skips those numbers,
        // so only 23 reaches it.
        switch (i) {
        case 1:
            tree(cr, true);
            break;
        case 2:
            star(cr, 50, 52, 48, 20, 5);
            fillBlack(cr);
            break;
        case 3:
            bell(cr, 50, 52, 90);
            break;
        case 4:
            gift(cr, false);
            break;
        case 5:
            candyCane(cr);
            break;
        case 6:
            snowflake(cr, false);
            break;
        case 7:
            stocking(cr);
            break;
        case 8:
            bauble(cr, false);
            break;
        case 9:
            holly(cr);
            break;
        case 10:
            snowman(cr);
            break;
        case 11:
            gingerbread(cr);
            break;
        case 12:
            wreath(cr);
            break;
        case 15:
            candle(cr, true);
            break;
        case 16:
            mitten(cr);
            break;
        case 17:
            santaHat(cr);
            break;
        case 18:
            mug(cr);
            break;
        case 19:
            bell(cr, 36, 56, 60);
            bell(cr, 64, 56, 60);
            break;
        case 20: // a pine in a pot, wound with a garland
            cairo_save(cr);
            // The tree is scaled about x 50 and the top edge, so it shrinks to 78% wide and ends
            // near y 83, just above the pot drawn after it.
            cairo_translate(cr, 50, 0);
            cairo_scale(cr, 0.78, 0.86);
            cairo_translate(cr, -50, 0);
            tree(cr, false);
            cairo_restore(cr);
            cairo_move_to(cr, 30, 80);
            cairo_line_to(cr, 70, 80);
            cairo_line_to(cr, 64, 99);
            cairo_line_to(cr, 36, 99);
            cairo_close_path(cr);
            fillBlack(cr);
            break;
        case 21:
            snowflake(cr, true);
            break;
        case 22: // a long drop-shaped ornament with bands
            roundedRect(cr, 43, 4, 14, 10, 2);
            fillBlack(cr);
            cairo_move_to(cr, 50, 14);
            cairo_curve_to(cr, 80, 40, 76, 96, 50, 97);
            cairo_curve_to(cr, 24, 96, 20, 40, 50, 14);
            cairo_close_path(cr);
            fillBlack(cr);
            for (double y : {44.0, 62.0, 80.0}) {
                line(cr, 20, y, 80, y - 6);
                cutStroke(cr, 4);
            }
            break;
        default:
            gift(cr, true);
            break;
        }
    };
}

Draw halloweenIcon(int i) {
    return [i](cairo_t* cr, Random&) {
        // allPictures passes 1..15. Number 15 and anything unlisted get candy corn.
        switch (i) {
        case 1:
            pumpkin(cr);
            break;
        case 2:
            bat(cr);
            break;
        case 3:
            ghost(cr);
            break;
        case 4:
            witchHat(cr);
            break;
        case 5:
            moon(cr);
            break;
        case 6:
            spider(cr);
            break;
        case 7:
            web(cr);
            break;
        case 8:
            skull(cr);
            break;
        case 9:
            cat(cr);
            break;
        case 10:
            candy(cr);
            break;
        case 11:
            cauldron(cr);
            break;
        case 12:
            tombstone(cr);
            break;
        case 13:
            candle(cr, false);
            break;
        case 14:
            broom(cr);
            break;
        default:
            candyCorn(cr);
            break;
        }
    };
}

// ---- horizontal ornaments (width x 100) ---------------------------------------------------------

// A mirrored flourish: `half` draws the right half around x = 0 and is repeated mirrored.
void mirrored(cairo_t* cr, double centreX, const std::function<void()>& half) {
    // The first pass draws half to the right of centreX. The second flips x, so the same half
    // appears on the left. Stroke widths are unaffected by the mirror.
    for (int side : {1, -1}) {
        cairo_save(cr);
        cairo_translate(cr, centreX, 0);
        cairo_scale(cr, side, 1);
        half();
        cairo_restore(cr);
    }
}

Draw lines(double width, int count, bool starInMiddle) {
    return [=](cairo_t* cr, Random&) {
        const double gap = 16;
        for (int k = 0; k < count; ++k) {
            // Rows are 16 apart, centred on y 50. For example, count 2 gives y 42 and 58.
            const double y = 50 + (k - (count - 1) / 2.0) * gap;
            if (starInMiddle) {
                // The rows break 40 either side of the middle, leaving an 80-unit gap for a star
                // of radius 34.
                cairo_rectangle(cr, 0, y - 3, width / 2 - 40, 6);
                cairo_rectangle(cr, width / 2 + 40, y - 3, width / 2 - 40, 6);
            } else {
                cairo_rectangle(cr, 0, y - 3.5, width, 7);
            }
            fillBlack(cr);
        }
        if (starInMiddle) {
            star(cr, width / 2, 52, 34, 14, 5);
            fillBlack(cr);
        }
    };
}

Draw starsRow(double width) {
    return [=](cairo_t* cr, Random&) {
        for (int k = 0; k < 5; ++k) {
            // Five stars 62 apart about the middle, with radii 20, 26, 34, 26, 20. For a width of
            // 500 they span x 126 to 374.
            const double x = width / 2 + (k - 2) * 62;
            const double r = k == 2 ? 34 : (k % 2 ? 26 : 20);
            star(cr, x, 52, r, r * 0.42, 5);
            fillBlack(cr);
        }
    };
}

// A stroke that swells and thins like a pen's: the centre line `at(t)` for t in [0, 1] is widened by
// `width(t)` on both sides and filled.
void taperedStroke(cairo_t* cr, const std::function<std::pair<double, double>(double)>& at,
                   const std::function<double(double)>& width, int steps = 160) {
    std::vector<std::pair<double, double>> left, right;
    for (int k = 0; k <= steps; ++k) {
        // The tangent comes from a central difference of ±0.001 in t, clamped to 0..1, so the ends
        // use a one-sided difference.
        const double t = static_cast<double>(k) / steps, e = 1e-3;
        auto [x, y] = at(t);
        auto [xa, ya] = at(std::max(0.0, t - e));
        auto [xb, yb] = at(std::min(1.0, t + e));
        const double dx = xb - xa, dy = yb - ya, d = std::hypot(dx, dy);
        // (-dy, dx)/d is the unit normal. Where the curve stops (d 0), the fallback offsets
        // straight down and up.
        const double nx = d > 0 ? -dy / d : 0, ny = d > 0 ? dx / d : 1, w = width(t) / 2;
        left.emplace_back(x + nx * w, y + ny * w);
        right.emplace_back(x - nx * w, y - ny * w);
    }
    // The outline runs out along the left edge and back along the right one reversed, giving one
    // closed band.
    cairo_move_to(cr, left[0].first, left[0].second);
    for (auto [x, y] : left)
        cairo_line_to(cr, x, y);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
    fillBlack(cr);
}

// Thick in the middle, to nothing at both ends.
std::function<double(double)> swell(double widest) {
    // The exponent 0.8 fills out the shoulders. At t 0.25 the width is about 0.76 of widest rather
    // than 0.71.
    return [widest](double t) { return widest * std::pow(std::sin(kPi * t), 0.8); };
}

std::pair<double, double> bezier(double t, std::array<std::pair<double, double>, 4> p) {
    const double u = 1 - t;
    // Cubic Bernstein weights: t 0 returns p[0] and t 1 returns p[3].
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].first + b * p[1].first + c * p[2].first + d * p[3].first,
            a * p[0].second + b * p[1].second + c * p[2].second + d * p[3].second};
}

void flower(cairo_t* cr, double cx, double cy, double r, int petals) {
    // Cutting to 0.28 r and refilling to 0.16 r leaves a clear ring round a centre dot.
    wavyCircle(cr, cx, cy, r * 0.45, r, petals, false);
    fillBlack(cr);
    circle(cr, cx, cy, r * 0.28);
    cut(cr);
    circle(cr, cx, cy, r * 0.16);
    fillBlack(cr);
}

// A daisy: separate long petals round an open centre.
void daisy(cairo_t* cr, double cx, double cy, double r, int petals) {
    // Petals start 0.3 r out from the centre and are 0.7 r long, each filled on its own.
    for (int k = 0; k < petals; ++k) {
        const double a = k * 2 * kPi / petals;
        leaf(cr, cx + r * 0.3 * std::cos(a), cy + r * 0.3 * std::sin(a), r * 0.7, r * 0.2, a);
        fillBlack(cr);
    }
    circle(cr, cx, cy, r * 0.24);
    fillBlack(cr);
}

void bow(cairo_t* cr, double c, double y, double s) {
    // Each loop leaves the knot and curves back to it. Both loops are filled in one call, then the
    // tails are stroked 0.14 s wide and the knot disc goes on top.
    cairo_move_to(cr, c, y);
    cairo_curve_to(cr, c - 0.5 * s, y - 0.6 * s, c - 1.1 * s, y - 0.3 * s, c - 0.9 * s, y + 0.1 * s);
    cairo_curve_to(cr, c - 0.8 * s, y + 0.45 * s, c - 0.4 * s, y + 0.3 * s, c, y);
    cairo_move_to(cr, c, y);
    cairo_curve_to(cr, c + 0.5 * s, y - 0.6 * s, c + 1.1 * s, y - 0.3 * s, c + 0.9 * s, y + 0.1 * s);
    cairo_curve_to(cr, c + 0.8 * s, y + 0.45 * s, c + 0.4 * s, y + 0.3 * s, c, y);
    fillBlack(cr);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, c, y);
        cairo_curve_to(cr, c + side * 0.2 * s, y + 0.4 * s, c + side * 0.3 * s, y + 0.6 * s,
                       c + side * 0.55 * s, y + 0.8 * s);
        strokeBlack(cr, 0.14 * s);
    }
    circle(cr, c, y, 0.16 * s);
    fillBlack(cr);
}

// Cute ornaments: a motif in the middle between two mirrored flourishes; each number pairs its own
// motif with its own flourish.
Draw cuteOrnate(int i) {
    const double width = 300;
    return [=](cairo_t* cr, Random&) {
        const double c = width / 2;
        enum Side { Spirals, Loops, Tendril, Trail, Ribbon };
        // Both this table and the centre switch below use (i - 1) % 9. For example, i 4 pairs the
        // Ribbon flourish with the bow.
        static constexpr Side sides[] = {Spirals, Tendril, Loops,   Ribbon, Trail,
                                         Tendril, Trail,   Spirals, Loops};
        const Side side = sides[(i - 1) % 9];
        mirrored(cr, c, [&] {
            switch (side) {
            case Spirals:
                // Even numbers turn the spiral the other way, so Spirals designs 1 and 8 differ.
                spiral(cr, 36, 50, 18, 1.1, kPi, i % 2 == 0);
                strokeBlack(cr, 5);
                for (int k = 0; k < 3; ++k) {
                    circle(cr, 74 + k * 14, 50, 4.5 - k);
                    fillBlack(cr);
                }
                break;
            case Loops: // a cursive row of loops, smaller toward the ends
                // A trochoid: the circle term's speed, 10 g, beats the forward speed of 4.4
                // whenever g is over 0.44. g falls only to 0.55, so all three turns make loops,
                // which end near x 119.
                for (double t = 0; t <= 6 * kPi + 1e-9; t += 0.08) {
                    const double g = 1 - 0.45 * t / (6 * kPi);
                    const double x = 36 + 4.4 * t - 10 * g * std::sin(t), y = 52 - 10 * g * std::cos(t);
                    if (t == 0)
                        cairo_move_to(cr, x, y);
                    else
                        cairo_line_to(cr, x, y);
                }
                strokeBlack(cr, 3.5);
                break;
            case Tendril: // an S-shaped tendril carrying two small hearts
                cairo_move_to(cr, 30, 50);
                cairo_curve_to(cr, 55, 20, 80, 80, 112, 44);
                strokeBlack(cr, 3.5);
                heart(cr, 62, 36, 16);
                fillBlack(cr);
                heart(cr, 116, 40, 12);
                fillBlack(cr);
                break;
            case Trail: // dots shrinking outward, with little stars between
                for (int k = 0; k < 5; ++k) {
                    const double x = 36 + k * 22;
                    if (k % 2) {
                        star(cr, x, 50, 8 - k * 0.6, 3.2, 4);
                    } else {
                        circle(cr, x, 50, 5.5 - k * 0.6);
                    }
                    fillBlack(cr);
                }
                break;
            case Ribbon: // a waving ribbon tail ending in a notch
                // The tail runs from x 30 to 125 and thins from 12 to 8. The notch is then cut
                // into its end at x 125.
                taperedStroke(
                    cr,
                    [](double t) {
                        return std::pair{30 + 95 * t, 50 + 12 * std::sin(t * 2 * kPi)};
                    },
                    [](double t) { return 12 - 4 * t; });
                cairo_move_to(cr, 125, 41);
                cairo_line_to(cr, 116, 50);
                cairo_line_to(cr, 125, 59);
                cairo_close_path(cr);
                cut(cr);
                break;
            }
        });
        switch ((i - 1) % 9) {
        case 0:
            heart(cr, c, 52, 44);
            fillBlack(cr);
            break;
        case 1:
            star(cr, c, 53, 30, 13, 5);
            fillBlack(cr);
            break;
        case 2:
            flower(cr, c, 50, 24, 5);
            break;
        case 3:
            bow(cr, c, 46, 30);
            break;
        case 4:
            cairo_save(cr);
            cairo_translate(cr, c - 25, 25);
            cairo_scale(cr, 0.5, 0.5);
            crown(cr);
            cairo_restore(cr);
            break;
        case 5: // two hearts, one overlapping the other
            // The front heart's outline is cleared with a size-30 cut before a size-24 heart is
            // filled in it, which leaves a clear edge where it overlaps the back heart.
            heart(cr, c - 9, 48, 30);
            fillBlack(cr);
            heart(cr, c + 10, 56, 30);
            cairo_set_line_width(cr, 5);
            cut(cr);
            heart(cr, c + 10, 56, 24);
            fillBlack(cr);
            break;
        case 6:
            daisy(cr, c, 50, 30, 10);
            break;
        case 7: // crescent moon with a star
            circle(cr, c, 50, 26);
            fillBlack(cr);
            circle(cr, c + 11, 43, 22);
            cut(cr);
            star(cr, c + 12, 44, 10, 4, 5);
            fillBlack(cr);
            break;
        default: // butterfly
            // Each wing is drawn in a frame flipped by sideSign and filled after restore.
            for (int sideSign : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, c, 50);
                cairo_scale(cr, sideSign, 1);
                cairo_move_to(cr, 0, -2);
                cairo_curve_to(cr, 10, -30, 34, -30, 30, -8);
                cairo_curve_to(cr, 28, 2, 10, 2, 0, 0);
                cairo_curve_to(cr, 8, 4, 26, 8, 20, 24);
                cairo_curve_to(cr, 14, 32, 4, 20, 0, 4);
                cairo_close_path(cr);
                cairo_restore(cr);
                fillBlack(cr);
            }
            roundedRect(cr, c - 2.5, 30, 5, 42, 2.5);
            fillBlack(cr);
            for (int sideSign : {-1, 1}) {
                cairo_move_to(cr, c, 32);
                cairo_curve_to(cr, c + sideSign * 4, 22, c + sideSign * 8, 18, c + sideSign * 12, 16);
                strokeBlack(cr, 1.8);
            }
            break;
        }
    };
}

// Floral headers: six vines that each grow their own way toward a flower in the middle.
Draw floralHeader(int i) {
    const double width = 300;
    return [=](cairo_t* cr, Random&) {
        const double c = width / 2;
        switch (i) {
        case 1: // a wave with alternating leaves and a flower
            mirrored(cr, c, [&] {
                // The wave runs from x 20 to 130 out from the centre. Leaves alternate above and
                // below it, 22.5 apart.
                wave(cr, 20, c - 20, 50, 10, 76);
                strokeBlack(cr, 3);
                for (int k = 0; k < 4; ++k) {
                    leaf(cr, 34 + k * 22.5, 50 + (k % 2 ? 8 : -8), 24, 6, k % 2 ? 0.6 : -0.6);
                    fillBlack(cr);
                }
            });
            flower(cr, c, 50, 28, 6);
            break;
        case 2: // fern fronds with paired leaflets, to a rose
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 24, 56);
                cairo_curve_to(cr, 60, 50, 100, 52, 126, 52);
                strokeBlack(cr, 2.5);
                for (int k = 0; k < 8; ++k) {
                    const double x = 30 + k * 12, len = 8 + k * 1.6;
                    // Each leaflet pair grows longer outward, from 8 to about 19.2.
                    leaf(cr, x, 53, len, 2.6, -kPi / 2 - 0.9);
                    fillBlack(cr);
                    leaf(cr, x, 53, len, 2.6, kPi / 2 - 0.9);
                    fillBlack(cr);
                }
            });
            circle(cr, c, 50, 20);
            fillBlack(cr);
            spiral(cr, c + 14, 50, 14, 1.6, 0, true);
            cutStroke(cr, 2.2);
            break;
        case 3: // arching branches with clusters of berries
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 8, 62);
                cairo_curve_to(cr, 40, 28, 90, 26, 130, 64);
                strokeBlack(cr, 3.5);
                // Three clusters of three berries each, along the arch, with two leaves between
                // them.
                for (auto [x, y] : {std::pair{26.0, 42.0}, {62.0, 30.0}, {100.0, 38.0}}) {
                    for (auto [dx, dy] : {std::pair{0.0, 0.0}, {7.0, 4.0}, {-6.0, 5.0}}) {
                        circle(cr, x + dx, y + dy - 6, 4.2);
                        fillBlack(cr);
                    }
                }
                leaf(cr, 44, 37, 16, 4.5, kPi / 2 + 0.4);
                fillBlack(cr);
                leaf(cr, 84, 33, 16, 4.5, kPi / 2 - 0.2);
                fillBlack(cr);
            });
            for (auto [dx, dy] : {std::pair{0.0, 54.0}, {-8.0, 66.0}, {8.0, 66.0}}) {
                circle(cr, c + dx, dy, 7);
                fillBlack(cr);
            }
            break;
        case 4: // a daisy chain on a gentle curve
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 10, 40);
                cairo_curve_to(cr, 50, 70, 90, 70, 130, 50);
                strokeBlack(cr, 2);
                for (auto [x, y, r] :
                     {std::tuple{28.0, 51.0, 10.0}, {66.0, 62.0, 12.0}, {104.0, 60.0, 13.0}}) {
                    // Each daisy first gets a clear disc 1.5 wider, which parts it from the stem
                    // line drawn before it.
                    circle(cr, x, y, r + 1.5);
                    cut(cr);
                    daisy(cr, x, y, r, 8);
                }
            });
            daisy(cr, c, 48, 26, 12);
            break;
        case 5: // a tulip with long leaves sweeping out
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 2, 74);
                cairo_curve_to(cr, 50, 78, 110, 78, 140, 68);
                strokeBlack(cr, 3);
                // Two leaves per side, drawn as tapered strokes along cubic curves. They are
                // thickest in the middle and come to nothing at both ends.
                taperedStroke(
                    cr,
                    [](double t) {
                        return bezier(t, {std::pair{24.0, 64.0}, {60.0, 52.0}, {110.0, 70.0}, {140.0, 70.0}});
                    },
                    swell(12));
                taperedStroke(
                    cr,
                    [](double t) {
                        return bezier(t, {std::pair{70.0, 82.0}, {96.0, 92.0}, {120.0, 84.0}, {142.0, 74.0}});
                    },
                    swell(8));
            });
            // The tulip head has three points on top and closes in two curves to its base at y 62.
            // The stem is stroked below it.
            cairo_move_to(cr, c - 20, 18);
            cairo_line_to(cr, c - 9, 30);
            cairo_line_to(cr, c, 12);
            cairo_line_to(cr, c + 9, 30);
            cairo_line_to(cr, c + 20, 18);
            cairo_curve_to(cr, c + 24, 48, c + 14, 62, c, 62);
            cairo_curve_to(cr, c - 14, 62, c - 24, 48, c - 20, 18);
            cairo_close_path(cr);
            fillBlack(cr);
            line(cr, c, 60, c, 72);
            strokeBlack(cr, 3);
            break;
        default: // laurel branches meeting under a berry
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 12, 36);
                cairo_curve_to(cr, 40, 60, 90, 66, 140, 60);
                strokeBlack(cr, 2.5);
                for (int k = 0; k < 7; ++k) {
                    const double t = k / 7.0;
                    // Seven leaf pairs are placed on the same curve as the stem, through bezier
                    // with its control points. Their angles change slightly along the branch.
                    auto [x, y] =
                        bezier(t, {std::pair{12.0, 36.0}, {40.0, 60.0}, {90.0, 66.0}, {140.0, 60.0}});
                    leaf(cr, x, y, 15, 4.5, -kPi + 0.5 + 0.3 * t);
                    fillBlack(cr);
                    leaf(cr, x, y, 15, 4.5, kPi - 0.6 - 0.2 * t);
                    fillBlack(cr);
                }
            });
            circle(cr, c, 50, 8);
            fillBlack(cr);
            break;
        }
    };
}

// Floral footers: six garlands that hang or spread below a text.
Draw floralFooter(int i) {
    const double width = 300;
    return [=](cairo_t* cr, Random&) {
        const double c = width / 2;
        switch (i) {
        case 1: // a wave with leaves and a pair of leaves round a berry
            mirrored(cr, c, [&] {
                // The same layout as the first header, with a taller wave and five leaves per
                // side.
                wave(cr, 20, c - 20, 50, 12, 82);
                strokeBlack(cr, 3);
                for (int k = 0; k < 5; ++k) {
                    leaf(cr, 34 + k * 18, 50 + (k % 2 ? 8 : -8), 22, 6, k % 2 ? 0.6 : -0.6);
                    fillBlack(cr);
                }
            });
            leaf(cr, c, 50, 30, 8, -kPi / 2 - 0.5);
            fillBlack(cr);
            leaf(cr, c, 50, 30, 8, -kPi / 2 + 0.5);
            fillBlack(cr);
            circle(cr, c, 56, 7);
            fillBlack(cr);
            break;
        case 2: // a sagging line hung with bellflowers
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 6, 24);
                cairo_curve_to(cr, 40, 52, 100, 40, 140, 26);
                strokeBlack(cr, 2.5);
                for (auto [x, y, len] :
                     {std::tuple{36.0, 38.0, 22.0}, {74.0, 42.0, 30.0}, {112.0, 35.0, 18.0}}) {
                    line(cr, x, y, x, y + len);
                    strokeBlack(cr, 1.6);
                    const double by = y + len;
                    // Each bell hangs from its stem's end, by. Its rim has three points at by + 11
                    // to by + 15.
                    cairo_move_to(cr, x - 8, by + 14);
                    cairo_curve_to(cr, x - 8, by, x + 8, by, x + 8, by + 14);
                    cairo_line_to(cr, x + 4, by + 11);
                    cairo_line_to(cr, x, by + 15);
                    cairo_line_to(cr, x - 4, by + 11);
                    cairo_close_path(cr);
                    fillBlack(cr);
                }
            });
            flower(cr, c, 30, 12, 5);
            break;
        case 3: // swags of leaves with rosettes at the joins
            mirrored(cr, c, [&] {
                for (int k = 0; k < 2; ++k) {
                    const double x0 = 12 + k * 68, x1 = x0 + 68;
                    for (int n = 0; n < 7; ++n) {
                        const double t = (n + 0.5) / 7;
                        // Two swags per side, each sagging from y 30 to 64 across 68 units.
                        const double x = x0 + (x1 - x0) * t, y = 30 + 34 * std::sin(kPi * t);
                        // The leaf angle is the direction of the swag at that point, reversed. At
                        // the middle (t 0.5) the slope is 0, so the leaf points back along x.
                        leaf(cr, x, y, 13, 4, std::atan2(34 * kPi * std::cos(kPi * t), x1 - x0) + kPi);
                        fillBlack(cr);
                    }
                    flower(cr, x0, 28, 9, 5);
                }
            });
            flower(cr, c, 28, 14, 6);
            break;
        case 4: // a row of small flowers and dots, shrinking outward
            mirrored(cr, c, [&] {
                for (int k = 0; k < 6; ++k) {
                    const double x = 26 + k * 20, r = 10 - k * 1.2;
                    if (k % 2) {
                        circle(cr, x, 50, r * 0.45);
                        fillBlack(cr);
                    } else {
                        flower(cr, x, 50, r, 5);
                    }
                }
            });
            flower(cr, c, 50, 14, 5);
            break;
        case 5: // two leaves pointing down, with tendrils curling under the sides
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 4, 30);
                cairo_curve_to(cr, 50, 30, 80, 34, 100, 50);
                strokeBlack(cr, 3);
                spiral(cr, 100, 50, 18, 1.3, -kPi / 2, false);
                strokeBlack(cr, 3);
                leaf(cr, 50, 31, 20, 5.5, kPi / 2 + 0.6);
                fillBlack(cr);
            });
            leaf(cr, c, 30, 50, 11, kPi / 2 - 0.35);
            fillBlack(cr);
            leaf(cr, c, 30, 50, 11, kPi / 2 + 0.35);
            fillBlack(cr);
            break;
        default: { // one olive branch across the whole width, rising to the right
            // Not mirrored: one branch from (10, 70) to (292, 36), thinning from 4.5 to 1.5.
            const std::array<std::pair<double, double>, 4> p = {
                std::pair{10.0, 70.0}, {90.0, 80.0}, {200.0, 30.0}, {292.0, 36.0}};
            taperedStroke(
                cr, [&](double t) { return bezier(t, p); }, [](double t) { return 4.5 - 3 * t; });
            for (int k = 0; k < 11; ++k) {
                const double t = 0.08 + k * 0.085;
                auto [x, y] = bezier(t, p);
                const double up = k % 2 ? 1 : -1;
                leaf(cr, x, y, 26 - k, 5.5, up * (kPi / 2 + 0.9) - 0.3);
                fillBlack(cr);
                // Olives hang under leaves 1, 4, 7 and 10.
                if (k % 3 == 1) {
                    cairo_save(cr);
                    cairo_translate(cr, x + 6, y + 12);
                    cairo_scale(cr, 1, 1.35);
                    circle(cr, 0, 0, 5);
                    cairo_restore(cr);
                    fillBlack(cr);
                }
            }
            break;
        }
        }
    };
}

// Ornamental rules: five different designs, each mirrored about its middle.
Draw newOrnate(int i) {
    const double width = 333;
    return [=](cairo_t* cr, Random&) {
        const double c = width / 2;
        switch (i) {
        case 1: // loops rolling in to a spiral, around a diamond
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 20, 50);
                cairo_curve_to(cr, 50, 14, 90, 10, 120, 40);
                cairo_curve_to(cr, 140, 60, 130, 80, 112, 72);
                strokeBlack(cr, 4);
                cairo_move_to(cr, 20, 50);
                cairo_curve_to(cr, 50, 86, 90, 90, 130, 60);
                strokeBlack(cr, 2.5);
                spiral(cr, 112, 72, 10, 1.2, 0, true);
                strokeBlack(cr, 2.5);
                line(cr, 142, 50, 160, 50);
                strokeBlack(cr, 3);
            });
            regularPolygon(cr, c, 50, 14, 4);
            fillBlack(cr);
            break;
        case 2: // long rules ending in scrolls, a spray of three leaves in the middle
            mirrored(cr, c, [&] {
                line(cr, 26, 58, 150, 58);
                strokeBlack(cr, 2.5);
                spiral(cr, 150, 58, 12, 1.1, kPi / 2, false);
                strokeBlack(cr, 2.5);
                leaf(cr, 0, 56, 34, 8, -kPi / 2 + 0.75);
                fillBlack(cr);
            });
            leaf(cr, c, 58, 44, 10, -kPi / 2);
            fillBlack(cr);
            circle(cr, c, 64, 5);
            fillBlack(cr);
            break;
        case 3: // stepped rules with a hollow diamond and end dots, in the deco manner
            mirrored(cr, c, [&] {
                for (int k = 0; k < 3; ++k) {
                    // The middle row runs from 30 to 150, the top row from 30 to 120, the bottom
                    // row from 54 to 120.
                    const double y = 38 + k * 12, x1 = 150 - (k == 1 ? 0 : 30);
                    cairo_rectangle(cr, 30 + k * 12 * (k == 1 ? 0 : 1), y - 1.8,
                                    x1 - 30 - k * 12 * (k == 1 ? 0 : 1), 3.6);
                    fillBlack(cr);
                }
                circle(cr, 22, 50, 6);
                fillBlack(cr);
            });
            // Diamond 24 filled, 15 cleared, 7 refilled: a hollow frame round a solid centre.
            regularPolygon(cr, c, 50, 24, 4);
            fillBlack(cr);
            regularPolygon(cr, c, 50, 15, 4);
            cut(cr);
            regularPolygon(cr, c, 50, 7, 4);
            fillBlack(cr);
            break;
        case 4: // a heart whose tendrils split into spirals up and down
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 26, 50);
                cairo_line_to(cr, 70, 50);
                cairo_curve_to(cr, 90, 50, 100, 30, 118, 30);
                strokeBlack(cr, 3);
                spiral(cr, 118, 30, 12, 1.1, -kPi / 2, true);
                strokeBlack(cr, 3);
                cairo_move_to(cr, 70, 50);
                cairo_curve_to(cr, 90, 50, 100, 70, 118, 70);
                strokeBlack(cr, 3);
                spiral(cr, 118, 70, 12, 1.1, kPi / 2, false);
                strokeBlack(cr, 3);
                circle(cr, 20, 50, 5);
                fillBlack(cr);
            });
            heart(cr, c, 52, 36);
            fillBlack(cr);
            break;
        default: // heavy C-scrolls opening outward, on either side of an oval medallion
            mirrored(cr, c, [&] {
                line(cr, 26, 50, 74, 50);
                strokeBlack(cr, 2.5);
                taperedStroke(
                    cr,
                    [](double t) {
                        // The scroll covers 0.3π to 1.7π of a 24 x 30 ellipse, so it opens away
                        // from the middle. Its ends lie near (114, 25.7) and (114, 74.3), just
                        // inside the dots at 21.5 and 78.5.
                        const double a = kPi * (0.3 + 1.4 * t);
                        return std::pair{100 + 24 * std::cos(a), 50 - 30 * std::sin(a)};
                    },
                    swell(11));
                for (double y : {21.5, 78.5}) {
                    circle(cr, 114, y, 5);
                    fillBlack(cr);
                }
                line(cr, 134, 50, 160, 50);
                strokeBlack(cr, 2.5);
            });
            // An oval 21 x 30 filled, 15.4 x 22 cleared, then a dot of 8: a ring round a centre.
            cairo_save(cr);
            cairo_translate(cr, c, 50);
            cairo_scale(cr, 0.7, 1);
            circle(cr, 0, 0, 30);
            cairo_restore(cr);
            fillBlack(cr);
            cairo_save(cr);
            cairo_translate(cr, c, 50);
            cairo_scale(cr, 0.7, 1);
            circle(cr, 0, 0, 22);
            cairo_restore(cr);
            cut(cr);
            circle(cr, c, 50, 8);
            fillBlack(cr);
            break;
        }
    };
}

Draw americano(int i) {
    return [i](cairo_t* cr, Random&) {
        switch (i) {
        case 1:
            circle(cr, 50, 50, 46);
            fillBlack(cr);
            star(cr, 50, 53, 34, 14, 5);
            cut(cr);
            break;
        // Laid out for a width of 300, the size of the 1500 x 500 pictures that use it.
        case 2: // three stars over stripes (300 wide)
            for (int k = 0; k < 3; ++k) {
                star(cr, 100 + k * 50, 26, 20, 8, 5);
                fillBlack(cr);
            }
            for (int k = 0; k < 3; ++k) {
                cairo_rectangle(cr, 20, 56 + k * 14, 260, 7);
                fillBlack(cr);
            }
            break;
        case 3: // shield with stripes
            cairo_move_to(cr, 12, 6);
            cairo_line_to(cr, 88, 6);
            cairo_line_to(cr, 88, 45);
            cairo_curve_to(cr, 88, 75, 68, 90, 50, 98);
            cairo_curve_to(cr, 32, 90, 12, 75, 12, 45);
            cairo_close_path(cr);
            fillBlack(cr);
            for (double x : {26.0, 42.0, 58.0, 74.0}) {
                line(cr, x, 36, x, 96);
            }
            cutStroke(cr, 5);
            for (int k = 0; k < 3; ++k) {
                star(cr, 30 + k * 20, 20, 6, 2.5, 5);
                cut(cr);
            }
            break;
        default: // five stars on an arc (300 wide)
            for (int k = 0; k < 5; ++k) {
                // Angles from 210° to 330° on a 120 x 90 ellipse centred below the picture. The
                // ends land near (46, 75) and (254, 75), the middle star at (150, 30).
                const double a = kPi + (k + 1) * kPi / 6;
                star(cr, 150 + 120 * std::cos(a), 120 + 90 * std::sin(a), k == 2 ? 22 : 16, k == 2 ? 9 : 6.5,
                     5);
                fillBlack(cr);
            }
            break;
        }
    };
}

Draw branches(double width) {
    return [=](cairo_t* cr, Random&) {
        // The half branch rises from x 8 to 130 out from the centre. Each of its five steps has
        // one leaf on either side.
        mirrored(cr, width / 2, [&] {
            cairo_move_to(cr, 8, 60);
            cairo_curve_to(cr, 40, 70, 90, 60, 130, 40);
            strokeBlack(cr, 4);
            for (int k = 0; k < 5; ++k) {
                const double x = 24 + k * 22, y = 64 - k * 4.5;
                leaf(cr, x, y, 22, 6, -1.9 + k * 0.05);
                fillBlack(cr);
                leaf(cr, x + 6, y, 20, 5, 0.9);
                fillBlack(cr);
            }
        });
    };
}

// Calligraphic swashes: thick-and-thin pen strokes, each with its own movement.
Draw swash(int i) {
    return [i](cairo_t* cr, Random&) {
        switch (i) {
        case 1: // a long S, thickest in the middle
            taperedStroke(
                cr,
                [](double t) {
                    // The control points pull the middle up and then down, giving the S.
                    return bezier(t, {std::pair{10.0, 64.0}, {120.0, 2.0}, {260.0, 78.0}, {390.0, 30.0}});
                },
                swell(18));
            break;
        case 2: // a stroke that throws a loop in the middle
            taperedStroke(
                cr,
                [](double t) {
                    // dx/dt = 360 + 200π cos(2πt) drops to about -268 at t 0.5, so x runs backward
                    // there and the stroke crosses itself in a loop. 240 steps keep the loop
                    // smooth.
                    return std::pair{20 + 360 * t + 100 * std::sin(2 * kPi * t),
                                     56 + 26 * std::cos(2 * kPi * t)};
                },
                swell(12), 240);
            break;
        case 3: // two parallel strokes, the lower one shorter
            taperedStroke(
                cr,
                [](double t) {
                    return bezier(t, {std::pair{14.0, 52.0}, {140.0, 20.0}, {250.0, 60.0}, {388.0, 30.0}});
                },
                swell(13));
            taperedStroke(
                cr,
                [](double t) {
                    return bezier(t, {std::pair{70.0, 76.0}, {170.0, 50.0}, {250.0, 82.0}, {330.0, 60.0}});
                },
                swell(9));
            break;
        case 4: // a heavy start that thins into a long tail and curls up at the end
            taperedStroke(
                cr,
                [](double t) {
                    return bezier(t, {std::pair{16.0, 50.0}, {60.0, 86.0}, {260.0, 86.0}, {350.0, 46.0}});
                },
                [](double t) { return 2 + 20 * std::pow(1 - t, 2) * std::min(1.0, t * 12); });
            spiral(cr, 350, 46, 16, 1.1, kPi * 0.8, false);
            strokeBlack(cr, 2.5);
            break;
        case 5: // a shallow bowl with teardrop ends
            taperedStroke(
                cr,
                [](double t) {
                    return bezier(t, {std::pair{30.0, 30.0}, {110.0, 96.0}, {290.0, 96.0}, {370.0, 30.0}});
                },
                swell(16));
            for (double x : {30.0, 370.0}) {
                circle(cr, x, 24, 7);
                fillBlack(cr);
            }
            break;
        default: // two full waves between two dots
            taperedStroke(
                cr,
                [](double t) {
                    // Two sine periods. The width is 2 at the ends and 12 in the middle.
                    return std::pair{30 + 340 * t, 50 - 24 * std::sin(4 * kPi * t)};
                },
                [](double t) { return 2 + 10 * std::pow(std::sin(kPi * t), 0.5); }, 240);
            for (double x : {18.0, 382.0}) {
                circle(cr, x, 50, 8);
                fillBlack(cr);
            }
            break;
        }
    };
}

Draw divider(int i, double width) {
    return [=](cairo_t* cr, Random&) {
        const double c = width / 2;
        switch (i) {
        case 1:
            cairo_rectangle(cr, 0, 48, width, 4);
            fillBlack(cr);
            regularPolygon(cr, c, 50, 14, 4);
            fillBlack(cr);
            break;
        case 3: // dashes and dots, from the middle out
            // Groups are 90 apart from the middle out. dx 0 draws the middle group twice, and
            // neighbouring groups share their dot positions.
            for (double dx = 0; dx < c; dx += 90) {
                for (double x : {c - dx, c + dx}) {
                    roundedRect(cr, x - 25, 45, 50, 10, 5);
                    fillBlack(cr);
                    for (double dot : {x - 45, x + 45}) {
                        circle(cr, dot, 50, 7);
                        fillBlack(cr);
                    }
                }
            }
            break;
        case 5:
            cairo_rectangle(cr, 0, 36, width, 6);
            cairo_rectangle(cr, 0, 58, width, 6);
            fillBlack(cr);
            break;
        case 6:
            for (double x = 10; x < width; x += 40) {
                roundedRect(cr, x, 44, 24, 12, 6);
                fillBlack(cr);
            }
            break;
        case 7:
            for (double x = 12; x < width; x += 30) {
                circle(cr, x, 50, 8);
                fillBlack(cr);
            }
            break;
        case 8:
            cairo_move_to(cr, 0, 50);
            // Vertices at x + 15 alternate between y 70 and 30, starting at 70, after a first
            // point at (0, 50).
            for (double x = 0; x <= width; x += 30)
                cairo_line_to(cr, x + 15, (static_cast<int>(x / 30) % 2) ? 30 : 70);
            strokeBlack(cr, 6);
            break;
        default: // 9: line with a spiral ornament in the middle
            // The rules stop 60 short of the middle on both sides, which leaves room for the
            // mirrored spirals.
            cairo_rectangle(cr, 0, 47, c - 60, 6);
            cairo_rectangle(cr, c + 60, 47, c - 60, 6);
            fillBlack(cr);
            mirrored(cr, c, [&] {
                spiral(cr, 58, 50, 18, 1.2, kPi, true);
                strokeBlack(cr, 5);
            });
            break;
        }
    };
}

Draw chalkLine(int i, double width) {
    return [=](cairo_t* cr, Random& random) {
        switch (i) {
        case 1: { // a hand-drawn flourish: curled ends, dashes above and a heart in the middle
            const double c = width / 2;
            // In the half, the rule and spiral are fixed curves. The three dashes above them take
            // random numbers for their wobble.
            mirrored(cr, c, [&] {
                cairo_move_to(cr, 30, 60);
                cairo_curve_to(cr, 60, 66, 100, 54, 136, 60);
                strokeBlack(cr, 7);
                spiral(cr, 136, 60, 13, 1.1, 0, true);
                strokeBlack(cr, 6);
                for (int k = 0; k < 3; ++k) {
                    wobblyLine(cr, random, 40 + k * 28, 38 - k * 3, 54 + k * 28, 32 - k * 3, 1);
                    strokeBlack(cr, 5);
                }
            });
            heart(cr, c, 50, 38);
            strokeBlack(cr, 7);
            break;
        }
        case 2:
            wobblyLine(cr, random, 6, 50, width - 6, 50, 4);
            strokeBlack(cr, 14);
            break;
        case 3: // swirly chalk flourish
            cairo_move_to(cr, 10, 60);
            // Its coordinates are fixed and ignore width. allPictures uses it only at a width of
            // 300.
            cairo_curve_to(cr, 90, 0, 200, 100, 300, 40);
            strokeBlack(cr, 10);
            spiral(cr, 300, 40, 20, 1.2, 0, false);
            strokeBlack(cr, 8);
            break;
        case 5:
            wave(cr, 6, width - 6, 50, 18, 120);
            strokeBlack(cr, 12);
            break;
        case 6:
            wobblyLine(cr, random, 6, 32, width - 6, 32, 3);
            wobblyLine(cr, random, 6, 68, width - 6, 68, 3);
            strokeBlack(cr, 10);
            break;
        default:
            // For a width of 1600, dashes start at x 10 and step 90 up to 1450: seventeen in all.
            for (double x = 10; x < width - 60; x += 90) {
                wobblyLine(cr, random, x, 50, x + 60, 50, 3);
                strokeBlack(cr, 14);
            }
            break;
        }
    };
}

Draw arrowsFooter(double width) {
    return [=](cairo_t* cr, Random& random) {
        const double c = width / 2;
        // In the mirrored frame x grows away from the middle, so both arrowheads point outward.
        // For a width of 500 they reach x 80 and 420.
        mirrored(cr, c, [&] {
            arrowRight(cr, random, 30, 170, 50, false);
            strokeBlack(cr, 6);
        });
        circle(cr, c, 50, 10);
        fillBlack(cr);
    };
}

Draw charcuterieFooter(int i, double width) {
    return [=](cairo_t* cr, Random&) {
        const double c = width / 2;
        // For a width of 500 the rules run from 52 to 180 out from the middle and the arrow tips
        // reach x 30 and 470. The middle dot is larger than its two neighbours.
        if (i == 2) {             // a double rule ending in arrow heads, three dots in the middle
            mirrored(cr, c, [&] { // x counts from the middle outwards
                for (double y : {40.0, 60.0}) {
                    cairo_move_to(cr, 52, y);
                    cairo_line_to(cr, c - 70, y);
                }
                strokeBlack(cr, 5);
                cairo_move_to(cr, c - 30, 50);
                cairo_line_to(cr, c - 74, 26);
                cairo_line_to(cr, c - 62, 50);
                cairo_line_to(cr, c - 74, 74);
                cairo_close_path(cr);
                fillBlack(cr);
            });
            for (double dx : {-32.0, 0.0, 32.0}) {
                circle(cr, c + dx, 50, dx == 0 ? 13 : 8);
                fillBlack(cr);
            }
            return;
        }
        mirrored(cr, c, [&] {
            cairo_move_to(cr, 24, 50);
            cairo_line_to(cr, c - 20, 50);
            strokeBlack(cr, 4);
            if (i == 1) {
                spiral(cr, 24, 50, 16, 1.2, kPi, false);
                strokeBlack(cr, 4);
            } else {
                leaf(cr, 30, 50, 34, 10, kPi);
                fillBlack(cr);
            }
        });
        if (i == 1) {
            star(cr, c, 50, 18, 7, 5);
        } else {
            heart(cr, c, 50, 30);
        }
        fillBlack(cr);
    };
}

} // namespace

// Pictures are listed in the order of the add calls below. Each carries its name, pixel size,
// chalk flag and drawing.
std::vector<Picture> allPictures() {
    std::vector<Picture> p;
    // The argument order matches Picture's fields: name, width, height, chalk, draw.
    auto add = [&p](std::string name, int w, int h, Draw draw, bool chalk = false) {
        p.push_back({std::move(name), w, h, chalk, std::move(draw)});
    };
    // Builds names from prefix, number and suffix. For example, "NewRound", 1, 17, ".png" gives
    // NewRound1.png to NewRound17.png.
    auto seqAdd = [&](const std::string& prefix, int first, int last, const std::string& suffix, int w, int h,
                      const std::function<Draw(int)>& make, bool chalk = false) {
        for (int i = first; i <= last; ++i)
            add(prefix + std::to_string(i) + suffix, w, h, make(i), chalk);
    };

    // Badges.
    seqAdd("NewRound", 1, 17, ".png", kBadge, kBadge, roundBadge);
    add("NewCircle1.png", kBadge, kBadge, ringBadge(40, false));
    add("NewCircle2.png", kBadge, kBadge, ringBadge(32, true));
    seqAdd("Floral", 1, 6, ".png", kBadge, kBadge, floralRing);

    // Ribbons: stretched behind a line, so wide and short.
    seqAdd("ribbon", 1, 5, "", 1600, 320, ribbon);
    // These pass no chalk flag, so it stays false.
    add("ChalkRibbon1", 1600, 320, ribbon(6)); // streaked as they are drawn, not grained
    add("ChalkRibbon2", 1600, 320, ribbon(7));

    // Side items.
    for (const char* name :
         {"dash", "Lines", "HalfRibbon", "threexes", "handdrawnArrow", "Curl", "Hearts", "Star2", "3Stars"})
        add(name, 640, 320, sideItem(name));
    for (const char* name : {"ChalkExes", "Chalkdashes", "ChalkArrows", "ChalkDots"})
        add(name, 640, 320, sideItem(name), true);

    // Header ornaments: single icons are square, the others wide.
    auto icon = [&](const char* name, void (*draw)(cairo_t*)) {
        // Every single icon is wrapped in withMargin, so ink reaching the edge is shrunk back
        // within 2 units.
        add(name, kIcon, kIcon, withMargin([draw](cairo_t* cr, Random&) { draw(cr); }));
    };
    icon("Anchor", [](cairo_t* cr) { anchor(cr, false); });
    icon("Anchor2", anchorOnRing);
    icon("Crab", crab);
    icon("Crown", crown);
    icon("King", king);
    icon("Fire", fire);
    icon("Fish", fish);
    icon("Heart", [](cairo_t* cr) {
        heart(cr, 50, 52, 96);
        fillBlack(cr);
    });
    icon("Star", [](cairo_t* cr) {
        star(cr, 50, 53, 48, 20, 5);
        fillBlack(cr);
    });
    icon("Leaf", leafIcon);
    icon("Shine", [](cairo_t* cr) { sun(cr, false); });
    icon("Sun", [](cairo_t* cr) { sun(cr, true); });
    icon("Ship", ship);
    icon("Starfish", starfish);
    icon("Wheel", wheel);
    seqAdd("HalloweenIcon", 1, 15, "", kIcon, kIcon, [](int i) { return withMargin(halloweenIcon(i)); });
    add("Americano1", kIcon, kIcon, withMargin(americano(1)));
    add("Americano2", 1500, 500, americano(2));
    add("Americano3", kIcon, kIcon, withMargin(americano(3)));
    add("Americano4", 1500, 500, americano(4));
    // 1400 × 100 / 420 ≈ 333.3: the drawing's width in units for a picture 100 units tall.
    add("Branches", 1400, 420, branches(1400.0 * 100 / 420));
    seqAdd("CuteOrnate", 1, 9, "", 1500, 500, cuteOrnate);
    seqAdd("FloralHeader", 1, 6, "", 1500, 500, floralHeader);
    seqAdd("NewOrnate", 1, 5, "", 1500, 450, newOrnate);
    add("LinesHeader", 1600, 200, lines(800, 2, false));
    add("SingleLineHeader", 1600, 200, lines(800, 1, false));
    add("StarLineHeader", 1600, 200, lines(800, 1, true));
    add("StarsHeader", 1600, 320, starsRow(500));
    add("Chalk1.png", 1500, 500, chalkLine(1, 300), true);
    add("Chalk3.png", 1500, 500, chalkLine(3, 300), true);

    // Footer ornaments (LinesHeader and SingleLineHeader serve as footers too).
    add("ArrowsFooter1", 1600, 320, arrowsFooter(500));
    seqAdd("CharcuterieFooter", 1, 2, "", 1600, 320, [](int i) { return charcuterieFooter(i, 500); });
    seqAdd("FloralFooter", 1, 6, "", 1500, 500, floralFooter);
    seqAdd("Swash", 1, 6, "", 1600, 400, swash);

    // Separators and dividers: thin strips across the whole width.
    add("Divider1", 1600, 100, divider(1, 1600));
    add("Divider3.png", 1600, 100, divider(3, 1600));
    seqAdd("Divider", 5, 9, ".png", 1600, 100, [](int i) { return divider(i, 1600); });
    add("Waves1", 1600, 100, [](cairo_t* cr, Random&) {
        wave(cr, 4, 1596, 50, 22, 100);
        strokeBlack(cr, 8);
    });
    add("Waves2", 1600, 100, [](cairo_t* cr, Random&) {
        wave(cr, 4, 1596, 34, 12, 80);
        strokeBlack(cr, 6);
        wave(cr, 4, 1596, 66, 12, 80);
        strokeBlack(cr, 6);
    });
    add("Chalk2.png", 1600, 100, chalkLine(2, 1600), true);
    seqAdd(
        "Chalk", 5, 7, ".png", 1600, 100, [](int i) { return chalkLine(i, 1600); }, true);

    // Ornaments of blocked lines.
    for (int i = 1; i <= 23; ++i)
        if (i != 13 && i != 14)
            add("ChristmasIcon" + std::to_string(i), kIcon, kIcon, withMargin(christmasIcon(i)));
    // Number 26 is left out, so the framed doodles run from 27 to 34.
    for (int i = 1; i <= 34; ++i)
        if (i != 26) add("TravelDoodleIcon" + std::to_string(i), kIcon, kIcon, withMargin(travelDoodle(i)));
    return p;
}

} // namespace slabart
