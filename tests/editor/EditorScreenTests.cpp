// The editor screen: its canvas fit, its first appearance (a new design or a saved project), the
// autosave timer, the sections and tabs, and the text elements.

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "editor/SCBProjectLimits.h"
#include "editor/SCBTextElementDesign.h"
#include "foundation/SCBNotificationNames.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBFiltersListView.h"
#include "panels/SCBGradientSettingsView.h"
#include "panels/SCBOverlaysListView.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/HeldMouseDrag.h"
#include "tests/support/ScreenSupport.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace {

using editor_testing::EditorHost;
using editor_testing::photo;

const gfx::Color kSky{0.35, 0.55, 0.8, 1};
const gfx::Color kSand{0.85, 0.75, 0.55, 1};

std::vector<std::shared_ptr<SCBSlabTextElementView>> elements(const SCBProjectEditViewController& editor) {
    std::vector<std::shared_ptr<SCBSlabTextElementView>> found;
    for (const auto& view : editor.imageEditorView->elementsView()->subviews())
        if (auto element = std::dynamic_pointer_cast<SCBSlabTextElementView>(view)) found.push_back(element);
    return found;
}

std::vector<std::string> visibleTabs(const SCBSubMenuBarView& bar) {
    std::vector<std::string> titles;
    for (const auto& tab : bar.tabButtons())
        titles.push_back(tab->titleForState(ui::ControlState::Normal).value_or(""));
    return titles;
}

// The index of the panel of a section at alpha 1; -1 when none is, -2 when several are.
int shownPanel(const std::vector<ui::ViewPtr>& panels) {
    int shown = -1;
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i]->alpha() == 1) shown = shown == -1 ? int(i) : -2;
    return shown;
}

class EditorScreen : public ::testing::Test {
protected:
    EditorHost host;
    SCBProjectEditViewControllerPtr newDesign(gfx::Size size = {1600, 1000}) {
        auto editor = SCBProjectEditViewController::create(photo(size, kSky, kSand), nullptr, {});
        host.show(editor);
        host.advance(1);
        return editor;
    }
};

TEST_F(EditorScreen, TheCanvasFitsItsAreaAndKeepsItsSizeInShareMode) {
    auto editor = newDesign({1600, 1000});
    const gfx::Rect area = editor->editingAreaCenteringView->bounds();
    // The area: 812 - 44 (header) - 150 (menu area) - 55 (main menu).
    EXPECT_EQ(area.size, gfx::Size(375, 563));
    EXPECT_EQ(editor->imageEditorView->bounds().size, gfx::Size(375, 375 / 1.6));
    EXPECT_EQ(editor->imageEditorView->center(), gfx::Point(187.5, 563 / 2.0));

    // Share mode moves the editing area down; the canvas moves with it and keeps its size.
    editor->editingViewTopEdgePinConstraint->setConstant(90);
    host.layout();
    EXPECT_EQ(editor->imageEditorView->bounds().size, gfx::Size(375, 375 / 1.6));
    editor->editingViewTopEdgePinConstraint->setConstant(0);

    // A landscape window fits the canvas anew; back in portrait the first size holds again.
    host.screen().resize({812, 375});
    host.layout();
    const gfx::Rect wide = editor->editingAreaCenteringView->bounds();
    EXPECT_EQ(editor->imageEditorView->bounds().size, gfx::Size(wide.height() * 1.6, wide.height()));
    host.screen().resize({375, 812});
    host.layout();
    EXPECT_EQ(editor->imageEditorView->bounds().size, gfx::Size(375, 375 / 1.6));
    host.screenshot("editor-new-design-landscape-photo");
}

// The design as OK, SHARE! saves it, 1000 x 625 pixels.
gfx::ImagePtr savedPicture(EditorHost& host, SCBProjectEditViewController& editor) {
    return host.renderDesign(editor, {1000, 625});
}

