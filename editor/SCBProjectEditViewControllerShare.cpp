// The editor's share mode and the export of the final image for the share panel.

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "editor/SCBProjectEditViewController.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <cmath>

namespace {

// The pause that lets the progress indicator show before the freeze frame and the render.
constexpr double kRenderDelay = 0.01;

} // namespace

// Share mode is read from the editing view's top pin: any non-zero constant means the view is
// pushed down for sharing, and a missing constraint counts as not sharing.
bool SCBProjectEditViewController::isInShareMode() const {
    return editingViewTopEdgePinConstraint && editingViewTopEdgePinConstraint->constant() != 0;
}

void SCBProjectEditViewController::tappedShareButton() {
    // The pop runs on its own: the mode changes at once.
    animateWithPopScaleMultipler(*shareButton, 1.1, 0);
    toggleShareOptionsView();
}

void SCBProjectEditViewController::tappedEditingViewCoveringButton() {
    toggleShareOptionsView();
}

// The direction comes from the current constant, so each call flips the mode. Entering dims the
// editing view to 0.3, blocks its touches and shows the covering button, whose tap comes back here
// to leave.
void SCBProjectEditViewController::toggleShareOptionsView() {
    if (!editingViewTopEdgePinConstraint) return;
    const bool entering = editingViewTopEdgePinConstraint->constant() == 0;
    // Progress messages stay at least 1 second while sharing and 3 seconds after leaving.
    ui::ProgressHUD::setMinimumDismissTimeInterval(entering ? 1 : 3);
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    ui::View::animate(kShareModeDuration, [weak, entering] {
        auto editor = weak.lock();
        if (!editor) return;
        editor->editingView->setUserInteractionEnabled(!entering);
        editor->editingViewTopEdgePinConstraint->setConstant(entering ? kShareModeOffset : 0);
        editor->editingView->setAlpha(entering ? 0.3 : 1);
        editor->editingViewCoveringButton->setHidden(!entering);
        editor->backButton->setAlpha(entering ? 0 : 1);
        editor->addNewTextButton->setAlpha(entering ? 0 : 1);
        editor->backButton->setUserInteractionEnabled(!entering);
        // The layout pass runs inside the animation block so the new constant slides the view
        // instead of jumping.
        editor->view()->layoutIfNeeded();
        editor->shareButton->setTitle(SCBConstants::getLocalizedString(entering ? "DONE" : "OK, SHARE!"));
    });
    // This check runs only on entering, never on leaving.
    if (entering) checkClipvistaAd();
}

// The longer side becomes 2048 points (1024 on a slow device) and the other keeps the aspect
// ratio, rounded down. For example, 4000 x 3000 gives 2048/4000 = 0.512 against 2048/3000 ≈ 0.683,
// so the result is 2048 x floor(0.512 × 3000) = 1536.
gfx::Size SCBProjectEditViewController::exportSizeForImageSize(gfx::Size imageSize,
                                                               bool lowPerformanceDevice) {
    const double longer = lowPerformanceDevice ? 1024 : 2048;
    const double w = imageSize.width, h = imageSize.height;
    // A square needs no ratio.
    if (w == h) return {longer, longer};
    if (longer / w < longer / h) return {longer, std::floor(float(longer / w * h))};
    // Portrait case: 3000 x 4000 gives 1536 x 2048.
    return {std::floor(float(longer / h * w)), longer};
}

// The share summary is rebuilt from the text elements now on the canvas. The render is then put
// off by kRenderDelay, and block runs once the image is on the share panel.
void SCBProjectEditViewController::setFinalImageToSaveWithCompletionBlock(std::function<void()> block) {
    ui::ProgressHUD::show();
    // The design is saved as a project with a fresh thumbnail too (after a save that runs).
    saveCurrentDesignAsProjectUpdatingThumbnail(true, {});

    // Cleared first so the summary lists only the current elements, never those of an earlier
    // share.
    sharedObject->sharedTextObjectsArray.clear();
    for (const auto& subview : imageEditorView->elementsView()->subviews()) {
        auto* element = dynamic_cast<SCBSlabTextElementView*>(subview.get());
        if (!element) continue;
        auto summary = std::make_shared<SCBSharedTextObject>();
        // An element with no text or no style leaves the style name at the summary's default.
        if (element->slabText() && element->slabText()->textStyle)
            summary->textStyleName = element->slabText()->textStyle->name;
        summary->hasGradient = element->hasGradient();
        summary->hasErasing = element->hasErasing();
        summary->hasThreeDimension = element->hasThreeDimension();
        summary->hasShadow = element->hasShadow();
        sharedObject->sharedTextObjectsArray.push_back(summary);
    }
    sharedObject->hasCustomWatermark = !imageEditorView->watermarkElementsView()->subviews().empty();
    sharedObject->hasAppLogo = false;

    std::weak_ptr<SCBProjectEditViewController> weak = self();
    core::dispatchMainAfter(kRenderDelay, [weak, block = std::move(block)] {
        auto editor = weak.lock();
        // The completion still runs when the editor has gone, so the caller is not left waiting.
        if (!editor) {
            block();
            return;
        }
        // The freeze frame covers the canvas while it renders.
        editor->showFreezeFrame();
        const gfx::Size size =
            exportSizeForImageSize(editor->initialImageSize, SCBConstants::isLowPerformanceDevice());
        // The transparent flag chosen for sharing decides whether the render keeps an alpha
        // background.
        editor->imageEditorView->getOutputImageAtResolution(
            size, editor->sharedObject->transparent, false, [weak, block](gfx::ImagePtr image) {
                if (auto editor = weak.lock()) {
                    editor->sharedObject->imageToSave = image;
                    editor->sharingOptionsView->setSharedObject(editor->sharedObject);
                    // This matches the showFreezeFrame above; the counter in those two keeps
                    // nested saves and renders balanced.
                    editor->hideFreezeFrame();
                }
                block();
            });
    });
}
