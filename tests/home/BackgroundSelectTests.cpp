#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/screens/Window.h"

#include <gtest/gtest.h>

namespace {

TEST(BackgroundSelect, TheModeDecidesWhereTheOptionIsKept) {
    auto& defaults = core::UserDefaults::standard();
    defaults.remove("OpeningBackgroundOption");
    SCBBackgroundSelectViewController start(1, 4, nullptr);
    ASSERT_TRUE(start.sharedObject);
    EXPECT_EQ(start.sharedObject->startingBackgroundOption, 4);
    EXPECT_EQ(start.sharedObject->editingBackgroundOption, 4);
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 4);
    EXPECT_EQ(start.stockImagesPageNumber, 1);
    EXPECT_TRUE(start.isFirstLaunch);
    EXPECT_TRUE(start.canvasOptionsArray.empty());

    auto shared = std::make_shared<SCBSharedObject>();
    shared->startingBackgroundOption = 3;
    SCBBackgroundSelectViewController picker(2, 2, shared);
    EXPECT_EQ(picker.sharedObject, shared);
    EXPECT_EQ(shared->startingBackgroundOption, 3);
    EXPECT_EQ(shared->editingBackgroundOption, 2);
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 4);
}

struct Receiver : SCBBackgroundSelectViewControllerDelegate {
    gfx::ImagePtr image;
    void backgroundSelectViewControllerSelectedImage(SCBBackgroundSelectViewController&,
                                                     const gfx::ImagePtr& i) override {
        image = i;
    }
};

TEST(BackgroundSelect, ThePickerHandsTheImageToItsDelegateAndCloses) {
    core::ManualClockScope clock;
    auto window = ui::Window::create({0, 0, 375, 812});
    auto home = std::make_shared<SCBBackgroundSelectViewController>(1, 3, nullptr);
    window->setRootViewController(home);
    window->makeKeyAndVisible();
    auto picker = std::make_shared<SCBBackgroundSelectViewController>(2, 4, home->sharedObject);
    auto receiver = std::make_shared<Receiver>();
    picker->delegate = receiver;
    ASSERT_TRUE(home->presentViewController(picker, false));
    auto image = imageFromColor(gfx::Color::white(), {1600, 1200});
    picker->processImage(image, false);
    clock.advance(1);
    EXPECT_EQ(receiver->image, image);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // The start screen keeps the image and shows it.
    home->processImage(image, true);
    EXPECT_EQ(home->processedImage, image);
    window->setRootViewController(nullptr);
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