// A window of another size is a new fit: the canvas fills the room between the header and the
// menus, and the text (moved, turned and tilted) and the watermark keep their places and sizes on
// it, so that the saved picture is the design's at every size, also after a resize made while
// another screen covered the editor.
TEST_F(EditorScreen, AResizedWindowFitsTheCanvasIntoItsRoomAndKeepsTheDesign) {
    auto editor = newDesign({1600, 1000});
    auto text = elements(*editor).at(0);
    text->setCenter({120, 80});
    text->setTransform(text->transform().rotatedBy(0.5));
    text->setRotationAngle(0.5 * 180 / std::numbers::pi);
    text->setThreeDimensionRotateAngleForX(25);
    text->setThreeDimensionRotateAngleForY(-15);
    text->setThreeDimensionalPerspectiveValue(0.3);
    SCBWatermarkDesignerViewController designer;
    editor->watermarkDesignerViewControllerDismissedWithText(designer, "SUNNY STUDIO");
    host.advance(1);
    text->setSelected(false);
    editor->imageEditorView->watermarkElementView()->setSelected(false);
    const auto design = savedPicture(host, *editor);
    ASSERT_NE(design, nullptr);
    // An element's frame in canvas widths.
    const auto onCanvas = [&](const ui::View& element) {
        const double w = editor->imageEditorView->bounds().width();
        const gfx::Rect f = element.frame();
        return gfx::Rect{f.x() / w, f.y() / w, f.width() / w, f.height() / w};
    };
    const auto& watermark = *editor->imageEditorView->watermarkElementView();
    const gfx::Rect textPlace = onCanvas(*text), watermarkPlace = onCanvas(watermark);
    const auto expectNear = [](const gfx::Rect& a, const gfx::Rect& b) {
        EXPECT_NEAR(a.x(), b.x(), 1e-3);
        EXPECT_NEAR(a.y(), b.y(), 1e-3);
        EXPECT_NEAR(a.width(), b.width(), 1e-3);
        EXPECT_NEAR(a.height(), b.height(), 1e-3);
    };

    const gfx::Size sizes[] = {{700, 600}, {375, 600}, {320, 480}, {1024, 768}, {375, 812}};
    for (const gfx::Size window : sizes) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        // Once while another screen covers the editor, which lays out again when it shows.
        const bool covered = window == gfx::Size{1024, 768};
        if (covered) {
            ASSERT_TRUE(editor->presentViewController(std::make_shared<ui::ViewController>(), false));
            host.advance(1);
            ASSERT_EQ(editor->view()->superview(), nullptr);
        }
        host.screen().resize(window);
        host.layout();
        host.advance(1);
        if (covered) {
            editor->dismissViewControllerAnimated(false);
            host.layout();
            host.advance(1);
        }
        ui::View* root = editor->view().get();
        const gfx::Rect canvas =
            editor->imageEditorView->convertRectTo(editor->imageEditorView->bounds(), root);
        const gfx::Rect room =
            editor->editingAreaCenteringView->convertRectTo(editor->editingAreaCenteringView->bounds(), root);
        EXPECT_GE(canvas.minY(), editor->headerView->frame().maxY() - 1e-6);
        EXPECT_GE(canvas.minY(), room.minY() - 1e-6);
        EXPECT_LE(canvas.maxY(), room.maxY() + 1e-6);
        EXPECT_LE(canvas.maxX(), room.maxX() + 1e-6);
        EXPECT_TRUE(std::abs(canvas.width() - room.width()) < 1e-6 ||
                    std::abs(canvas.height() - room.height()) < 1e-6)
            << "the canvas fills its room on one side";
        expectNear(onCanvas(*text), textPlace);
        expectNear(onCanvas(watermark), watermarkPlace);
        // The watermark's text is set anew at its new size: its glyphs' edges may fall a pixel
        // apart, nothing more (a text 7 % too large gives 0.08).
        const auto picture = savedPicture(host, *editor);
        ASSERT_NE(picture, nullptr);
        EXPECT_LT(editor_testing::normalisedRmse(*picture, *design), 0.04);
        if (window == gfx::Size{700, 600}) host.screenshot("editor-resized-700x600");
        if (window == gfx::Size{320, 480}) host.screenshot("editor-resized-320x480");
    }
}

TEST_F(EditorScreen, APortraitPhotoIsAsHighAsTheArea) {
    auto editor = newDesign({1000, 1600});
    EXPECT_EQ(editor->imageEditorView->bounds().size, gfx::Size(563 / 1.6, 563));
    EXPECT_EQ(editor->imageEditorView->center().x, 187.5);
    host.screenshot("editor-new-design-portrait-photo");
}

TEST_F(EditorScreen, ANewDesignGetsOneDefaultElementAndOneTimer) {
    auto editor = newDesign();
    ASSERT_EQ(elements(*editor).size(), 1u);
    EXPECT_EQ(elements(*editor)[0]->slabText()->text(), "DOUBLE TAP TO EDIT TEXT");
    EXPECT_TRUE(editor->textStylesHistoryView->slabTextItemsArray.empty());
    EXPECT_EQ(visibleTabs(*editor->textSubMenuBarView),
              (std::vector<std::string>{"STYLES", "COLOR", "SHADOW", "GRADIENT", "ERASER", "3D ROTATE"}));
    EXPECT_FALSE(editor->processingStyle);
    EXPECT_FALSE(editor->firstLaunch);
    EXPECT_EQ(editor->selectedMainMenuButtonView, editor->textMainMenuButtonView);

    // A second appearance adds nothing and leaves exactly one running timer.
    const auto firstTimer = editor->autoSaveTimer;
    int saves = 0;
    editor->autoSaveHandler = [&] { ++saves; };
    editor->viewDidAppear(false);
    host.advance(1);
    EXPECT_EQ(elements(*editor).size(), 1u);
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_TRUE(editor->autoSaveTimer->isValid());
    host.advance(10);
    EXPECT_EQ(saves, 1);
}

TEST_F(EditorScreen, TabsShowTheirPanelsAndSetTheElementsModes) {
    auto editor = newDesign();
    auto& bar = *editor->textSubMenuBarView;
    const auto element = elements(*editor).at(0);

    editor->showViewAtIndex(5, bar); // ERASER
    host.advance(0.5);
    EXPECT_EQ(shownPanel(editor->textPanels()), 5);
    EXPECT_EQ(element->getDisplayMode(), SCBBaseElementView::DisplayMode::Erase);
    editor->showViewAtIndex(2, bar); // COLOR
    host.advance(0.5);
    EXPECT_EQ(shownPanel(editor->textPanels()), 2);
    EXPECT_EQ(element->getDisplayMode(), SCBBaseElementView::DisplayMode::Normal);
    editor->showViewAtIndex(6, bar); // 3D ROTATE
    host.advance(0.5);
    EXPECT_EQ(element->getDisplayMode(), SCBBaseElementView::DisplayMode::ThreeDimension);

    // GRADIENT: the first showing switches the gradient on; the second changes nothing.
    editor->showViewAtIndex(4, bar);
    host.advance(0.5);
    EXPECT_EQ(element->gradientFillOpacity(), 1);
    EXPECT_EQ(element->designData()->gradientFillOpacity, 1);
    EXPECT_TRUE(editor->beganEditing);
    EXPECT_FALSE(editor->textGradientSettingsViewFirstShown);
    element->setGradientFillOpacity(0);
    editor->showViewAtIndex(4, bar);
    host.advance(0.5);
    EXPECT_EQ(element->gradientFillOpacity(), 0);

    // Quick taps: only the newest tab's panel ends up shown.
    editor->showViewAtIndex(2, bar);
    host.advance(0.1);
    editor->showViewAtIndex(3, bar);
    host.advance(0.5);
    EXPECT_EQ(shownPanel(editor->textPanels()), 3);
}

