#pragma once
// The terms card: the privacy policy or the terms of use, as the segmented control at the top
// chooses, in a web view over "ACCEPT & CONTINUE". The pages are "/privacypolicy.html" and
// "/termsofuse.html" of the maker's web site (the "maker.siteURL" setting), fetched without any
// cache with a 5-second time-out. A page that cannot be had, or that the site answers with an
// error status (404, 500), leaves the card with its warning; switching segments tries again.
// ACCEPT & CONTINUE writes the moment under "TermsAndPrivacyAcceptDate" and closes the card.

#include "foundation/SCBBaseViewController.h"
#include "platform/web/WebView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class SegmentedControl;
} // namespace ui

class SCBTermsAndPrivacyViewController : public SCBBaseViewController, public web::WebViewDelegate {
public:
    // init: a blurry screen with the custom presentation style.
    SCBTermsAndPrivacyViewController();
    static std::shared_ptr<SCBTermsAndPrivacyViewController> create() {
        return std::make_shared<SCBTermsAndPrivacyViewController>();
    }

    std::shared_ptr<ui::View> topBarView;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<web::WebView> webView;
    std::shared_ptr<ui::Button> acceptButton;
    std::shared_ptr<ui::Label> warningLabel;

    void viewDidLoad() override;
    void updateViewConstraints() override;

    void reloadWebViewWithURLString(const std::string& url);
    void segmentedControlChangedValue();
    void tappedAcceptButton();

    void webViewDidFinishLoad(web::WebView& view) override;
    void webViewDidFailLoadWithError(web::WebView& view, const core::Error& error) override;

    // The maker's site as configured ("maker.siteURL"), without a trailing slash.
    static std::string siteURL();
    // The page of a segment on `site` ("" when there is no site).
    static std::string pageURL(int segment, const std::string& site = siteURL());

    static constexpr double kLoadTimeout = 5;
    // The warning where a page cannot be had (also where no site is configured).
    static constexpr const char* kWarningText = "Couldn't be loaded, check your internet connection";
    static constexpr const char* kAcceptDateKey = "TermsAndPrivacyAcceptDate";

private:
    void showWarning(bool warning);
};
