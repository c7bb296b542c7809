#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BlurEffectView.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;

TEST(BlurEffectViewTest, ShowsWhatLiesBehindBlurredAndWashedAndFollowsIt) {
    auto root = ui::View::create({0, 0, 200, 100});
    auto left = ui::View::create({0, 0, 100, 100});
    left->setBackgroundColor({1, 0, 0});
    auto right = ui::View::create({100, 0, 100, 100});
    right->setBackgroundColor({0, 0, 1});
    root->addSubview(left);
    root->addSubview(right);
    auto blur = std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Dark, Rect{50, 20, 100, 60});
    root->addSubview(blur);
    auto above = ui::View::create({0, 0, 200, 10}); // drawn after the blur: not in its backdrop
    above->setBackgroundColor({0, 1, 0});
    root->addSubview(above);
    auto sharp = ui::View::create({45, 25, 10, 10}); // content: drawn sharp over the effect
    sharp->setBackgroundColor(gfx::Color::white());
    blur->contentView()->addSubview(sharp);
    root->layoutIfNeeded();

    auto color = [](const gfx::Image& image, int x, int y) { return image.colorAt(x, y); };
    auto image = uitest::renderPlaced(*root->layer(), {200, 100});
    gfx::Color middle = color(*image, 100, 60), nearLeft = color(*image, 55, 60);
    gfx::Color wash = ui::BlurEffectView::washColor(ui::BlurEffectStyle::Dark);
    // Red and blue meet at the blur's centre, dimmed by the wash; near its left edge red rules.
    const double washed = wash.red * wash.alpha + (1 - wash.alpha) * 0.5; // half red under the wash
    EXPECT_NEAR(middle.red, washed, 0.05);
    EXPECT_NEAR(middle.blue, washed, 0.05);
    EXPECT_GT(nearLeft.red, middle.red);
    EXPECT_LT(nearLeft.blue, middle.blue);
    EXPECT_LT(color(*image, 100, 25).green, 0.1); // the green bar above is not blurred in
    EXPECT_EQ(uitest::pixelAt(*image, 100, 50), uitest::kWhite);
    EXPECT_EQ(uitest::pixelAt(*image, 10, 50), uitest::kRed); // outside: untouched

    right->setBackgroundColor({1, 0, 0});
    image = uitest::renderPlaced(*root->layer(), {200, 100});
    EXPECT_NEAR(color(*image, 100, 60).blue, wash.blue * wash.alpha, 0.01);
    EXPECT_GT(color(*image, 100, 60).red, middle.red);
}

TEST(ActivityIndicatorTest, StepsRoundWhileAnimatingAndHidesWhenStopped) {
    core::ManualClockScope clock;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(spinner->frame().size, (gfx::Size{20, 20}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    clock.advance(0.5);
    EXPECT_EQ(spinner->currentStep(), 6); // twelve steps a second
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->setStyle(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->intrinsicContentSize(), (gfx::Size{37, 37}));
    std::weak_ptr<ui::View> weak = spinner;
    spinner->startAnimating();
    spinner.reset(); // the timer does not keep it
    EXPECT_TRUE(weak.expired());
    clock.advance(1);
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