// The text tab row scrolls under a drag wherever the drag begins, also on a tab pressed a moment
// before the pointer moves (as a mouse's press usually is), after the eraser was used: 3D ROTATE, off
// the phone's screen once HISTORY shows, comes into view, and the tab the drag began on is not
// chosen. A click on a tab still chooses it.
TEST_F(EditorScreen, TheTabRowScrollsUnderADragThatBeginsOnAHeldTab) {
    auto editor = newDesign();
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView,
                                                SCBTextStylesManager::sharedManager().getTextStyles().at(2));
    host.advance(2);
    auto& bar = *editor->textSubMenuBarView;
    ASSERT_EQ(visibleTabs(bar), (std::vector<std::string>{"HISTORY", "STYLES", "COLOR", "SHADOW", "GRADIENT",
                                                          "ERASER", "3D ROTATE"}));
    auto& input = host.screen().input();
    const ui::View* window = host.screen().window().get();
    const auto centreOf = [&](const ui::View& view) {
        return view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, window);
    };
    const auto tabs = bar.tabButtons();
    const auto& eraser = *tabs[5];
    const auto& rotate = *tabs[6];
    const auto onScreen = [&](const ui::View& tab) {
        return tab.frame().minX() >= bar.contentOffset().x &&
               tab.frame().maxX() <= bar.contentOffset().x + bar.bounds().width();
    };
    ASSERT_FALSE(onScreen(rotate));

    // ERASER clicked, and a stroke across the text.
    testing_support::mouseClick(host.screen(), centreOf(eraser));
    host.advance(1);
    ASSERT_EQ(shownPanel(editor->textPanels()), 5);
    const auto text = elements(*editor).at(0);
    ASSERT_EQ(text->getDisplayMode(), SCBBaseElementView::DisplayMode::Erase);
    const gfx::Point middle = centreOf(*text);
    input.mouseDown(middle - gfx::Point{60, 0});
    for (int step = 1; step <= 12; ++step) {
        host.advance(0.03);
        input.mouseMove(middle + gfx::Point{10.0 * step - 60, 0});
    }
    input.mouseUp(middle + gfx::Point{60, 0});
    host.advance(1);
    ASSERT_TRUE(text->hasErasing());

    // Pressed on ERASER for a third of a second, then dragged 150 points to the left.
    testing_support::heldMouseDrag(host.screen(), centreOf(eraser), {-150, 0});
    host.advance(1);
    EXPECT_GT(bar.contentOffset().x, 0);
    EXPECT_TRUE(onScreen(rotate));
    EXPECT_EQ(shownPanel(editor->textPanels()), 5) << "the drag chose no tab";

    // A click on 3D ROTATE chooses it.
    testing_support::mouseClick(host.screen(), centreOf(rotate));
    host.advance(1);
    EXPECT_EQ(shownPanel(editor->textPanels()), 6);
}

// The number the quit after a failed save compares (designFingerprint) stays while nothing changes
// and moves with every stroke of the eraser and every undo: the masks are named by their pixels,
// never by where they are in memory, which a mask made by an undo may take over from one freed.
TEST_F(EditorScreen, TheDesignsFingerprintMovesWithEveryEraseAndUndo) {
    auto editor = newDesign();
    const auto text = elements(*editor).at(0);
    text->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    text->setEraserIntesity(1);
    auto& input = host.screen().input();
    const ui::View* window = host.screen().window().get();
    const gfx::Point middle = text->convertPointTo({text->bounds().midX(), text->bounds().midY()}, window);
    const auto stroke = [&](double dy) {
        input.mouseDown(middle + gfx::Point{-60, dy});
        for (int step = 1; step <= 12; ++step) {
            host.advance(0.03);
            input.mouseMove(middle + gfx::Point{10.0 * step - 60, dy});
        }
        input.mouseUp(middle + gfx::Point{60, dy});
        host.advance(1);
    };
    const auto fingerprint = [&] {
        const std::size_t now = editor->designFingerprint();
        EXPECT_EQ(editor->designFingerprint(), now) << "nothing changed in between";
        return now;
    };
    std::vector<std::size_t> seen{fingerprint()};
    for (double dy : {-8.0, 0.0, 8.0}) {
        stroke(dy);
        seen.push_back(fingerprint());
    }
    ASSERT_TRUE(text->hasErasing());
    // Each undo makes the mask before the last stroke again, into pixels made anew.
    std::set<std::size_t> undone;
    while (text->hasErasing()) {
        text->undoLastErase();
        seen.push_back(fingerprint());
        EXPECT_TRUE(undone.insert(seen.back()).second) << "undo " << undone.size();
    }
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << i;
}

