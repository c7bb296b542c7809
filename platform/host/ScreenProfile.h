#pragma once
// The screen a host shows the application on: its size in points, pixels per point, whether the
// application lays out as on a phone or on a tablet, and the safe-area insets. The desktop window
// starts as the phone profile (375 x 812 points) unless the "idiom" setting asks for a tablet
// (768 x 1024); "safeArea.top" and "safeArea.bottom" set the insets, each at most a third of the
// window's height (0 by default; the phone profile's 44 and 34 make a window that lays out like a
// phone with a notch).

#include "platform/core/SystemInfo.h"
#include "platform/gfx/Geometry.h"

namespace host {

struct ScreenProfile {
    gfx::Size size{375, 812};
    double scale = 2;
    core::Idiom idiom = core::Idiom::Phone;
    gfx::EdgeInsets safeArea;

    // 375 x 812 points at scale 2 with the insets 44 (top) and 34 (bottom).
    static ScreenProfile phone();
    // 768 x 1024 points at scale 2, no insets.
    static ScreenProfile tablet();
    // The desktop window's start: phone or tablet by the "idiom" setting, the configured insets,
    // scale 1 (the host takes the display's).
    static ScreenProfile configured();

    // The smallest window the screens lay out in.
    static constexpr gfx::Size kSmallestWindow{320, 480};
    // The size the first window takes in a work area of `room` points: the profile's own size, or,
    // on a smaller screen, that size scaled down in proportion to fit, in whole points; never below
    // the smallest window on either side (a screen too small even for that cuts it).
    gfx::Size windowSizeFitting(gfx::Size room) const;
    // Points per window unit for the first window in a work area of `room` window units: `wanted`,
    // or, where even the smallest window would not fit at that scale, the largest quarter step at
    // which it does (never below 1), so that the first window fits the work area at every scale.
    static double scaleFitting(gfx::Size room, double wanted);
};

} // namespace host
