/*
 * Shows the maker's privacy policy or terms of use in a web view under a two-segment control, with
 * an accept button at the bottom. Each page address is built fresh from the configured site when
 * the card loads and on each segment change, and is fetched while bypassing every cache. The web
 * view and the warning label swap visibility only when a load finishes or fails, according to its
 * outcome. Accepting records the current time in the keychain, then closes the card.
 */
#include "home/SCBTermsAndPrivacyViewController.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBUIManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/gfx/Color.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/LayoutHelpers.h"

SCBTermsAndPrivacyViewController::SCBTermsAndPrivacyViewController()
    : SCBBaseViewController(BlurryBackground{}) {
    // The custom style lets the presenting screen's transitioning delegate draw the card over the
    // blurred screen.
    modalPresentationStyle = ui::ModalPresentationStyle::Custom;
}

std::string SCBTermsAndPrivacyViewController::siteURL() {
    // The setting is read on every call, and pageURL's default argument calls this again each
    // time. A change to the setting therefore takes effect on the next segment switch.
    std::string site = core::Config::shared().string("maker.siteURL");
    // Every trailing slash is removed, so a site ending in two slashes still gets exactly one
    // slash before the page name.
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

std::string SCBTermsAndPrivacyViewController::pageURL(int segment, const std::string& site) {
    // With no site, the result is an empty address rather than a bare page name.
    if (site.empty()) return {};
    // Segment 0 is the privacy policy. Any other value, including an index of -1, gives the terms
    // of use.
    return site + (segment == 0 ? "/privacypolicy.html" : "/termsofuse.html");
}

void SCBTermsAndPrivacyViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    ui::View& card = *view();
    SCBApplyCardLook(card);
    auto self = std::static_pointer_cast<SCBTermsAndPrivacyViewController>(shared_from_this());

    topBarView = ui::View::create();
    topBarView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black));
    card.addSubview(topBarView);

    segmentedControl = std::make_shared<ui::SegmentedControl>(
        std::vector<std::string>{SCBConstants::getLocalizedString("Privacy Policy"),
                                 SCBConstants::getLocalizedString("Terms of Use")});
    segmentedControl->setTintColor(SCBUIManager::colorWithType(SCBColorType::White));
    segmentedControl->setTitleTextAttributes(SCBUIManager::fontWithSize(14), std::nullopt);
    // The selected segment is filled with the white tint: its title takes the bar's black.
    segmentedControl->setTitleTextAttributes(nullptr, SCBUIManager::colorWithType(SCBColorType::Black),
                                             ui::ControlState::Selected);
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->addTarget(self, &SCBTermsAndPrivacyViewController::segmentedControlChangedValue,
                                ui::ControlEvents::ValueChanged);
    topBarView->addSubview(segmentedControl);

    webView = web::WebView::create();
    webView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black));
    // The web view stays hidden until the first load reports back, so a half-loaded or failed page
    // is never seen.
    webView->setHidden(true);
    webView->setDelegate(self);
    card.addSubview(webView);

    acceptButton = ui::Button::create();
    acceptButton->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White));
    acceptButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    acceptButton->setContentEdgeInsets({0, 10, 0, 0});
    acceptButton->setTitle(SCBConstants::getLocalizedString("ACCEPT & CONTINUE"));
    acceptButton->titleLabel()->setFont(SCBUIManager::fontWithSize(20));
    acceptButton->setTitleColor(SCBUIManager::colorWithType(SCBColorType::Black));
    acceptButton->addTarget(self, &SCBTermsAndPrivacyViewController::tappedAcceptButton,
                            ui::ControlEvents::TouchUpInside);
    card.addSubview(acceptButton);

    warningLabel = std::make_shared<ui::Label>();
    warningLabel->setText(SCBConstants::getLocalizedString(kWarningText));
    warningLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    warningLabel->setFont(SCBUIManager::fontWithSize(16));
    warningLabel->setTextAlignment(txt::TextAlignment::Center);
    warningLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    warningLabel->setNumberOfLines(0);
    warningLabel->setHidden(true);
    // The label is pinned over the whole card and added last. With interaction off, the accept
    // button beneath it still takes taps.
    warningLabel->setUserInteractionEnabled(false);
    card.addSubview(warningLabel);

    // The card opens on the privacy policy, matching the segment selected above.
    reloadWebViewWithURLString(pageURL(0));
}

void SCBTermsAndPrivacyViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // Constraints are activated only once. Later layout passes only run the base class.
    if (didSetupConstraints) return;
    ui::View& card = *view();
    for (ui::View* placed :
         std::initializer_list<ui::View*>{topBarView.get(), webView.get(), acceptButton.get()})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        topBarView->topAnchor().constraintEqualTo(card.topAnchor()),
        topBarView->leftAnchor().constraintEqualTo(card.leftAnchor()),
        topBarView->rightAnchor().constraintEqualTo(card.rightAnchor()),
        topBarView->heightAnchor().constraintEqualTo(50),
        webView->topAnchor().constraintEqualTo(topBarView->bottomAnchor()),
        webView->leftAnchor().constraintEqualTo(card.leftAnchor()),
        webView->rightAnchor().constraintEqualTo(card.rightAnchor()),
        webView->bottomAnchor().constraintEqualTo(acceptButton->topAnchor()),
        acceptButton->leftAnchor().constraintEqualTo(card.leftAnchor()),
        acceptButton->rightAnchor().constraintEqualTo(card.rightAnchor()),
        acceptButton->bottomAnchor().constraintEqualTo(card.bottomAnchor()),
        acceptButton->heightAnchor().constraintEqualTo(50),
    });
    ui::pinEdgesToSuperview(*segmentedControl, {10, 10, 10, 10});
    ui::pinEdgesToSuperview(*warningLabel);
    didSetupConstraints = true;
}

void SCBTermsAndPrivacyViewController::reloadWebViewWithURLString(const std::string& url) {
    // The warning is cleared, but the web view stays as it was until the new load finishes or
    // fails.
    warningLabel->setHidden(true);
    web::URLRequest request;
    request.url = url;
    // Ignoring both caches means a policy the site has just changed is never served stale.
    request.cachePolicy = net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
    request.timeoutInterval = kLoadTimeout;
    webView->loadRequest(request);
}

void SCBTermsAndPrivacyViewController::segmentedControlChangedValue() {
    // The index is folded to 0 or 1 before pageURL sees it.
    reloadWebViewWithURLString(pageURL(segmentedControl->selectedSegmentIndex() == 0 ? 0 : 1));
}

void SCBTermsAndPrivacyViewController::tappedAcceptButton() {
    auto stored = core::KeychainStore::shared().setValue(core::Value(core::Date::now()), kAcceptDateKey);
    // A failed write is only logged. The card closes anyway, and no acceptance date is kept.
    if (!stored) core::log("Could not keep the terms acceptance date: ", stored.error().description);
    dismissViewController();
}

void SCBTermsAndPrivacyViewController::showWarning(bool warning) {
    // Exactly one of the two views is visible after each call.
    webView->setHidden(warning);
    warningLabel->setHidden(!warning);
}

void SCBTermsAndPrivacyViewController::webViewDidFinishLoad(web::WebView& page) {
    // An error page of the site is no policy to read.
    showWarning(page.statusCode() >= 400);
}

void SCBTermsAndPrivacyViewController::webViewDidFailLoadWithError(web::WebView&, const core::Error&) {
    showWarning(true);
}
