// The editor's answers to its text and background panels.

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "content/SCBOverlay.h"
#include "foundation/SCBButton.h"
#include "foundation/UIImageExtension.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBColorPickerView.h"
#include "panels/SCBColorSettingsView.h"
#include "panels/SCBFiltersListView.h"
#include "panels/SCBGradientSettingsView.h"
#include "panels/SCBOverlaysListView.h"
#include "panels/SCBShadow.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/screens/ViewController.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

using editor_testing::EditorHost;

// Each test builds its own host, with a fresh data folder and clock, and works on a new design
// that host shows.
class EditorPanels : public ::testing::Test {
protected:
    SCBProjectEditViewControllerPtr newDesign() { return host.showNewDesign(); }
    EditorHost host;
};

// Opaque primaries sent to the panels; the tests compare element and panel colours against them
// exactly.
const gfx::Color kRed{1, 0, 0, 1};
const gfx::Color kBlue{0, 0, 1, 1};
const gfx::Color kGreen{0, 1, 0, 1};

// The text container's alpha: what the element's text opacity was last set to.
double textOpacity(SCBSlabTextElementView& element) {
    // With the gradient fill on, this alpha is 0, and a palette colour or an opacity change
    // returns it to 1.
    return element.slabTextContainerView()->alpha();
}

// Taps the tab of that item.
void tapTab(SCBSubMenuBarView& bar, int index) {
    // Looks the tab up by its tag, not its position, and calls the bar's tap handler directly. A
    // missing tab records a failure, but the test goes on.
    for (const auto& tab : bar.tabButtons())
        if (tab->tag() == index) return bar.tappedItemButton(*tab);
    ADD_FAILURE() << "no visible tab " << index;
}

// Switches the gradient fill on as the gradient panel's toggle does.
void switchGradientOn(SCBProjectEditViewController& editor) {
    // Switching the toggle on and then sending a fill opacity of 1 leaves the element at fill
    // opacity 1 and text alpha 0, which the later tests take as their starting point.
    editor.textGradientSettingsView->toggleAbility(true);
    editor.gradientSettingsViewChangedGradientOpacity(*editor.textGradientSettingsView, 1);
}

TEST_F(EditorPanels, AdjustmentsReachTheCanvasAndMarkTheDesignEdited) {
    auto editor = newDesign();
    auto& image = *editor->imageEditorView->mainImageView();
    // Option 6 gives a blur of 25 for a negative and a positive value alike.
    for (double value : {-0.5, 0.5}) {
        editor->adjustmentsViewChangedValue(*editor->adjustmentsView, value, 6);
        EXPECT_EQ(image.blur(), 25);
    }
    EXPECT_TRUE(editor->beganEditing);
    // Cleared so that the next message's effect on the flag is seen on its own.
    editor->beganEditing = false;
    editor->adjustmentsViewChangedValue(*editor->adjustmentsView, 0.5, 9); // no such option
    EXPECT_TRUE(editor->beganEditing);
    // Option 5 at -0.5 leaves a vignette of -2.
    editor->adjustmentsViewChangedValue(*editor->adjustmentsView, -0.5, 5);
    EXPECT_EQ(image.vignette(), -2);
}

