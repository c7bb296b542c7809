#pragma once
// A screen without a display, for tests and tools: a Window of any size, scale and idiom, the
// same input as the desktop window (mouse, Alt-drag, wheel, fingers, keys and text, through the
// same InputMapper), the same run loop (tests install a ManualClock and let time pass with
// runFor) and the same drawing policy, and a screenshot to PNG.
//
// While it lives, the system information answers its idiom and scale and it is the application's
// key window; the destructor puts the overrides back.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/host/InputMapper.h"
#include "platform/host/ScreenProfile.h"
#include "platform/host/WindowRenderer.h"
#include "platform/ui/Forward.h"

#include <filesystem>
#include <memory>

namespace host {

class OffscreenHost {
public:
    explicit OffscreenHost(const ScreenProfile& profile = ScreenProfile::phone());
    ~OffscreenHost();
    OffscreenHost(const OffscreenHost&) = delete;
    OffscreenHost& operator=(const OffscreenHost&) = delete;

    const ui::WindowPtr& window() const { return m_window; }
    InputMapper& input() { return *m_input; }
    const ScreenProfile& profile() const { return m_profile; }

    // Makes the controller the window's root and shows the window.
    void setRootViewController(const ui::ViewControllerPtr& controller);
    // The window takes a new size (the screens hear viewWillTransitionToSize).
    void resize(gfx::Size size);

    // Lets time pass on the run loop (with a ManualClock: at once, firing what falls due).
    void runFor(double seconds);
    // Draws as a display would after this turn: only when something changed. Returns whether it drew.
    bool drawIfNeeded();
    long framesDrawn() const { return m_renderer.framesDrawn(); }
    // The picture drawIfNeeded() keeps up to date, as a display shows it (null before the first
    // frame); snapshot() draws the window whole instead.
    const gfx::ImagePtr& shownFrame() const { return m_renderer.image(); }

    // The window as it looks now, at the profile's scale.
    [[nodiscard]] core::Result<gfx::ImagePtr> snapshot();
    [[nodiscard]] core::Result<void> screenshot(const std::filesystem::path& png);

private:
    ScreenProfile m_profile;
    ui::WindowPtr m_window;
    std::unique_ptr<InputMapper> m_input;
    WindowRenderer m_renderer;
};

} // namespace host
