#pragma once
// What the tests of the home folder's screens share: a tap in the middle of a view through the
// offscreen host's mouse, as a finger lifting there after 50 ms; letting a screen settle after it
// was shown (its first layout pass and the animations of its appearance).

#include "platform/host/OffscreenHost.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/Window.h"

namespace home_testing {

inline void tap(host::OffscreenHost& screen, const ui::View& view) {
    const gfx::Point at =
        view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2}, screen.window().get());
    screen.input().mouseDown(at);
    screen.runFor(0.05);
    screen.input().mouseUp(at);
    screen.runFor(0.01);
}

inline void settle(host::OffscreenHost& screen) {
    screen.runFor(0.05);
    screen.window()->layoutIfNeeded();
    screen.runFor(0.5);
}

} // namespace home_testing
