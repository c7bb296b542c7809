/*
 * Scripts gestures as batches of TouchInput sent to the router. Each gesture takes fresh
 * identifiers from m_nextIdentifier and lets the main run loop run between steps so recogniser
 * timers fire. Every gesture ends with wait(0), so work posted during it, such as releasing held
 * touches, runs before the call returns.
 */
#include "platform/ui/TouchSynthesizer.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/TouchRouter.h"

#include <cmath>

namespace ui {

void TouchSynthesizer::wait(double seconds) {
    // A positive span runs the loop for that long; zero or less runs it only until idle.
    if (seconds > 0)
        core::RunLoop::main().runFor(seconds);
    else
        core::RunLoop::main().runUntilIdle();
}

void TouchSynthesizer::tap(gfx::Point at, int fingers) {
    std::vector<TouchInput> down, up;
    for (int i = 0; i < fingers; ++i) {
        int id = m_nextIdentifier++;
        // Fingers sit 2 points apart along x. They go down in one dispatch and up in another 0.05
        // s later.
        gfx::Point p{at.x + 2 * i, at.y};
        down.push_back({id, p, TouchPhase::Began});
        up.push_back({id, p, TouchPhase::Ended});
    }
    m_router->dispatch(down);
    wait(0.05);
    m_router->dispatch(up);
    wait(0);
}

void TouchSynthesizer::doubleTap(gfx::Point at) {
    tap(at);
    wait(0.1);
    tap(at);
}

void TouchSynthesizer::drag(gfx::Point from, gfx::Point to, int steps, double duration) {
    // Clamped to at least one step, so the divisions below never divide by zero.
    steps = std::max(steps, 1);
    int id = m_nextIdentifier++;
    m_router->touchDown(id, from);
    for (int i = 1; i <= steps; ++i) {
        wait(duration / steps);
        // The last move lands exactly on `to`. With 10 steps over 0.2 s, moves come every 0.02 s
        // at 10%, 20% … 100% of the way.
        double t = double(i) / steps;
        m_router->touchMove(id, from + (to - from) * t);
    }
    m_router->touchUp(id, to);
    wait(0);
}

void TouchSynthesizer::longPress(gfx::Point at, double duration) {
    int id = m_nextIdentifier++;
    m_router->touchDown(id, at);
    wait(duration);
    m_router->touchUp(id, at);
    wait(0);
}

void TouchSynthesizer::twoFingers(gfx::Point center, double startDistance, double endDistance,
                                  double startAngle, double endAngle, int steps, double duration) {
    steps = std::max(steps, 1);
    int a = m_nextIdentifier++, b = m_nextIdentifier++;
    auto fingers = [&](double t) {
        // d is half the current distance, so fingers at center minus and plus offset are that far
        // apart. Going from 100 to 200, at t=0.5 this gives d=75 and fingers 150 apart.
        double d = (startDistance + (endDistance - startDistance) * t) / 2;
        double angle = startAngle + (endAngle - startAngle) * t;
        gfx::Point offset{d * std::cos(angle), d * std::sin(angle)};
        return std::pair{center - offset, center + offset};
    };
    auto [a0, b0] = fingers(0);
    m_router->dispatch({{a, a0, TouchPhase::Began}, {b, b0, TouchPhase::Began}});
    for (int i = 1; i <= steps; ++i) {
        wait(duration / steps);
        auto [pa, pb] = fingers(double(i) / steps);
        m_router->dispatch({{a, pa, TouchPhase::Moved}, {b, pb, TouchPhase::Moved}});
    }
    auto [a1, b1] = fingers(1);
    m_router->dispatch({{a, a1, TouchPhase::Ended}, {b, b1, TouchPhase::Ended}});
    wait(0);
}

} // namespace ui
