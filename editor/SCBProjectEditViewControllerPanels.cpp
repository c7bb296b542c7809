// The editor's answers to its tool panels: the colour, shadow, gradient, eraser and 3D panels of the
// text menu with the colour picker, and the background menu (background source, overlays, filters,
// adjustments) with the background picker.

#include "editor/SCBProjectEditViewController.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "content/SCBOverlay.h"
#include "editor/SCBBackgroundAdjustments.h"
#include "foundation/QRVCollections.h"
#include "foundation/UIImageExtension.h"
#include "model/SCBFilter.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBShadow.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"

// ---- Text menu ----

void SCBProjectEditViewController::applyTextColors(const std::vector<gfx::Color>& colors) {
    // front() needs at least one colour: the palette handler returns on an empty list and the
    // colour picker passes exactly one, so every caller keeps that rule.
    const gfx::Color first = colors.front();
    const gfx::Color inverse = inverseColor(first);
    // With no text element selected, only the gradient panel below is re-seeded, so a later
    // gradient still starts from this colour and its inverse.
    if (auto element = selectedSlabTextElementView()) {
        setElementViewColors(colors);
        auto design = element->designData();
        design->colors = colors;
        // The fill goes to 0 and the text opacity back to 1 together, undoing the hidden text that
        // a non-zero gradient opacity leaves behind.
        design->gradientFillOpacity = 0;
        design->gradientStartColor = first;
        design->gradientEndColor = inverse;
        element->setTextOpacity(1);
        element->setGradientFillOpacity(0);
        element->setGradientStartColor(first);
        element->setGradientEndColor(inverse);
    }
    // The gradient panel follows the new colours whether or not an element was selected, so its
    // swatches match what the next gradient would start from.
    textGradientSettingsView->setGradientStartColor(first);
    textGradientSettingsView->setGradientEndColor(inverse);
}

// Type 0 routes every later pick of the picker to the text colours; the picker starts from the
// element's first colour when it has one and otherwise keeps its last colour.
void SCBProjectEditViewController::colorSettingsViewSelectedSpectrum(SCBColorSettingsView&) {
    beganEditing = true;
    colorPickerViewActiveColorType = 0;
    if (auto element = selectedSlabTextElementView(); element && !element->colors().empty())
        colorPickerView->setColor(element->colors().front());
    slideColorPicker(true);
}

void SCBProjectEditViewController::colorSettingsViewSelectedColor(SCBColorSettingsView& view,
                                                                  const std::vector<gfx::Color>& colors) {
    beganEditing = true;
    // The edit mark is set before this check, so a tap from another colour panel, or with an empty
    // entry, still marks the design edited while changing nothing.
    if (&view != textColorSettingsView.get() || colors.empty()) return;
    // A multi-colour entry comes out in a new order on every tap.
    auto shuffled = colors;
    // A copy is shuffled so the palette's own list stays as it is; an entry {red, blue} may come
    // out as {blue, red}, and the gradient then seeds from blue and its inverse.
    shuffle(shuffled);
    applyTextColors(shuffled);
    // The gradient panel is switched off to match the record's gradientFillOpacity of 0 written by
    // applyTextColors.
    textGradientSettingsView->toggleAbility(false);
}

void SCBProjectEditViewController::colorSettingsViewChangedOpacity(SCBColorSettingsView& view,
                                                                   double opacity) {
    if (&view != textColorSettingsView.get()) return;
    if (auto element = selectedSlabTextElementView()) {
        // Text opacity 1 brings the plain text back if a gradient had hidden it; the slider's
        // value then goes on the whole element and into its record.
        element->setTextOpacity(1);
        element->setOpacity(opacity);
        element->designData()->opacity = opacity;
    }
    textGradientSettingsView->toggleAbility(false);
    beganEditing = true;
}

// Nothing is left to do when the finger lifts: every intermediate value has already reached the
// element and its record.
void SCBProjectEditViewController::colorSettingsViewDidFinishChangingOpacity(SCBColorSettingsView&, double) {}

void SCBProjectEditViewController::gradientSettingsViewStartReferencePoint(SCBGradientSettingsView&,
                                                                           gfx::Point startPoint,
                                                                           gfx::Point endPoint) {
    // Marked edited even with no element selected, as every panel change except the listed ones
    // is.
    beganEditing = true;
    auto element = selectedSlabTextElementView();
    if (!element) return;
    // Record and element get the same pair, so a save or the next drawing keeps the points the
    // panel shows.
    element->designData()->gradientReferencePoints = {startPoint, endPoint};
    element->setGradientPoints({startPoint, endPoint});
}

void SCBProjectEditViewController::gradientSettingsViewPickedColorType(SCBGradientSettingsView&, int type) {
    beganEditing = true;
    colorPickerViewActiveColorType = type;
    if (auto element = selectedSlabTextElementView()) {
        // A type other than 1 or 2 yields no colour, and the picker keeps whatever colour it
        // showed last.
        const auto& color = type == 1   ? element->gradientStartColor()
                            : type == 2 ? element->gradientEndColor()
                                        : std::optional<gfx::Color>{};
        if (color) colorPickerView->setColor(*color);
    }
    slideColorPicker(true);
}

