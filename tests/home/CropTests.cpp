// The crop screen: its geometry as tables, then the screen itself on an offscreen phone (375 x 812,
// insets 44 and 34, so the stage is 375 points square), presented by a base screen and driven with
// the mouse and the wheel.

#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "content/SCBContentManager.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBCanvasOptionButton.h"
#include "home/SCBCropViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gfx::Rect;
using Crop = SCBCropViewController;

void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST(CropGeometry, FramesAndMasksOnASquareStage) {
    const struct {
        SCBCanvasRatio ratio;
        Rect frame, top, bottom, left, right;
    } cases[] = {
        // Landscape: bands above and below.
        {{16, 9},
         {0, 82.03125, 375, 210.9375},
         {0, 0, 375, 82.03125},
         {0, 292.96875, 375, 82.03125},
         {0, 0, 0, 375},
         {375, 0, 0, 375}},
        // Square (and no ratio at all): every mask empty.
        {{1, 1}, {0, 0, 375, 375}, {0, 0, 375, 0}, {0, 375, 375, 0}, {0, 0, 0, 375}, {375, 0, 0, 375}},
        {{0, 0}, {0, 0, 375, 375}, {0, 0, 375, 0}, {0, 375, 375, 0}, {0, 0, 0, 375}, {375, 0, 0, 375}},
        // Portrait: bands left and right.
        {{4, 5},
         {37.5, 0, 300, 375},
         {0, 0, 375, 0},
         {0, 375, 375, 0},
         {0, 0, 37.5, 375},
         {337.5, 0, 37.5, 375}},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.ratio.width) + ":" + std::to_string(c.ratio.height);
        auto masks = Crop::cropMasks(c.ratio, {375, 375});
        expectRect(masks.frame, c.frame, name + " frame");
        expectRect(masks.top, c.top, name + " top");
        expectRect(masks.bottom, c.bottom, name + " bottom");
        expectRect(masks.left, c.left, name + " left");
        expectRect(masks.right, c.right, name + " right");
    }
}

// NEXT's output size for every built-in ratio, on the 375 stage, at both output sizes.
TEST(CropGeometry, EveryBuiltInRatioGivesItsOutputSize) {
    const struct {
        SCBCanvasRatio ratio;
        gfx::Size at1600, at1000;
    } cases[] = {
        {{1, 1}, {1600, 1600}, {1000, 1000}},  {{4, 5}, {1280, 1600}, {800, 1000}},
        {{9, 16}, {900, 1600}, {563, 1000}},   {{16, 9}, {1600, 900}, {1000, 563}},
        {{3, 2}, {1600, 1067}, {1000, 667}},   {{2, 3}, {1067, 1600}, {667, 1000}},
        {{4, 3}, {1600, 1200}, {1000, 750}},   {{3, 4}, {1200, 1600}, {750, 1000}},
        {{1.91, 1}, {1600, 838}, {1000, 524}}, {{3, 1}, {1600, 534}, {1000, 334}},
    };
    std::vector<SCBCanvasOption> builtIn;
    SCBContentManager::getCanvasOptionsWithCompletionBlock(
        [&](std::vector<SCBCanvasOption> list, std::optional<core::Error>) { builtIn = std::move(list); });
    ASSERT_EQ(builtIn.size(), 11u);
    for (size_t i = 1; i < builtIn.size(); ++i) {
        const auto& c = cases[i - 1];
        ASSERT_EQ(builtIn[i].ratio, c.ratio) << builtIn[i].name;
        const gfx::Size mask = Crop::cropMasks(c.ratio, {375, 375}).frame.size;
        for (auto [output, expected] : {std::pair{1600.0, c.at1600}, std::pair{1000.0, c.at1000}}) {
            auto crop = Crop::cropFor(1, {0, 0}, {0, 0}, mask, c.ratio, {375, 375}, mask, {output, output});
            EXPECT_EQ(crop.resolution, expected) << builtIn[i].name << " at " << output;
        }
    }
}

