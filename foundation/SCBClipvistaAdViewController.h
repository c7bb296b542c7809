#pragma once
// The card that advertises the maker's sibling video application: a looping clip from the
// resources over a background picture, a headline, the application's name, a close cross and a
// GET IT button that opens the application's store page. The base screen presents it as a card
// (at most once per screen, when the share counters allow it, asking on close whether to remind
// later; or at once, without that question, when the user picks the sibling application as a
// share target while it is not installed). Every way out stops the clip and tells the delegate
// before the card leaves; each answer is sent as a usage event.

#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBClipvistaAdViewControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/Forward.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class SCBClipvistaAdViewController : public SCBBaseViewController {
public:
    struct WithoutHeaderBar {};

    // How the base screen makes it: then given the custom presentation style and a transitioning
    // delegate by its presenter.
    SCBClipvistaAdViewController();
    // initWithoutHeaderBar: the custom presentation style set already.
    explicit SCBClipvistaAdViewController(WithoutHeaderBar);
    ~SCBClipvistaAdViewController() override;

    // The base screen's promotion factory (SCBBaseViewController::setClipvistaAdFactory), which the
    // application installs at start-up: a card made with the plain constructor, its delegate and
    // remind-me-later flag set.
    static ui::ViewControllerPtr
    makeForBaseScreen(const std::shared_ptr<SCBClipvistaAdViewControllerDelegate>& delegate,
                      bool showRemindMeLaterAlert);

    std::weak_ptr<SCBClipvistaAdViewControllerDelegate> delegate;
    bool showRemindMeLaterAlert = false;
    // The card's working size, fixed when the view loads.
    gfx::Size innerFrameSize;
    media::PlayerPtr player;
    media::PlayerItemPtr playerItem;
    media::PlayerLayerPtr playerLayer;
    std::shared_ptr<ui::View> bottomDarkView;
    std::shared_ptr<ui::Button> getItButton;

    // The resources and texts.
    static constexpr const char* kVideoName = "ClipvistaAdsInScribloV1Free";
    static constexpr const char* kVideoType = "mov";
    static constexpr const char* kBackgroundImageName = "ClipvistaAdBackground";
    static constexpr const char* kCloseImageName = "WhiteCrossIcon";
    static constexpr const char* kFreeFontName = "ThirstyScriptMedium";
    static constexpr const char* kShownCountKey = "numberOfTimeClipvistaAdShowed";
    static constexpr const char* kUsageEvent = "Clipvista Ad Screen Parameters";
    static constexpr double kVolume = 0.1;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void updateViewConstraints() override;

    // The close cross and GET IT.
    void cancelButtonTapped();
    void getItButtonTapped();
    // Stops the clip and its observations, tells the delegate, then dismisses the card (animated).
    void dismissViewController() override;

    // The clip's end: back to its start, so it loops.
    void playerItemDidReachEnd(const core::Notification& notification);
    // The item's buffer flags: a stall pauses the clip under the progress indicator until playback
    // can keep up again.
    void playbackBufferEmptyChanged(bool empty);
    void playbackLikelyToKeepUpChanged(bool likelyToKeepUp);

    // The sibling application's store page with the campaign of this card, or "" when the store
    // page is not configured.
    static std::string storePageURL();

private:
    // The card's views, built when the view loads, group by group, back to front.
    void buildCard();
    void styleCardFrame();
    void addBackgroundImage();
    void setUpVideo();
    void addTitleLabels();
    void addCloseButton();
    void addGetItBar();
    void logAction(const std::string& action);
    void stopObserving();

    std::shared_ptr<ui::ImageView> m_backgroundImageView;
    std::shared_ptr<ui::Label> m_headlineLabel;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Button> m_closeButton;
    core::Observation m_bufferEmptyObservation;
    core::Observation m_keepUpObservation;
    core::Observation m_endObservation;
};