// A stroke of the eraser on a tilted text, in the window as a display shows it (each turn draws
// only what changed): while the stroke is drawn and after it, the window shows what a whole render
// of the screen shows, which is what the element's mask holds; a nudge of the tilt and back changes
// nothing; and the brush's mark goes with the touch. On the phone and the tablet layout, at the
// desktop window's scale.
class EraserOnATiltedText : public ::testing::TestWithParam<host::ScreenProfile> {
protected:
    void SetUp() override { core::RandomSource::install(std::make_shared<core::SeededRandom>(3)); }
    void TearDown() override { core::RandomSource::install(nullptr); }
};

TEST_P(EraserOnATiltedText, TheWindowShowsWhatTheMaskHoldsAndNoMarkOutlivesTheTouch) {
    EditorHost host(GetParam());
    // A canvas higher than the loupe, which then shows above the finger, and a text of large
    // letters.
    auto editor = SCBProjectEditViewController::create(photo({1000, 1600}, kSky, kSand), nullptr, {});
    host.show(editor);
    host.advance(1);
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView,
                                                SCBTextStylesManager::sharedManager().getTextStyles().at(4));
    host.advance(2);
    auto& bar = *editor->textSubMenuBarView;
    const auto text = elements(*editor).at(0);
    auto& input = host.screen().input();
    const ui::View* window = host.screen().window().get();
    const gfx::Point middle = text->convertPointTo({text->bounds().midX(), text->bounds().midY()}, window);
    const auto turn = [&](double seconds) {
        host.advance(seconds);
        host.screen().drawIfNeeded();
    };
    // The part of the window's picture around the text (set once it is tilted), as shown or drawn
    // whole.
    gfx::IntRect around;
    const auto shown = [&] { return gfx::cropImage(*host.screen().shownFrame(), around).value(); };
    const auto shownAsAWhole = [&](const char* when) {
        const gfx::ImagePtr whole = gfx::cropImage(*host.screen().snapshot().value(), around).value();
        EXPECT_EQ(testing_support::pixelsOutsideNeighbourhood(*shown(), *whole, 2), 0) << when;
    };
    // The pixels of the brush's green mark: nothing else around the text is that green.
    const auto markPixels = [&] {
        const gfx::ImagePtr frame = shown();
        int count = 0;
        for (int y = 0; y < frame->pixelHeight(); ++y) {
            const uint32_t* row = frame->row(y);
            for (int x = 0; x < frame->pixelWidth(); ++x)
                count += int(row[x] >> 8 & 255) - std::max(int(row[x] >> 16 & 255), int(row[x] & 255)) > 50;
        }
        return count;
    };
    const auto drag = [&](gfx::Point from, gfx::Point by, const std::function<void(int)>& atStep) {
        input.mouseDown(from);
        turn(0.03);
        for (int step = 1; step <= 12; ++step) {
            input.mouseMove(from + gfx::Point{by.x * step / 12, by.y * step / 12});
            turn(0.03);
            atStep(step);
        }
        input.mouseUp(from + by);
        turn(0.03);
    };

    editor->showViewAtIndex(6, bar); // 3D ROTATE
    turn(1);
    drag(middle, {90, 30}, [](int) {});
    turn(1);
    ASSERT_TRUE(text->hasThreeDimension());
    const ui::View& border = *text->borderView();
    const gfx::Rect box = border.convertRectTo(border.bounds(), window).insetBy(-20, -20);
    const double scale = GetParam().scale;
    around = gfx::IntRect::enclosing(
        {box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale});

    editor->showViewAtIndex(5, bar); // ERASER
    turn(1);
    drag(middle - gfx::Point{text->bounds().width() / 4, 0}, {text->bounds().width() / 2, 0}, [&](int step) {
        if (step != 6) return;
        shownAsAWhole("halfway through the stroke");
        EXPECT_GT(markPixels(), 0) << "the mark shows under the finger";
    });
    ASSERT_TRUE(text->hasErasing());
    shownAsAWhole("as the touch ends");
    EXPECT_EQ(markPixels(), 0) << "the mark went with the touch";
    turn(2);
    shownAsAWhole("2 s later");
    const gfx::ImagePtr afterStroke = shown();

    editor->threeDOptionsViewChangedPerspective(*editor->text3DOptionsView, 0.6);
    turn(0.1);
    editor->threeDOptionsViewChangedPerspective(*editor->text3DOptionsView, 0.5);
    turn(0.1);
    EXPECT_EQ(testing_support::pixelsOutsideNeighbourhood(*shown(), *afterStroke, 2), 0)
        << "after a nudge of the tilt and back";
}

INSTANTIATE_TEST_SUITE_P(Layouts, EraserOnATiltedText,
                         ::testing::Values(host::ScreenProfile{{375, 812}, 1, core::Idiom::Phone, {}},
                                           host::ScreenProfile{{768, 1024}, 1, core::Idiom::Pad, {}}),
                         [](const auto& info) {
                             return info.param.idiom == core::Idiom::Pad ? "Tablet" : "Phone";
                         });

TEST_F(EditorScreen, SectionsChooseWhoTakesTheCanvasTouches) {
    auto editor = newDesign();
    editor->mainMenuButtonViewCalledGestureRecognizer(*editor->watermarkMainMenuButtonView);
    host.advance(0.6);
    EXPECT_EQ(editor->watermarkMenuOptionsView->alpha(), 1);
    EXPECT_EQ(editor->textMenuOptionsView->alpha(), 0);
    EXPECT_FALSE(elements(*editor).at(0)->isUserInteractionEnabled());
    editor->mainMenuButtonViewCalledGestureRecognizer(*editor->backgroundMainMenuButtonView);
    editor->mainMenuButtonViewCalledGestureRecognizer(*editor->textMainMenuButtonView);
    host.advance(0.6);
    EXPECT_EQ(editor->textMenuOptionsView->alpha(), 1);
    EXPECT_EQ(editor->backgroundMenuOptionsView->alpha(), 0);
    EXPECT_TRUE(elements(*editor).at(0)->isUserInteractionEnabled());
}

