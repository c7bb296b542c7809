#pragma once
// A drop shadow as the shadow panel hands it to its owner: colour, offset and blur radius. The
// toolkit keeps shadows as fields of its layers, so the panel keeps its own record and passes that
// one object with every report.

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

#include <memory>

struct SCBShadow {
    gfx::Color shadowColor = gfx::Color::black();
    // Until set: no offset and no blur.
    gfx::Size shadowOffset{0, 0};
    double shadowBlurRadius = 0;
};

using SCBShadowPtr = std::shared_ptr<SCBShadow>;
