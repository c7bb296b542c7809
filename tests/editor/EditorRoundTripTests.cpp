// One design worked on through every panel of the text and background menus, closed with BACK and
// opened again: the stored design, the canvas and a second save of the reopened design all match
// what was made. (The watermark is the watermark store's, not the design's; it shows on every design
// opened again as on the one it was made on.)

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "Views/ImageEditorView/SCBWatermarkElementsView.h"
#include "content/SCBOverlay.h"
#include "editor/SCBEditTextViewController.h"
#include "editor/SCBProjectLimits.h"
#include "foundation/SCBButton.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBFilter.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBColorPickerView.h"
#include "panels/SCBColorSettingsView.h"
#include "panels/SCBGradientSettingsView.h"
#include "panels/SCBShadow.h"
#include "panels/SCBTextStylesListView.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/Random.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/ScreenSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

using editor_testing::EditorHost;
using editor_testing::normalisedRmse;
using editor_testing::photo;

class EditorRoundTrip : public ::testing::Test {
protected:
    EditorRoundTrip() { editor_testing::registerProjectArchiveClasses(); }
    explicit EditorRoundTrip(const host::ScreenProfile& profile)
        : host(profile) {
        editor_testing::registerProjectArchiveClasses();
    }
    // The project read back whole, with its two picture files, as the home screen opens it.
    SCBProjectPtr load(const std::string& id) {
        auto project = SCBProjectsManager::loadProjectWithID(id);
        EXPECT_TRUE(project.ok());
        if (!project.ok()) return nullptr;
        (*project)->backgroundImage = SCBProjectsManager::getBackgroundImageWithProjectID(id);
        (*project)->thumbnailImage = SCBProjectsManager::getThumbnailImageWithProjectID(id);
        return *project;
    }
    // The canvas as drawn, without the selection's frame and handles.
    gfx::ImagePtr canvasPixels(SCBProjectEditViewController& editor) {
        for (const auto& view : editor.imageEditorView->elementsView()->subviews())
            if (auto element = std::dynamic_pointer_cast<SCBBaseElementView>(view))
                element->setSelected(false);
        host.layout();
        const auto& canvas = *editor.imageEditorView;
        return getSnapshotWithSize(canvas, canvas.bounds().size, 2, true);
    }

    // BACK saves the design with a thumbnail and closes the editor: the project it reported, read
    // back whole.
    SCBProjectPtr closeWithBack(SCBProjectEditViewController& editor) {
        editor.tappedBackButton();
        host.settleSaves();
        ui::ProgressHUD::dismiss();
        EXPECT_FALSE(receiver->told.empty());
        return receiver->told.empty() ? nullptr : load(receiver->told.back()->projectID);
    }
    // The canvas of a design opened again is the one it was made on. The text is laid out again
    // from the stored instance, its edges a fraction of a pixel from where they were; with some
    // styles a few edge pixels move further (up to 14 seen in 40 runs, where a lost shadow puts some
    // 30000 outside): at most 1 in 2000 may.
    static void expectSameCanvas(const gfx::ImagePtr& before, const gfx::ImagePtr& after) {
        ASSERT_TRUE(before && after);
        const int outside = testing_support::pixelsOutsideNeighbourhood(*before, *after, 3);
        EXPECT_GE(outside, 0) << "the canvas changed size";
        EXPECT_LE(outside, before->pixelWidth() * before->pixelHeight() / 2000);
    }

    // A design made in `style` through every panel, closed with BACK and opened again.
    void changeEveryPanelCloseAndReopen(const SCBSlabTextStylePtr& style);

    EditorHost host;
    std::shared_ptr<editor_testing::SavedProjects> receiver =
        std::make_shared<editor_testing::SavedProjects>();
};

void expectSameColor(const std::optional<gfx::Color>& a, const std::optional<gfx::Color>& b,
                     const char* what) {
    ASSERT_EQ(a.has_value(), b.has_value()) << what;
    if (a) EXPECT_EQ(*a, *b) << what;
}

