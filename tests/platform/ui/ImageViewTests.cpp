/*
 * Checks that an image view sizes itself to its image's point size, not its pixels, and places the
 * image by content mode. It also checks that a template image is drawn in the tint the view
 * inherits from its parent, until the view sets its own tint, and that a highlighted image
 * replaces the normal one.
 */
#include "PixelHelpers.h"

#include "platform/gfx/ImageOps.h"
#include "platform/ui/controls/ImageView.h"

#include <gtest/gtest.h>

namespace {

// The size is in points; the scale sets pixels per point.
gfx::ImagePtr solid(gfx::Size size, gfx::Color color, double scale = 1) {
    return *gfx::solidColorImage(size, color, scale);
}

TEST(ImageViewTest, SizesToItsImageInPoints) {
    auto view = std::make_shared<ui::ImageView>(solid({20, 10}, gfx::Color::black(), 2));
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, 20, 10}));
    EXPECT_EQ(view->intrinsicContentSize(), (gfx::Size{20, 10}));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // Without an image, neither axis has an intrinsic size.
    view->setImage(nullptr);
    EXPECT_EQ(view->intrinsicContentSize(),
              (gfx::Size{ui::View::kNoIntrinsicMetric, ui::View::kNoIntrinsicMetric}));
}

TEST(ImageViewTest, ContentModePlacesTheImageAtItsPointSize) {
    // A 2x image of 10 x 10 points in a 40 x 40 view: centred it covers 15..25.
    auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 40, 40});
    view->setImage(solid({10, 10}, {1, 0, 0}, 2));
    view->setContentMode(ui::ContentMode::Center);
    auto image = uitest::renderPlaced(*view->layer(), {40, 40});
    EXPECT_EQ(uitest::pixelAt(*image, 20, 20), uitest::kRed);
    // Column 13 lies left of the 15..25 span that centring covers.
    EXPECT_EQ(uitest::pixelAt(*image, 13, 20), uitest::kClear);
    view->setContentMode(ui::ContentMode::BottomRight);
    image = uitest::renderPlaced(*view->layer(), {40, 40});
    // Bottom-right places the image over 30..40, so 35 is red and 20 is clear.
    EXPECT_EQ(uitest::pixelAt(*image, 35, 35), uitest::kRed);
    EXPECT_EQ(uitest::pixelAt(*image, 20, 20), uitest::kClear);
}

TEST(ImageViewTest, TemplateImageTakesTheInheritedTintAndFollowsIt) {
    auto parent = ui::View::create({0, 0, 40, 40});
    auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 40, 40});
    auto shape =
        solid({40, 40}, {0.3, 0.3, 0.3, 1})->withRenderingMode(gfx::ImageRenderingMode::AlwaysTemplate);
    view->setImage(shape);
    auto colorShown = [&] { return view->layer()->contents()->colorAt(5, 5); };
    // With no parent yet, the view shows the default tint of a fresh view.
    EXPECT_TRUE(colorShown().isClose(ui::View::create()->tintColor())); // the system tint
    parent->setTintColor(gfx::Color{0, 1, 0});
    // Joining the parent takes its green, and later parent changes follow.
    parent->addSubview(view);
    EXPECT_TRUE(colorShown().isClose({0, 1, 0}));
    parent->setTintColor(gfx::Color{1, 0, 0});
    EXPECT_TRUE(colorShown().isClose({1, 0, 0}));
    view->setTintColor(gfx::Color{0, 0, 1}); // its own wins
    parent->setTintColor(gfx::Color{0, 1, 0});
    EXPECT_TRUE(colorShown().isClose({0, 0, 1}));
    // An image that is not a template keeps its colours; a highlighted image replaces it.
    view->setImage(solid({40, 40}, {0.3, 0.3, 0.3, 1}));
    // Non-template colours pass through untinted, within 0.01.
    EXPECT_TRUE(colorShown().isClose({0.3, 0.3, 0.3, 1}, 0.01));
    view->setHighlightedImage(solid({40, 40}, {1, 1, 1, 1}));
    view->setHighlighted(true);
    EXPECT_TRUE(colorShown().isClose({1, 1, 1, 1}));
}

} // namespace
