/*
 * Moves a slider the way a finger would and checks a table of frames measured in the panel's own
 * coordinates.
 */
#include "tests/panels/PanelChecks.h"

#include "platform/ui/View.h"
#include "platform/ui/controls/Slider.h"

#include <gtest/gtest.h>

namespace panels_testing {

void moveSlider(ui::Slider& slider, float value) {
    slider.setValue(value);
    // The explicit value-changed event is what reaches the slider's targets, as the end of a drag
    // would.
    slider.sendActionsForControlEvents(ui::ControlEvents::ValueChanged);
}

void expectFrames(const ui::View& panel, const std::vector<FrameCase>& cases) {
    constexpr double kTolerance = 1e-6;
    for (const FrameCase& c : cases) {
        // A null view ends this call, so the cases after it go unchecked.
        ASSERT_NE(c.view, nullptr) << c.name;
        // Converting the view's bounds counts every ancestor's offset between the view and the
        // panel.
        const gfx::Rect frame = c.view->convertRectTo(c.view->bounds(), &panel);
        EXPECT_NEAR(frame.x(), c.expected.x(), kTolerance) << c.name;
        EXPECT_NEAR(frame.y(), c.expected.y(), kTolerance) << c.name;
        EXPECT_NEAR(frame.width(), c.expected.width(), kTolerance) << c.name;
        EXPECT_NEAR(frame.height(), c.expected.height(), kTolerance) << c.name;
    }
}

} // namespace panels_testing
