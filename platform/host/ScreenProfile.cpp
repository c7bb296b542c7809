#include "platform/host/ScreenProfile.h"

#include "platform/core/Config.h"
#include "platform/ui/screens/Window.h"

namespace host {

ScreenProfile ScreenProfile::phone() {
    return {{375, 812}, 2, core::Idiom::Phone, {44, 0, 34, 0}};
}

ScreenProfile ScreenProfile::tablet() {
    return {{768, 1024}, 2, core::Idiom::Pad, {}};
}

ScreenProfile ScreenProfile::configured() {
    bool tablet = core::Config::shared().string("idiom", "phone") == "tablet";
    ScreenProfile profile = tablet ? ScreenProfile::tablet() : ScreenProfile::phone();
    profile.scale = 1;
    profile.safeArea = ui::Window::configuredSafeAreaInsets(profile.size.height);
    return profile;
}

} // namespace host
