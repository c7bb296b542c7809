// The editor's watermark: adding a logo or a text, choosing, deleting, recolouring, re-fonting and
// fading it, and keeping the placements of the stored watermarks true to the current canvas.

#include "editor/SCBProjectEditViewController.h"

#include "Views/ImageEditorView/Elements/SCBImageElementView.h"
#include "Views/ImageEditorView/Elements/SCBTextElementView.h"
#include "Views/ImageEditorView/SCBWatermarkElementsView.h"
#include "content/SCBFont.h"
#include "editor/SCBWatermarkPlacement.h"
#include "foundation/SCBUIManager.h"
#include "model/SCBWatermark.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBColorSettingsView.h"
#include "panels/SCBFontOptionsView.h"
#include "platform/core/Log.h"
#include "platform/services/PicturePicker.h"
#include "platform/ui/ViewAnimation.h"

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kAddWatermarkMessage = "How do you want to add a watermark?";
constexpr const char* kAddLogoOption = "I'll select a brand logo from my photos";
constexpr const char* kDesignWatermarkOption = "I don't have a logo,\nI'd like to design one";

// The watermark colour panel shares its delegate protocol with the text colour panel; its messages
// come here and go on to the editor's watermark handlers.
class WatermarkColorPanelDelegate : public SCBColorSettingsViewDelegate {
public:
    explicit WatermarkColorPanelDelegate(std::weak_ptr<SCBProjectEditViewController> editor)
        : m_editor(std::move(editor)) {}
    void colorSettingsViewSelectedSpectrum(SCBColorSettingsView&) override {}
    void colorSettingsViewSelectedColor(SCBColorSettingsView&,
                                        const std::vector<gfx::Color>& colors) override {
        if (auto editor = m_editor.lock()) editor->watermarkColorSettingsViewSelectedColor(colors);
    }
    void colorSettingsViewChangedOpacity(SCBColorSettingsView&, double opacity) override {
        if (auto editor = m_editor.lock()) editor->watermarkColorSettingsViewChangedOpacity(opacity);
    }
    void colorSettingsViewDidFinishChangingOpacity(SCBColorSettingsView&, double opacity) override {
        if (auto editor = m_editor.lock())
            editor->watermarkColorSettingsViewDidFinishChangingOpacity(opacity);
    }

private:
    std::weak_ptr<SCBProjectEditViewController> m_editor;
};

// The canvas's watermark layer in the points stored placements are in (see
// watermark_placement::designLayerFrame).
gfx::Rect designFrameOfWatermarkLayer(const SCBImageEditorView& canvas) {
    return watermark_placement::designLayerFrame(canvas.watermarkElementsView()->frame(),
                                                 canvas.canvasScale());
}

} // namespace

void SCBProjectEditViewController::connectWatermarkPanels() {
    auto editor = self();
    watermarkSettingsView->delegate = editor;
    watermarkFontSettingsView->delegate = editor;
    m_watermarkColorDelegate = std::make_shared<WatermarkColorPanelDelegate>(editor);
    watermarkColorSettingsView->delegate = m_watermarkColorDelegate;
}

// ---- Adding ----

void SCBProjectEditViewController::watermarkSettingsViewAddButtonTapped(SCBWatermarkSettingsView&) {
    auto alert = std::make_shared<SCBAlertViewController>(kAddWatermarkMessage, kAddLogoOption,
                                                          kDesignWatermarkOption);
    alert->setDelegate(self());
    presentViewController(alert, false);
}

void SCBProjectEditViewController::alertViewControllerDidSelectOptionAtIndex(SCBAlertViewController&,
                                                                             int index) {
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    if (index == 0) {
        auto picker = services::PicturePicker::create();
        picker->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
        // The picker closes itself before it answers.
        picker->completion = [weak](std::optional<services::PickedPicture> picked) {
            auto editor = weak.lock();
            if (!editor) return;
            if (picked && picked->image)
                editor->imagePickerControllerDidFinishPickingImage(picked->image);
            else
                editor->imagePickerControllerDidCancel();
        };
        presentViewController(picker, true);
    } else if (index == 1) {
        auto designer = SCBWatermarkDesignerViewController::create();
        designer->delegate = self();
        presentViewController(designer, true);
    }
}

void SCBProjectEditViewController::imagePickerControllerDidCancel() {}