// A finger on the adjustment, filter or overlay intensity slider: the photo's live preview renders
// at the size it is shown at until the finger lifts; after it, and for values sent without a finger,
// the preview keeps the shown size the canvas asks for.
TEST_F(EditorPanels, BackgroundSliderDragsRenderALivePreviewUntilTheFingerLifts) {
    auto editor = newDesign();
    // Opens the background menu through the same handler its main-menu button calls, so the
    // sub-menu bar and its panels are present.
    editor->mainMenuButtonViewCalledGestureRecognizer(*editor->backgroundMainMenuButtonView);
    host.advance(1);
    auto& image = *editor->imageEditorView->mainImageView();
    const struct {
        int tab;
        ui::Slider* slider;
        ui::View* row; // hidden until a look or overlay is chosen
    } rows[] = {{3, editor->adjustmentsView->intensitySlider.get(), nullptr},
                {2, editor->filtersListView->intensitySlider.get(),
                 editor->filtersListView->intensitySliderContainerView.get()},
                {1, editor->overlaysListView->intensitySlider.get(),
                 editor->overlaysListView->intensitySliderContainerView.get()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tab);
        tapTab(*editor->backgroundSubMenuBarView, row.tab);
        host.advance(1);
        // The filter and overlay rows start transparent; raising the alpha lets the slider take
        // the press.
        if (row.row) row.row->setAlpha(1);
        host.layout();
        auto& slider = *row.slider;
        const gfx::Rect bounds = slider.bounds();
        // The press starts at the thumb's centre, computed from the slider's own track and value
        // and converted into the coordinates the screen input uses.
        const gfx::Rect thumb =
            slider.thumbRectForBounds(bounds, slider.trackRectForBounds(bounds), slider.value());
        const gfx::Point start = slider.convertPointTo({thumb.midX(), thumb.midY()}, nullptr);
        auto& input = host.screen().input();
        input.mouseDown(start);
        // Three moves to the left, each followed by a drained main loop, so every value change is
        // handled before the next one arrives.
        for (double dx : {-10, -20, -30}) {
            input.mouseMove({start.x + dx, start.y});
            core::RunLoop::main().runUntilIdle();
        }
        EXPECT_TRUE(editor->isInLiveBackgroundChanges());
        EXPECT_TRUE(image.isPreviewReduced());
        // Outside a drag the preview is rendered at the size it is shown at as well.
        const int shownWidth = image.layer()->contents()->pixelWidth();
        input.mouseUp({start.x - 30, start.y});
        core::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(editor->isInLiveBackgroundChanges());
        EXPECT_EQ(image.layer()->contents()->pixelWidth(), shownWidth);
    }
    // After all three rows, a value sent with no finger (option 0 at 0.3) must leave the rendered
    // width as it was.
    const int shownWidth = image.layer()->contents()->pixelWidth();
    editor->adjustmentsViewChangedValue(*editor->adjustmentsView, 0.3, 0);
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(image.layer()->contents()->pixelWidth(), shownWidth);
}

