// The editor's answers to its tool panels: the shadow, eraser and 3D panels of the text menu, and
// the background menu (background source, overlays, filters, adjustments) with the background
// picker.

#include "editor/SCBProjectEditViewController.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "content/SCBOverlay.h"
#include "editor/SCBBackgroundAdjustments.h"
#include "model/SCBFilter.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBShadow.h"

// ---- Text menu ----

void SCBProjectEditViewController::shadowSettingsViewSelectedShadow(SCBShadowSettingsView&,
                                                                    const SCBShadowPtr& shadow,
                                                                    double opacity) {
    beganEditing = true;
    auto element = selectedSlabTextElementView();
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
    if (auto element = selectedSlabTextElementView()) {
        element->setEraserSize(size);
        element->setEraserIntesity(intensity);
    }
}

void SCBProjectEditViewController::eraserOptionsViewTappedUndo(SCBEraserOptionsView&) {
    if (auto element = selectedSlabTextElementView()) element->undoLastErase();
}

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
    auto picker = background_picker::make(option, sharedObject, self());
    if (picker) presentViewController(picker, true);
}

void SCBProjectEditViewController::backgroundSelectViewControllerSelectedImage(
    SCBBackgroundSelectViewController&, const gfx::ImagePtr& image) {
    if (!image) return;
    // The canvas keeps its size and ratio: initialImageSize stays.
    initialImage = image;
    imageEditorView->setImage(image);
    beganEditing = true;
}

void SCBProjectEditViewController::overlaysListViewSelectedOverlay(SCBOverlaysListView&,
                                                                   const SCBOverlayPtr& overlay) {
    beganEditing = true;
    if (!overlay) return;
    sharedObject->overlayName = overlay->name;
    imageEditorView->setOverlay(overlay->overlayItem);
    if (overlay->overlayItem) overlay->overlayItem->overlayID = overlay->identifier;
}

void SCBProjectEditViewController::overlaysListViewChangedIntensity(SCBOverlaysListView&, double intensity) {
    imageEditorView->setOverlayIntensity(intensity);
    beganEditing = true;
}

void SCBProjectEditViewController::filtersListViewSelectedFilter(SCBFiltersListView&,
                                                                 const SCBFilterPtr& filter) {
    beganEditing = true;
    if (!filter) return;
    sharedObject->filterName = filter->name;
    imageEditorView->setFilter(filter);
}

void SCBProjectEditViewController::filtersListViewChangedIntensity(SCBFiltersListView&, double intensity) {
    imageEditorView->setFilterIntensity(intensity);
    beganEditing = true;
}

void SCBProjectEditViewController::adjustmentsViewChangedValue(SCBAdjustmentsView&, double value,
                                                               std::int32_t option) {
    background_adjustments::apply(*imageEditorView->mainImageView(), option, value);
    beganEditing = true;
}
