#pragma once
// What the tests of the home folder's screens share: a tap in the middle of a view through the
// offscreen host's mouse, as a finger lifting there after 50 ms.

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

} // namespace home_testing