TEST_F(EditorPanels, TextPanelsActOnTheSelectedElementAndItsRecord) {
    auto editor = newDesign();
    auto element = editor->selectedSlabTextElementView();
    ASSERT_NE(element, nullptr);

    // The eraser and the 3D reset change the element without marking an edit.
    editor->eraserOptionsViewChangedSize(*editor->textEraserOptionsView, 40, 0.5);
    // The eraser sets its size and intensity on the element at once.
    EXPECT_EQ(element->eraserSize(), 40);
    EXPECT_EQ(element->eraserIntesity(), 0.5);
    // A perspective change marks the design edited, unlike the reset below.
    editor->threeDOptionsViewChangedPerspective(*editor->text3DOptionsView, 0.8);
    EXPECT_TRUE(editor->beganEditing);
    editor->beganEditing = false;
    // A rotation set beforehand shows that the reset returns the angle to 0 and the perspective to
    // 0.5, and the element's record follows both.
    element->setThreeDimensionRotateAngleForX(20);
    editor->threeDOptionsViewTappedReset(*editor->text3DOptionsView);
    EXPECT_FALSE(editor->beganEditing);
    EXPECT_EQ(element->threeDimensionRotateAngleForX(), 0);
    EXPECT_EQ(element->threeDimensionalPerspectiveValue(), 0.5);
    EXPECT_EQ(element->designData()->threeDPerspectiveValue, 0.5);
    EXPECT_EQ(element->designData()->eraserSize, 40);

    // The shadow object carries the colour, offset and blur; the opacity of 0.7 travels as a
    // separate argument and still lands in the record.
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
    // An overlay with a null image clears the canvas overlay, while its name is still stored on
    // the design's shared object.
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
    // The stub records the tab and the design it is asked for, checks that the editor is the
    // delegate, and returns a plain screen for the editor to present.
    background_picker::setFactory(
        [&](std::int32_t option, const SCBSharedObjectPtr& sharedObject,
            const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate) {
            asked = option;
            askedFor = sharedObject;
            EXPECT_TRUE(delegate.lock() == editor);
            return std::make_shared<ui::ViewController>();
        });
    editor->backgroundImageOptionsViewSelectedOption(*editor->backgroundImageOptionsView, 3);
    // Removed straight after the call, so no later code in the test process reaches this stub.
    background_picker::setFactory(nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(askedFor, editor->sharedObject);
    EXPECT_NE(editor->presentedViewController(), nullptr);
    EXPECT_FALSE(editor->beganEditing);
}

// One table of panel messages, each with the value of beganEditing expected after it; the flag is
// cleared before every row.
TEST_F(EditorPanels, EachColourMessageMarksTheDesignEditedAsItsRowSays) {
    auto editor = newDesign();
    auto& e = *editor;
    const struct {
        const char* message;
        std::function<void()> send;
        bool edits;
    } rows[] = {
        {"spectrum button", [&] { e.colorSettingsViewSelectedSpectrum(*e.textColorSettingsView); }, true},
        {"palette colour", [&] { e.colorSettingsViewSelectedColor(*e.textColorSettingsView, {kRed}); }, true},
        {"watermark palette colour",
         [&] { e.colorSettingsViewSelectedColor(*e.watermarkColorSettingsView, {kRed}); }, true},
        {"opacity", [&] { e.colorSettingsViewChangedOpacity(*e.textColorSettingsView, 0.5); }, true},
        {"opacity lifted",
         [&] { e.colorSettingsViewDidFinishChangingOpacity(*e.textColorSettingsView, 0.5); }, false},
        {"gradient points",
         [&] {
             e.gradientSettingsViewStartReferencePoint(*e.textGradientSettingsView, {0, 0}, {1, 1});
         },
         true},
        {"gradient colour bar",
         [&] { e.gradientSettingsViewPickedColorType(*e.textGradientSettingsView, 2); }, true},
        {"gradient switch",
         [&] { e.gradientSettingsViewChangedGradientOpacity(*e.textGradientSettingsView, 0); }, true},
        {"picked colour", [&] { e.colorPickerViewPickedColor(*e.colorPickerView, kBlue); }, true},
        {"picked colour, no target",
         [&] {
             // Type 7 names no colour target, yet the pick still marks the design edited.
             e.colorPickerViewActiveColorType = 7;
             e.colorPickerViewPickedColor(*e.colorPickerView, kBlue);
         },
         true},
        {"picker closed", [&] { e.colorPickerViewClosedWithColor(*e.colorPickerView, kGreen); }, false},
    };
    for (const auto& row : rows) {
        e.beganEditing = false;
        // The rows share one editor, so each row starts from the state the rows before it left.
        row.send();
        EXPECT_EQ(e.beganEditing, row.edits) << row.message;
    }
}

TEST_F(EditorPanels, PaletteColourSwitchesTheGradientOffEverywhereAndSpectrumLeavesThePanelSwitch) {
    // Each path gets its own new design, so the spectrum pass does not start from the palette
    // pass's colours.
    for (const bool fromSpectrum : {false, true}) {
        SCOPED_TRACE(fromSpectrum ? "spectrum" : "palette");
        auto editor = newDesign();
        auto element = editor->selectedSlabTextElementView();
        ASSERT_NE(element, nullptr);
        // Preconditions: the gradient fill is fully on and the plain text is hidden beneath it.
        switchGradientOn(*editor);
        ASSERT_EQ(element->gradientFillOpacity(), 1);
        ASSERT_EQ(textOpacity(*element), 0);

        if (fromSpectrum) {
            editor->colorSettingsViewSelectedSpectrum(*editor->textColorSettingsView);
            editor->colorPickerViewPickedColor(*editor->colorPickerView, kRed);
        } else {
            editor->colorSettingsViewSelectedColor(*editor->textColorSettingsView, {kRed});
        }
        // The gradient's end is seeded with the inverse of the chosen colour; the same value is
        // expected on the element, on its record and on the panel.
        const gfx::Color cyan = inverseColor(kRed);
        EXPECT_EQ(element->colors(), std::vector<gfx::Color>{kRed});
        EXPECT_EQ(element->gradientFillOpacity(), 0);
        EXPECT_EQ(textOpacity(*element), 1);
        EXPECT_EQ(element->gradientStartColor(), kRed);
        EXPECT_EQ(element->gradientEndColor(), cyan);
        const auto design = element->designData();
        EXPECT_EQ(design->colors, std::vector<gfx::Color>{kRed});
        EXPECT_EQ(design->gradientFillOpacity, 0);
        EXPECT_EQ(design->gradientEndColor, cyan);
        const auto& panel = *editor->textGradientSettingsView;
        EXPECT_EQ(panel.gradientStartColor(), kRed);
        EXPECT_EQ(panel.gradientEndColor(), cyan);
        // Only the spectrum path leaves the panel's gradient toggle selected; a palette colour
        // switches it off.
        EXPECT_EQ(panel.toggleButton->isSelected(), fromSpectrum);
        if (!fromSpectrum) {
            tapTab(*editor->textSubMenuBarView, 2);
            host.advance(0.5);
            host.screenshot("editor_colour_panel");
        }
    }
}

TEST_F(EditorPanels, MultiColourEntryComesInANewOrderAndSeedsTheGradientFromItsFirstColour) {
    auto editor = newDesign();
    const std::vector<gfx::Color> entry{kRed, kBlue};
    std::set<std::pair<double, double>> starts;
    // Each tap must seed the gradient start with one of the entry's two colours and the end with
    // that colour's inverse. Keying the set on red and blue tells red and blue apart.
    for (int tap = 0; tap < 40; ++tap) {
        editor->colorSettingsViewSelectedColor(*editor->textColorSettingsView, entry);
        const auto start = editor->textGradientSettingsView->gradientStartColor();
        ASSERT_TRUE(start == kRed || start == kBlue);
        EXPECT_EQ(editor->textGradientSettingsView->gradientEndColor(), inverseColor(*start));
        starts.insert({start->red, start->blue});
    }
    // Both orders turn up (one order 40 times running has odds of 2^-39).
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(entry, (std::vector<gfx::Color>{kRed, kBlue})) << "the panel's entry itself is not shuffled";
}

TEST_F(EditorPanels, OpacityShowsTheTextAgainUnderAGradientAndSwitchesThePanelOff) {
    auto editor = newDesign();
    auto element = editor->selectedSlabTextElementView();
    switchGradientOn(*editor);
    // An opacity change under a gradient restores the text alpha to 1, stores 0.6 on the element
    // and its record, and deselects the panel toggle while the fill remains.
    editor->colorSettingsViewChangedOpacity(*editor->textColorSettingsView, 0.6);
    EXPECT_EQ(textOpacity(*element), 1);
    EXPECT_DOUBLE_EQ(element->opacity(), 0.6);
    EXPECT_DOUBLE_EQ(element->designData()->opacity, 0.6);
    EXPECT_FALSE(editor->textGradientSettingsView->toggleButton->isSelected());
    EXPECT_EQ(element->gradientFillOpacity(), 1) << "the fill itself stays";

    // The two reference points are stored in the record in the order they were sent.
    editor->gradientSettingsViewStartReferencePoint(*editor->textGradientSettingsView, {0.2, 0}, {0.8, 1});
    EXPECT_EQ(element->designData()->gradientReferencePoints, (std::vector<gfx::Point>{{0.2, 0}, {0.8, 1}}));
    // A fill opacity of 0 switches the gradient off, and the text stays visible.
    editor->gradientSettingsViewChangedGradientOpacity(*editor->textGradientSettingsView, 0);
    EXPECT_EQ(element->gradientFillOpacity(), 0);
    EXPECT_EQ(textOpacity(*element), 1);
}

TEST_F(EditorPanels, GradientEndsPickedInTheColourPicker) {
    auto editor = newDesign();
    auto element = editor->selectedSlabTextElementView();
    const auto textColors = element->colors();
    const gfx::Color oldEnd = *element->gradientEndColor();

    // The picker opens on the colour it edits.
    editor->gradientSettingsViewPickedColorType(*editor->textGradientSettingsView, 2);
    EXPECT_EQ(editor->colorPickerViewActiveColorType, 2);
    EXPECT_EQ(editor->colorPickerView->colorPickerView->inputColor(), oldEnd);
    // Type 1 points the next pick at the gradient start; the end colour, the fill and the hidden
    // text are left as they were.
    editor->gradientSettingsViewPickedColorType(*editor->textGradientSettingsView, 1);
    editor->colorPickerViewPickedColor(*editor->colorPickerView, kGreen);
    EXPECT_EQ(element->gradientStartColor(), kGreen);
    EXPECT_EQ(element->gradientEndColor(), oldEnd);
    EXPECT_EQ(element->gradientFillOpacity(), 1);
    EXPECT_EQ(textOpacity(*element), 0);
    EXPECT_EQ(editor->textGradientSettingsView->gradientStartColor(), kGreen);
    // The start colour is written as the record's text colour, but the record reads the element's
    // colours back on every read, so the text keeps its colours.
    EXPECT_EQ(element->designData()->colors, textColors);

    // Setting the type directly sends the next pick to the gradient end without going through the
    // panel.
    editor->colorPickerViewActiveColorType = 2;
    editor->colorPickerViewPickedColor(*editor->colorPickerView, kBlue);
    EXPECT_EQ(element->gradientStartColor(), kGreen);
    EXPECT_EQ(element->gradientEndColor(), kBlue);
    EXPECT_EQ(element->designData()->gradientEndColor, kBlue);
    EXPECT_EQ(editor->textGradientSettingsView->gradientEndColor(), kBlue);

    // The picker is closed before the screenshot so the gradient tab is not covered.
    editor->colorPickerViewClosedWithColor(*editor->colorPickerView, kBlue);
    tapTab(*editor->textSubMenuBarView, 4);
    host.advance(0.5);
    host.screenshot("editor_gradient_panel");

    // A re-style keeps the gradient.
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView,
                                                editor->selectedSlabTextElementView()->slabText()->textStyle);
    host.advance(1);
    auto restyled = editor->selectedSlabTextElementView();
    ASSERT_NE(restyled, element);
    EXPECT_EQ(restyled->gradientStartColor(), kGreen);
    EXPECT_EQ(restyled->gradientEndColor(), kBlue);
    EXPECT_EQ(restyled->gradientFillOpacity(), 1);
    EXPECT_EQ(restyled->colors(), textColors);
}

