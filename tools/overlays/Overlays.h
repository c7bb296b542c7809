#pragma once
// The overlay pictures: one painter per kind. Each paints a full-size picture
// on a canvas of any size; the number n varies the picture within its kind
// (palette, layout, density).

#include "Canvas.h"

#include <string>
#include <vector>

namespace resgen {

enum class OverlayKind {
    BrokenGlass,
    Snow,
    Bokeh,
    Heart,
    Glitter,
    Smoke,
    Flare,
    LightLeak,
    Dust,
    Grain,
    GrainInverted,
};

struct OverlaySpec {
    std::string fileBase; // "Bokeh_3": files <base>.jpg and <base>_thumbnail.jpg
    OverlayKind kind;
    int n;
    bool png; // the broken glass keeps transparency
};

// Every overlay of the catalogue, in catalogue order.
std::vector<OverlaySpec> overlaySpecs();

void paintOverlay(Canvas& canvas, const OverlaySpec& spec);

// Whether the overlay is a fine texture whose character only shows close up
// (film grain).
bool isFineTexture(OverlayKind kind);

} // namespace resgen