void expectSameDesign(const SCBSlabTextElementViewDesignData& a, const SCBSlabTextElementViewDesignData& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_DOUBLE_EQ(a.opacity, b.opacity);
    EXPECT_NEAR(a.scale, b.scale, 1e-6);
    EXPECT_NEAR(a.position.x, b.position.x, 1e-6);
    EXPECT_NEAR(a.position.y, b.position.y, 1e-6);
    EXPECT_DOUBLE_EQ(a.rotationAngle, b.rotationAngle);
    EXPECT_DOUBLE_EQ(a.shadowOpacity, b.shadowOpacity);
    expectSameColor(a.shadowColor, b.shadowColor, "shadow colour");
    EXPECT_EQ(a.shadowOffset, b.shadowOffset);
    EXPECT_DOUBLE_EQ(a.shadowBlurRadius, b.shadowBlurRadius);
    EXPECT_DOUBLE_EQ(a.gradientFillOpacity, b.gradientFillOpacity);
    EXPECT_EQ(a.gradientReferencePoints, b.gradientReferencePoints);
    expectSameColor(a.gradientStartColor, b.gradientStartColor, "gradient start");
    expectSameColor(a.gradientEndColor, b.gradientEndColor, "gradient end");
    EXPECT_DOUBLE_EQ(a.eraserSize, b.eraserSize);
    EXPECT_DOUBLE_EQ(a.eraserIntensity, b.eraserIntensity);
    ASSERT_EQ(bool(a.eraseMaskImage), bool(b.eraseMaskImage));
    if (a.eraseMaskImage) {
        // Stored as pixels: what the mask covers is the element's size.
        EXPECT_EQ(a.eraseMaskImage->pixelWidth(), b.eraseMaskImage->pixelWidth());
        EXPECT_EQ(a.eraseMaskImage->pixelHeight(), b.eraseMaskImage->pixelHeight());
    }
    EXPECT_DOUBLE_EQ(a.threeDRotateAngleForX, b.threeDRotateAngleForX);
    EXPECT_DOUBLE_EQ(a.threeDRotateAngleForY, b.threeDRotateAngleForY);
    EXPECT_DOUBLE_EQ(a.threeDPerspectiveValue, b.threeDPerspectiveValue);
}

void expectSameProject(const SCBProject& a, const SCBProject& b) {
    EXPECT_EQ(a.sharedObject->overlayName, b.sharedObject->overlayName);
    EXPECT_EQ(a.sharedObject->filterName, b.sharedObject->filterName);
    EXPECT_EQ(a.dimensions, b.dimensions);
    ASSERT_TRUE(a.backgroundImage && b.backgroundImage);
    EXPECT_EQ(a.backgroundImage->size(), b.backgroundImage->size());
    EXPECT_NEAR(a.backgroundPositioningOffset.x, b.backgroundPositioningOffset.x, 1e-6);
    EXPECT_NEAR(a.backgroundPositioningOffset.y, b.backgroundPositioningOffset.y, 1e-6);
    EXPECT_DOUBLE_EQ(a.backgroundZoomScale, b.backgroundZoomScale);
    EXPECT_DOUBLE_EQ(a.backgroundImageBrightness, b.backgroundImageBrightness);
    EXPECT_DOUBLE_EQ(a.backgroundImageExposure, b.backgroundImageExposure);
    EXPECT_DOUBLE_EQ(a.backgroundImageContrast, b.backgroundImageContrast);
    EXPECT_DOUBLE_EQ(a.backgroundImageVibrancy, b.backgroundImageVibrancy);
    EXPECT_DOUBLE_EQ(a.backgroundImageSaturation, b.backgroundImageSaturation);
    EXPECT_DOUBLE_EQ(a.backgroundImageVignette, b.backgroundImageVignette);
    EXPECT_DOUBLE_EQ(a.backgroundImageBlur, b.backgroundImageBlur);
    ASSERT_TRUE(a.overlay && b.overlay);
    EXPECT_EQ(a.overlay->overlayID, b.overlay->overlayID);
    EXPECT_EQ(a.overlay->blendMode, b.overlay->blendMode);
    EXPECT_DOUBLE_EQ(a.overlayIntensity, b.overlayIntensity);
    ASSERT_TRUE(a.filter && b.filter);
    EXPECT_EQ(a.filter->objectId, b.filter->objectId);
    EXPECT_DOUBLE_EQ(a.filter->saturation, b.filter->saturation);
    EXPECT_DOUBLE_EQ(a.filterIntensity, b.filterIntensity);
    ASSERT_EQ(a.slabTextItems.size(), b.slabTextItems.size());
    for (size_t i = 0; i < a.slabTextItems.size(); ++i) {
        SCOPED_TRACE("text item " + std::to_string(i));
        ASSERT_TRUE(a.slabTextItems[i]->designData && b.slabTextItems[i]->designData);
        expectSameDesign(*a.slabTextItems[i]->designData, *b.slabTextItems[i]->designData);
    }
}

