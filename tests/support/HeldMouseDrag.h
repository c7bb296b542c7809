#pragma once
// A mouse drag as a person usually makes one: the button pressed and held 0.3 s before the pointer
// moves (longer than a scroll view holds a touch back from its content), then moved in ten even
// steps 0.02 s apart, and released where it stopped after resting there 0.1 s, so that what it
// dragged does not fly on. The caller lets the time after the release pass.

#include "platform/gfx/Geometry.h"
#include "platform/host/OffscreenHost.h"

namespace testing_support {

inline void heldMouseDrag(host::OffscreenHost& screen, gfx::Point from, gfx::Point by) {
    constexpr int kSteps = 10;
    auto& input = screen.input();
    input.mouseDown(from);
    screen.runFor(0.3);
    for (int step = 1; step <= kSteps; ++step) {
        input.mouseMove(from + by * (double(step) / kSteps));
        screen.runFor(0.02);
    }
    screen.runFor(0.1);
    input.mouseUp(from + by);
}

// A click: pressed and released 50 ms later on the same point.
inline void mouseClick(host::OffscreenHost& screen, gfx::Point at) {
    screen.input().mouseDown(at);
    screen.runFor(0.05);
    screen.input().mouseUp(at);
}

} // namespace testing_support
