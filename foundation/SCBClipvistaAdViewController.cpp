/*
 * Builds and runs the promotion card for the sibling application. On load it sizes the card, then
 * adds the background image, the looping video layer, the titles, the close button and the GET IT
 * bar, and innerFrameSize positions every piece. Player observations capture the screen weakly and
 * are dropped when the card is dismissed or destroyed. Closing either dismisses at once or first
 * asks about a reminder and writes the shown counter. Every dismissal tells the delegate, so the
 * base screen can clear its dialog flag.
 */
#include "foundation/SCBClipvistaAdViewController.h"

#include "foundation/KXStringWithFormat.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUsageEvents.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIViewExtension.h"
#include "platform/core/Config.h"
#include "platform/core/Resources.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerLayer.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/layout/LayoutHelpers.h"

namespace {

gfx::Color hex(const char* text, double alpha = 1) {
    // Text that does not parse as hex falls back to black; the alpha is applied after that.
    return gfx::Color::fromHex(text).value_or(gfx::Color::black()).withAlpha(alpha);
}

// GET IT, the free part (in the script font) when the clip is the free one, NOW.
txt::AttributedString getItTitle() {
    constexpr const char* kVideoName = SCBClipvistaAdViewController::kVideoName;
    std::string freePart = std::string(kVideoName).find("Free") != std::string::npos
                               ? KXStringWithFormat("%@ ", SCBConstants::getLocalizedString("Free"))
                               : std::string();
    // Example: with "Free" in the video name the title reads "GET IT Free NOW"; without it the
    // free part is empty and it reads "GET IT NOW".
    std::string title = KXStringWithFormat(SCBConstants::getLocalizedString("%1$@ %2$@%3$@"),
                                           SCBConstants::getLocalizedString("GET IT"), freePart,
                                           SCBConstants::getLocalizedString("NOW"));
    txt::TextAttributes plain;
    plain.font = SCBUIManager::fontWithSize(27);
    plain.foregroundColor = SCBUIManager::colorWithType(SCBColorType::White);
    std::u16string text = txt::toUtf16(title);
    std::u16string free = txt::toUtf16(freePart);
    // The free part is found by searching the localised title, because the format can place it
    // anywhere; if it is not found, the whole title stays plain.
    size_t at = free.empty() ? std::u16string::npos : text.find(free);
    txt::AttributedString attributed;
    if (at == std::u16string::npos) {
        attributed.append(text, plain);
        return attributed;
    }
    txt::TextAttributes script = plain;
    // The script font is used at 25 points when it is registered; otherwise the free part keeps
    // the 27-point application font.
    if (auto font = txt::FontRegistry::shared().fontWithName(SCBClipvistaAdViewController::kFreeFontName, 25))
        script.font = font;
    script.foregroundColor = hex("00ffc0");
    attributed.append(std::u16string_view(text).substr(0, at), plain);
    attributed.append(free, script);
    // Three runs: the text before the free part, the free part in the script style, and the rest
    // after it.
    attributed.append(std::u16string_view(text).substr(at + free.size()), plain);
    return attributed;
}

} // namespace

SCBClipvistaAdViewController::SCBClipvistaAdViewController() = default;

SCBClipvistaAdViewController::SCBClipvistaAdViewController(WithoutHeaderBar) {
    modalPresentationStyle = ui::ModalPresentationStyle::Custom;
}

SCBClipvistaAdViewController::~SCBClipvistaAdViewController() {
    // Drops the observations so that no player callback reaches a screen being destroyed.
    stopObserving();
}

ui::ViewControllerPtr SCBClipvistaAdViewController::makeForBaseScreen(
    const std::shared_ptr<SCBClipvistaAdViewControllerDelegate>& delegate, bool showRemindMeLaterAlert) {
    auto card = std::make_shared<SCBClipvistaAdViewController>();
    card->delegate = delegate;
    card->showRemindMeLaterAlert = showRemindMeLaterAlert;
    return card;
}

void SCBClipvistaAdViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    buildCard();
}

void SCBClipvistaAdViewController::buildCard() {
    // styleCardFrame must come first because it sets innerFrameSize, which every later step
    // positions against.
    styleCardFrame();
    addBackgroundImage();
    setUpVideo();
    addTitleLabels();
    addCloseButton();
    addGetItBar();
}

// The rounded, bordered card, and the working size its pieces are laid out in.
void SCBClipvistaAdViewController::styleCardFrame() {
    ui::View& card = *view();
    SCBApplyCardLook(card);

    // Example: a 375 × 667 card on a phone gives 345 × 637; other devices use a fixed 450 × 650.
    if (core::SystemInfo::shared().idiom() == core::Idiom::Phone)
        innerFrameSize = {card.bounds().width() - 30, card.bounds().height() - 30};
    else
        innerFrameSize = {450, 650};
}

void SCBClipvistaAdViewController::addBackgroundImage() {
    m_backgroundImageView = std::make_shared<ui::ImageView>(gfx::Rect({0, 0}, innerFrameSize));
    m_backgroundImageView->setImage(gfx::imageNamed(kBackgroundImageName));
    m_backgroundImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    view()->addSubview(m_backgroundImageView);
}

// The headline and, under it, the application's name.
void SCBClipvistaAdViewController::addTitleLabels() {
    m_headlineLabel = std::make_shared<ui::Label>(gfx::Rect(0, 25, innerFrameSize.width, 50));
    m_headlineLabel->setText(SCBConstants::getLocalizedString("LOVING SCRIBLO?\n CHECK OUT OUR NEW APP"));
    m_headlineLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White).withAlpha(0.75));
    m_headlineLabel->setNumberOfLines(2);
    m_headlineLabel->setTextAlignment(txt::TextAlignment::Center);
    m_headlineLabel->setFont(SCBUIManager::fontWithSize(30));
    m_headlineLabel->setAdjustsFontSizeToFitWidth(true);
    m_headlineLabel->setMinimumScaleFactor(SCBLabel::kMinimumScaleFactor);
    view()->addSubview(m_headlineLabel);

    m_nameLabel = std::make_shared<ui::Label>(
        gfx::Rect(0, m_headlineLabel->frame().maxY() + 5, innerFrameSize.width, 30));
    m_nameLabel->setText(SCBConstants::getLocalizedString("CLIPVISTA"));
    m_nameLabel->setTextColor(hex("00ffc0"));
    m_nameLabel->setTextAlignment(txt::TextAlignment::Center);
    m_nameLabel->setFont(SCBUIManager::fontWithSize(50));
    m_nameLabel->setAdjustsFontSizeToFitWidth(true);
    m_nameLabel->setMinimumScaleFactor(SCBLabel::kMinimumScaleFactor);
    m_nameLabel->setNumberOfLines(0);
    view()->addSubview(m_nameLabel);
}

void SCBClipvistaAdViewController::addCloseButton() {
    auto self = std::static_pointer_cast<SCBClipvistaAdViewController>(shared_from_this());
    // A 45-point square in the top-right corner of the inner area.
    m_closeButton = ui::Button::create(ui::ButtonType::Custom, {innerFrameSize.width - 45, 0, 45, 45});
    m_closeButton->setImage(gfx::imageNamed(kCloseImageName));
    m_closeButton->addTarget(self, &SCBClipvistaAdViewController::cancelButtonTapped,
                             ui::ControlEvents::TouchUpInside);
    view()->addSubview(m_closeButton);
}

// The dark bar along the bottom with GET IT (laid out by updateViewConstraints).
void SCBClipvistaAdViewController::addGetItBar() {
    auto self = std::static_pointer_cast<SCBClipvistaAdViewController>(shared_from_this());
    bottomDarkView = ui::View::create();
    bottomDarkView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.7));
    view()->addSubview(bottomDarkView);
    getItButton = ui::Button::create();
    getItButton->setBackgroundColor(hex("295890", 0.85));
    getItButton->layer()->setCornerRadius(5);
    getItButton->setClipsToBounds(true);
    getItButton->addTarget(self, &SCBClipvistaAdViewController::getItButtonTapped,
                           ui::ControlEvents::TouchUpInside);
    bottomDarkView->addSubview(getItButton);
    getItButton->setAttributedTitle(getItTitle());
}