void EditorRoundTrip::changeEveryPanelCloseAndReopen(const SCBSlabTextStylePtr& style) {
    auto editor =
        SCBProjectEditViewController::create(photo({1200, 800}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1}),
                                             std::make_shared<SCBSharedObject>(), receiver);
    host.show(editor);
    host.advance(1);
    auto& e = *editor;

    // Text menu, on a second element: a style, a two-colour entry, the opacity, a shadow, a gradient
    // with both ends picked, the eraser and the perspective.
    e.tappedHeaderLogoButton();
    host.advance(1);
    e.textStylesListViewSelectedTextStyle(*e.textStylesListView, style);
    host.advance(1);
    ASSERT_EQ(e.imageEditorView->elementsView()->subviews().size(), 2u);
    e.colorSettingsViewSelectedColor(*e.textColorSettingsView, {{0.9, 0.1, 0.1, 1}, {0.1, 0.1, 0.9, 1}});
    e.colorSettingsViewChangedOpacity(*e.textColorSettingsView, 0.75);
    auto shadow = std::make_shared<SCBShadow>();
    shadow->shadowColor = gfx::Color{0, 0.5, 0, 1};
    shadow->shadowOffset = {3, -4};
    shadow->shadowBlurRadius = 6;
    e.shadowSettingsViewSelectedShadow(*e.textShadowSettingsView, shadow, 0.5);
    e.gradientSettingsViewChangedGradientOpacity(*e.textGradientSettingsView, 1);
    e.gradientSettingsViewStartReferencePoint(*e.textGradientSettingsView, {0.25, 0}, {0.75, 1});
    e.gradientSettingsViewPickedColorType(*e.textGradientSettingsView, 1);
    e.colorPickerViewPickedColor(*e.colorPickerView, {1, 0.5, 0, 1});
    e.gradientSettingsViewPickedColorType(*e.textGradientSettingsView, 2);
    e.colorPickerViewPickedColor(*e.colorPickerView, {0.5, 0, 1, 1});
    e.colorPickerViewClosedWithColor(*e.colorPickerView, gfx::Color{0.5, 0, 1, 1});
    e.eraserOptionsViewChangedSize(*e.textEraserOptionsView, 40, 0.5);
    e.threeDOptionsViewChangedPerspective(*e.text3DOptionsView, 0.25);

    // Background menu: an overlay and a look at their intensities, and every adjustment through
    // the panel's own option buttons and slider.
    auto overlay = std::make_shared<SCBOverlay>("7", "Dust", nullptr);
    overlay->overlayItem =
        std::make_shared<SCBOverlayItem>(photo({600, 400}, {1, 1, 1, 1}, {0, 0, 0, 1}), SCBBlendModeScreen);
    e.overlaysListViewSelectedOverlay(*e.overlaysListView, overlay);
    e.overlaysListViewChangedIntensity(*e.overlaysListView, 0.625);
    auto filter = std::make_shared<SCBFilter>();
    filter->objectId = "3";
    filter->name = "Warm";
    filter->brightness = 0.05;
    filter->contrast = 1.1;
    filter->saturation = 1.25;
    e.filtersListViewSelectedFilter(*e.filtersListView, filter);
    e.filtersListViewChangedIntensity(*e.filtersListView, 0.875);
    const float adjustments[] = {0.25f, -0.125f, 0.375f, -0.25f, 0.125f, 0.5f, -0.5f};
    for (int option = 0; option < SCBAdjustmentsView::kOptionCount; ++option) {
        e.adjustmentsView->tappedOptionButton(*e.adjustmentsView->optionButtons[size_t(option)]);
        e.adjustmentsView->intensitySlider->setValue(adjustments[option]);
        e.adjustmentsView->changedValueOfSlider();
    }
    EXPECT_EQ(e.imageEditorView->mainImageView()->blur(), 25);
    host.advance(1);
    const auto before = canvasPixels(e);

    // BACK saves with a thumbnail and closes.
    e.tappedBackButton();
    host.settleSaves();
    ui::ProgressHUD::dismiss();
    ASSERT_FALSE(receiver->told.empty());
    const SCBProjectPtr made = receiver->told.back();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->backgroundImageVignette, 0.5);
    EXPECT_EQ(made->sharedObject->filterName, "Warm");
    const auto& edited = *made->slabTextItems.back()->designData;
    EXPECT_EQ(edited.gradientStartColor, (gfx::Color{1, 0.5, 0, 1}));
    EXPECT_EQ(edited.threeDPerspectiveValue, 0.25);
    EXPECT_EQ(edited.shadowOffset, (gfx::Size{3, -4}));
    auto stored = load(made->projectID);
    ASSERT_NE(stored, nullptr);
    {
        SCOPED_TRACE("stored");
        expectSameProject(*made, *stored);
    }

    // Opened again: the same canvas, and saved once more, the same design.
    receiver->told.clear();
    auto reopened = SCBProjectEditViewController::createWithProject(stored, receiver);
    host.show(reopened);
    host.advance(2);
    expectSameCanvas(before, canvasPixels(*reopened));
    host.screenshot("editor_reopened_design");
    reopened->saveCurrentDesignAsProjectUpdatingThumbnail(false, nullptr);
    host.settleSaves();
    auto again = load(made->projectID);
    ASSERT_NE(again, nullptr);
    SCOPED_TRACE("saved again");
    expectSameProject(*stored, *again);
}

