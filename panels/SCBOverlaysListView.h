#pragma once
// The OVERLAYS tab of the editor's background menu: a strip that starts with "No Overlay" and
// holds one button per overlay of the catalogue, and below it an INTENSITY slider. The catalogue
// answers later, on the main queue; until then the strip is empty. An overlay's picture item is
// made on its first tap and kept on the catalogue record for later taps.
//
// The panel remembers how far the user scrolled the strip (not while it is being filled) and
// restores that offset after a refill. A marking asked for before the catalogue answered is
// applied once the strip is built; an answer that comes after the panel is gone is dropped.

#include "content/SCBContentManager.h"
#include "panels/SCBIntensityStripView.h"
#include "platform/ui/scroll/ScrollViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SCBOverlayButton;
class SCBOverlaysListView;

class SCBOverlaysListViewDelegate {
public:
    virtual ~SCBOverlaysListViewDelegate() = default;
    // For "No Overlay": a new record named "No Overlay", without identifier or item.
    virtual void overlaysListViewSelectedOverlay(SCBOverlaysListView& view, const SCBOverlayPtr& overlay) = 0;
    virtual void overlaysListViewChangedIntensity(SCBOverlaysListView& view, double intensity) = 0;
};

class SCBOverlaysListView : public SCBIntensityStripView, public ui::ScrollViewDelegate {
public:
    using OverlaysSource = std::function<void(SCBContentManager::OverlaysCompletion)>;
    // The name of the record "No Overlay" reports (never localised).
    static constexpr const char* kNoOverlayName = "No Overlay";

    // Use create(): the panel is its strip's scroll delegate and asks the catalogue from there.
    explicit SCBOverlaysListView(OverlaysSource source);
    static std::shared_ptr<SCBOverlaysListView>
    create(OverlaysSource source = SCBContentManager::getOverlaysWithCompletionBlock);

    std::weak_ptr<SCBOverlaysListViewDelegate> delegate;
    std::shared_ptr<SCBCustomScrollView> overlaysScrollView;
    std::vector<SCBOverlayPtr> overlaysArray;
    double overlaysScrollViewCurrentContentXOffset = 0;
    bool bindingOverlays = false;

    // selectButtonWithOverlayID: none marks "No Overlay"; the slider row is shown at once.
    void selectButtonWithOverlayID(const std::optional<std::string>& overlayID);

    void reloadOverlayButtons();
    void deselectAllOverlayButtons();
    void overlayButtonTapped(SCBOverlayButton& button);
    void slideOverlaysScrollViewForTappedStyle(SCBOverlayButton& button);
    void changedValueOfSlider() override;
    std::vector<std::shared_ptr<SCBOverlayButton>> overlayButtons() const;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void bindOverlays(std::vector<SCBOverlayPtr> overlays, const std::optional<core::Error>& error);
    void markOverlay(const std::optional<std::string>& overlayID);
    void rememberOffset();

    OverlaysSource m_source;
    // A marking that came before the strip was built.
    std::optional<std::optional<std::string>> m_pendingMark;
};

using SCBOverlaysListViewPtr = std::shared_ptr<SCBOverlaysListView>;
