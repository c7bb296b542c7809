#pragma once
// The screen that shows one web page in a rounded card under a dark bar with a CLOSE button. It is
// presented as a card over the dark blur (the presenter gives it an SCBCustomTransitioningDelegate).
// When the page cannot be loaded (no connection, 5 seconds without an answer, an address that is
// not a web address this application fetches) a one-line explanation takes its place, centred in
// the card. The title given at creation is kept, not shown. The home screen shows a stock photo's
// author page in it.

#include "foundation/SCBBaseViewController.h"
#include "platform/web/WebView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

class SCBWebViewController : public SCBBaseViewController, public web::WebViewDelegate {
public:
    // initWithTitle:url: a blurry screen with the custom presentation style.
    SCBWebViewController(std::string title, std::string url);
    static std::shared_ptr<SCBWebViewController> create(std::string title, std::string url) {
        return std::make_shared<SCBWebViewController>(std::move(title), std::move(url));
    }

    // Seconds without an answer before the page counts as not loaded.
    static constexpr double kLoadTimeout = 5;

    std::string titleString;
    std::string urlString;
    std::shared_ptr<ui::View> topBarView;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<web::WebView> webView;
    std::shared_ptr<ui::Label> warningLabel;

    void viewDidLoad() override;
    // The card's bar, button, page and warning (the base's createAndPlaceSubviews still adds the
    // blur first).
    void createAndPlaceSubViews();
    void updateViewConstraints() override;

    void closeButtonTapped();

    void webViewDidFinishLoad(web::WebView& view) override;
    void webViewDidFailLoadWithError(web::WebView& view, const core::Error& error) override;
};