TEST_F(EditorRoundTrip, EveryPanelsChangeSurvivesClosingAndReopening) {
    auto& manager = SCBTextStylesManager::sharedManager();
    const auto& styles = manager.allPresets();
    ASSERT_GT(styles.size(), 5u);
    // "Stripes" sets its border box inside the element's edge, so its shadow and its gradient fill
    // reach past the box.
    for (const auto& style : {styles[5], manager.getTextStyleWithName("Stripes")}) {
        ASSERT_NE(style, nullptr);
        SCOPED_TRACE(style->name);
        receiver->told.clear();
        changeEveryPanelCloseAndReopen(style);
    }
}

// A design opened again shows its own style in the strip, selected and scrolled into view, and the
// gradient panel turned to its direction and split, so that the next move of either control starts
// from the gradient the text shows.
TEST_F(EditorRoundTrip, AReopenedDesignShowsItsStyleAndGradientDirection) {
    auto editor =
        SCBProjectEditViewController::create(photo({1200, 800}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1}),
                                             std::make_shared<SCBSharedObject>(), receiver);
    host.show(editor);
    host.advance(2);
    auto& list = *editor->textStylesListView;
    ASSERT_GT(list.styleButtons().size(), 12u);
    auto& chosen = *list.styleButtons()[12];
    list.styleButtonTapped(chosen);
    host.advance(2);
    const std::string styleName = chosen.textStyle()->name;
    auto& gradient = *editor->textGradientSettingsView;
    editor->subMenuBarViewSelectedItemAtIndex(*editor->textSubMenuBarView, 4);
    host.advance(1);
    auto& bar = *gradient.gradientColorPickerView;
    bar.setColorButtonsWidthWithXPosition(0.7 * bar.bounds().width());
    gradient.directionSlider->setValue(120);
    gradient.changedValueOfSlider();
    const float split = bar.sliderValue;
    ASSERT_NEAR(split, 0.9, 1e-5);
    const auto points = editor->selectedSlabTextElementView()->designData()->gradientReferencePoints;
    ASSERT_EQ(points.size(), 2u);

    auto stored = closeWithBack(*editor);
    ASSERT_NE(stored, nullptr);
    auto reopened = SCBProjectEditViewController::createWithProject(stored, receiver);
    host.show(reopened);
    host.advance(3);

    auto& strip = *reopened->textStylesListView;
    ASSERT_NE(strip.selectedTextStyle, nullptr);
    EXPECT_EQ(strip.selectedTextStyle->name, styleName);
    for (const auto& button : strip.styleButtons())
        EXPECT_EQ(button->isSelected(), button->textStyle()->name == styleName) << button->textStyle()->name;
    const auto& scroller = *strip.textStylesScrollView;
    const double left = scroller.contentOffset().x, right = left + scroller.bounds().width();
    const gfx::Rect shown = strip.styleButtons()[12]->frame();
    EXPECT_GE(shown.minX(), left - 0.5);
    EXPECT_LE(shown.maxX(), right + 0.5);

    auto& panel = *reopened->textGradientSettingsView;
    EXPECT_NEAR(panel.directionSlider->value(), 120, 0.01);
    EXPECT_NEAR(panel.gradientColorPickerView->sliderValue, split, 1e-4);
    // Nudged and back, the panel gives the stored points again.
    panel.calculateGradientReferencePoints();
    const auto again = reopened->selectedSlabTextElementView()->designData()->gradientReferencePoints;
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NEAR(again[0].x, points[0].x, 1e-4);
    EXPECT_NEAR(again[0].y, points[0].y, 1e-4);
    EXPECT_NEAR(again[1].x, points[1].x, 1e-4);
    EXPECT_NEAR(again[1].y, points[1].y, 1e-4);
    reopened->subMenuBarViewSelectedItemAtIndex(*reopened->textSubMenuBarView, 4);
    host.advance(1);
    host.screenshot("editor-reopened-gradient");
    reopened->subMenuBarViewSelectedItemAtIndex(*reopened->textSubMenuBarView, 1);
    host.advance(1);
    host.screenshot("editor-reopened-style");
}

