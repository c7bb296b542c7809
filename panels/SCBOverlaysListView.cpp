/*
 * Fills the overlays strip from an asynchronous catalogue callback and turns taps into overlay
 * records for the delegate. create makes the panel its strip's scroll delegate and starts the
 * request. The answer reaches bindOverlays, which lays out the buttons, restores the remembered
 * scroll offset and applies any marking that arrived early. A tap slides the strip, selects the
 * button, shows or hides the intensity row and reports the record; slider changes are reported
 * separately.
 */
#include "panels/SCBOverlaysListView.h"

#include "content/SCBOverlay.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBFilter.h"
#include "panels/SCBOverlayButton.h"
#include "panels/SCBStripSlide.h"
#include "platform/core/Log.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Slider.h"

SCBOverlaysListView::SCBOverlaysListView(OverlaysSource source)
    : m_source(std::move(source)) {
    // The same scroll view the base class lays out, under the name the rest of the panel uses.
    overlaysScrollView = strip();
}

std::shared_ptr<SCBOverlaysListView> SCBOverlaysListView::create(OverlaysSource source) {
    auto panel = std::make_shared<SCBOverlaysListView>(std::move(source));
    // Done here rather than in the constructor because it needs the shared pointer;
    // reloadOverlayButtons calls shared_from_this, which needs the panel already owned by one.
    panel->overlaysScrollView->setDelegate(panel);
    panel->overlaysScrollViewCurrentContentXOffset = 0;
    panel->bindingOverlays = false;
    panel->reloadOverlayButtons();
    return panel;
}

void SCBOverlaysListView::reloadOverlayButtons() {
    // Set before the request, so offsets the strip passes through while it is being filled are not
    // remembered.
    bindingOverlays = true;
    if (!m_source) return;
    // The answer may come after the editor closed: it holds the panel weakly.
    std::weak_ptr<SCBOverlaysListView> weak =
        std::static_pointer_cast<SCBOverlaysListView>(shared_from_this());
    m_source([weak](std::vector<SCBOverlayPtr> overlays, std::optional<core::Error> error) {
        if (auto panel = weak.lock()) panel->bindOverlays(std::move(overlays), error);
    });
}

void SCBOverlaysListView::bindOverlays(std::vector<SCBOverlayPtr> overlays,
                                       const std::optional<core::Error>& error) {
    // On an error or an empty answer no buttons are built, the strip keeps what it had, and a
    // pending marking stays for a later answer.
    if (!error && !overlays.empty()) {
        overlaysArray = std::move(overlays);
        // The strip that holds the buttons belongs to the panel, hence the capture of this; the
        // action is attached only to SCBOverlayButton instances, which the cast relies on.
        auto tapped = [this](ui::Control& sender, const ui::Event*) {
            overlayButtonTapped(static_cast<SCBOverlayButton&>(sender));
        };
        auto none = std::make_shared<SCBOverlayButton>(
            gfx::Rect{1, 1, 70, 70}, SCBConstants::getLocalizedString(kNoOverlayName), nullptr);
        none->setTag(-1);
        none->setSelected(true);
        none->overlayImageView->setImage(SCBContentManager::resourceImageNamed("NoOverlay"));
        none->addAction(ui::ControlEvents::TouchUpInside, tapped);
        overlaysScrollView->addSubview(none);
        for (size_t i = 0; i < overlaysArray.size(); ++i) {
            const SCBOverlayPtr& overlay = overlaysArray[i];
            // Buttons are 70 wide and 71 apart, leaving a 1-point gap: No Overlay at x 1, overlay
            // 0 at 72, overlay 1 at 143.
            auto button = std::make_shared<SCBOverlayButton>(gfx::Rect{1 + 71.0 * double(i + 1), 1, 70, 70},
                                                             overlay->name, overlay->thumbnailImage);
            button->overlayID = overlay->identifier;
            // The tag is the index into overlaysArray that overlayButtonTapped reads back.
            button->setTag(int(i));
            button->setSelected(false);
            button->addAction(ui::ControlEvents::TouchUpInside, tapped);
            overlaysScrollView->addSubview(button);
            // The content width grows with each button to its right edge; three overlays end at
            // 214 + 70 = 284.
            overlaysScrollView->setContentSize({button->frame().maxX(), 71});
        }
    }
    bindingOverlays = false;
    // A saved offset of 300 against a content width of 284 is not restored, and the strip keeps
    // its current offset.
    if (overlaysScrollView->contentSize().width > overlaysScrollViewCurrentContentXOffset)
        overlaysScrollView->setContentOffset(
            {overlaysScrollViewCurrentContentXOffset, overlaysScrollView->contentOffset().y});
    // A marking is applied only once buttons exist, and then it is cleared.
    if (m_pendingMark && !overlayButtons().empty()) {
        markOverlay(*m_pendingMark);
        m_pendingMark.reset();
    }
}

