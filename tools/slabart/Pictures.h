#pragma once
// The catalogue of decoration pictures: every name the style table refers to, with its size and
// how it is drawn.

#include "Shapes.h"

#include <functional>
#include <string>
#include <vector>

namespace slabart {

struct Picture {
    std::string name; // the name styles use (some end in ".png")
    int width;
    int height;
    bool chalk;                                  // grainy, like chalk
    std::function<void(cairo_t*, Random&)> draw; // draws in a 100-unit-high box, width scaled to match
};

std::vector<Picture> allPictures();

} // namespace slabart