// A window of another size grows the canvas and its text with it; a pinch then acts on the design
// as it did before (10 % more and 10 % less, not a jump to a bound), the project keeps the design's
// scale and place, and opened again at the first size it is the design as it was.
TEST_F(EditorRoundTrip, AfterAResizeAPinchActsOnTheDesignAndTheSaveKeepsIt) {
    auto editor =
        SCBProjectEditViewController::create(photo({1600, 1000}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1}),
                                             std::make_shared<SCBSharedObject>(), receiver);
    host.show(editor);
    host.advance(2);
    const auto text = editor->selectedSlabTextElementView();
    ASSERT_NE(text, nullptr);
    const gfx::Size canvas = editor->imageEditorView->bounds().size;
    const gfx::Point place = text->center();
    const double scale = text->xscale();
    const auto before = canvasPixels(*editor);

    // Twice as wide (the canvas fills the width of the room), twice the canvas and the text.
    host.screen().resize({750, 812});
    host.advance(1);
    ASSERT_NEAR(editor->imageEditorView->bounds().width(), 2 * canvas.width, 1e-6);
    ASSERT_NEAR(text->xscale(), 2 * scale, 1e-6);
    // Two fingers on the text (Alt + drag, mirrored about its centre), 100 points apart: the first
    // move begins the pinch; the next one spreads or closes them by a tenth of where they began.
    const auto pinch = [&](double began, double to) {
        const gfx::Point centre = text->convertPointTo({text->bounds().midX(), text->bounds().midY()},
                                                       host.screen().window().get());
        auto& input = host.screen().input();
        input.mouseDown(centre + gfx::Point{50, 0}, ui::KeyModifiers::Alt);
        input.mouseMove(centre + gfx::Point{began / 2, 0});
        host.advance(0.05);
        const double from = text->xscale();
        input.mouseMove(centre + gfx::Point{to / 2, 0});
        host.advance(0.05);
        input.mouseUp(centre + gfx::Point{to / 2, 0});
        host.advance(1);
        return text->xscale() / from;
    };
    EXPECT_NEAR(pinch(120, 130), 1.1, 1e-6);
    EXPECT_NEAR(pinch(120, 120 - 100 * (1 - 1 / 1.1)), 1 / 1.1, 1e-6);
    EXPECT_NEAR(text->xscale(), 2 * scale, 1e-6);
    EXPECT_NEAR(text->scale(), text->xscale(), 1e-9);

    auto stored = closeWithBack(*editor);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->slabTextItems.size(), 1u);
    const auto& design = *stored->slabTextItems[0]->designData;
    EXPECT_NEAR(design.scale, scale, 1e-5);
    EXPECT_NEAR(design.position.x, place.x, 1e-3);
    EXPECT_NEAR(design.position.y, place.y, 1e-3);

    // Opened again at the first size: the same canvas.
    host.screen().resize({375, 812});
    auto reopened = SCBProjectEditViewController::createWithProject(stored, receiver);
    host.show(reopened);
    host.advance(2);
    expectSameCanvas(before, canvasPixels(*reopened));

    // A text added on a grown canvas is laid out for the design's canvas and grown with it: the
    // design records it at its own scale, in the middle of the design's canvas.
    host.screen().resize({750, 812});
    host.advance(1);
    reopened->tappedHeaderLogoButton();
    host.advance(2);
    const auto added = reopened->selectedSlabTextElementView();
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added, text);
    EXPECT_NEAR(added->slabText()->boxWidth, 0.7 * canvas.width, 1e-6);
    EXPECT_NEAR(added->xscale(), 2 * added->designData()->scale, 1e-6);
    EXPECT_LE(added->designData()->scale, added->maximumScale());
    EXPECT_NEAR(added->designData()->position.x, canvas.width / 2, 1e-6);
    EXPECT_NEAR(added->designData()->position.y, canvas.height / 2, 1e-6);
}

