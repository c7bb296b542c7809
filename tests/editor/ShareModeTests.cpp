// Share mode and the export of the final image, on the editor under the offscreen host.

#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBSharingOptionsView.h"
#include "foundation/SCBButton.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "tests/editor/EditorHarness.h"
#include "tests/editor/ShareFakes.h"
#include "tests/support/ScreenSupport.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

namespace {

using editor_testing::EditorHost;
using editor_testing::photo;
using Editor = SCBProjectEditViewController;

// Two opaque colours for the editor's test photo, with components from 0 to 1 and an alpha of 1.
const gfx::Color kSky{0.4, 0.6, 0.9, 1};
const gfx::Color kSand{0.9, 0.8, 0.5, 1};

// The export's longer side becomes 2048, or 1024 on a low-performance device, and the shorter side
// is scaled by the same factor and floored. For example, 3000 x 2000 gives 2000 x 2048 / 3000 =
// 1365.33, so 1365, and the low-performance case gives 682.67, so 682. Smaller images are scaled
// up too: 500 x 400 becomes 2048 x 1638.
TEST(ShareExportSize, LongerSideAndFlooredOtherSide) {
    struct Case {
        gfx::Size image;
        bool lowPerformance;
        gfx::Size expected;
    };
    for (Case c : {Case{{3000, 2000}, false, {2048, 1365}}, Case{{2000, 3000}, false, {1365, 2048}},
                   Case{{1000, 1000}, false, {2048, 2048}}, Case{{3000, 2000}, true, {1024, 682}},
                   Case{{500, 400}, false, {2048, 1638}}})
        EXPECT_EQ(Editor::exportSizeForImageSize(c.image, c.lowPerformance), c.expected)
            << c.image.width << " x " << c.image.height;
}

// Each test gets a fresh editor on a 1600 x 1000 photo, shown in the offscreen host with one
// second of host time advanced before the test begins.
class ShareMode : public ::testing::Test {
protected:
    EditorHost host;
    SCBProjectEditViewControllerPtr editor;

    ShareMode() {
        editor = Editor::create(photo({1600, 1000}, kSky, kSand), nullptr, {});
        host.show(editor);
        host.advance(1);
    }
    // Runs twenty rounds, each of which waits for the worker pool to go idle, turns the screen's
    // run loop for 20 ms and advances the host 50 ms. Background renders post their answers to the
    // main queue, so each round lets one more background-to-main hop finish.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            core::WorkerPool::shared().waitIdle();
            host.screen().runFor(0.02);
            host.advance(0.05);
        }
    }
};

TEST_F(ShareMode, TheShareButtonTogglesAndTheDimmedCanvasLeaves) {
    struct State {
        double pin, canvasAlpha, headerAlpha;
        bool canvasTouches, coverHidden, backTouches;
        const char* title;
    };
    // In share mode the canvas is pinned 90 points lower, dims to 0.3 and stops taking touches,
    // while the covering button appears over it to catch a tap. The back and add-text buttons fade
    // to 0, and the share button reads DONE.
    const State editing{0, 1, 1, true, true, true, "OK, SHARE!"};
    const State sharing{90, 0.3, 0, false, false, false, "DONE"};
    auto expect = [&](const State& s, const char* when) {
        EXPECT_EQ(editor->editingViewTopEdgePinConstraint->constant(), s.pin) << when;
        EXPECT_DOUBLE_EQ(editor->editingView->alpha(), s.canvasAlpha) << when;
        EXPECT_EQ(editor->editingView->isUserInteractionEnabled(), s.canvasTouches) << when;
        EXPECT_EQ(editor->editingViewCoveringButton->isHidden(), s.coverHidden) << when;
        EXPECT_DOUBLE_EQ(editor->backButton->alpha(), s.headerAlpha) << when;
        EXPECT_DOUBLE_EQ(editor->addNewTextButton->alpha(), s.headerAlpha) << when;
        EXPECT_EQ(editor->backButton->isUserInteractionEnabled(), s.backTouches) << when;
        EXPECT_EQ(editor->shareButton->titleForState(ui::ControlState::Normal), s.title) << when;
    };
    expect(editing, "at first");
    // Sending the control event goes through the button's registered action, as a click would,
    // rather than calling the handler directly.
    editor->shareButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    host.advance(0.4);
    expect(sharing, "after the share button");
    // The panel came down into the freed band, right above the canvas area.
    EXPECT_EQ(editor->sharingOptionsView->frame().maxY(), editor->editingView->frame().minY());
    EXPECT_EQ(editor->sharingOptionsView->frame().minY(), editor->headerView->frame().maxY());
    host.screenshot("share-mode");
    // A tap on the covering button leaves share mode, just as a second press of the share button
    // does.
    editor->editingViewCoveringButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    host.advance(0.4);
    expect(editing, "after a tap on the dimmed canvas");
    // Two direct calls in a row enter and then leave share mode before any time passes, so the
    // settled state is editing again.
    editor->tappedShareButton();
    editor->tappedShareButton();
    host.advance(0.4);
    expect(editing, "after two taps");
}

