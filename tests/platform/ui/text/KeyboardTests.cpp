/*
 * Checks the keyboard's show and hide cycle as seen through notifications observed on an input
 * view. Showing reports an end frame that is a zero-height strip along the screen's bottom edge,
 * and a second hide adds no notifications.
 */
#include "platform/ui/View.h"
#include "platform/ui/text/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Keyboard, ShowsAndHidesAsAZeroHighStripAtTheBottom) {
    auto root = ui::View::create({0, 0, 375, 812});
    auto input = ui::View::create({10, 10, 100, 30});
    root->addSubview(input);
    std::vector<std::string> names;
    gfx::Rect end;
    // The observation handles are kept until the test ends.
    std::vector<core::Observation> observations;
    // One handler serves all four names, recording each name and its end frame in the order
    // posted.
    for (const char* name : {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
                             ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification})
        observations.push_back(core::NotificationCenter::defaultCenter().addObserver(
            name, input.get(), [&](const core::Notification& n) {
                names.push_back(n.name);
                end = ui::keyboardFrame(n, ui::kKeyboardFrameEndUserInfoKey);
            }));
    ui::Keyboard::show(*input);
    EXPECT_TRUE(ui::Keyboard::isVisible());
    // 812 is the root's height, so the strip sits exactly at the bottom edge with zero height.
    EXPECT_EQ(end, (gfx::Rect{0, 812, 375, 0}));
    ui::Keyboard::hide(*input);
    ui::Keyboard::hide(*input); // already hidden: nothing more
    EXPECT_EQ(names,
              (std::vector<std::string>{"KeyboardWillShowNotification", "KeyboardDidShowNotification",
                                        "KeyboardWillHideNotification", "KeyboardDidHideNotification"}));
    // A notification without a frame entry yields a null rect.
    EXPECT_TRUE(ui::keyboardFrame(core::Notification{}, ui::kKeyboardFrameEndUserInfoKey).isNull());
}

} // namespace
