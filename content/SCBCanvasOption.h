#pragma once
// One canvas ratio of the crop screen and the canvas presets. The ratio is the two numbers of the
// list as they stand (16 and 9, or 1000 and 1500), never reduced.

#include "content/Forward.h"
#include "platform/gfx/Forward.h"

#include <memory>
#include <string>

struct SCBCanvasRatio {
    double width = 0;
    double height = 0;
    bool operator==(const SCBCanvasRatio&) const = default;
};

struct SCBCanvasOption {
    std::string name; // a localisation key; may hold a line break
    gfx::ImagePtr image;
    SCBCanvasRatio ratio;
};