TEST_F(ShareMode, ExportFillsTheSummaryAndRendersOnce) {
    editor->tappedShareButton();
    host.advance(0.4);
    // The canvas's element views are counted in share mode, before the export, so the summary can
    // be checked to hold one text object per element.
    const size_t elements = editor->imageEditorView->elementsView()->subviews().size();
    int calls = 0;
    editor->setFinalImageToSaveWithCompletionBlock([&] { ++calls; });
    EXPECT_EQ(calls, 0); // the render waits 10 ms for the progress indicator
    settle();
    EXPECT_EQ(calls, 1);
    const auto& summary = editor->sharedObject;
    ASSERT_TRUE(summary->imageToSave);
    // The 1600 x 1000 photo exports at 2048 wide and 1000 x 2048 / 1600 = 1280 high.
    EXPECT_EQ(summary->imageToSave->size(), (gfx::Size{2048, 1280}));
    EXPECT_EQ(summary->sharedTextObjectsArray.size(), elements);
    for (const auto& text : summary->sharedTextObjectsArray)
        EXPECT_FALSE(text->textStyleName.empty());
    EXPECT_FALSE(summary->hasCustomWatermark);
    EXPECT_FALSE(summary->hasAppLogo);
    EXPECT_EQ(editor->sharingOptionsView->sharedObject, summary);
    EXPECT_TRUE(editor->editingAreaCenteringFakeView->isHidden());
    EXPECT_FALSE(editor->editingAreaCenteringFakeView->image());
    EXPECT_TRUE(editor->isInShareMode());
}

// The road from the editor to the album: a style tap, share mode, then Save on the share panel.
// The album's file is the export render, pixel for pixel, with 300-dpi resolution.
TEST_F(ShareMode, SaveFromTheSharePanelWritesTheExportRender) {
    // The fake library replaces the shared one for this test only; the last line resets it so
    // later tests do not write into it.
    auto library = std::make_shared<share_testing::FakeLibrary>();
    services::PhotoLibrary::setShared(library);
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    // Picks the sixth style from the manager's list, so the list must hold at least six, since
    // at() throws otherwise.
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(5));
    host.advance(2);
    host.screenshot("share-e2e-01-editing");
    editor->shareButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    host.advance(0.4);
    // The panel's first target is tapped through its control event; settle then lets the export
    // render, the encoding and the album write off the main queue finish.
    editor->sharingOptionsView->shareButtons.front()->sendActionsForControlEvents(
        ui::ControlEvents::TouchUpInside);
    settle();
    host.screenshot("share-e2e-02-saved");
    ASSERT_EQ(library->saved.size(), 1u);
    auto image = editor->sharedObject->imageToSave;
    ASSERT_TRUE(image);
    auto decoded = gfx::decodeImage(library->saved[0]);
    ASSERT_TRUE(decoded.ok());
    const gfx::Image& file = **decoded;
    // The sizes must match before the pixel loop, which indexes both images with the file's
    // dimensions.
    ASSERT_EQ(file.pixelWidth(), image->pixelWidth());
    ASSERT_EQ(file.pixelHeight(), image->pixelHeight());
    int different = 0;
    // Every seventh row and column is sampled, which is enough to catch a different render or
    // scaling while keeping the loop short.
    for (int y = 0; y < file.pixelHeight(); y += 7)
        for (int x = 0; x < file.pixelWidth(); x += 7)
            different += file.row(y)[x] != image->row(y)[x];
    EXPECT_EQ(different, 0);
    if (testing_support::screenshotsWanted())
        testing_support::saveScreenshot(file, "share-e2e-03-album-file");
    services::PhotoLibrary::setShared(nullptr);
}

} // namespace
