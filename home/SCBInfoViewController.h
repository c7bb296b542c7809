#pragma once
// The "about" card the home screen's info button opens: the product's logo and name, rows that
// hand off to the desktop (the store's review page, a tell-a-friend mail, the terms and privacy
// pages, a mail to support, the product's social pages), the sibling application's banner, the
// maker's logo, the version, the export-quality switch and the push service's id for this device.
//
// Whether mail can be sent and whether another application takes a link is asked of the desktop
// off the main thread; the row acts when the answer comes. Nothing is stored but the export-quality
// option ("allow_quality_change", with "user_selected_quality" reset to 0).

#include "foundation/SCBBaseViewController.h"

#include <memory>
#include <string>

class SCBButton;
class SCBLabel;
namespace ui {
class Button;
class ImageView;
class ScrollView;
} // namespace ui

class SCBInfoViewController : public SCBBaseViewController {
public:
    // initWithBlurryBackground: a blurry screen with the custom presentation style.
    SCBInfoViewController();
    static std::shared_ptr<SCBInfoViewController> create() {
        return std::make_shared<SCBInfoViewController>();
    }

    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<SCBButton> closeButton;
    std::shared_ptr<ui::ScrollView> contentScrollView;
    // The column of rows, laid out inside the scroll view's content.
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> logoImageView;
    std::shared_ptr<SCBLabel> scribloLabel;
    std::shared_ptr<ui::View> seperatorView;
    std::shared_ptr<ui::Button> rateReviewButton;
    std::shared_ptr<SCBButton> tellAFriendButton;
    std::shared_ptr<SCBButton> termsOfUseButton;
    std::shared_ptr<SCBButton> privacyPolicyButton;
    std::shared_ptr<SCBButton> contactUsButton;
    std::shared_ptr<SCBLabel> followUsLabel;
    std::shared_ptr<ui::View> followUsLogoContainer;
    std::shared_ptr<ui::Button> instagramButton;
    std::shared_ptr<ui::Button> twitterButton;
    std::shared_ptr<ui::Button> facebookButton;
    std::shared_ptr<ui::View> otherAppsView;
    std::shared_ptr<SCBLabel> otherAppsLabel;
    std::shared_ptr<SCBButton> clipvistaButton;
    std::shared_ptr<ui::View> bottomSeperatorView;
    std::shared_ptr<SCBButton> quorvelLogo;
    std::shared_ptr<SCBLabel> versionLabel;
    std::shared_ptr<SCBLabel> allowQualityChange;
    std::shared_ptr<SCBLabel> playerIDLabel;

    void viewDidLoad() override;
    void createAndPlaceSubViews();
    void updateViewConstraints() override;
    void viewDidLayoutSubviews() override;

    void tappedCloseButton();
    void rateReviewButtonTapped();
    void tellAFriendButtonTapped();
    void termsOfUseButtonTapped();
    void privacyPolicyButtonTapped();
    void contactUsButtonTapped();
    void tappedInstagramButton();
    void tappedTwitterButton();
    void tappedFacebookButton();
    void tappedClipvistaButton();
    void quorvelLogoTapped();
    void allowChangeQuality();

    // The addresses of the rows (from the settings; "" where a setting is missing).
    static std::string instagramURL();
    static std::string twitterURL();
    static std::string twitterWebURL();
    static std::string facebookURL();
    static std::string facebookWebURL();
    // The maker's site, always over https (the terms and privacy pages are on it too).
    static std::string makerSiteURL();
    // "%@: %@" with "Allow modifying quality " and YES or NO.
    static std::string qualityText(bool allowed);

    static constexpr double kContentHeight = 985;
    static constexpr const char* kNoMailText = "Please setup an email account in Settings";
    static constexpr const char* kNoInstagramText =
        "You don't have Instagram on your device, download it from the App Store";
    static constexpr const char* kTellAFriendEvent = "Tell a Friend Button Tapped";

private:
    // The address leaves through the desktop off the main thread (a user's tap).
    static void open(const std::string& url);
    // The terms card's page of a segment on the maker's site; without a site, the terms card's
    // warning says why nothing opens.
    static void openSitePage(int segment);
};