TEST_F(EditorScreen, AStyleTapRedrawsTheElementOnceAtATime) {
    auto editor = newDesign();
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(2));
    // A second tap while the first drawing fades in is dropped.
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(3));
    EXPECT_TRUE(editor->processingStyle);
    host.advance(2);
    EXPECT_FALSE(editor->processingStyle);
    ASSERT_EQ(elements(*editor).size(), 1u);
    EXPECT_EQ(elements(*editor)[0]->slabText()->textStyle, styles.at(2));
    ASSERT_EQ(editor->textStylesHistoryView->slabTextItemsArray.size(), 1u);
    EXPECT_TRUE(editor->textStylesHistoryView->slabTextItemsArray[0]->snapshotImage);
    EXPECT_EQ(visibleTabs(*editor->textSubMenuBarView).front(), "HISTORY");
    EXPECT_TRUE(editor->beganEditing);
}

TEST_F(EditorScreen, AStyleTapsHistoryItemComesInTheTurnAfterTheTap) {
    auto editor = newDesign();
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView,
                                                SCBTextStylesManager::sharedManager().getTextStyles().at(2));
    const auto& history = editor->textStylesHistoryView->slabTextItemsArray;
    // The tap's turn (its frame) holds the new element only.
    core::RunLoop::main().runUntilIdle();
    ASSERT_EQ(elements(*editor).size(), 1u);
    EXPECT_TRUE(history.empty());
    core::RunLoop::main().runUntilIdle();
    ASSERT_EQ(history.size(), 1u);
    // The picture: the element's text drawn black at 0.3 of its size.
    const gfx::ImagePtr& picture = history[0]->snapshotImage;
    ASSERT_TRUE(picture);
    const double scale = core::SystemInfo::shared().screenScale();
    EXPECT_NEAR(picture->pixelWidth(), 0.3 * scale * elements(*editor)[0]->bounds().width(), 1);
    int ink = 0, coloured = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x) {
            const uint32_t pixel = picture->row(y)[x];
            ink += (pixel >> 24) > 0;
            coloured += (pixel & 0xffffffu) != 0;
        }
    EXPECT_GT(ink, picture->pixelWidth() * picture->pixelHeight() / 50);
    EXPECT_EQ(coloured, 0);
}

TEST_F(EditorScreen, DeletingAnElementMidFadeClearsTheDrawingGuard) {
    auto editor = newDesign();
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView,
                                                SCBTextStylesManager::sharedManager().getTextStyles().at(1));
    host.advance(0.05);
    editor->imageEditorView->removeSelectedSlabTextElementView();
    editor->imageEditorViewSlabTextElementViewRemoved(*editor->imageEditorView);
    host.advance(2);
    EXPECT_FALSE(editor->processingStyle);
    // With no element left only STYLES stays, after HISTORY.
    EXPECT_EQ(visibleTabs(*editor->textSubMenuBarView), (std::vector<std::string>{"HISTORY", "STYLES"}));
    EXPECT_EQ(shownPanel(editor->textPanels()), 1);

    // A style tapped now adds an element in that style.
    const auto style = SCBTextStylesManager::sharedManager().getTextStyles().at(4);
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, style);
    host.advance(2);
    ASSERT_EQ(elements(*editor).size(), 1u);
    EXPECT_EQ(elements(*editor)[0]->slabText()->textStyle, style);
}

TEST_F(EditorScreen, AnEditedTextIsCleanedAndRedrawnInTheRecordsStyle) {
    auto editor = newDesign();
    // A double tap opens the text entry on the element's text.
    editor->imageEditorViewElementViewDoubledTapped(*editor->imageEditorView, *elements(*editor).at(0));
    host.advance(1);
    auto* entry = dynamic_cast<SCBEditTextViewController*>(editor->presentedViewController());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, "DOUBLE TAP TO EDIT TEXT");
    editor->dismissViewControllerAnimated(false);
    host.advance(1);

    editor->editTextViewControllerDismissedWithText(*SCBEditTextViewController::create("", nullptr),
                                                    "  hello   world \n");
    host.advance(2);
    ASSERT_EQ(elements(*editor).size(), 1u);
    EXPECT_EQ(elements(*editor)[0]->slabText()->text(), "hello world");
    EXPECT_EQ(elements(*editor)[0]->designData()->text, "hello world");
    // Only white space leaves the element as it is.
    editor->editTextViewControllerDismissedWithText(*SCBEditTextViewController::create("", nullptr), " \t ");
    host.advance(2);
    EXPECT_EQ(elements(*editor)[0]->slabText()->text(), "hello world");
}