// A design keeps its scales and places in the points of the canvas a window of the layout's own
// size gives it: made in one window and opened again in a window of another size, it shows the
// same design on that window's canvas, and a window back at the first size shows it as it was. A new
// design records the same whatever the window it is made in.
TEST_F(EditorRoundTrip, ADesignOpensAsItWasInAWindowOfAnySize) {
    // Both new designs below draw their first text's style from the same seed: the same variant.
    const auto sameDraws = [] { core::RandomSource::install(std::make_shared<core::SeededRandom>(7)); };
    const auto image = photo({1600, 1000}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1});
    sameDraws();
    auto editor = SCBProjectEditViewController::create(image, std::make_shared<SCBSharedObject>(), receiver);
    host.show(editor);
    host.advance(2);
    const auto text = editor->selectedSlabTextElementView();
    ASSERT_NE(text, nullptr);
    const gfx::Size canvas = editor->imageEditorView->bounds().size;
    const auto made = *text->designData();
    // The text dragged a little to the right and down: an edit, so BACK saves it.
    const gfx::Point centre =
        text->convertPointTo({text->bounds().midX(), text->bounds().midY()}, host.screen().window().get());
    auto& input = host.screen().input();
    input.mouseDown(centre);
    input.mouseMove(centre + gfx::Point{20, 10});
    input.mouseMove(centre + gfx::Point{40, 20});
    input.mouseUp(centre + gfx::Point{40, 20});
    host.advance(1);
    const auto before = canvasPixels(*editor);
    const auto stored = closeWithBack(*editor);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->slabTextItems.size(), 1u);
    const auto design = *stored->slabTextItems[0]->designData;
    ASSERT_NEAR(design.position.x, made.position.x + 40, 1e-6);

    for (const gfx::Size window : {gfx::Size{700, 600}, gfx::Size{320, 480}, gfx::Size{750, 812}}) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        host.screen().resize(window);
        host.advance(1);
        auto reopened = SCBProjectEditViewController::createWithProject(stored, receiver);
        host.show(reopened);
        host.advance(2);
        const double k = reopened->imageEditorView->bounds().width() / canvas.width;
        EXPECT_NEAR(reopened->imageEditorView->canvasScale(), k, 1e-9);
        const auto& views = reopened->imageEditorView->elementsView()->subviews();
        ASSERT_EQ(views.size(), 1u);
        const auto element = std::dynamic_pointer_cast<SCBSlabTextElementView>(views.front());
        ASSERT_NE(element, nullptr);
        EXPECT_NEAR(element->xscale(), design.scale * k, 1e-6);
        EXPECT_NEAR(element->center().x, design.position.x * k, 1e-6);
        EXPECT_NEAR(element->center().y, design.position.y * k, 1e-6);
        host.screen().resize({375, 812});
        host.advance(1);
        expectSameCanvas(before, canvasPixels(*reopened));
    }

    // The first text of a new design in a window of another size is the one the first window made.
    host.screen().resize({700, 600});
    host.advance(1);
    sameDraws();
    auto wide = SCBProjectEditViewController::create(image, std::make_shared<SCBSharedObject>(), receiver);
    host.show(wide);
    host.advance(2);
    const auto first = wide->selectedSlabTextElementView();
    ASSERT_NE(first, nullptr);
    const auto recorded = *first->designData();
    EXPECT_NEAR(recorded.scale, made.scale, 1e-6);
    EXPECT_NEAR(recorded.position.x, made.position.x, 1e-6);
    EXPECT_NEAR(recorded.position.y, made.position.y, 1e-6);
    EXPECT_NEAR(first->slabText()->boxWidth, 0.7 * canvas.width, 1e-6);
}