TEST(CropGeometry, NextCutsWhatTheFrameShows) {
    const gfx::Size frame{300, 375}, stage{375, 375}, output{1600, 1600};
    // At fill (0.3125) with the picture centred: the worked example.
    auto fill = Crop::cropFor(0.3125, {100, 0}, {0, 0}, frame, {4, 5}, stage, frame, output);
    EXPECT_EQ(fill.frame, Rect(320, 0, 960, 1200));
    EXPECT_EQ(fill.resolution, (gfx::Size{1280, 1600}));
    // At 0.25 the 400 x 300 picture is centred 37.5 points down the frame: the cut starts 150
    // picture points above it and runs 150 below.
    auto below = Crop::cropFor(0.25, {50, 0}, {0, 37.5}, frame, {4, 5}, stage, frame, output);
    EXPECT_EQ(below.frame, Rect(200, -150, 1200, 1500));
    EXPECT_EQ(below.resolution, (gfx::Size{1280, 1600}));
}

TEST(CropGeometry, ZoomSnapsToFillOnlyStrictlyWithinFivePercent) {
    const struct {
        double zoom;
        bool snaps;
    } cases[] = {{0.32, true},   {0.33, false},   {0.3125, true}, {0.30, true},
                 {0.297, false}, {0.2976, false}, {0.2977, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Crop::snapsToFill(c.zoom, 0.3125), c.snaps) << c.zoom;
}

TEST(CropGeometry, TheFramedImageKeepsTheBandsTheFrameShows) {
    auto picture = imageFromColor(gfx::Color{1, 0, 0, 1}, {1600, 1200});
    // Inside the picture: the canvas's own cut and fit, unchanged.
    auto inside = Crop::framedImage(picture, {320, 0, 960, 1200}, {1280, 1600}, false);
    auto canvas = SCBImageEditorImageView::cropImage(picture, {320, 0, 960, 1200}, {1280, 1600}, false);
    ASSERT_TRUE(inside && canvas);
    EXPECT_EQ(inside->size(), canvas->size());
    EXPECT_EQ(inside->colorAt(640, 5), canvas->colorAt(640, 5));

    // Zoomed below fill: 160-pixel bands above and below, white or clear; the picture between.
    for (bool transparent : {false, true}) {
        auto framed = Crop::framedImage(picture, {200, -150, 1200, 1500}, {1280, 1600}, transparent);
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->pixelWidth(), 1280);
        EXPECT_EQ(framed->pixelHeight(), 1600);
        const gfx::Color band = framed->colorAt(640, 80), lower = framed->colorAt(640, 1520);
        EXPECT_NEAR(band.alpha, transparent ? 0 : 1, 1e-3);
        EXPECT_NEAR(lower.alpha, transparent ? 0 : 1, 1e-3);
        if (!transparent) EXPECT_NEAR(band.green, 1, 1e-3) << "white";
        EXPECT_NEAR(framed->colorAt(640, 158).green, transparent ? 0 : 1, 1e-2) << "still the band";
        const gfx::Color inPicture = framed->colorAt(640, 162);
        EXPECT_NEAR(inPicture.red, 1, 1e-3);
        EXPECT_NEAR(inPicture.green, 0, 1e-3);
        EXPECT_NEAR(framed->colorAt(2, 800).red, 1, 1e-3) << "nothing lost at the sides";
        EXPECT_NEAR(framed->colorAt(640, 1438).red, 1, 1e-3);
    }
}

// ---- The screen

struct Receiver : SCBCropViewControllerDelegate {
    std::vector<gfx::ImagePtr> images;
    void cropViewControllerDidFinishCroppingWithImage(SCBCropViewController&,
                                                      const gfx::ImagePtr& image) override {
        images.push_back(image);
    }
};

class CropScreenTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen =
        std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
    SCBBaseViewControllerPtr home = std::make_shared<SCBBaseViewController>();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    gfx::ImagePtr picture = imageFromColor(gfx::Color{0.9, 0.3, 0.1, 1}, {1600, 1200});

    CropScreenTest() { screen->setRootViewController(home); }
    ~CropScreenTest() override {
        ui::ProgressHUD::dismiss();
        screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
    }

    std::shared_ptr<SCBCropViewController> present(gfx::ImagePtr image, bool hint = true) {
        auto crop = SCBCropViewController::create(std::move(image), {1600, 1600});
        crop->delegate = receiver;
        crop->showExplanationLabel = hint;
        EXPECT_TRUE(home->presentViewController(crop, false));
        settle(crop);
        return crop;
    }
    // Lets the layout pass, the stage placement and the mask animation run.
    void settle(const std::shared_ptr<SCBCropViewController>&) {
        screen->runFor(0.05);
        screen->window()->layoutIfNeeded();
        screen->runFor(0.5);
    }
    void tap(const ui::View& view) { home_testing::tap(*screen, view); }
    // The ratio button of the built-in list with that name's last line ("4:5").
    std::shared_ptr<SCBCanvasOptionButton> ratio(SCBCropViewController& crop, const std::string& suffix) {
        for (size_t i = 0; i < crop.ratiosArray.size(); ++i) {
            const std::string& name = crop.ratiosArray[i].name;
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return crop.ratioButtons[i];
        }
        ADD_FAILURE() << "no ratio " << suffix;
        return nullptr;
    }
    // Taps the ratio, scrolling the strip to it first.
    void choose(SCBCropViewController& crop, const std::string& suffix) {
        auto button = ratio(crop, suffix);
        crop.ratiosScrollView->scrollRectToVisible(button->frame(), false);
        screen->runFor(0.01);
        tap(*button);
        screen->runFor(0.5);
    }
    void screenshot(const std::string& name) {
        screen->runFor(0.01);
        testing_support::saveScreenshot(*screen->window(), name);
    }
};

TEST_F(CropScreenTest, FramesThePictureAndCutsTheWorkedExample) {
    auto crop = present(picture);
    // The stage: between the header (44 + 44) + 10 and the title over the strip, 375 square.
    EXPECT_EQ(crop->containerView->frame().size, (gfx::Size{375, 375}));
    EXPECT_EQ(crop->ratioButtons.size(), 11u);
    EXPECT_TRUE(crop->ratioButtons[0]->isSelected());
    // Option 0: the picture whole at the fit scale, no masks, no touches.
    EXPECT_DOUBLE_EQ(crop->imageScrollView->zoomScale(), 375.0 / 1600);
    EXPECT_FALSE(crop->imageScrollView->isUserInteractionEnabled());
    EXPECT_EQ(crop->ratioTopMaskView->alpha(), 0);
    EXPECT_EQ(crop->mainImageView->alpha(), 1) << "shown once the first mask animation ended";

    choose(*crop, "4:5");
    EXPECT_TRUE(ratio(*crop, "4:5")->isSelected());
    EXPECT_FALSE(crop->ratioButtons[0]->isSelected());
    EXPECT_EQ(crop->imageScrollView->frame(), Rect(37.5, 0, 300, 375));
    EXPECT_DOUBLE_EQ(crop->minZoomScale, 0.1875);
    EXPECT_DOUBLE_EQ(crop->fillZoomScale, 0.3125);
    EXPECT_DOUBLE_EQ(crop->imageScrollView->zoomScale(), 0.3125);
    EXPECT_DOUBLE_EQ(crop->imageScrollView->maximumZoomScale(), 0.625);
    EXPECT_EQ(crop->imageScrollView->contentOffset(), (gfx::Point{100, 0}));
    EXPECT_TRUE(crop->imageScrollView->isUserInteractionEnabled());
    EXPECT_EQ(crop->ratioLeftMaskView->alpha(), 0.5);
    EXPECT_EQ(crop->ratioLeftMaskView->frame(), Rect(0, 0, 37.5, 375));
    screenshot("crop-4x5-hint");

    tap(*crop->doneButton);
    ASSERT_EQ(receiver->images.size(), 1u);
    ASSERT_TRUE(receiver->images[0]);
    EXPECT_EQ(receiver->images[0]->pixelWidth(), 1280);
    EXPECT_EQ(receiver->images[0]->pixelHeight(), 1600);
    EXPECT_NEAR(receiver->images[0]->colorAt(640, 10).red, 0.9, 0.01) << "no band at fill";
    EXPECT_EQ(crop->mainImageView, nullptr) << "the picture view is released";
}