void SCBClipvistaAdViewController::setUpVideo() {
    auto file = core::Resources::pathForResource(kVideoName, kVideoType);
    // When the resource is not found, the player item falls back to a relative path made of the
    // video name plus ".mov".
    playerItem = media::PlayerItem::create(file.value_or(std::filesystem::path(kVideoName) += ".mov"));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Every observer calls this to reach the screen, so the observations do not keep the screen
    // alive and do nothing once it is gone.
    auto self = [weak] { return std::static_pointer_cast<SCBClipvistaAdViewController>(weak.lock()); };
    m_bufferEmptyObservation = playerItem->observe(media::PlayerItemKey::PlaybackBufferEmpty,
                                                   [self](media::PlayerItem&, bool empty) {
                                                       if (auto screen = self())
                                                           screen->playbackBufferEmptyChanged(empty);
                                                   });
    m_keepUpObservation = playerItem->observe(media::PlayerItemKey::PlaybackLikelyToKeepUp,
                                              [self](media::PlayerItem&, bool likely) {
                                                  if (auto screen = self())
                                                      screen->playbackLikelyToKeepUpChanged(likely);
                                              });
    player = media::Player::create(playerItem);
    // At the end the player stays on the last frame, and playerItemDidReachEnd seeks back to 0,
    // which makes the clip loop.
    player->actionAtItemEnd = media::PlayerActionAtItemEnd::None;
    player->setVolume(kVolume);
    m_endObservation = core::NotificationCenter::defaultCenter().addObserver(
        media::kPlayerItemDidPlayToEndTimeNotification, playerItem.get(),
        [self](const core::Notification& notification) {
            if (auto screen = self()) screen->playerItemDidReachEnd(notification);
        });
    playerLayer = media::PlayerLayer::create(player);
    playerLayer->setVideoGravity(media::VideoGravity::Resize);
    playerLayer->setBackgroundColor(hex("444444"));
    playerLayer->setCornerRadius(5);
    playerLayer->setMasksToBounds(true);
    view()->layer()->addSublayer(playerLayer);
}

void SCBClipvistaAdViewController::viewWillAppear(bool animated) {
    SCBBaseViewController::viewWillAppear(animated);
    // Playback restarts each time the card appears.
    if (player) player->play();
}

void SCBClipvistaAdViewController::updateViewConstraints() {
    // The base pass runs first so that topInset and bottomInset are read before they are used
    // below.
    SCBBaseViewController::updateViewConstraints();
    if (didSetupConstraints) return;
    ui::View& card = *view();
    bottomDarkView->setTranslatesAutoresizingMaskIntoConstraints(false);
    getItButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        bottomDarkView->leftAnchor().constraintEqualTo(card.leftAnchor()),
        bottomDarkView->rightAnchor().constraintEqualTo(card.rightAnchor()),
        bottomDarkView->bottomAnchor().constraintEqualTo(card.bottomAnchor()),
        bottomDarkView->heightAnchor().constraintEqualTo(70),
    });
    ui::pinEdgesToSuperview(*getItButton, {10, 10, 10, 10});

    // Example: an inner height of 637 with insets of 44 and 34 gives a height of 359 and a width
    // of 359 × 320 / 568 ≈ 202.3, which is centred horizontally at y 125.
    double height = innerFrameSize.height - 200 - (topInset + bottomInset);
    double width = height * 320 / 568;
    playerLayer->setFrame({(innerFrameSize.width - width) / 2, 125, width, height});
    // Set here so that later constraint passes leave the bar and the video frame as they are.
    didSetupConstraints = true;
}