// The active watermark, a text or a logo, is on every design opened again, where and as large as it
// was on the canvas, whatever the window it is opened in and after that window is brought back to
// 375 x 812; a design opened and quit without an edit keeps its records, a thumbnail equal to the
// one BACK wrote and the watermark's stored placement, and an export shows what it showed.
TEST_F(EditorRoundTrip, TheActiveWatermarkStaysOnADesignOpenedAgainInAWindowOfAnySize) {
    // The first text's style is drawn at random.
    struct Seeded {
        Seeded() { core::RandomSource::install(std::make_shared<core::SeededRandom>(67)); }
        ~Seeded() { core::RandomSource::install(nullptr); }
    } seeded;
    for (const bool logo : {false, true}) {
        SCOPED_TRACE(logo ? "logo" : "text");
        host.screen().resize({375, 812});
        host.advance(1);
        auto editor =
            SCBProjectEditViewController::create(photo({400, 400}, {0.8, 0.1, 0.1, 1}, {0.8, 0.1, 0.1, 1}),
                                                 std::make_shared<SCBSharedObject>(), receiver);
        host.show(editor);
        host.advance(2);
        if (logo) {
            editor->imagePickerControllerDidFinishPickingImage(
                photo({400, 200}, {0.1, 0.2, 0.9, 1}, {1, 1, 1, 1}));
        } else {
            SCBWatermarkDesignerViewController designer;
            editor->watermarkDesignerViewControllerDismissedWithText(designer, "Ana Studio");
        }
        host.advance(1);
        const auto canvasWidth = [](SCBProjectEditViewController& e) {
            return e.imageEditorView->bounds().width();
        };
        // The watermark's frame on the canvas, in canvas widths.
        const auto placeOf = [&](SCBProjectEditViewController& e) {
            const auto element = e.imageEditorView->watermarkElementView();
            EXPECT_NE(element, nullptr);
            if (!element) return gfx::Rect();
            EXPECT_DOUBLE_EQ(element->alpha(), 1);
            EXPECT_DOUBLE_EQ(element->opacity(), 1);
            element->setSelected(false);
            const gfx::Rect f = element->frame();
            const double w = canvasWidth(e);
            return gfx::Rect{f.x() / w, f.y() / w, f.width() / w, f.height() / w};
        };
        const auto expectPlacedAt = [](const gfx::Rect& a, const gfx::Rect& b) {
            EXPECT_NEAR(a.x(), b.x(), 1e-6);
            EXPECT_NEAR(a.y(), b.y(), 1e-6);
            EXPECT_NEAR(a.width(), b.width(), 1e-6);
            EXPECT_NEAR(a.height(), b.height(), 1e-6);
        };
        const gfx::Rect place = placeOf(*editor);
        const gfx::Size exportSize{400, 400};
        const auto exported = host.renderDesign(*editor, exportSize);
        ASSERT_NE(exported, nullptr);
        const auto made = closeWithBack(*editor);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->thumbnailImage, nullptr);
        const auto watermark = SCBWatermarksManager::getActiveWatermark();
        ASSERT_NE(watermark, nullptr);
        ASSERT_DOUBLE_EQ(watermark->opacity, 1);

        // Quit without an edit: the project and the watermark's placement are as BACK left them.
        const auto expectKept = [&](SCBProjectEditViewController& e, const char* where) {
            SCOPED_TRACE(where);
            e.saveForBackground();
            host.settleSaves();
            const auto saved = load(made->projectID);
            ASSERT_NE(saved, nullptr);
            ASSERT_EQ(saved->slabTextItems.size(), made->slabTextItems.size());
            for (size_t i = 0; i < saved->slabTextItems.size(); ++i)
                expectSameDesign(*made->slabTextItems[i]->designData, *saved->slabTextItems[i]->designData);
            EXPECT_NEAR(saved->backgroundZoomScale, made->backgroundZoomScale, 1e-6);
            EXPECT_NEAR(saved->backgroundPositioningOffset.x, made->backgroundPositioningOffset.x, 1e-3);
            EXPECT_NEAR(saved->backgroundPositioningOffset.y, made->backgroundPositioningOffset.y, 1e-3);
            ASSERT_NE(saved->thumbnailImage, nullptr);
            ASSERT_EQ(saved->thumbnailImage->size(), made->thumbnailImage->size());
            // Drawn from a canvas of another size, the edges may fall a pixel apart (0.03 from the
            // 320 x 480 window's); without the watermark, 0.08.
            EXPECT_LT(normalisedRmse(*saved->thumbnailImage, *made->thumbnailImage), 0.04);
            const auto kept = SCBWatermarksManager::getActiveWatermark();
            ASSERT_NE(kept, nullptr);
            EXPECT_DOUBLE_EQ(kept->opacity, 1);
            EXPECT_NEAR(kept->position.x, watermark->position.x, 1e-6);
            EXPECT_NEAR(kept->position.y, watermark->position.y, 1e-6);
            EXPECT_NEAR(kept->scale, watermark->scale, 1e-9);
            EXPECT_NEAR(kept->parentViewFrame.width(), watermark->parentViewFrame.width(), 1e-6);
            EXPECT_NEAR(kept->parentViewFrame.height(), watermark->parentViewFrame.height(), 1e-6);
        };

        for (const gfx::Size window : {gfx::Size{375, 812}, gfx::Size{320, 480}, gfx::Size{700, 600}}) {
            SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
            host.screen().resize(window);
            host.advance(1);
            auto reopened = SCBProjectEditViewController::createWithProject(load(made->projectID), receiver);
            host.show(reopened);
            host.advance(8);
            expectPlacedAt(placeOf(*reopened), place);
            if (window != gfx::Size{375, 812}) {
                expectKept(*reopened, "quit in that window");
                host.screen().resize({375, 812});
                host.advance(1);
                expectPlacedAt(placeOf(*reopened), place);
            }
            const auto again = host.renderDesign(*reopened, exportSize);
            ASSERT_NE(again, nullptr);
            EXPECT_LT(normalisedRmse(*again, *exported), 0.02);
            expectKept(*reopened, "quit back at 375 x 812");
            reopened->dismissViewController();
            host.advance(1);
        }
    }
}

// The largest design the editor lets a user make, on the phone and on the tablet layout (where the
// boxes are widest): one text typed with the most line breaks and lines the text entry takes, then
// texts added with + and a style until the editor declines the next one with its message. Closed
// with BACK, it passes Edit's check and opens as it was: the same records and the same canvas.
struct Layout {
    const char* name;
    host::ScreenProfile profile;
    const char* declined; // what the editor says of the text that would be one too many
    int tries;            // texts added at most: more than the editor takes
};

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

class LargestDesign : public EditorRoundTrip, public ::testing::WithParamInterface<Layout> {
protected:
    LargestDesign()
        : EditorRoundTrip(GetParam().profile) {
        core::RandomSource::install(std::make_shared<core::SeededRandom>(20261216));
    }
    ~LargestDesign() override { core::RandomSource::install(nullptr); }

    // Types the way a user does: a key or a text to the text entry's view, which asks its delegate.
    void type(const std::string& text) { host.screen().input().textInput(text); }
    void pressReturn() { host.screen().input().keyDown({ui::Key::Return, 0, ui::KeyModifiers::None}); }
};

