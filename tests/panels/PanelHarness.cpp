/*
 * Hosts one panel on a test screen with room above it, drives it with synthesized taps and a test
 * clock, and turns values and colours into short text for expected call logs. The constructor
 * points SCRIBLO_HOME at the host's own folder and installs a grey root view. show places and lays
 * out the panel, and the destructor detaches the controller, cancels main-loop timers and waits
 * for background work.
 */
#include "tests/panels/PanelHarness.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace panels_testing {

namespace {
host::ScreenProfile panelScreen() {
    host::ScreenProfile profile;
    // The screen is exactly as wide as the panel and as tall as kRoomAbove plus the panel.
    profile.size = {PanelHost::kPanelSize.width, PanelHost::kRoomAbove + PanelHost::kPanelSize.height};
    profile.scale = PanelHost::kScale;
    return profile;
}
} // namespace

PanelHost::PanelHost()
    : m_env("SCRIBLO_HOME", m_home.path().string())
    , m_screen(panelScreen())
    , m_controller(std::make_shared<ui::ViewController>())
    , m_fingers(m_screen.input().router()) {
    m_screen.setRootViewController(m_controller);
    m_controller->view()->setBackgroundColor(gfx::Color::white(0.5));
}

PanelHost::~PanelHost() {
    m_screen.window()->setRootViewController(nullptr);
    // The main run loop is shared, so its pending timers are cancelled here rather than left to
    // fire in a later test.
    core::RunLoop::main().cancelAllTimers();
    // Settings written in the background land before the data folder goes.
    core::WorkerPool::shared().waitIdle();
}

const ui::ViewPtr& PanelHost::root() const {
    return m_controller->view();
}

void PanelHost::show(const ui::ViewPtr& panel, gfx::Size size) {
    const gfx::Size screen = m_screen.window()->bounds().size;
    // The screen only grows: each side becomes the larger of its current size and what the panel
    // needs.
    if (size.width > screen.width || kRoomAbove + size.height > screen.height)
        m_screen.resize(
            {std::max(size.width, screen.width), std::max(kRoomAbove + size.height, screen.height)});
    // The panel's top edge sits kRoomAbove points down, flush with the left edge.
    panel->setFrame({{0, kRoomAbove}, size});
    root()->addSubview(panel);
    layout();
}

void PanelHost::layout() {
    m_screen.window()->updateConstraintsIfNeeded();
    m_screen.window()->layoutIfNeeded();
}

void PanelHost::advance(double seconds) {
    m_clock.advance(seconds);
}

ui::TouchRouter& PanelHost::router() {
    return *m_screen.input().router();
}

gfx::Point PanelHost::onScreen(const ui::View& view, gfx::Point point) const {
    return view.convertPointTo(point, m_screen.window().get());
}

void PanelHost::tap(const ui::View& view) {
    const gfx::Rect b = view.bounds();
    // Taps the centre of the bounds, e.g. bounds (0, 0, 70, 70) are tapped at (35, 35).
    tap(view, {b.x() + b.width() / 2, b.y() + b.height() / 2});
}

void PanelHost::tap(const ui::View& view, gfx::Point point) {
    m_fingers.tap(onScreen(view, point));
    advance(ui::TouchSynthesizer::kStep);
}

gfx::ImagePtr PanelHost::snapshot() {
    layout();
    auto image = m_screen.snapshot();
    EXPECT_TRUE(image.ok());
    // A failed snapshot is recorded as a test failure and yields nullptr, which pixelAt then
    // reports as no pixel.
    return image.ok() ? *image : nullptr;
}

gfx::Color PanelHost::pixelAt(const gfx::ImagePtr& snapshot, const ui::View& view, gfx::Point point) const {
    const gfx::Point p = onScreen(view, point);
    // Screen points become pixels by scaling and flooring, e.g. at scale 2 the point (10.7, 3.2)
    // reads pixel (21, 6).
    const int x = int(std::floor(p.x * kScale)), y = int(std::floor(p.y * kScale));
    if (!snapshot || x < 0 || y < 0 || x >= snapshot->pixelWidth() || y >= snapshot->pixelHeight()) {
        ADD_FAILURE() << "no pixel at (" << p.x << ", " << p.y << ") on the screen";
        return gfx::Color::clear();
    }
    return snapshot->colorAt(x, y);
}

void PanelHost::screenshot(const std::string& name) {
    layout();
    testing_support::saveScreenshot(*m_screen.window(), name, kScale);
}

// Lets gtest print a Call in failure messages as {message | arguments | state}.
void PrintTo(const Call& call, std::ostream* out) {
    *out << "{" << call.message << " | " << call.arguments << " | " << call.state << "}";
}

std::string describe(double value) {
    char text[32];
    // Rounding to four decimals before "%.4g" keeps logs short, e.g. 0.123456 prints as "0.1235"
    // and 1.0 as "1".
    double rounded = std::round(value * 10000) / 10000;
    // A tiny negative such as -0.00001 rounds to -0, which is set to plain 0.
    if (rounded == 0) rounded = 0; // no "-0"
    std::snprintf(text, sizeof text, "%.4g", rounded);
    return text;
}

namespace {
int level(double component) {
    // Components outside 0 to 1 are clamped before scaling, e.g. 0.5 gives level 128.
    return int(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}
} // namespace

std::string describe(const gfx::Color& color) {
    std::string text = "(" + std::to_string(level(color.red)) + ", " + std::to_string(level(color.green)) +
                       ", " + std::to_string(level(color.blue));
    // Alpha is written only when not fully opaque, giving "(255, 0, 0)" or "(255, 0, 0, 128)".
    if (level(color.alpha) != 255) text += ", " + std::to_string(level(color.alpha));
    return text + ")";
}

std::string describe(const std::vector<gfx::Color>& colors) {
    std::string text;
    for (const auto& color : colors)
        text += (text.empty() ? "" : " ") + describe(color);
    return text;
}

std::string describe(const std::optional<gfx::Color>& color) {
    // An absent colour reads "none".
    return color ? describe(*color) : "none";
}

int levelDifference(const gfx::Color& a, const gfx::Color& b) {
    // The largest per-channel gap in 0 to 255 levels, alpha included, e.g. (10, 20, 30) against
    // (12, 20, 25) gives 5.
    return std::max({std::abs(level(a.red) - level(b.red)), std::abs(level(a.green) - level(b.green)),
                     std::abs(level(a.blue) - level(b.blue)), std::abs(level(a.alpha) - level(b.alpha))});
}

} // namespace panels_testing