TEST_F(CropScreenTest, ZoomedBelowFillTheOutputKeepsTheBands) {
    auto crop = present(picture);
    choose(*crop, "4:5");
    crop->imageScrollView->setZoomScale(0.25);
    screen->runFor(0.01);
    EXPECT_EQ(crop->mainImageView->frame(), Rect(0, 37.5, 400, 300));
    tap(*crop->doneButton);
    ASSERT_EQ(receiver->images.size(), 1u);
    const auto& out = receiver->images[0];
    EXPECT_EQ(out->pixelWidth(), 1280);
    EXPECT_EQ(out->pixelHeight(), 1600);
    EXPECT_NEAR(out->colorAt(640, 150).blue, 1, 0.01) << "white band above";
    EXPECT_NEAR(out->colorAt(640, 170).blue, 0.1, 0.01);
    EXPECT_NEAR(out->colorAt(640, 1450).blue, 1, 0.01) << "white band below";
}

TEST_F(CropScreenTest, OptionZeroHandsOnThePictureItself) {
    auto crop = present(picture);
    tap(*crop->doneButton);
    ASSERT_EQ(receiver->images.size(), 1u);
    EXPECT_EQ(receiver->images[0], picture);
}

TEST_F(CropScreenTest, WithoutAPictureATransparentCanvasLiesOnTheCheckerboard) {
    auto crop = present(nullptr, false);
    ASSERT_TRUE(crop->initialImage);
    EXPECT_TRUE(crop->transparent);
    EXPECT_EQ(crop->initialImage->size(), SCBConstants::getOutPutResolutionSize());
    EXPECT_EQ(crop->initialImage->colorAt(10, 10).alpha, 0);
    ASSERT_TRUE(crop->checkerBoardView->image());
    EXPECT_EQ(crop->checkerBoardView->alpha(), 1);
    choose(*crop, "4:5");
    screenshot("crop-transparent");
    EXPECT_EQ(crop->explanationLabel->alpha(), 0) << "no hint when the presenter does not want it";
    tap(*crop->doneButton);
    ASSERT_EQ(receiver->images.size(), 1u);
    EXPECT_EQ(receiver->images[0]->pixelWidth(), 1280);
    EXPECT_EQ(receiver->images[0]->colorAt(640, 800).alpha, 0) << "cut on clear";
}

TEST_F(CropScreenTest, TheHintShowsAtMostThreeTimesAndFades) {
    auto crop = present(picture);
    const char* taps[] = {"1:1", "Original", "4:5", "9:16", "3:2"};
    const int counts[] = {1, 1, 2, 3, 3};
    for (int i = 0; i < 5; ++i) {
        auto button = std::string(taps[i]) == "Original" ? crop->ratioButtons[0] : ratio(*crop, taps[i]);
        crop->ratiosScrollView->scrollRectToVisible(button->frame(), false);
        screen->runFor(0.01);
        tap(*button);
        EXPECT_EQ(crop->explanationLabelShownCount, counts[i]) << taps[i];
        // The label stays up for 2 s, then fades in 0.25 s (its model alpha is 0 at once).
        screen->runFor(0.5);
        EXPECT_EQ(crop->explanationLabel->layer()->presentation().opacity, i == 1 || i == 4 ? 0 : 1)
            << taps[i];
        screen->runFor(2);
        EXPECT_EQ(crop->explanationLabel->layer()->presentation().opacity, 0) << taps[i] << " faded";
    }
}