TEST_P(LargestDesign, OpensAgainAsItWas) {
    auto editor =
        SCBProjectEditViewController::create(photo({1200, 1200}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1}),
                                             std::make_shared<SCBSharedObject>(), receiver);
    host.show(editor);
    host.advance(1);
    const auto& elements = editor->imageEditorView->elementsView()->subviews();
    ASSERT_EQ(elements.size(), 1u);

    // The first text: 350 characters, one a line, and one line break more between the first two;
    // the next line break is declined.
    editor->imageEditorViewElementViewDoubledTapped(*editor->imageEditorView,
                                                    *editor->selectedSlabTextElementView());
    host.advance(1);
    auto entry = std::dynamic_pointer_cast<SCBEditTextViewController>(
        editor->presentedViewController()->shared_from_this());
    ASSERT_NE(entry, nullptr);
    const std::size_t most = 350; // line breaks, as many as characters
    type(std::string(most, 'W'));
    for (std::size_t line = 1; line <= most; ++line) {
        entry->textTextView->setSelectedRange({line < most ? 2 * line - 1 : 1, 0});
        pressReturn();
    }
    const std::string typed = entry->textTextView->text();
    ASSERT_EQ(std::size_t(std::count(typed.begin(), typed.end(), '\n')), most);
    pressReturn();
    host.advance(1);
    auto* alert = dynamic_cast<ui::AlertController*>(entry->presentedViewController());
    EXPECT_NE(alert, nullptr);
    if (alert) {
        EXPECT_EQ(alert->alertTitle(), "Too many line breaks");
        alert->chooseAction(alert->actions().front());
        host.advance(1);
    }
    EXPECT_EQ(entry->textTextView->text(), typed);
    entry->doneButtonTapped();
    host.advance(2);
    ASSERT_FALSE(editor->presentedViewController());
    EXPECT_EQ(editor->selectedSlabTextElementView()->slabText()->lines().size(), most);
    // Its lines fade in one after another.
    for (int second = 0; second < 300 && editor->processingStyle; ++second)
        host.advance(1);

    // Texts added until the editor has no room for the next one: it says so, and adds nothing.
    const auto style = SCBTextStylesManager::sharedManager().allPresets()[5];
    std::size_t count = elements.size();
    for (int added = 0; added < GetParam().tries; ++added) {
        editor->tappedHeaderLogoButton();
        host.advance(0.5);
        if (elements.size() == count) break;
        editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, style);
        host.advance(0.5);
        ASSERT_EQ(elements.size(), ++count);
    }
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_NE(ui::ProgressHUD::shared()->statusLabel()->text().find(GetParam().declined), std::string::npos)
        << ui::ProgressHUD::shared()->statusLabel()->text();
    host.advance(5);
    const auto before = canvasPixels(*editor);

    // Closed with BACK: listed, Edit's check passes, and it opens as it was.
    const auto stored = closeWithBack(*editor);
    ASSERT_NE(stored, nullptr);
    const SCBProjectPtr made = receiver->told.back();
    EXPECT_TRUE(SCBProjectLimits::check(*stored).ok())
        << SCBProjectLimits::check(*stored).error().description;
    ASSERT_EQ(made->slabTextItems.size(), stored->slabTextItems.size());
    for (std::size_t i = 0; i < made->slabTextItems.size(); ++i) {
        SCOPED_TRACE("text item " + std::to_string(i));
        const auto& a = *made->slabTextItems[i];
        const auto& b = *stored->slabTextItems[i];
        const auto& x = dynamic_cast<const SCBSlabText&>(*a.slabText);
        const auto& y = dynamic_cast<const SCBSlabText&>(*b.slabText);
        EXPECT_EQ(x.text(), y.text());
        EXPECT_EQ(x.lines(), y.lines());
        EXPECT_EQ(float(x.boxWidth), float(y.boxWidth));
        expectSameDesign(*a.designData, *b.designData);
    }
    receiver->told.clear();
    auto reopened = SCBProjectEditViewController::createWithProject(stored, receiver);
    host.show(reopened);
    for (int turn = 0; turn < 1000 && reopened->isRestoringProject(); ++turn)
        host.advance(0.05);
    host.advance(2);
    EXPECT_EQ(reopened->imageEditorView->elementsView()->subviews().size(), count);
    expectSameCanvas(before, canvasPixels(*reopened));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LargestDesign,
    ::testing::Values(Layout{"phone", host::ScreenProfile{{375, 812}, 2, core::Idiom::Phone, {}},
                             "a design holds at most 100 texts", 110},
                      Layout{"tablet", host::ScreenProfile::tablet(),
                             "the design's texts would take more room than a design has", 110}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
