#pragma once
// Synthetic finger input for tests and demos: taps, double taps, drags, long presses and
// two-finger pinches and rotations, fed to a TouchRouter with the run loop's clock moving between
// the steps (tests install a ManualClock, so timers of the recognisers fire at exact times).
// Points are in the router's root view coordinates.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <memory>

namespace ui {

class TouchSynthesizer {
public:
    explicit TouchSynthesizer(std::shared_ptr<TouchRouter> router)
        : m_router(std::move(router)) {}

    // Time that passes between two steps of a gesture.
    static constexpr double kStep = 0.016;

    void tap(gfx::Point at, int fingers = 1);
    // Two taps 0.1 s apart.
    void doubleTap(gfx::Point at);
    // Down at `from`, `steps` moves over `duration`, up at `to`.
    void drag(gfx::Point from, gfx::Point to, int steps = 10, double duration = 0.2);
    void longPress(gfx::Point at, double duration = 0.8);
    // Two fingers on opposite sides of `center`: their distance goes from `startDistance` to
    // `endDistance` while the line between them turns from `startAngle` to `endAngle` (radians).
    void twoFingers(gfx::Point center, double startDistance, double endDistance, double startAngle,
                    double endAngle, int steps = 10, double duration = 0.2);
    void pinch(gfx::Point center, double startDistance, double endDistance, int steps = 10,
               double duration = 0.2) {
        twoFingers(center, startDistance, endDistance, 0, 0, steps, duration);
    }
    void rotate(gfx::Point center, double distance, double startAngle, double endAngle, int steps = 10,
                double duration = 0.2) {
        twoFingers(center, distance, distance, startAngle, endAngle, steps, duration);
    }

    // Lets time pass (fires due timers).
    static void wait(double seconds);

private:
    std::shared_ptr<TouchRouter> m_router;
    int m_nextIdentifier = 1;
};

} // namespace ui