void SCBProjectEditViewController::imagePickerControllerDidFinishPickingImage(
    const gfx::ImagePtr& originalImage) {
    // Drawn upright and fitted into 500 x 500 before anything is stored.
    const auto logo = watermark_placement::storedLogoImage(originalImage);
    if (!logo) {
        core::log("The picked picture cannot be drawn; no watermark is added");
        return;
    }
    auto watermark = std::make_shared<SCBWatermark>();
    watermark->image = logo;
    // The first element is a fifth of the canvas wide (as designs measure it): the listing picture
    // is taken from it.
    const gfx::Size first = watermark_placement::newLogoElementSize(
        designFrameOfWatermarkLayer(*imageEditorView).width(), logo->size());
    addNewWatermark(watermark, std::make_shared<SCBImageElementView>(gfx::Rect{{0, 0}, first}, logo));
    // Its final size, and the placement stored at once.
    repositionWatermarkElementView();
    saveWatermarkPositioning();
    watermarkSettingsView->reloadDataRecreatingButtons(true);
    watermarkSettingsView->selectWatermark(watermark);
    updateWatermarkSettingsViewContent();
    beganEditing = true;
}

void SCBProjectEditViewController::watermarkDesignerViewControllerDismissedWithText(
    SCBWatermarkDesignerViewController&, const std::string& text) {
    auto watermark = std::make_shared<SCBWatermark>();
    watermark->text = text;
    watermark->fontName = kSCBApplicationFontName;
    watermark->color = gfx::Color{1, 1, 1, 1};
    const gfx::Rect frame = watermark_placement::placedElementFrame(watermark->size());
    addNewWatermark(watermark, std::make_shared<SCBTextElementView>(frame, watermark->attributedText()));
    // Its placement is stored by the next saveWatermarkPositioning.
    watermarkSettingsView->reloadDataRecreatingButtons(true);
    watermarkSettingsView->selectWatermark(watermark);
    updateWatermarkSettingsViewContent();
    beganEditing = true;
}

void SCBProjectEditViewController::addNewWatermark(const SCBWatermarkPtr& watermark,
                                                   const SCBBaseElementViewPtr& element) {
    watermarkSubMenuBarView->setHidden(false);
    watermarkSettingsView->setMode(3);
    imageEditorView->removeWatermarkElementView();

    const auto& layer = imageEditorView->watermarkElementsView();
    imageEditorView->addWatermarkElementView(element);
    // The element shows the watermark's own opacity and shadow (1 and none at first): a stored
    // placement takes the opacity from the element.
    element->setOpacity(watermark->opacity);
    element->setShadowOpacity(watermark->shadowOpacity);
    // Made at its natural size and then shrunk onto the canvas designs are measured on, so that a
    // text's font shrinks with it; the listing picture is taken at that size, the same in a window
    // of any size. Then it takes the canvas's scale, which the stored placement leaves out.
    const double k = imageEditorView->canvasScale();
    const gfx::Rect design = designFrameOfWatermarkLayer(*imageEditorView);
    element->setFrame(watermark_placement::fittedElementFrame(element->frame(), design.size));
    element->layoutIfNeeded();
    watermark->listingImage = element->getSnapshot();
    element->setFrame({{0, 0}, element->bounds().size * k});
    element->layoutIfNeeded();
    const gfx::Rect bounds = layer->bounds();
    element->setCenter({bounds.midX(), 0.8 * bounds.height()});

    watermark->position = element->center() * (1 / k);
    watermark->parentViewFrame = design;
    element->setSelected(true);

    SCBWatermarksManager::addWatermark(watermark);
    SCBWatermarksManager::setAsActiveWatermark(watermark);
}

// ---- Choosing and deleting ----

SCBBaseElementViewPtr SCBProjectEditViewController::makeWatermarkElementView(SCBWatermark& watermark) const {
    if (watermark.text)
        return std::make_shared<SCBTextElementView>(watermark_placement::placedElementFrame(watermark.size()),
                                                    watermark.attributedText());
    watermark.image = SCBWatermarksManager::getWatermarkImageWithWatermarkID(watermark.identifier());
    if (!watermark.image) {
        core::log("The watermark's picture is missing; it is not placed");
        return nullptr;
    }
    return std::make_shared<SCBImageElementView>(gfx::Rect{{0, 0}, watermark.size()}, watermark.image);
}