TEST_F(CropScreenTest, LayoutPassesKeepTheFramingAndASizeChangeRescalesIt) {
    auto crop = present(picture);
    choose(*crop, "4:5");
    crop->imageScrollView->setZoomScale(0.5);
    crop->imageScrollView->setContentOffset({200, 120});
    // A pass that changes neither the stage nor the ratio: the hint, the progress indicator.
    ui::ProgressHUD::showWithStatus("Working");
    crop->view()->setNeedsLayout();
    screen->runFor(0.5);
    screen->window()->layoutIfNeeded();
    screen->runFor(0.5);
    EXPECT_DOUBLE_EQ(crop->imageScrollView->zoomScale(), 0.5);
    EXPECT_EQ(crop->imageScrollView->contentOffset(), (gfx::Point{200, 120}));
    ui::ProgressHUD::dismiss();

    // A smaller window: a 300 stage; zoom, limits and offset scale by sqrt(new / old frame area).
    screen->resize({300, 812});
    settle(crop);
    EXPECT_EQ(crop->containerView->frame().size, (gfx::Size{300, 300}));
    EXPECT_EQ(crop->imageScrollView->frame().size, (gfx::Size{240, 300}));
    EXPECT_NEAR(crop->imageScrollView->zoomScale(), 0.4, 1e-9);
    EXPECT_NEAR(crop->imageScrollView->maximumZoomScale(), 0.5, 1e-9);
    EXPECT_NEAR(crop->imageScrollView->minimumZoomScale(), 0.15, 1e-9);
    EXPECT_NEAR(crop->imageScrollView->contentOffset().x, 160, 1e-9);
    EXPECT_NEAR(crop->imageScrollView->contentOffset().y, 96, 1e-9);
}

// A window too low for the stage (no room, or less than none), then tall again: the picture comes
// back as it was framed, on "Original" and on a ratio the user zoomed. (Placed at no size, the
// framing was scaled by zero and then by an infinite ratio: the offset became NaN and the photo
// left the stage.)
TEST_F(CropScreenTest, AStageWithNoRoomComesBackAsItWasFramed) {
    for (const std::string option : {"", "4:5"}) {
        for (double low : {264.0, 150.0}) {
            SCOPED_TRACE(option + " at height " + std::to_string(low));
            auto crop = present(picture);
            if (!option.empty()) {
                choose(*crop, option);
                crop->imageScrollView->setZoomScale(0.5);
                crop->imageScrollView->setContentOffset({200, 120});
                screen->runFor(0.01);
            }
            const double zoom = crop->imageScrollView->zoomScale();
            const gfx::Point offset = crop->imageScrollView->contentOffset();
            const gfx::Rect shown = crop->mainImageView->frame();
            screen->resize({375, low});
            settle(crop);
            screen->resize({375, 812});
            settle(crop);
            screenshot("crop-no-room-" + std::to_string(int(low)) + (option.empty() ? "-original" : "-4x5"));
            EXPECT_EQ(crop->containerView->frame().size, (gfx::Size{375, 375}));
            EXPECT_DOUBLE_EQ(crop->imageScrollView->zoomScale(), zoom);
            EXPECT_EQ(crop->imageScrollView->contentOffset(), offset);
            EXPECT_EQ(crop->mainImageView->frame(), shown);
            EXPECT_EQ(crop->mainImageView->alpha(), 1);
            crop->dismissViewController();
            screen->runFor(0.5);
        }
    }
}

