#pragma once
// What the tests of the slider panels share: a slider moved by the user to an exact value, and a
// table of frames checked in the panel's own coordinates.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <string>
#include <vector>

namespace ui {
class Slider;
}

namespace panels_testing {

// The value a drag ends on, with the value-changed event the drag sends.
void moveSlider(ui::Slider& slider, float value);

struct FrameCase {
    std::string name;
    const ui::View* view;
    gfx::Rect expected; // in the panel's coordinates
};
// Each view's frame converted into the panel's coordinates, within 1e-6 point.
void expectFrames(const ui::View& panel, const std::vector<FrameCase>& cases);

} // namespace panels_testing