// A text edit redraws in the style the record names: the last one chosen from the list, even when
// it was tapped while another drawing faded in, and not the style of a history item shown since.
TEST_F(EditorScreen, AnEditedTextTakesTheLastStyleChosenFromTheList) {
    auto editor = newDesign();
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    auto edit = [&](const char* text) {
        editor->editTextViewControllerDismissedWithText(*SCBEditTextViewController::create("", nullptr),
                                                        text);
        host.advance(2);
        ASSERT_EQ(elements(*editor).size(), 1u);
        EXPECT_EQ(elements(*editor)[0]->slabText()->text(), text);
    };
    auto shownStyle = [&] { return elements(*editor).at(0)->slabText()->textStyle->name; };

    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(2));
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(3));
    host.advance(2);
    EXPECT_EQ(shownStyle(), styles.at(2)->name); // the second tap drew nothing
    edit("the tapped style comes with the text");
    EXPECT_EQ(shownStyle(), styles.at(3)->name);

    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(4));
    host.advance(2);
    const auto& history = editor->textStylesHistoryView->slabTextItemsArray;
    const auto old = std::find_if(history.begin(), history.end(), [&](const auto& item) {
        return item->textStyle->name == styles.at(2)->name;
    });
    ASSERT_NE(old, history.end());
    editor->textStylesHistoryViewSelectedStyleItem(*editor->textStylesHistoryView, *old);
    host.advance(2);
    EXPECT_EQ(shownStyle(), styles.at(2)->name);
    edit("and the list's style after a history pick");
    EXPECT_EQ(shownStyle(), styles.at(4)->name);
}

// An edit accepted while a drawing still fades in (a style tapped a moment before, or a long text's
// many lines) is drawn: that drawing comes to rest at once, and the typed text is not dropped as a
// style tapped meanwhile is.
TEST_F(EditorScreen, AnEditAcceptedWhileADrawingFadesInIsDrawn) {
    auto editor = newDesign();
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(2));
    host.advance(0.05);
    ASSERT_TRUE(editor->processingStyle);
    EXPECT_TRUE(editor->editTextViewControllerDismissedWithText(
        *SCBEditTextViewController::create("", nullptr), "typed while the style faded in"));
    host.advance(2);
    ASSERT_EQ(elements(*editor).size(), 1u);
    EXPECT_EQ(elements(*editor)[0]->slabText()->text(), "typed while the style faded in");
    EXPECT_EQ(elements(*editor)[0]->slabText()->textStyle->name, styles.at(2)->name);
    EXPECT_FALSE(editor->processingStyle);
}

// The editor on the tablet layout, where the boxes are widest.
class TabletEditorScreen : public ::testing::Test {
protected:
    EditorHost host{host::ScreenProfile::tablet()};
};

// A design at its room limit: texts added with + until the editor declines the next one, then texts
// edited as a user does (double tap, CLEAR TEXT, a sentence typed, DONE) until the editor declines
// one, as it does a new drawing that takes more room than the one it replaces. The text entry stays
// open with the text as typed and the keyboard on it, the editor says why, and the element keeps
// its text; CANCEL then leaves it so.
TEST_F(TabletEditorScreen, AnEditTheDesignHasNoRoomForKeepsTheTypedText) {
    auto editor = SCBProjectEditViewController::create(photo({1200, 1200}, kSky, kSand), nullptr, {});
    host.show(editor);
    host.advance(1);
    const auto noRoom = [] {
        return ui::ProgressHUD::isVisible() && ui::ProgressHUD::shared()->statusLabel()->text().find(
                                                   "There is no room for this text") != std::string::npos;
    };
    std::size_t count = elements(*editor).size();
    for (int added = 0; added < 120 && !noRoom(); ++added) {
        editor->tappedHeaderLogoButton();
        host.advance(0.5);
        count = elements(*editor).size();
    }
    ASSERT_TRUE(noRoom());
    ui::ProgressHUD::dismiss();
    host.advance(1);

    const char* sentences[] = {
        "Sunny mornings by the lake with friends and a long walk home",
        "The long road home under a pale sky, past the fields and the old mill, where the river "
        "bends twice before it meets the sea",
        "Bright lights over the harbour tonight",
        "We kept the small garden for the bees, the birds and the slow afternoons of late summer",
    };
    for (int edit = 0; edit < 40; ++edit) {
        SCOPED_TRACE("edit " + std::to_string(edit));
        auto element = editor->selectedSlabTextElementView();
        ASSERT_NE(element, nullptr);
        const std::string shown = element->slabText()->text();
        editor->imageEditorViewElementViewDoubledTapped(*editor->imageEditorView, *element);
        host.advance(1);
        ASSERT_NE(editor->presentedViewController(), nullptr);
        auto entry = std::dynamic_pointer_cast<SCBEditTextViewController>(
            editor->presentedViewController()->shared_from_this());
        ASSERT_NE(entry, nullptr);
        entry->deleteTextButtonTapped();
        const std::string typed = sentences[edit % std::size(sentences)];
        host.screen().input().textInput(typed);
        ASSERT_EQ(entry->textTextView->text(), typed);
        entry->doneButtonTapped();
        host.advance(1);
        if (!noRoom()) {
            // Taken: the entry has closed, and the new drawing fades in.
            ASSERT_EQ(editor->presentedViewController(), nullptr);
            host.advance(3);
            continue;
        }
        EXPECT_EQ(editor->presentedViewController(), entry.get());
        EXPECT_EQ(entry->textTextView->text(), typed);
        EXPECT_TRUE(entry->textTextView->isFirstResponder());
        EXPECT_EQ(editor->selectedSlabTextElementView(), element);
        EXPECT_EQ(element->slabText()->text(), shown);
        EXPECT_EQ(elements(*editor).size(), count);
        entry->cancelButtonTapped();
        host.advance(1);
        EXPECT_EQ(editor->presentedViewController(), nullptr);
        EXPECT_EQ(element->slabText()->text(), shown);
        ui::ProgressHUD::dismiss();
        host.advance(1);
        return;
    }
    FAIL() << "no edit was declined";
}

