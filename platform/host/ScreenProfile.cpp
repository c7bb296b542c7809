/*
 * Holds the phone and tablet presets, the desktop's configured start, and the arithmetic that
 * shrinks the first window, or its scale, to fit a work area.
 */
#include "platform/host/ScreenProfile.h"

#include "platform/core/Config.h"
#include "platform/ui/screens/Window.h"

#include <algorithm>
#include <cmath>

namespace host {

ScreenProfile ScreenProfile::phone() {
    return {{375, 812}, 2, core::Idiom::Phone, {44, 0, 34, 0}};
}

ScreenProfile ScreenProfile::tablet() {
    return {{768, 1024}, 2, core::Idiom::Pad, {}};
}

ScreenProfile ScreenProfile::configured() {
    // Any value but "tablet", a missing one included, gives the phone profile.
    bool tablet = core::Config::shared().string("idiom", "phone") == "tablet";
    ScreenProfile profile = tablet ? ScreenProfile::tablet() : ScreenProfile::phone();
    profile.scale = 1;
    profile.safeArea = ui::Window::configuredSafeAreaInsets(profile.size.height);
    return profile;
}

gfx::Size ScreenProfile::windowSizeFitting(gfx::Size room) const {
    // The negated tests also catch NaN; an unusable room or size returns the profile's size.
    if (!(room.width > 0 && room.height > 0) || !(size.width > 0 && size.height > 0)) return size;
    // Capped at 1, so a window never grows. For room 1000 x 406 and the phone, fit is 0.5: 187 x
    // 406, raised to 320 x 480.
    const double fit = std::min({1.0, room.width / size.width, room.height / size.height});
    return {std::max(kSmallestWindow.width, std::floor(size.width * fit)),
            std::max(kSmallestWindow.height, std::floor(size.height * fit))};
}

double ScreenProfile::scaleFitting(gfx::Size room, double wanted) {
    if (!(room.width > 0 && room.height > 0)) return wanted;
    // For room 1000 x 900 and wanted 2: most is min(3.125, 1.875) = 1.875, so the result is
    // floor(7.5) / 4 = 1.75.
    const double most = std::min(room.width / kSmallestWindow.width, room.height / kSmallestWindow.height);
    if (wanted <= most) return wanted;
    return std::max(1.0, std::floor(most * 4) / 4);
}

} // namespace host
