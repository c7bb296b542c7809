#pragma once
// The bench every panel test stands on.
//
// PanelHost shows a panel the way the editor does: 375 x 115 points at scale 2 on an offscreen
// screen, with room above the panel for what stands over its top edge (the style list's hint
// bubble), a manual clock (advance() also runs the main queue), synthetic fingers and raw touches
// through the screen's touch router, and fresh user defaults in a data folder of its own
// (SCRIBLO_HOME). Screenshots go through tests/support/ScreenSupport (SCRIBLO_SCREENSHOTS).
//
// CallLog records what a panel tells its delegate as rows of (message, arguments, panel state at
// the call), so that a test compares the whole conversation with one table:
//     EXPECT_EQ(log.calls, (Calls{{"colorSettingsView:changedOpacity:", "0.5", ""}}));
//
// Catalogues: every panel takes what it reads from the catalogue as a constructor argument whose
// default is the real call, so a test hands it a fixture, or an answer it holds back, leaves
// empty or fails.
//
// Random draws: core::RandomSource::install(std::make_shared<ScriptedRandom>()) with its
// `script` (uniform) and `words` (next32) scripts (tests/support/ScriptedRandom.h); install
// nullptr at the end.

#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/Forward.h"
#include "platform/ui/TouchSynthesizer.h"
#include "tests/support/TestSupport.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace panels_testing {

class PanelHost {
public:
    static constexpr gfx::Size kPanelSize{375, 115};
    // Room above the panel's top edge, inside the screen.
    static constexpr double kRoomAbove = 100;
    static constexpr double kScale = 2;

    PanelHost();
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // Places the panel at (0, kRoomAbove) on the screen with that size and lays it out (the
    // constraint pass included). The screen is as wide as the widest panel shown so far.
    void show(const ui::ViewPtr& panel, gfx::Size size = kPanelSize);
    // Runs the constraint and layout passes of the screen.
    void layout();

    // Moves the manual clock: due timers, animations and the main queue run.
    void advance(double seconds);

    ui::TouchRouter& router();
    ui::TouchSynthesizer& fingers() { return m_fingers; }
    // A point of `view` (its bounds coordinates) on the screen, where touches are given.
    gfx::Point onScreen(const ui::View& view, gfx::Point point) const;
    // A tap at that point of the view (the middle of its bounds without one), then the time of
    // the tap's end passes.
    void tap(const ui::View& view);
    void tap(const ui::View& view, gfx::Point point);

    // The screen drawn now, at scale 2, and one pixel of it under a point of a view (the pixel
    // whose square holds the point).
    gfx::ImagePtr snapshot();
    gfx::Color pixelAt(const gfx::ImagePtr& snapshot, const ui::View& view, gfx::Point point) const;
    // <SCRIBLO_SCREENSHOTS>/<name>.png of the screen, when that variable is set.
    void screenshot(const std::string& name);

    core::UserDefaults& defaults() { return core::UserDefaults::standard(); }
    const std::filesystem::path& dataFolder() const { return m_home.path(); }
    host::OffscreenHost& screen() { return m_screen; }
    const ui::ViewPtr& root() const;

private:
    core::ManualClockScope m_clock;
    testing_support::TempDir m_home;
    testing_support::ScopedEnv m_env;
    host::OffscreenHost m_screen;
    ui::ViewControllerPtr m_controller;
    ui::TouchSynthesizer m_fingers;
};

// One message a panel sent its delegate.
struct Call {
    std::string message;
    std::string arguments; // the arguments after the panel, as text ("" when none)
    std::string state;     // what the test chose to note of the panel at the call ("" when nothing)
    bool operator==(const Call&) const = default;
};
using Calls = std::vector<Call>;
void PrintTo(const Call& call, std::ostream* out);

class CallLog {
public:
    Calls calls;
    void record(std::string message, std::string arguments = {}, std::string state = {}) {
        calls.push_back({std::move(message), std::move(arguments), std::move(state)});
    }
    // The calls so far, leaving the log empty.
    Calls take() { return std::exchange(calls, {}); }
};

// Text forms for the arguments column: numbers as %g with up to 4 significant digits after
// rounding to 4 decimals, colours as "(r, g, b)" or "(r, g, b, a)" when not opaque, in bytes
// (0-255, rounded), lists joined by " ".
std::string describe(double value);
std::string describe(const gfx::Color& color);
std::string describe(const std::vector<gfx::Color>& colors);
std::string describe(const std::optional<gfx::Color>& color);

// The largest difference of one channel, in bytes (0-255), of two colours.
int levelDifference(const gfx::Color& a, const gfx::Color& b);

} // namespace panels_testing