// The first stroke of the eraser on a text gives it a mask of its own beside the mask as made,
// which a design opened again holds too: where that would take the design past what a design may
// hold, the stroke is declined with the reason and the text stays as it was; with room made (a text
// deleted), the same stroke erases. (Erasing took the design past what the next Edit opened.)
TEST_F(TabletEditorScreen, AFirstEraseStrokeThatTakesTheDesignPastItsRoomIsDeclined) {
    auto editor = SCBProjectEditViewController::create(photo({1200, 1200}, kSky, kSand), nullptr, {});
    host.show(editor);
    host.advance(1);
    for (int added = 0; added < 120 && !ui::ProgressHUD::isVisible(); ++added) {
        editor->tappedHeaderLogoButton();
        host.advance(0.5);
    }
    ASSERT_TRUE(ui::ProgressHUD::isVisible());
    ui::ProgressHUD::dismiss();
    host.advance(1);
    std::uint64_t cost = 0;
    for (const auto& element : elements(*editor))
        cost += SCBProjectLimits::cost(*element);
    auto text = editor->selectedSlabTextElementView();
    ASSERT_NE(text, nullptr);
    ASSERT_GT(cost + SCBProjectLimits::erasingCost(*text), SCBProjectLimits::kDesignBudget);

    for (const auto& element : elements(*editor))
        element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    text->setEraserIntesity(1);
    auto& input = host.screen().input();
    const ui::View* window = host.screen().window().get();
    const auto stroke = [&] {
        const gfx::Point middle =
            text->convertPointTo({text->bounds().midX(), text->bounds().midY()}, window);
        input.mouseDown(middle + gfx::Point{-60, 0});
        for (int step = 1; step <= 12; ++step) {
            host.advance(0.03);
            input.mouseMove(middle + gfx::Point{10.0 * step - 60, 0});
        }
        input.mouseUp(middle + gfx::Point{60, 0});
        host.advance(1);
    };
    const gfx::ImagePtr made = text->eraseMaskImage();
    ASSERT_TRUE(made);
    stroke();
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    const std::string said = ui::ProgressHUD::shared()->statusLabel()->text();
    EXPECT_NE(said.find("There is no room to erase this text"), std::string::npos) << said;
    EXPECT_EQ(text->eraser().liveMask(), made) << "erased";
    EXPECT_FALSE(text->hasErasing());
    ui::ProgressHUD::dismiss();
    host.advance(1);

    // Another text deleted: room for the erased mask.
    for (const auto& element : elements(*editor))
        if (element != text) {
            element->removeFromSuperview();
            break;
        }
    stroke();
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
    EXPECT_NE(text->eraser().liveMask(), made);
    EXPECT_TRUE(text->hasErasing());
}

TEST_F(EditorScreen, TheAddButtonAddsADefaultElementBesideTheOthers) {
    auto editor = newDesign();
    editor->tappedHeaderLogoButton();
    host.advance(2);
    const auto all = elements(*editor);
    ASSERT_EQ(all.size(), 2u);
    // Never placed: centred in the element layer.
    const gfx::Rect layer = editor->imageEditorView->elementsView()->bounds();
    EXPECT_EQ(all[1]->center(), gfx::Point(layer.midX(), layer.midY()));
    EXPECT_EQ(editor->textStylesHistoryView->slabTextItemsArray.size(), 1u);
}

} // namespace

namespace {

// The whole road under the offscreen host, for the eye: an image opened with its default text,
// three style taps, a text edit, then every tab of every section.
TEST_F(EditorScreen, EndToEndScreenshots) {
    auto editor = newDesign({1600, 1200});
    host.screenshot("editor-e2e-01-default-text");
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    for (std::size_t tap = 0; tap < 3; ++tap) {
        editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(5 + 7 * tap));
        host.advance(2);
        host.screenshot("editor-e2e-0" + std::to_string(2 + tap) + "-style-tap");
    }
    EXPECT_EQ(editor->textStylesHistoryView->slabTextItemsArray.size(), 3u);
    editor->editTextViewControllerDismissedWithText(*SCBEditTextViewController::create("", nullptr),
                                                    "Sunny days\nahead");
    host.advance(2);
    host.screenshot("editor-e2e-05-text-edit");

    const std::pair<SCBMainMenuButtonViewPtr, SCBSubMenuBarViewPtr> sections[] = {
        {editor->textMainMenuButtonView, editor->textSubMenuBarView},
        {editor->backgroundMainMenuButtonView, editor->backgroundSubMenuBarView},
        {editor->watermarkMainMenuButtonView, editor->watermarkSubMenuBarView}};
    const char* names[] = {"text", "background", "watermark"};
    for (int s = 0; s < 3; ++s) {
        editor->mainMenuButtonViewCalledGestureRecognizer(*sections[s].first);
        host.advance(0.6);
        const auto& bar = *sections[s].second;
        const std::size_t count = std::max<std::size_t>(bar.items().size(), 1);
        for (std::size_t i = 0; i < count; ++i) {
            editor->showViewAtIndex(std::int64_t(i), *sections[s].second);
            host.advance(0.5);
            host.screenshot(std::string("editor-e2e-") + names[s] + "-tab-" + std::to_string(i));
        }
    }
}

} // namespace