TEST_F(EditorPanels, ColourPickerSlidesInAndOutAndClosingAppliesNothing) {
    auto editor = newDesign();
    auto element = editor->selectedSlabTextElementView();
    const auto& pin = *editor->colorPickerViewBottomEdgePinConstraint;
    // The hidden position sits 205 points below the bottom inset, which keeps the picker off
    // screen.
    const double hidden = editor->bottomInset + 205;
    ASSERT_EQ(pin.constant(), hidden);
    const gfx::Color first = element->colors().front();

    // Opening from the spectrum targets type 0, and the picker starts on the text's first colour.
    editor->colorSettingsViewSelectedSpectrum(*editor->textColorSettingsView);
    EXPECT_EQ(editor->colorPickerViewActiveColorType, 0);
    EXPECT_EQ(editor->colorPickerView->colorPickerView->inputColor(), first);
    // Waiting for the slide duration plus 0.05 s lets the animation finish, so the pin is checked
    // at its final value.
    host.advance(SCBProjectEditViewController::kColorPickerSlideDuration + 0.05);
    EXPECT_EQ(pin.constant(), 0);
    EXPECT_DOUBLE_EQ(editor->colorPickerView->frame().maxY(), editor->editingView->bounds().height());
    host.screenshot("editor_colour_picker");

    editor->beganEditing = false;
    // Closing with green slides the picker out without applying green or marking an edit.
    editor->colorPickerViewClosedWithColor(*editor->colorPickerView, kGreen);
    host.advance(SCBProjectEditViewController::kColorPickerSlideDuration + 0.05);
    EXPECT_EQ(pin.constant(), hidden);
    EXPECT_GE(editor->colorPickerView->frame().minY(), editor->editingView->bounds().height());
    EXPECT_EQ(element->colors().front(), first);
    EXPECT_FALSE(editor->beganEditing);
}