// The window takes its size after the screen was laid out but before its stage was placed (at the
// start, the display answers with a smaller screen while the picture handed over is already on the
// crop screen): the first placement frames the picture as at any first placement. (It took the
// size change for a rescaling of a framing that was never made, from a stage of no size: the
// picture was scaled by an infinite ratio and the stage showed only its white ground.)
TEST_F(CropScreenTest, ASizeChangeBeforeTheFirstPlacementFramesThePicture) {
    for (const gfx::Size size : {gfx::Size{354, 768}, gfx::Size{375, 812}}) {
        SCOPED_TRACE(size.width);
        screen->resize({375, 812});
        auto crop = SCBCropViewController::create(picture, {1600, 1600});
        crop->delegate = receiver;
        ASSERT_TRUE(home->presentViewController(crop, false));
        screen->window()->layoutIfNeeded();
        screen->resize(size);
        settle(crop);
        const double side = size.width;
        EXPECT_EQ(crop->containerView->frame().size, (gfx::Size{side, side}));
        EXPECT_DOUBLE_EQ(crop->imageScrollView->zoomScale(), side / 1600);
        EXPECT_EQ(crop->mainImageView->frame(), Rect(0, side / 8, side, side * 3 / 4));
        EXPECT_EQ(crop->mainImageView->alpha(), 1);
        // What the window shows in the middle of the stage is the picture.
        screen->drawIfNeeded();
        const gfx::Point middle = crop->containerView->convertPointTo(crop->containerView->bounds().center(),
                                                                      screen->window().get());
        const gfx::Image& shown = *screen->shownFrame();
        const double scale = shown.pixelWidth() / side;
        EXPECT_NEAR(shown.colorAt(int(middle.x * scale), int(middle.y * scale)).green, 0.3, 0.02);
        crop->dismissViewController();
        screen->runFor(0.5);
    }
}

// "Original" shows the picture in its own shape through any resize: a wide picture at 700 x 600 and
// back lies on its white ground and nothing more, the rest of the square stage dark. (A resize
// grew the white ground to the whole square, white bands above and below the picture, until
// another ratio and then "Original" were tapped.)
TEST_F(CropScreenTest, TheOriginalStageKeepsThePicturesShapeThroughAResize) {
    auto crop = present(imageFromColor(gfx::Color{0.9, 0.3, 0.1, 1}, {1600, 900}));
    ui::View* window = screen->window().get();
    for (const gfx::Size size : {gfx::Size{375, 812}, gfx::Size{700, 600}, gfx::Size{375, 812}}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)));
        screen->resize(size);
        settle(crop);
        const gfx::Rect stage = crop->containerView->convertRectTo(crop->containerView->bounds(), window);
        const double side = stage.width();
        EXPECT_EQ(stage.height(), side);
        EXPECT_EQ(side, size.width == 700 ? 258 : 375);
        EXPECT_DOUBLE_EQ(crop->imageScrollView->zoomScale(), side / 1600);
        const gfx::Rect shown = crop->mainImageView->convertRectTo(crop->mainImageView->bounds(), window);
        EXPECT_NEAR(shown.width(), side, 1e-9);
        EXPECT_NEAR(shown.height(), side * 9 / 16, 1e-9);
        EXPECT_NEAR(shown.center().y, stage.center().y, 1e-9);
        const gfx::Rect ground =
            crop->checkerBoardView->convertRectTo(crop->checkerBoardView->bounds(), window);
        EXPECT_NEAR(ground.x(), shown.x(), 1e-9);
        EXPECT_NEAR(ground.y(), shown.y(), 1e-9);
        EXPECT_NEAR(ground.width(), shown.width(), 1e-9);
        EXPECT_NEAR(ground.height(), shown.height(), 1e-9);
        // What the window shows: the picture in the middle, the dark screen above and below it.
        screen->drawIfNeeded();
        const gfx::Image& frame = *screen->shownFrame();
        const double scale = frame.pixelWidth() / size.width;
        const auto at = [&](double y) {
            return frame.colorAt(int(stage.center().x * scale), int(y * scale));
        };
        EXPECT_NEAR(at(stage.center().y).green, 0.3, 0.02);
        for (const double y : {stage.y() + 4, stage.maxY() - 4}) {
            EXPECT_LT(at(y).green, 0.2) << "dark, not white, at " << y;
        }
        screenshot("crop-original-" + std::to_string(int(size.width)));
    }
    tap(*crop->doneButton);
    ASSERT_EQ(receiver->images.size(), 1u);
    EXPECT_EQ(receiver->images[0]->size(), (gfx::Size{1600, 900}));
}