namespace {

TEST_F(EditorScreen, ASavedProjectIsRestoredWithItsPanelsSeeded) {
    auto project = std::make_shared<SCBProject>();
    project->backgroundImage = photo({1200, 1600}, kSky, kSand);
    project->dimensions = {1200, 1600};
    project->sharedObject = std::make_shared<SCBSharedObject>();
    project->backgroundImageBrightness = 0.2;
    project->backgroundImageContrast = -0.1;
    project->backgroundImageSaturation = 0.3;
    project->backgroundImageVignette = 0.25;
    project->backgroundImageBlur = -0.2;
    project->backgroundZoomScale = 500.0 / 1600;
    project->overlayIntensity = 0.4;
    project->filterIntensity = 0.6;
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    const auto savedMask = *gfx::solidColorImage({250, 250}, gfx::Color::white());
    for (int i : {3, 6}) {
        auto design = SCBTextElementDesign::createDefault(project->backgroundImage);
        design->scale = 0.5;
        design->position = {30.0 * i, 40.0 * i};
        design->eraseMaskImage = savedMask;
        auto slab = std::make_shared<SCBSlabText>(styles.at(i), "SAVED TEXT", 250, design->colors, false);
        project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(slab, design));
    }
    project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(nullptr, nullptr));

    auto editor = SCBProjectEditViewController::createWithProject(project, {});
    host.show(editor);
    host.advance(1);
    host.screenshot("editor-restored-project");

    const auto& image = *editor->imageEditorView->mainImageView();
    EXPECT_DOUBLE_EQ(image.brightness(), 0.1);
    EXPECT_DOUBLE_EQ(image.contrast(), 0.9);
    EXPECT_DOUBLE_EQ(image.saturation(), 1.3);
    EXPECT_DOUBLE_EQ(image.vignette(), 1);
    EXPECT_DOUBLE_EQ(image.blur(), 10);
    EXPECT_FLOAT_EQ(editor->adjustmentsView->brightnessValue, 0.2f);
    EXPECT_FLOAT_EQ(editor->adjustmentsView->intensitySlider->value(), 0.2f);
    EXPECT_FLOAT_EQ(editor->overlaysListView->intensitySlider->value(), 0.4f);
    EXPECT_FLOAT_EQ(editor->filtersListView->intensitySlider->value(), 0.6f);

    // The two items in their order, kept at their saved scale and place; the broken one is left out.
    const auto restored = elements(*editor);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0]->slabText()->textStyle, styles.at(3));
    EXPECT_EQ(restored[1]->slabText()->textStyle, styles.at(6));
    EXPECT_DOUBLE_EQ(restored[0]->scale(), 0.5);
    EXPECT_EQ(restored[1]->center(), gfx::Point(180, 240));
    EXPECT_FALSE(editor->processingStyle);
    EXPECT_TRUE(editor->textStylesHistoryView->slabTextItemsArray.empty());
    // A restored element keeps its erase mask; re-styled, it starts without erasing.
    EXPECT_EQ(restored[1]->eraseMaskImage(), savedMask);
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, styles.at(2));
    host.advance(2);
    ASSERT_EQ(elements(*editor).size(), 2u);
    EXPECT_EQ(elements(*editor)[1]->slabText()->textStyle, styles.at(2));
    EXPECT_NE(elements(*editor)[1]->eraseMaskImage(), savedMask);
    EXPECT_FALSE(elements(*editor)[1]->hasErasing());
}

} // namespace

namespace {

TEST_F(EditorScreen, ABadgeTakesTheFirstOfSeveralColoursOrStandsAgainstOne) {
    auto editor = newDesign();
    editor->textStylesListViewSelectedTextStyle(
        *editor->textStylesListView,
        SCBTextStylesManager::sharedManager().getTextStyleWithName(std::string("Badges")));
    host.advance(2);
    const auto element = elements(*editor).at(0);
    ASSERT_TRUE(element->slabText()->badge);
    const gfx::Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    editor->setElementViewColors({red, green, blue});
    EXPECT_EQ(element->badgeColor(), red);
    EXPECT_EQ(element->colors(), (std::vector<gfx::Color>{green, blue}));
    if (!element->slabText()->badge->emptyCircle) {
        editor->setElementViewColors({gfx::Color(0.9, 0.9, 0.9)});
        EXPECT_EQ(element->badgeColor(), gfx::Color::black());
        editor->setElementViewColors({gfx::Color(0.2, 0.2, 0.2)});
        EXPECT_EQ(element->badgeColor(), gfx::Color::white());
    } else {
        editor->setElementViewColors({green});
        EXPECT_EQ(element->badgeColor(), green);
    }
}

TEST_F(EditorScreen, ATextHandedOverWhileOpenBecomesANewElement) {
    auto editor = newDesign();
    core::UserDefaults::standard().setObject(core::Value("  Hello  from   elsewhere "),
                                             kSCBInputTextDefaultsKey);
    core::NotificationCenter::defaultCenter().post(kSCBInputTextNotification);
    host.advance(2);
    const auto all = elements(*editor);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->slabText()->text(), "Hello from elsewhere");
    EXPECT_FALSE(core::UserDefaults::standard().has(kSCBInputTextDefaultsKey));
    EXPECT_TRUE(editor->beganEditing);
    // Nothing waiting: nothing is added.
    core::NotificationCenter::defaultCenter().post(kSCBInputTextNotification);
    host.advance(2);
    EXPECT_EQ(elements(*editor).size(), 2u);
}

} // namespace
