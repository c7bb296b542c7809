// The editor's answers to its text and background panels.

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "content/SCBOverlay.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBShadow.h"
#include "platform/ui/screens/ViewController.h"

#include <gtest/gtest.h>

namespace {

using editor_testing::EditorHost;

class EditorPanels : public ::testing::Test {
protected:
    SCBProjectEditViewControllerPtr newDesign() { return host.showNewDesign(); }
    EditorHost host;
};

TEST_F(EditorPanels, AdjustmentsReachTheCanvasAndMarkTheDesignEdited) {
    auto editor = newDesign();
    auto& image = *editor->imageEditorView->mainImageView();
    for (double value : {-0.5, 0.5}) {
        editor->adjustmentsViewChangedValue(*editor->adjustmentsView, value, 6);
        EXPECT_EQ(image.blur(), 25);
    }
    EXPECT_TRUE(editor->beganEditing);
    editor->beganEditing = false;
    editor->adjustmentsViewChangedValue(*editor->adjustmentsView, 0.5, 9); // no such option
    EXPECT_TRUE(editor->beganEditing);
    editor->adjustmentsViewChangedValue(*editor->adjustmentsView, -0.5, 5);
    EXPECT_EQ(image.vignette(), -2);
}

TEST_F(EditorPanels, TextPanelsActOnTheSelectedElementAndItsRecord) {
    auto editor = newDesign();
    auto element = editor->selectedSlabTextElementView();
    ASSERT_NE(element, nullptr);

    // The eraser and the 3D reset change the element without marking an edit.
    editor->eraserOptionsViewChangedSize(*editor->textEraserOptionsView, 40, 0.5);
    EXPECT_EQ(element->eraserSize(), 40);
    EXPECT_EQ(element->eraserIntesity(), 0.5);
    editor->threeDOptionsViewChangedPerspective(*editor->text3DOptionsView, 0.8);
    EXPECT_TRUE(editor->beganEditing);
    editor->beganEditing = false;
    element->setThreeDimensionRotateAngleForX(20);
    editor->threeDOptionsViewTappedReset(*editor->text3DOptionsView);
    EXPECT_FALSE(editor->beganEditing);
    EXPECT_EQ(element->threeDimensionRotateAngleForX(), 0);
    EXPECT_EQ(element->threeDimensionalPerspectiveValue(), 0.5);
    EXPECT_EQ(element->designData()->threeDPerspectiveValue, 0.5);
    EXPECT_EQ(element->designData()->eraserSize, 40);

    auto shadow = std::make_shared<SCBShadow>();
    shadow->shadowColor = gfx::Color{1, 0, 0, 1};
    shadow->shadowOffset = {3, 4};
    shadow->shadowBlurRadius = 6;
    editor->shadowSettingsViewSelectedShadow(*editor->textShadowSettingsView, shadow, 0.7);
    EXPECT_TRUE(editor->beganEditing);
    const auto design = element->designData();
    EXPECT_EQ(design->shadowOffset, (gfx::Size{3, 4}));
    EXPECT_EQ(design->shadowBlurRadius, 6);
    EXPECT_DOUBLE_EQ(design->shadowOpacity, 0.7);
    EXPECT_EQ(design->shadowColor, (gfx::Color{1, 0, 0, 1}));
}

TEST_F(EditorPanels, OverlaysFiltersAndTheBackgroundPicker) {
    auto editor = newDesign();
    auto none = std::make_shared<SCBOverlay>("0", "No Overlay", nullptr);
    editor->overlaysListViewSelectedOverlay(*editor->overlaysListView, none);
    EXPECT_EQ(editor->sharedObject->overlayName, "No Overlay");
    EXPECT_EQ(editor->imageEditorView->overlay(), nullptr);
    EXPECT_TRUE(editor->beganEditing);
    editor->overlaysListViewChangedIntensity(*editor->overlaysListView, 0.4);
    EXPECT_EQ(editor->imageEditorView->overlayIntensity(), 0.4);
    editor->filtersListViewChangedIntensity(*editor->filtersListView, 0.3);
    EXPECT_EQ(editor->imageEditorView->filterIntensity(), 0.3);

    // The picker comes from the installed factory, on the chosen tab, for this design; choosing
    // the source marks nothing.
    editor->beganEditing = false;
    std::int32_t asked = 0;
    SCBSharedObjectPtr askedFor;
    background_picker::setFactory(
        [&](std::int32_t option, const SCBSharedObjectPtr& sharedObject,
            const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate) {
            asked = option;
            askedFor = sharedObject;
            EXPECT_TRUE(delegate.lock() == editor);
            return std::make_shared<ui::ViewController>();
        });
    editor->backgroundImageOptionsViewSelectedOption(*editor->backgroundImageOptionsView, 3);
    background_picker::setFactory(nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(askedFor, editor->sharedObject);
    EXPECT_NE(editor->presentedViewController(), nullptr);
    EXPECT_FALSE(editor->beganEditing);
}

} // namespace