TEST_F(EditorPanels, WithoutASelectedElementColoursStillReachTheGradientPanel) {
    auto editor = newDesign();
    // Deleting the only element leaves no selection; the messages that follow must then reach the
    // gradient panel alone.
    editor->selectedSlabTextElementView()->deleteButtonTapped();
    host.advance(1);
    ASSERT_EQ(editor->selectedSlabTextElementView(), nullptr);
    editor->colorSettingsViewSelectedColor(*editor->textColorSettingsView, {kRed});
    EXPECT_EQ(editor->textGradientSettingsView->gradientStartColor(), kRed);
    editor->gradientSettingsViewPickedColorType(*editor->textGradientSettingsView, 2);
    editor->colorPickerViewPickedColor(*editor->colorPickerView, kBlue);
    EXPECT_EQ(editor->textGradientSettingsView->gradientEndColor(), kBlue);
    // These last three messages have no expectations; the test requires only that they complete
    // with no element selected.
    editor->colorSettingsViewChangedOpacity(*editor->textColorSettingsView, 0.3);
    editor->gradientSettingsViewChangedGradientOpacity(*editor->textGradientSettingsView, 1);
    editor->gradientSettingsViewStartReferencePoint(*editor->textGradientSettingsView, {0, 0}, {1, 1});
}

} // namespace