std::vector<std::shared_ptr<SCBOverlayButton>> SCBOverlaysListView::overlayButtons() const {
    return stripButtons<SCBOverlayButton>();
}

void SCBOverlaysListView::deselectAllOverlayButtons() {
    deselectAllButtons();
}

void SCBOverlaysListView::overlayButtonTapped(SCBOverlayButton& button) {
    slideOverlaysScrollViewForTappedStyle(button);
    animateWithPopScaleMultipler(button, 0.9, 0);
    // Tag -1 (No Overlay) hides the row; an overlay's index shows it.
    fadeIntensityRow(button.tag() < 0 ? 0 : 1);

    SCBOverlayPtr overlay;
    if (button.tag() == -1) {
        overlay = std::make_shared<SCBOverlay>();
        overlay->name = kNoOverlayName;
    } else if (button.tag() >= 0 && size_t(button.tag()) < overlaysArray.size()) {
        overlay = overlaysArray[size_t(button.tag())];
        // The picture item is built on first use and stored on the catalogue record, so later taps
        // reuse it; if the image cannot be read, nothing is stored and the next tap tries again.
        if (!overlay->overlayItem && overlay->fileName) {
            if (auto image = SCBContentManager::resourceImageNamed(*overlay->fileName))
                overlay->overlayItem = std::make_shared<SCBOverlayItem>(std::move(image), overlay->blendMode);
            else
                core::log("Overlays: cannot read the overlay picture ", *overlay->fileName);
        }
    } else {
        // A tag outside both cases leaves the selection and the delegate untouched.
        return;
    }
    deselectAllOverlayButtons();
    button.setSelected(true);
    if (auto listener = delegate.lock()) listener->overlaysListViewSelectedOverlay(*this, overlay);
}

void SCBOverlaysListView::slideOverlaysScrollViewForTappedStyle(SCBOverlayButton& button) {
    SCBStripSlide::slide(*overlaysScrollView, button, *this, true);
}

void SCBOverlaysListView::selectButtonWithOverlayID(const std::optional<std::string>& overlayID) {
    // While waiting, only the latest call is kept; an empty inner value stands for No Overlay.
    if (overlayButtons().empty()) {
        // The editor marks the restored overlay as soon as it appears, which can be before the
        // catalogue answered: the marking waits for the strip.
        m_pendingMark = overlayID;
        return;
    }
    markOverlay(overlayID);
}

void SCBOverlaysListView::markOverlay(const std::optional<std::string>& overlayID) {
    // Two absent identifiers count as equal: none marks "No Overlay".
    markButtons([&](const SCBPreviewButton& button) {
        return static_cast<const SCBOverlayButton&>(button).overlayID == overlayID;
    });
}

void SCBOverlaysListView::changedValueOfSlider() {
    if (auto listener = delegate.lock())
        listener->overlaysListViewChangedIntensity(*this, double(intensitySlider->value()));
}

void SCBOverlaysListView::rememberOffset() {
    if (!bindingOverlays) overlaysScrollViewCurrentContentXOffset = overlaysScrollView->contentOffset().x;
}

void SCBOverlaysListView::scrollViewDidScroll(ui::ScrollView&) {
    rememberOffset();
}

void SCBOverlaysListView::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    rememberOffset();
}

void SCBOverlaysListView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    rememberOffset();
}