void SCBClipvistaAdViewController::cancelButtonTapped() {
    // Without the remind-me-later flag, closing dismisses with no question, no counter write and
    // no logged action.
    if (!showRemindMeLaterAlert) return dismissViewController();
    auto alert = ui::AlertController::create(
        std::nullopt, SCBConstants::getLocalizedString("Would you like to get reminded later?"),
        ui::AlertControllerStyle::Alert);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto answer = [weak](int shownCount, const char* action) {
        auto screen = std::static_pointer_cast<SCBClipvistaAdViewController>(weak.lock());
        if (!screen) return;
        // "No, Thanks" writes 1 and "Yes, Please" writes 0 under the shown-count key; each answer
        // then logs and dismisses.
        SCBWriteUserDefault(shownCount, kShownCountKey);
        screen->logAction(action);
        screen->dismissViewController();
    };
    alert->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("No, Thanks"),
                                             ui::AlertActionStyle::Cancel,
                                             [answer](ui::AlertAction&) { answer(1, "Don't Remind Me"); }));
    alert->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("Yes, Please"),
                                             ui::AlertActionStyle::Default,
                                             [answer](ui::AlertAction&) { answer(0, "Remind Me Later"); }));
    presentViewController(alert, true);
}

void SCBClipvistaAdViewController::getItButtonTapped() {
    animateWithPop(*getItButton);
    logAction("Download");
    // The store page opens only when it is configured; the card is dismissed either way.
    if (std::string page = storePageURL(); !page.empty())
        services::UrlOpener::openURLInBackground(page, services::OpenOrigin::Program);
    dismissViewController();
}

std::string SCBClipvistaAdViewController::storePageURL() {
    std::string page = core::Config::shared().string("store.clipvistaURL");
    if (page.empty()) return {};
    std::string query;
    // Example: with a token the query is "pt=<token>&ct=Scriblo%20Ad%20View&mt=8"; without one it
    // starts at "ct=". It is joined to the page with '?' or '&', as in writeReviewURL.
    if (std::string token = core::Config::shared().string("store.providerToken"); !token.empty())
        query = "pt=" + token + "&";
    query += "ct=Scriblo%20Ad%20View&mt=8";
    return page + (page.find('?') == std::string::npos ? "?" : "&") + query;
}

void SCBClipvistaAdViewController::logAction(const std::string& action) {
    SCBLogUsageEvent(kUsageEvent, {{"Action", action}});
}

void SCBClipvistaAdViewController::stopObserving() {
    m_bufferEmptyObservation.reset();
    m_keepUpObservation.reset();
    m_endObservation.reset();
}

void SCBClipvistaAdViewController::dismissViewController() {
    // Holds a reference to this screen across the delegate call and the dismissal, in case either
    // releases the last other reference.
    auto keep = shared_from_this();
    // Stopped before the pause, so a buffer or end notification cannot restart playback during the
    // dismissal.
    stopObserving();
    if (player) player->pause();
    // The delegate is held weakly; if it is gone, only the dismissal runs.
    if (auto listener = delegate.lock()) listener->clipvistaAdViewControllerDismissed(*this);
    dismissViewControllerAnimated(true);
}

void SCBClipvistaAdViewController::playerItemDidReachEnd(const core::Notification& notification) {
    // Only the end of the player's current item rewinds it to the start.
    if (player && notification.object == player->currentItem().get()) player->seekToTime(0);
}

void SCBClipvistaAdViewController::playbackBufferEmptyChanged(bool empty) {
    if (!empty || !player) return;
    player->pause();
    // Playback pauses and a progress indicator shows while the buffer is empty;
    // playbackLikelyToKeepUpChanged undoes both.
    ui::ProgressHUD::show();
}

void SCBClipvistaAdViewController::playbackLikelyToKeepUpChanged(bool likelyToKeepUp) {
    if (!likelyToKeepUp || !player) return;
    ui::ProgressHUD::dismiss();
    // The indicator is dismissed before playback resumes, whenever the player reports that it can
    // keep up.
    player->play();
}
