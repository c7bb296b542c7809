#pragma once
// The INTENSITY row the filters and overlays panels show under their strips: a hidden container
// holding the title and a 0..1 slider that starts at 1, and the constraints that place strip, row,
// slider and title (t = the title's text width + 5: the slider at least 295 - t wide, centred
// t/2 right of the panel's middle, the title t x 50 ending 10 left of it).

#include "platform/ui/Forward.h"

#include <memory>

class SCBLabel;
namespace ui {
class Slider;
}

struct SCBIntensityRow {
    std::shared_ptr<ui::View> container;
    std::shared_ptr<SCBLabel> titleLabel;
    std::shared_ptr<ui::Slider> slider;

    // Builds the row (alpha 0) inside the panel.
    static SCBIntensityRow makeInPanel(ui::View& panel);
    // The strip 71 high along the panel's top, the row filling the rest, slider and title in it.
    static void installConstraints(ui::View& panel, ui::View& strip, const SCBIntensityRow& row);
};
