/*
 * Builds the web card screen. The constructor stores the title and address and asks for the custom
 * style. viewDidLoad styles the card, adds the subviews and starts the load, and
 * updateViewConstraints pins them once. The web view's delegate callbacks switch between the page
 * and the warning by alpha, and the close button dismisses the screen.
 */
#include "foundation/SCBWebViewController.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBUIManager.h"
#include "platform/gfx/Color.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutHelpers.h"

SCBWebViewController::SCBWebViewController(std::string title, std::string url)
    : SCBBaseViewController(BlurryBackground{})
    , titleString(std::move(title))
    , urlString(std::move(url)) {
    // The custom style lets the transitioning delegate the presenter sets supply the card
    // presentation and its animations.
    modalPresentationStyle = ui::ModalPresentationStyle::Custom;
}

void SCBWebViewController::viewDidLoad() {
    // The base runs first so that its blur is in the view before the card's subviews are added
    // over it.
    SCBBaseViewController::viewDidLoad();
    SCBApplyCardLook(*view());
    createAndPlaceSubViews();

    web::URLRequest request;
    request.url = urlString;
    // Every cache is ignored, so each showing fetches the page again; after kLoadTimeout, 5
    // seconds, without an answer the failure callback shows the warning.
    request.cachePolicy = net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
    request.timeoutInterval = kLoadTimeout;
    webView->loadRequest(request);
}

void SCBWebViewController::createAndPlaceSubViews() {
    const gfx::Color white = SCBUIManager::colorWithType(SCBColorType::White);

    topBarView = ui::View::create();
    topBarView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    view()->addSubview(topBarView);

    closeButton = ui::Button::create();
    closeButton->setTitle(SCBConstants::getLocalizedString("CLOSE"));
    closeButton->titleLabel()->setFont(SCBUIManager::fontWithSize(16));
    closeButton->setTitleColor(white);
    closeButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    closeButton->setContentEdgeInsets({0, 10, 0, 0});
    // shared_from_this requires the controller to be owned by a shared_ptr, as create makes it;
    // the controller is both the button's target and the page's delegate.
    closeButton->addTarget(std::static_pointer_cast<SCBWebViewController>(shared_from_this()),
                           &SCBWebViewController::closeButtonTapped, ui::ControlEvents::TouchUpInside);
    topBarView->addSubview(closeButton);

    webView = web::WebView::create();
    // The page starts visible and the warning hidden at alpha 0, until a callback changes them.
    webView->setAlpha(1);
    webView->setDelegate(std::static_pointer_cast<SCBWebViewController>(shared_from_this()));
    webView->setBackgroundColor(*gfx::Color::fromHex("#0A1318"));
    view()->addSubview(webView);

    warningLabel = std::make_shared<ui::Label>();
    warningLabel->setTextColor(white);
    warningLabel->setText(
        SCBConstants::getLocalizedString("Couldn't be loaded, check your internet connection"));
    warningLabel->setTextAlignment(txt::TextAlignment::Center);
    warningLabel->setFont(SCBUIManager::fontWithSize(16));
    warningLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    // Zero lines lets the message wrap onto as many lines as the card needs.
    warningLabel->setNumberOfLines(0);
    warningLabel->setAlpha(0);
    view()->addSubview(warningLabel);
}

void SCBWebViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // The flag keeps the constraints from being added a second time when this method runs again.
    if (didSetupConstraints) return;
    ui::View& root = *view();
    for (ui::View* placed :
         std::initializer_list<ui::View*>{topBarView.get(), closeButton.get(), webView.get()})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The bar is 50 points high across the top. The button is 100 points wide at the bar's left
    // edge and as tall as the bar. The page fills the rest of the card below the bar.
    ui::LayoutConstraint::activate({
        topBarView->topAnchor().constraintEqualTo(root.topAnchor()),
        topBarView->leftAnchor().constraintEqualTo(root.leftAnchor()),
        topBarView->rightAnchor().constraintEqualTo(root.rightAnchor()),
        topBarView->heightAnchor().constraintEqualTo(50),
        closeButton->leftAnchor().constraintEqualTo(topBarView->leftAnchor()),
        closeButton->topAnchor().constraintEqualTo(topBarView->topAnchor()),
        closeButton->bottomAnchor().constraintEqualTo(topBarView->bottomAnchor()),
        closeButton->widthAnchor().constraintEqualTo(100),
        webView->topAnchor().constraintEqualTo(topBarView->bottomAnchor()),
        webView->leftAnchor().constraintEqualTo(root.leftAnchor()),
        webView->rightAnchor().constraintEqualTo(root.rightAnchor()),
        webView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
    // The warning covers the whole card, so its centred text sits in the middle of the card, over
    // the hidden page.
    ui::pinEdgesToSuperview(*warningLabel);
    didSetupConstraints = true;
}

void SCBWebViewController::closeButtonTapped() {
    dismissViewController();
}

void SCBWebViewController::webViewDidFinishLoad(web::WebView& page) {
    // Showing the page and hiding the warning also undoes the swap an earlier failure made.
    page.setAlpha(1);
    warningLabel->setAlpha(0);
}

void SCBWebViewController::webViewDidFailLoadWithError(web::WebView& page, const core::Error&) {
    // The page is hidden rather than removed, and the error's details are not used.
    page.setAlpha(0);
    warningLabel->setAlpha(1);
}