// The wheel pinches about the pointer (three notches in, three out); the fingers lift 0.3 s after the last
// notch, and the zoom then snaps to fill when it ended within 5 % of it.
TEST_F(CropScreenTest, ACtrlWheelPinchSnapsToFillAfterTheLastNotch) {
    auto crop = present(picture);
    choose(*crop, "4:5");
    ui::ScrollView& scroll = *crop->imageScrollView;
    const gfx::Point at = scroll.convertPointTo({150, 187}, screen->window().get());
    for (auto [start, end] : {std::pair{0.32, 0.3125}, std::pair{0.33, 0.33}}) {
        scroll.setZoomScale(start);
        for (double notch : {1.0, 1.0, 1.0}) {
            screen->input().wheel(at, {0, notch}, ui::KeyModifiers::Control);
            screen->runFor(0.1);
        }
        EXPECT_GT(scroll.zoomScale(), start * 1.3) << "zoomed in";
        for (int i = 0; i < 3; ++i) {
            screen->input().wheel(at, {0, -1}, ui::KeyModifiers::Control);
            screen->runFor(0.1);
        }
        screen->runFor(0.15);
        EXPECT_NEAR(scroll.zoomScale(), start, 1e-9)
            << "0.25 s after the last notch the fingers are still down";
        EXPECT_TRUE(scroll.isZooming());
        screen->runFor(0.5); // they lift at 0.3 s; the content then settles in range and the zoom ends
        EXPECT_FALSE(scroll.isZooming());
        EXPECT_NEAR(scroll.zoomScale(), end, 1e-9) << start;
    }
}

// Alt+drag until the two fingers nearly meet, held: the picture stays in the middle of the frame,
// no smaller than half its fit size, and settles back at the fit size when they lift.
TEST_F(CropScreenTest, FingersThatMeetLeaveThePictureCentredAboveAFloor) {
    auto crop = present(picture);
    choose(*crop, "1:1");
    ui::ScrollView& scroll = *crop->imageScrollView;
    ui::View* window = screen->window().get();
    const gfx::Point middle = scroll.convertPointTo(scroll.bounds().center(), window);
    screen->input().mouseDown(middle + gfx::Point{120, 0}, ui::KeyModifiers::Alt);
    for (double x : {80.0, 40.0, 12.0, 1.0}) {
        screen->input().mouseMove(middle + gfx::Point{x, 0});
        screen->runFor(0.02);
        const gfx::Rect shown = crop->mainImageView->convertRectTo(crop->mainImageView->bounds(), window);
        EXPECT_NEAR(shown.center().x, middle.x, 0.5) << x;
        EXPECT_NEAR(shown.center().y, middle.y, 0.5) << x;
        EXPECT_GE(shown.width(), 0.5 * 1600 * crop->minZoomScale - 1e-6) << x;
    }
    screenshot("crop-square-pinch-held");
    screen->input().mouseUp(middle + gfx::Point{1, 0});
    screen->runFor(1);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), crop->minZoomScale);
}

TEST_F(CropScreenTest, TheFirstNextOrCancelEndsTheScreen) {
    for (int second : {0, 1}) {
        receiver->images.clear();
        auto crop = present(picture);
        choose(*crop, "4:5");
        crop->doneButtonTapped(*crop->doneButton);
        if (second == 0)
            crop->doneButtonTapped(*crop->doneButton);
        else
            crop->tappedCancelButton();
        crop->ratioButtonTapped(*crop->ratioButtons[1]);
        EXPECT_EQ(receiver->images.size(), 1u);
        EXPECT_FALSE(crop->headerView->isUserInteractionEnabled());
        EXPECT_FALSE(crop->ratiosScrollView->isUserInteractionEnabled());
        EXPECT_EQ(home->presentedViewController(), crop.get()) << "the delegate dismisses, not the screen";
        home->dismissViewControllerAnimated(false);
        screen->runFor(0.1);
    }
    // CANCEL alone: closes, no message.
    receiver->images.clear();
    auto crop = present(picture);
    tap(*crop->cancelButton);
    screen->runFor(1);
    EXPECT_TRUE(receiver->images.empty());
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(crop->mainImageView, nullptr);
}

} // namespace