void SCBProjectEditViewController::gradientSettingsViewChangedGradientOpacity(SCBGradientSettingsView&,
                                                                              double opacity) {
    beganEditing = true;
    auto element = selectedSlabTextElementView();
    if (!element) return;
    element->designData()->gradientFillOpacity = opacity;
    element->setGradientFillOpacity(opacity);
    // A non-zero opacity resizes the gradient mask to the current text and hides the text beneath
    // it; for example 0.4 shows only the gradient at 0.4, while 0 shows the plain text again.
    if (opacity != 0) {
        element->resizeGradientMask();
        element->setTextOpacity(0);
    } else {
        element->setTextOpacity(1);
    }
}

void SCBProjectEditViewController::colorPickerViewPickedColor(SCBColorPickerView&, const gfx::Color& color) {
    // The type was set by whichever panel opened the picker (0 by the colour panel, 1 or 2 by the
    // gradient panel) and stays until another opens it.
    switch (colorPickerViewActiveColorType) {
    case 0:
        // The gradient panel's switch stays as it is.
        applyTextColors({color});
        break;
    case 1:
    case 2: {
        const bool start = colorPickerViewActiveColorType == 1;
        if (auto element = selectedSlabTextElementView()) {
            auto design = element->designData();
            // The start colour also becomes the text colour of the next drawing.
            if (start) design->colors = {color};
            // Picking either end forces the fill fully on and hides the text, even when the
            // gradient opacity slider stood at 0.
            design->gradientFillOpacity = 1;
            (start ? design->gradientStartColor : design->gradientEndColor) = color;
            element->setTextOpacity(0);
            element->setGradientFillOpacity(1);
            if (start)
                element->setGradientStartColor(color);
            else
                element->setGradientEndColor(color);
        }
        // The gradient panel's swatch follows even without a selected element.
        if (start)
            textGradientSettingsView->setGradientStartColor(color);
        else
            textGradientSettingsView->setGradientEndColor(color);
        break;
    }
    // An unknown type applies nothing, though the design is still marked edited below.
    default:
        break;
    }
    beganEditing = true;
}

void SCBProjectEditViewController::colorPickerViewClosedWithColor(SCBColorPickerView&,
                                                                  const std::optional<gfx::Color>&) {
    // The colour DONE reports is discarded: every pick was already applied live, and closing does
    // not mark the design edited.
    slideColorPicker(false);
}

void SCBProjectEditViewController::slideColorPicker(bool shown) {
    // Held weakly so the animation block does nothing once the editor is gone.
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    ui::View::animate(kColorPickerSlideDuration, [weak, shown] {
        auto editor = weak.lock();
        if (!editor || !editor->colorPickerViewBottomEdgePinConstraint) return;
        // Shown pins the bottom edge at 0; hidden pushes it down by bottomInset + 205, for example
        // 239 points with a bottom inset of 34.
        editor->colorPickerViewBottomEdgePinConstraint->setConstant(shown ? 0 : editor->bottomInset + 205);
        // Laying out inside the animation block is what makes the constraint change slide instead
        // of jump.
        editor->view()->layoutIfNeeded();
    });
}

void SCBProjectEditViewController::shadowSettingsViewSelectedShadow(SCBShadowSettingsView&,
                                                                    const SCBShadowPtr& shadow,
                                                                    double opacity) {
    beganEditing = true;
    auto element = selectedSlabTextElementView();
    // A null shadow changes nothing; the opacity comes from the panel's slider rather than from
    // the shadow, and element and record get the same four values.
    if (!element || !shadow) return;
    element->setShadowBlurRadius(shadow->shadowBlurRadius);
    element->setShadowOffset(shadow->shadowOffset);
    element->setShadowOpacity(opacity);
    element->setShadowColor(shadow->shadowColor);
    auto design = element->designData();
    design->shadowBlurRadius = shadow->shadowBlurRadius;
    design->shadowOffset = shadow->shadowOffset;
    design->shadowOpacity = opacity;
    design->shadowColor = shadow->shadowColor;
}

void SCBProjectEditViewController::eraserOptionsViewChangedSize(SCBEraserOptionsView&, double size,
                                                                double intensity) {
    // The design is not marked edited here; the element keeps the eraser values and its record
    // reads them back.
    if (auto element = selectedSlabTextElementView()) {
        element->setEraserSize(size);
        element->setEraserIntesity(intensity);
    }
}

void SCBProjectEditViewController::eraserOptionsViewTappedUndo(SCBEraserOptionsView&) {
    if (auto element = selectedSlabTextElementView()) element->undoLastErase();
}

