/*
 * Drives the shared progress HUD with a manual clock and synthesized touches to check how long
 * messages stay, how shows and dismissals interrupt one another, and how the mask handles touches.
 * The fixture sets the HUD's static settings on a shared root view before each test. Afterwards it
 * dismisses the HUD, waits out the fade, detaches the container and cancels leftover timers, so no
 * settings or scheduled dismissal carry into the next test. Each visibility check is timed by
 * fingers.wait against the manual clock.
 */
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Rect;
using HUD = ui::ProgressHUD;

class ProgressHUDTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create(Rect{0, 0, 375, 812});
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    ui::TouchSynthesizer fingers{router};

    ProgressHUDTest() {
        HUD::setContainerView(root);
        // A minimum of 3 s with a near-unlimited maximum means short messages stay the full 3 s
        // and long ones are never cut.
        HUD::setMinimumDismissTimeInterval(3);
        HUD::setMaximumDismissTimeInterval(1e9);
        HUD::setDefaultMaskType(ui::ProgressHUDMaskType::Gradient);
        HUD::setSuccessImage(*gfx::solidColorImage({28, 28}, gfx::Color::black()));
    }
    ~ProgressHUDTest() override {
        HUD::dismiss();
        // Gives the teardown dismissal's fade time to finish before the container is detached.
        fingers.wait(1);
        HUD::setContainerView({});
        core::RunLoop::main().cancelAllTimers();
    }
    // Counts the HUD as on screen only while it is a subview of this fixture's root.
    bool onScreen() const { return HUD::shared()->superview() == root.get(); }
};

TEST_F(ProgressHUDTest, MessagesStayForTheirDisplayTime) {
    // Expected durations follow characters × 0.06 + 0.5, clamped to [minimum, maximum]. "Saved"
    // gives 0.8, which the first row's minimum raises to 3; 23 characters give 1.88, which the
    // last row's maximum cuts to 1.5.
    const struct {
        const char* status;
        double minimum, maximum, duration;
    } cases[] = {
        {"Saved", 3, 1e9, 3},     // short: the minimum
        {"Saved", 0.5, 1e9, 0.8}, // 5 characters: 0.06 each plus 0.5
        {"Post Successful, thanks", 1, 1e9, 23 * 0.06 + 0.5},
        {"Post Successful, thanks", 1, 1.5, 1.5}, // capped by the maximum
    };
    for (const auto& c : cases) {
        HUD::setMinimumDismissTimeInterval(c.minimum);
        HUD::setMaximumDismissTimeInterval(c.maximum);
        EXPECT_DOUBLE_EQ(HUD::displayDuration(c.status), c.duration) << c.status;
    }

    // End to end: the minimum display time of 3 s, then a fade.
    HUD::setMinimumDismissTimeInterval(3);
    HUD::setMaximumDismissTimeInterval(1e9);
    HUD::showSuccessWithStatus("Saved");
    EXPECT_TRUE(HUD::isVisible());
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(HUD::shared()->statusLabel()->text(), "Saved");
    EXPECT_FALSE(HUD::shared()->isSpinning());
    // At 0.01 s before the 3 s display time ends, the HUD must still be fully opaque, not yet
    // fading.
    fingers.wait(2.99);
    EXPECT_TRUE(HUD::isVisible());
    EXPECT_DOUBLE_EQ(HUD::shared()->layer()->presentation().opacity, 1);
    // Crosses the end of the display time plus one whole fade, so the HUD must be detached.
    fingers.wait(0.01 + HUD::kFadeDuration);
    EXPECT_FALSE(HUD::isVisible());
    EXPECT_FALSE(onScreen());
}

TEST_F(ProgressHUDTest, AShowCancelsADismissalUnderWay) {
    HUD::showErrorWithStatus("Internet Connection Required");
    HUD::showWithStatus("TAP TO CANCEL"); // replaces the message before it dismisses itself
    // Ten seconds is far past any error display time, so the spinning status is expected to stay
    // until it is dismissed explicitly.
    fingers.wait(10);
    EXPECT_TRUE(HUD::isVisible());
    EXPECT_TRUE(HUD::shared()->isSpinning());
    HUD::setStatus("42% Downloading...");
    EXPECT_EQ(HUD::shared()->statusLabel()->text(), "42% Downloading...");

    int completions = 0;
    HUD::dismissWithDelay(1, [&] { ++completions; });
    fingers.wait(0.5);
    HUD::show(); // cancels the delayed dismissal: its completion never runs
    fingers.wait(3);
    EXPECT_TRUE(HUD::isVisible());
    EXPECT_EQ(completions, 0);

    HUD::dismiss([&] { ++completions; });
    // Both completions are expected to run once the single fade ends, which makes two in total.
    HUD::dismiss([&] { ++completions; }); // a second dismissal while the first fades
    EXPECT_TRUE(HUD::isVisible());
    fingers.wait(HUD::kFadeDuration);
    EXPECT_FALSE(HUD::isVisible());
    EXPECT_EQ(completions, 2);
    // With nothing showing, the completion runs synchronously, before dismiss returns.
    HUD::dismiss([&] { ++completions; }); // not showing: at once
    EXPECT_EQ(completions, 3);
}

TEST_F(ProgressHUDTest, TheMaskBlocksTouchesAndTouchesAreAnnounced) {
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 100, 100});
    root->addSubview(button);
    int taps = 0;
    button->addAction(ui::ControlEvents::TouchUpInside, [&](ui::Control&, auto) { ++taps; });
    std::vector<std::string> posts;
    auto& center = core::NotificationCenter::defaultCenter();
    auto any = center.addObserver(HUD::kDidReceiveTouchEventNotification, nullptr,
                                  [&](const core::Notification&) { posts.push_back("touch"); });
    auto inside = center.addObserver(HUD::kDidTouchDownInsideNotification, nullptr,
                                     [&](const core::Notification&) { posts.push_back("inside"); });
    HUD::show();
    // The HUD is expected to stay above views added after it was shown.
    root->addSubview(ui::View::create({0, 0, 10, 10})); // added later, still under the HUD
    fingers.tap({50, 50});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(posts, (std::vector<std::string>{"touch"}));
    // A tap on the panel is expected to post the general touch notification first, then the inside
    // one.
    fingers.tap(HUD::shared()->panel()->frame().center());
    EXPECT_EQ(posts, (std::vector<std::string>{"touch", "touch", "inside"}));

    // Without a mask the touches go through and nothing is announced.
    HUD::setDefaultMaskType(ui::ProgressHUDMaskType::None);
    posts.clear();
    fingers.tap({50, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(posts.empty());
}

} // namespace