void SCBProjectEditViewController::watermarkSettingsViewSelectedWatermark(SCBWatermarkSettingsView&,
                                                                          const SCBWatermarkPtr& watermark) {
    imageEditorView->removeWatermarkElementView();
    if (watermark) {
        if (auto element = makeWatermarkElementView(*watermark)) {
            imageEditorView->addWatermarkElementView(element);
            element->setOpacity(watermark->opacity);
            element->setShadowOpacity(watermark->shadowOpacity);
            element->setSelected(true);
            if (watermark->scale > 0) element->setButtonsZoomScale(float(1 / watermark->scale));
        }
        watermark->parentViewFrame = designFrameOfWatermarkLayer(*imageEditorView);
        SCBWatermarksManager::setAsActiveWatermark(watermark);
        repositionWatermarkElementView();
    } else {
        // No watermark on this design nor on the ones made later.
        SCBWatermarksManager::removeActiveWatermark();
    }
    beganEditing = true;
    updateWatermarkSettingsViewContent();
}

void SCBProjectEditViewController::watermarkSettingsViewDeletedWatermark(SCBWatermarkSettingsView&,
                                                                         const SCBWatermarkPtr& watermark) {
    if (!watermark) return;
    const auto active = SCBWatermarksManager::getActiveWatermark();
    if (active && active->identifier() == watermark->identifier()) {
        imageEditorView->removeWatermarkElementView();
        beganEditing = true;
    }
    SCBWatermarksManager::removeWatermark(watermark);
    const auto left = SCBWatermarksManager::getWatermarks();
    if (!left || left->empty())
        watermarkSubMenuBarView->setItems(watermark_placement::subMenuBarItemsWithoutWatermarks());
}

// ---- Colour, opacity and font ----

void SCBProjectEditViewController::writeWatermarkListingImage(SCBWatermark& watermark,
                                                              SCBBaseElementView& element) {
    watermark.listingImage = element.getSnapshot();
    const auto written = SCBWatermarksManager::saveWatermarkImage(watermark.listingImage,
                                                                  watermark.identifier() + "_listingImage");
    if (!written) core::log("Cannot write the watermark's listing picture: ", written.error().description);
}

void SCBProjectEditViewController::watermarkColorSettingsViewSelectedColor(
    const std::vector<gfx::Color>& colors) {
    const auto active = SCBWatermarksManager::getActiveWatermark();
    const auto element = imageEditorView->watermarkElementView();
    if (!active || !element || colors.empty()) return;
    beganEditing = true;
    active->color = colors.front();
    element->setColors(colors);
    writeWatermarkListingImage(*active, *element);
    element->setSelected(true);
    SCBWatermarksManager::updateWatermark(active, true);
    watermarkSettingsView->reloadDataRecreatingButtons(true);
    watermarkSettingsView->selectWatermark(active);
}

void SCBProjectEditViewController::watermarkColorSettingsViewChangedOpacity(double opacity) {
    // Only the element follows the finger: the store is written once, when it lifts.
    if (auto element = imageEditorView->watermarkElementView()) element->setOpacity(opacity);
}

void SCBProjectEditViewController::watermarkColorSettingsViewDidFinishChangingOpacity(double opacity) {
    const auto active = SCBWatermarksManager::getActiveWatermark();
    if (!active) return;
    if (auto element = imageEditorView->watermarkElementView()) element->setOpacity(opacity);
    active->opacity = opacity;
    SCBWatermarksManager::updateWatermark(active, true);
    watermarkSettingsView->reloadDataRecreatingButtons(false);
    beganEditing = true;
}

void SCBProjectEditViewController::fontOptionsViewSelectedFont(SCBFontOptionsView&, const SCBFontPtr& font) {
    const auto active = SCBWatermarksManager::getActiveWatermark();
    if (!active || !active->text || !font || !font->postScriptName) return;
    active->fontName = *font->postScriptName;
    imageEditorView->removeWatermarkElementView();
    auto element = makeWatermarkElementView(*active);
    imageEditorView->addWatermarkElementView(element);
    element->setOpacity(active->opacity);
    element->setShadowOpacity(active->shadowOpacity);
    writeWatermarkListingImage(*active, *element);
    active->parentViewFrame = designFrameOfWatermarkLayer(*imageEditorView);
    element->setSelected(true);
    SCBWatermarksManager::updateWatermark(active, true);
    repositionWatermarkElementView();
    watermarkSettingsView->reloadDataRecreatingButtons(true);
    watermarkSettingsView->selectWatermark(active);
    beganEditing = true;
}

void SCBProjectEditViewController::fontOptionsViewChangedShadowOpacity(SCBFontOptionsView&, double opacity) {
    if (auto element = imageEditorView->watermarkElementView()) element->setShadowOpacity(opacity);
}

