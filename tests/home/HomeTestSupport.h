#pragma once
// What the tests of the home folder's screens share: a tap in the middle of a view through the
// offscreen host's mouse, as a finger lifting there after 50 ms; a fresh offscreen screen; letting
// a screen settle after it was shown (its first layout pass and the animations of its appearance).

#include "platform/host/OffscreenHost.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/Window.h"

#include <memory>

namespace home_testing {

inline void tap(host::OffscreenHost& screen, const ui::View& view) {
    const gfx::Point at =
        view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2}, screen.window().get());
    screen.input().mouseDown(at);
    screen.runFor(0.05);
    screen.input().mouseUp(at);
    screen.runFor(0.01);
}

// The screen's old host goes first: the next one sets the device idiom.
inline void replaceScreen(std::unique_ptr<host::OffscreenHost>& screen, host::ScreenProfile profile) {
    if (screen) screen->window()->setRootViewController(nullptr);
    screen.reset();
    screen = std::make_unique<host::OffscreenHost>(profile);
}

inline void settle(host::OffscreenHost& screen) {
    screen.runFor(0.05);
    screen.window()->layoutIfNeeded();
    screen.runFor(0.5);
}

} // namespace home_testing
