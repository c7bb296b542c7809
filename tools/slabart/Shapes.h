#pragma once
// Drawing helpers of the decoration-picture generator. Pictures are templates: shapes are filled
// or stroked in black and only their alpha matters. Coordinates of the helpers are in pixels of
// the picture's own Cairo context.

#include "tools/support/ToolSupport.h"

#include <cairo.h>

#include <cstdint>
#include <random>
#include <string>

namespace slabart {

// One random source per picture, seeded by its name, so every build draws the same pictures.
class Random {
public:
    explicit Random(const std::string& seed);
    double uniform(double lo = 0, double hi = 1);

private:
    std::mt19937_64 m_engine;
};

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void heart(cairo_t* cr, double cx, double cy, double size);
void regularPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation = 0);
// A closed outline whose radius swings between r1 and r2 `lobes` times (scallops, bursts, flowers).
void wavyCircle(cairo_t* cr, double cx, double cy, double r1, double r2, int lobes, bool pointed);
void leaf(cairo_t* cr, double x, double y, double length, double width, double angle);
using toolsupport::roundedRect;
// A spiral flourish from (x, y) turning `turns` times down to nothing.
void spiral(cairo_t* cr, double x, double y, double radius, double turns, double startAngle, bool clockwise);
// A horizontal wave along y from x0 to x1.
void wave(cairo_t* cr, double x0, double x1, double y, double amplitude, double wavelength);
// A wobbly hand-drawn line: the segment with small random offsets.
void wobblyLine(cairo_t* cr, Random& random, double x0, double y0, double x1, double y1, double wobble);

void fillBlack(cairo_t* cr);
void strokeBlack(cairo_t* cr, double width);

// While a DoodleScope lives on this thread, fillBlack and strokeBlack draw outlines with one thin,
// slightly shaky pen, gone over twice, as a doodle in a notebook instead of a solid pictogram.
class DoodleScope {
public:
    explicit DoodleScope(Random& random);
    ~DoodleScope();
    DoodleScope(const DoodleScope&) = delete;
    DoodleScope& operator=(const DoodleScope&) = delete;
};
bool doodling();
// Leaves grainy gaps in everything drawn so far, like chalk on a board.
void chalkify(cairo_surface_t* surface, Random& random, double keep);

} // namespace slabart