// The reset writes angles 0 and perspective 0.5 to both element and record without marking the
// design edited.
void SCBProjectEditViewController::threeDOptionsViewTappedReset(SCB3DOptionsView&) {
    auto element = selectedSlabTextElementView();
    if (!element) return;
    element->setThreeDimensionRotateAngleForX(0);
    element->setThreeDimensionRotateAngleForY(0);
    element->setThreeDimensionalPerspectiveValue(0.5);
    auto design = element->designData();
    design->threeDRotateAngleForX = 0;
    design->threeDRotateAngleForY = 0;
    design->threeDPerspectiveValue = 0.5;
}

void SCBProjectEditViewController::threeDOptionsViewChangedPerspective(SCB3DOptionsView&,
                                                                       double perspective) {
    beganEditing = true;
    auto element = selectedSlabTextElementView();
    if (!element) return;
    element->setThreeDimensionalPerspectiveValue(perspective);
    element->designData()->threeDPerspectiveValue = perspective;
}

// ---- Background menu ----

void SCBProjectEditViewController::backgroundImageOptionsViewSelectedOption(SCBBackgroundImageOptionsView&,
                                                                            std::int32_t option) {
    // make may return no picker for an option, in which case nothing is presented; the editor is
    // passed so the picker can report the chosen image back.
    auto picker = background_picker::make(option, sharedObject, self());
    if (picker) presentViewController(picker, true);
}

void SCBProjectEditViewController::backgroundSelectViewControllerSelectedImage(
    SCBBackgroundSelectViewController&, const gfx::ImagePtr& image) {
    // A null image is ignored; otherwise only the background changes, and the elements and the
    // canvas size stay.
    if (!image) return;
    // The canvas keeps its size and ratio: initialImageSize stays.
    initialImage = image;
    imageEditorView->setImage(image);
    beganEditing = true;
}

void SCBProjectEditViewController::watchBackgroundSliderDrags() {
    // Lifting, lifting outside and cancelling on any of the three intensity sliders end the live
    // preview, but only when one is running.
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    for (const auto& slider : {adjustmentsView->intensitySlider, filtersListView->intensitySlider,
                               overlaysListView->intensitySlider})
        slider->addAction(ui::ControlEvents::TouchUpInside | ui::ControlEvents::TouchUpOutside |
                              ui::ControlEvents::TouchCancel,
                          [weak](ui::Control&, const ui::Event*) {
                              auto editor = weak.lock();
                              if (!editor || !editor->m_liveBackgroundChanges) return;
                              editor->m_liveBackgroundChanges = false;
                              editor->imageEditorView->endLiveChanges();
                          });
}

void SCBProjectEditViewController::beginLiveBackgroundChangesIfDragging(const ui::Slider& slider) {
    // The slider's last report, as the finger lifts, still comes while it tracks: the lift's
    // action right after it ends the live preview.
    if (m_liveBackgroundChanges || !slider.isTracking()) return;
    // The flag keeps later reports of the same drag from starting the live preview again.
    m_liveBackgroundChanges = true;
    imageEditorView->beginLiveChanges();
}

void SCBProjectEditViewController::overlaysListViewSelectedOverlay(SCBOverlaysListView&,
                                                                   const SCBOverlayPtr& overlay) {
    beganEditing = true;
    if (!overlay) return;
    // The shared object records the overlay's name, and its identifier is stamped on the item
    // after it is set on the canvas.
    sharedObject->overlayName = overlay->name;
    imageEditorView->setOverlay(overlay->overlayItem);
    if (overlay->overlayItem) overlay->overlayItem->overlayID = overlay->identifier;
}

void SCBProjectEditViewController::overlaysListViewChangedIntensity(SCBOverlaysListView& view,
                                                                    double intensity) {
    // The first report of a drag starts the live preview; the intensity then goes to the canvas
    // either way.
    beginLiveBackgroundChangesIfDragging(*view.intensitySlider);
    imageEditorView->setOverlayIntensity(intensity);
    beganEditing = true;
}

void SCBProjectEditViewController::filtersListViewSelectedFilter(SCBFiltersListView&,
                                                                 const SCBFilterPtr& filter) {
    beganEditing = true;
    if (!filter) return;
    // The filter's name is recorded in the shared object before the canvas applies the filter.
    sharedObject->filterName = filter->name;
    imageEditorView->setFilter(filter);
}

void SCBProjectEditViewController::filtersListViewChangedIntensity(SCBFiltersListView& view,
                                                                   double intensity) {
    beginLiveBackgroundChangesIfDragging(*view.intensitySlider);
    imageEditorView->setFilterIntensity(intensity);
    beganEditing = true;
}

void SCBProjectEditViewController::adjustmentsViewChangedValue(SCBAdjustmentsView& view, double value,
                                                               std::int32_t option) {
    beginLiveBackgroundChangesIfDragging(*view.intensitySlider);
    // The option selects which adjustment the value drives on the canvas's main image view.
    background_adjustments::apply(*imageEditorView->mainImageView(), option, value);
    beganEditing = true;
}