void SCBProjectEditViewController::fontOptionsViewDidFinishChangingShadowOpacity(SCBFontOptionsView&,
                                                                                 double opacity) {
    const auto active = SCBWatermarksManager::getActiveWatermark();
    if (!active) return;
    active->shadowOpacity = opacity;
    SCBWatermarksManager::updateWatermark(active, true);
    beganEditing = true;
}

// ---- Placement ----

void SCBProjectEditViewController::imageEditorViewWatermarkElementViewTouchesEnded(SCBImageEditorView&,
                                                                                   SCBBaseElementView&) {
    saveWatermarkPositioning();
    watermarkSettingsView->reloadDataRecreatingButtons(false);
    beganEditing = true;
}

void SCBProjectEditViewController::imageEditorViewWatermarkElementViewDoubledTapped(SCBImageEditorView&,
                                                                                    SCBBaseElementView&) {}

void SCBProjectEditViewController::repositionWatermarkElementView() {
    const auto active = SCBWatermarksManager::getActiveWatermark();
    const auto element = imageEditorView->watermarkElementView();
    if (!active || !element) return;
    if (!active->text)
        active->image = SCBWatermarksManager::getWatermarkImageWithWatermarkID(active->identifier());
    const gfx::Size size = active->size();
    // A logo whose picture has gone keeps the element as it is.
    if (!(size.width > 0)) return;

    // Sized on the canvas designs are measured on and grown with the canvas, as the layer's
    // autoresizing grows it with every later change of the canvas's size; the stored scale and
    // rotation are the transform's.
    const double scale = active->scale > 0 ? active->scale : 1;
    const gfx::Rect natural = watermark_placement::fittedElementFrame(
        watermark_placement::placedElementFrame(size), designFrameOfWatermarkLayer(*imageEditorView).size);
    element->setTransform(gfx::AffineTransform::identity());
    element->setFrame({natural.origin, natural.size * imageEditorView->canvasScale()});
    element->setTransform(
        gfx::AffineTransform::scale(scale, scale)
            .concatenating(gfx::AffineTransform::rotation(active->rotationAngle * std::numbers::pi / 180)));
    element->setRotationAngle(active->rotationAngle);
    element->setScale(scale);
    element->setCenter(calculateNewPositionOfWatermark(*active));

    if (element->alpha() == 0) {
        ui::ViewAnimation::animate(
            kWatermarkFadeDuration, 0, ui::AnimationOptions::None, [element] { element->setAlpha(1); },
            nullptr);
    }
}

void SCBProjectEditViewController::saveWatermarkPositioning() {
    // In the points designs are measured in: the same placement whatever the window's size.
    const gfx::Rect layer = designFrameOfWatermarkLayer(*imageEditorView);
    if (auto active = SCBWatermarksManager::getActiveWatermark()) {
        if (auto element = imageEditorView->watermarkElementView()) {
            active->position = element->center() * (1 / imageEditorView->canvasScale());
            // The opacity slider writes only when its finger lifts; a drag it cancelled has still
            // changed the element, so the stored value follows what the canvas shows.
            active->opacity = element->opacity();
            active->scale = element->scale();
            active->rotationAngle = element->rotationAngle();
            active->parentViewFrame = layer;
            SCBWatermarksManager::updateWatermark(active, true);
        }
    }
    // Every stored watermark, the active one's entry included, is expressed in the current layer.
    auto watermarks = SCBWatermarksManager::getWatermarks();
    if (!watermarks) return;
    for (const auto& watermark : *watermarks) {
        watermark->position =
            watermark_placement::reanchoredPosition(watermark->position, watermark->parentViewFrame, layer);
        watermark->parentViewFrame = layer;
    }
    SCBWatermarksManager::updateWatermarks(*watermarks);
}

gfx::Point
SCBProjectEditViewController::calculateNewPositionOfWatermark(const SCBWatermark& watermark) const {
    return watermark_placement::reanchoredPosition(watermark.position, watermark.parentViewFrame,
                                                   designFrameOfWatermarkLayer(*imageEditorView)) *
           imageEditorView->canvasScale();
}

void SCBProjectEditViewController::updateWatermarkSettingsViewContent() {
    const auto active = SCBWatermarksManager::getActiveWatermark();
    watermarkFontSettingsView->setShadowOpacity(active ? active->shadowOpacity : 0);
    watermarkColorSettingsView->setOpacity(active ? active->opacity : 0);
    watermarkSubMenuBarView->setItems(watermark_placement::subMenuBarItems(active.get()));
}
