/*
 * Builds the information card: a header with a close button over a scroll view whose fixed-height
 * column holds a logo, a chain of link rows, social icons, a banner, the version and two faint
 * labels. The views are made and wired in createAndPlaceSubViews during viewDidLoad.
 * updateViewConstraints pins them once, and viewDidLayoutSubviews sizes the column by frame to the
 * scroll view's width. Taps open addresses built from configuration strings, start mail
 * composition after a background availability check, or toggle a quality flag kept in user
 * defaults. Failures are reported through the progress HUD.
 */
#include "home/SCBInfoViewController.h"

#include "foundation/QRVDevice.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBClipvistaAdViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUsageEvents.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBTermsAndPrivacyViewController.h"
#include "platform/core/Config.h"
#include "platform/core/Resources.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/services/MailComposer.h"
#include "platform/services/PushClient.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/scroll/ScrollView.h"

namespace {

// Every social, store and support address starts from the string stored under the given key in the
// shared configuration.
std::string setting(const char* key) {
    return core::Config::shared().string(key);
}

// A row button: white title in the application font at `size`, centred.
std::shared_ptr<SCBButton> rowButton(const std::string& title, double size = 20) {
    auto button = SCBButton::create();
    button->setTitle(SCBConstants::getLocalizedString(title));
    // The title is localised before it is set. The rows use the default size of 20; the close
    // button passes 16.
    button->titleLabel()->setFont(SCBUIManager::fontWithSize(size));
    button->setTitleColor(gfx::Color::white());
    return button;
}

// The end of a mail hand-off: a mail program that could not be started is said.
void showMailFailure(services::ComposeResult, std::optional<core::Error> error) {
    // The compose result is ignored. A mail that is sent, saved or cancelled without an error
    // shows nothing; only an error's description is shown.
    if (error) ui::ProgressHUD::showErrorWithStatus(error->description);
}

std::shared_ptr<ui::Button> iconButton(const char* imageName) {
    auto button = ui::Button::create();
    // If the named image is missing, the button is still returned with no image, so it keeps its
    // frame and target and still takes taps.
    if (auto image = gfx::imageNamed(imageName))
        button->setImage(qrv_maskWithColor(image, gfx::Color::white()));
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    return button;
}

} // namespace

SCBInfoViewController::SCBInfoViewController()
    : SCBBaseViewController(BlurryBackground{}) {
    // The custom modal style is set in the constructor, so it is already in place whenever the
    // screen is presented.
    modalPresentationStyle = ui::ModalPresentationStyle::Custom;
}

// Addresses -----------------------------------------------------------------------------------------

std::string SCBInfoViewController::instagramURL() {
    // The app-scheme address always keeps its prefix, even with an empty account, unlike the web
    // forms below, which return an empty string instead.
    return "instagram://user?username=" + setting("social.instagramAccount");
}

std::string SCBInfoViewController::twitterURL() {
    return "twitter://user?screen_name=" + setting("social.twitterAccount");
}

std::string SCBInfoViewController::twitterWebURL() {
    const std::string account = setting("social.twitterAccount");
    // With no account set, the web fallback is empty rather than a bare site address.
    return account.empty() ? std::string() : "https://twitter.com/" + account;
}

std::string SCBInfoViewController::facebookURL() {
    return "fb://profile/" + setting("social.facebookPageId");
}

std::string SCBInfoViewController::facebookWebURL() {
    const std::string page = setting("social.facebookPageId");
    return page.empty() ? std::string() : "https://www.facebook.com/" + page;
}

std::string SCBInfoViewController::makerSiteURL() {
    // rfind starting at position 0 can only match at the very start, so this is a prefix test.
    // Replacing the first four characters swaps the scheme name and keeps the "://" after it.
    std::string site = SCBTermsAndPrivacyViewController::siteURL();
    // The maker's site is only ever opened over https.
    if (site.rfind("http://", 0) == 0) site.replace(0, 4, "https");
    return site;
}

std::string SCBInfoViewController::qualityText(bool allowed) {
    // Builds the label text: the localised prefix, a colon and YES or NO for the flag.
    return SCBConstants::getLocalizedString("Allow modifying quality ") + ": " + (allowed ? "YES" : "NO");
}

void SCBInfoViewController::open(const std::string& url) {
    // Empty addresses are dropped here, so callers can pass a configuration value or helper result
    // unchecked.
    if (url.empty()) return;
    services::UrlOpener::openURLInBackground(url, services::OpenOrigin::UserTap);
}

void SCBInfoViewController::openSitePage(int segment) {
    const std::string page = SCBTermsAndPrivacyViewController::pageURL(segment, makerSiteURL());
    // When pageURL gives nothing for this segment and site, the localised warning is shown instead
    // of opening anything.
    if (page.empty()) {
        ui::ProgressHUD::showErrorWithStatus(
            SCBConstants::getLocalizedString(SCBTermsAndPrivacyViewController::kWarningText));
        return;
    }
    open(page);
}

// Building ------------------------------------------------------------------------------------------

void SCBInfoViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    // The card look is applied to the root view before any subview is built on it.
    SCBApplyCardLook(*view());
    createAndPlaceSubViews();
}

void SCBInfoViewController::createAndPlaceSubViews() {
    ui::View& card = *view();
    // The cast needs the controller to be owned by a shared_ptr before its view loads; otherwise
    // shared_from_this throws std::bad_weak_ptr.
    auto self = std::static_pointer_cast<SCBInfoViewController>(shared_from_this());
    // Every button wired through this helper gets its method as a TouchUpInside target. The lambda
    // captures self by reference and is used only within this call, so the reference stays valid.
    auto act = [&self](ui::Button& button, void (SCBInfoViewController::*method)()) {
        button.addTarget(self, method, ui::ControlEvents::TouchUpInside);
    };

    headerView = ui::View::create();
    headerView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    card.addSubview(headerView);
    // Left-aligned at size 16. Its width is later tied to its text width plus 30.
    closeButton = rowButton("CLOSE", 16);
    closeButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    act(*closeButton, &SCBInfoViewController::tappedCloseButton);
    headerView->addSubview(closeButton);

    contentScrollView = ui::ScrollView::create();
    card.addSubview(contentScrollView);
    contentView = ui::View::create();
    contentScrollView->addSubview(contentView);

    logoImageView = std::make_shared<ui::ImageView>(gfx::imageNamed("ScribloLogo"));
    logoImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView->addSubview(logoImageView);

    scribloLabel = SCBLabel::create();
    scribloLabel->setText(SCBConstants::getLocalizedString("SCRIBLO"));
    scribloLabel->setFont(SCBUIManager::fontWithSize(40));
    scribloLabel->setTextAlignment(txt::TextAlignment::Center);
    contentView->addSubview(scribloLabel);

    seperatorView = ui::View::create();
    seperatorView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White).withAlpha(0.2));
    contentView->addSubview(seperatorView);

    // Unlike the rowButton rows, this title shrinks to fit the width, down to SCBLabel's minimum
    // scale factor, because the text is long.
    rateReviewButton = ui::Button::create();
    rateReviewButton->setTitle(SCBConstants::getLocalizedString("WRITE A REVIEW ON THE APP STORE"));
    rateReviewButton->titleLabel()->setFont(SCBUIManager::fontWithSize(20));
    rateReviewButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    rateReviewButton->titleLabel()->setMinimumScaleFactor(SCBLabel::kMinimumScaleFactor);
    rateReviewButton->setTitleColor(gfx::Color::white());
    act(*rateReviewButton, &SCBInfoViewController::rateReviewButtonTapped);
    contentView->addSubview(rateReviewButton);

    tellAFriendButton = rowButton("TELL A FRIEND");
    act(*tellAFriendButton, &SCBInfoViewController::tellAFriendButtonTapped);
    termsOfUseButton = rowButton("TERMS OF USE");
    act(*termsOfUseButton, &SCBInfoViewController::termsOfUseButtonTapped);
    privacyPolicyButton = rowButton("PRIVACY POLICY");
    act(*privacyPolicyButton, &SCBInfoViewController::privacyPolicyButtonTapped);
    contactUsButton = rowButton("CONTACT US");
    act(*contactUsButton, &SCBInfoViewController::contactUsButtonTapped);
    // The order in which the rows are added has no effect on placement; the constraints chain
    // them.
    for (const auto& row : {tellAFriendButton, termsOfUseButton, privacyPolicyButton, contactUsButton})
        contentView->addSubview(row);

    followUsLabel = SCBLabel::create();
    followUsLabel->setText(SCBConstants::getLocalizedString("FOLLOW US ON"));
    followUsLabel->setFont(SCBUIManager::fontWithSize(20));
    followUsLabel->setTextAlignment(txt::TextAlignment::Center);
    followUsLabel->setAlpha(0.5);
    contentView->addSubview(followUsLabel);

    followUsLogoContainer = ui::View::create();
    contentView->addSubview(followUsLogoContainer);
    instagramButton = iconButton("FollowUsOnInstagramLogo");
    act(*instagramButton, &SCBInfoViewController::tappedInstagramButton);
    twitterButton = iconButton("FollowUsOnTwitterLogo");
    act(*twitterButton, &SCBInfoViewController::tappedTwitterButton);
    facebookButton = iconButton("FollowUsOnFacebookLogo");
    act(*facebookButton, &SCBInfoViewController::tappedFacebookButton);
    // The icons are placed by frame inside their container. With a width of 44, the last one ends
    // at 186 + 44 = 230, the container width pinned in updateViewConstraints, so moving or adding
    // an icon means changing both.
    const double iconX[] = {0, 96, 186};
    int index = 0;
    for (const auto& icon : {instagramButton, twitterButton, facebookButton}) {
        icon->setFrame({iconX[index++], 0, 44, 44});
        followUsLogoContainer->addSubview(icon);
    }

    otherAppsView = ui::View::create();
    contentView->addSubview(otherAppsView);
    otherAppsLabel = SCBLabel::create();
    otherAppsLabel->setText(SCBConstants::getLocalizedString("CHECK OUT OUR OTHER APPS"));
    otherAppsLabel->setFont(SCBUIManager::fontWithSize(20));
    otherAppsLabel->setTextAlignment(txt::TextAlignment::Center);
    otherAppsLabel->setAlpha(0.5);
    otherAppsView->addSubview(otherAppsLabel);
    clipvistaButton = SCBButton::create();
    clipvistaButton->setImage(gfx::imageNamed("ClipvistaBanner"));
    clipvistaButton->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Zero content insets let the banner image fill the whole rounded, clipped button.
    clipvistaButton->setContentEdgeInsets({});
    clipvistaButton->layer()->setCornerRadius(10);
    clipvistaButton->setClipsToBounds(true);
    clipvistaButton->layer()->setBorderWidth(1);
    clipvistaButton->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::White).withAlpha(0.1));
    act(*clipvistaButton, &SCBInfoViewController::tappedClipvistaButton);
    otherAppsView->addSubview(clipvistaButton);

    bottomSeperatorView = ui::View::create();
    bottomSeperatorView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White).withAlpha(0.2));
    contentView->addSubview(bottomSeperatorView);

    quorvelLogo = SCBButton::create();
    // If the logo image is missing, the button stays without an image but is still added and
    // wired.
    if (auto logo = gfx::imageNamed("DellmoorLogo"))
        quorvelLogo->setImage(qrv_maskWithColor(logo, gfx::Color::white()));
    quorvelLogo->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    act(*quorvelLogo, &SCBInfoViewController::quorvelLogoTapped);
    contentView->addSubview(quorvelLogo);

    versionLabel = SCBLabel::create();
    // The text is built from two bundle info values: the short version string and the build
    // number.
    versionLabel->setText("v" + core::Resources::infoValue("CFBundleShortVersionString") + " build " +
                          core::Resources::infoValue("CFBundleVersion"));
    versionLabel->setTextAlignment(txt::TextAlignment::Center);
    versionLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    // A line count of zero means no limit; the text wraps by word within the 50-point row.
    versionLabel->setNumberOfLines(0);
    versionLabel->setAlpha(0.5);
    contentView->addSubview(versionLabel);

    allowQualityChange = SCBLabel::create();
    // The text reflects the stored flag when the card is built; allowChangeQuality rewrites it
    // after each toggle.
    allowQualityChange->setText(
        qualityText(core::UserDefaults::standard().boolForKey("allow_quality_change")));
    allowQualityChange->setFont(SCBUIManager::fontWithSize(9));
    allowQualityChange->setTextColor(SCBUIManager::colorWithType(SCBColorType::OffWhite));
    allowQualityChange->setTextAlignment(txt::TextAlignment::Center);
    allowQualityChange->setAlpha(0.15);
    // Interaction is turned on so the tap recogniser added below receives the label's taps.
    allowQualityChange->setUserInteractionEnabled(true);
    std::weak_ptr<SCBInfoViewController> weak = self;
    // The recogniser holds only a weak pointer, so it does not keep the screen alive, and a tap
    // after the screen is gone does nothing.
    allowQualityChange->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock()) screen->allowChangeQuality();
        }));
    contentView->addSubview(allowQualityChange);

    playerIDLabel = SCBLabel::create();
    playerIDLabel->setTextAlignment(txt::TextAlignment::Center);
    playerIDLabel->setAlpha(0.15);
    auto& push = services::PushClient::shared();
    // The push user id is shown only when push permission is authorised; otherwise the label stays
    // empty.
    if (push.permission() == services::PushPermission::Authorized) playerIDLabel->setText(push.userId());
    contentView->addSubview(playerIDLabel);
}

void SCBInfoViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // Constraints are built only on the first pass. Later passes run just the base class.
    if (didSetupConstraints) return;
    ui::View& card = *view();
    ui::View& column = *contentView;
    // Every constrained view opts out of autoresizing-mask constraints. The column view and the
    // three icons are missing from the list because they are placed by frame.
    for (ui::View* placed : std::initializer_list<ui::View*>{headerView.get(),
                                                             closeButton.get(),
                                                             contentScrollView.get(),
                                                             logoImageView.get(),
                                                             scribloLabel.get(),
                                                             seperatorView.get(),
                                                             rateReviewButton.get(),
                                                             tellAFriendButton.get(),
                                                             termsOfUseButton.get(),
                                                             privacyPolicyButton.get(),
                                                             contactUsButton.get(),
                                                             followUsLabel.get(),
                                                             followUsLogoContainer.get(),
                                                             otherAppsView.get(),
                                                             otherAppsLabel.get(),
                                                             clipvistaButton.get(),
                                                             bottomSeperatorView.get(),
                                                             quorvelLogo.get(),
                                                             versionLabel.get(),
                                                             allowQualityChange.get(),
                                                             playerIDLabel.get()})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The header is a 44-point band across the card's top, and the scroll view fills the rest of
    // the card. Subviews of the column are pinned to the column, which gets its size from
    // viewDidLayoutSubviews.
    std::vector<ui::LayoutConstraintPtr> rules = {
        headerView->topAnchor().constraintEqualTo(card.topAnchor()),
        headerView->leftAnchor().constraintEqualTo(card.leftAnchor()),
        headerView->rightAnchor().constraintEqualTo(card.rightAnchor()),
        headerView->heightAnchor().constraintEqualTo(44),
        closeButton->leftAnchor().constraintEqualTo(headerView->leftAnchor()),
        closeButton->topAnchor().constraintEqualTo(headerView->topAnchor()),
        closeButton->bottomAnchor().constraintEqualTo(headerView->bottomAnchor()),
        closeButton->widthAnchor().constraintEqualTo(closeButton->textWidth() + 30),
        contentScrollView->topAnchor().constraintEqualTo(headerView->bottomAnchor()),
        contentScrollView->leftAnchor().constraintEqualTo(card.leftAnchor()),
        contentScrollView->rightAnchor().constraintEqualTo(card.rightAnchor()),
        contentScrollView->bottomAnchor().constraintEqualTo(card.bottomAnchor()),

        logoImageView->centerXAnchor().constraintEqualTo(column.centerXAnchor()),
        logoImageView->topAnchor().constraintEqualTo(column.topAnchor(), 20),
        logoImageView->widthAnchor().constraintEqualTo(75),
        logoImageView->heightAnchor().constraintEqualTo(75),
        scribloLabel->centerXAnchor().constraintEqualTo(column.centerXAnchor()),
        scribloLabel->topAnchor().constraintEqualTo(logoImageView->bottomAnchor(), 20),
        scribloLabel->widthAnchor().constraintEqualTo(200),
        scribloLabel->heightAnchor().constraintEqualTo(40),
        seperatorView->topAnchor().constraintEqualTo(scribloLabel->bottomAnchor(), 20),
        seperatorView->leftAnchor().constraintEqualTo(column.leftAnchor(), 50),
        seperatorView->rightAnchor().constraintEqualTo(column.rightAnchor(), -50),
        seperatorView->heightAnchor().constraintEqualTo(2),
        rateReviewButton->topAnchor().constraintEqualTo(seperatorView->bottomAnchor(), 20),
        rateReviewButton->leftAnchor().constraintEqualTo(column.leftAnchor(), 10),
        rateReviewButton->rightAnchor().constraintEqualTo(column.rightAnchor(), -10),
        rateReviewButton->heightAnchor().constraintEqualTo(50),
    };
    // Rows 5 to 9: full width, 50 high, each on the one above.
    ui::View* above = rateReviewButton.get();
    // `above` starts at the review button, so the first row sits directly under it with no gap,
    // and the follow-us label ends the chain.
    for (ui::View* row : std::initializer_list<ui::View*>{tellAFriendButton.get(), termsOfUseButton.get(),
                                                          privacyPolicyButton.get(), contactUsButton.get(),
                                                          followUsLabel.get()}) {
        rules.insert(rules.end(), {row->topAnchor().constraintEqualTo(above->bottomAnchor()),
                                   row->leftAnchor().constraintEqualTo(column.leftAnchor()),
                                   row->rightAnchor().constraintEqualTo(column.rightAnchor()),
                                   row->heightAnchor().constraintEqualTo(50)});
        // Each row becomes the anchor for the next one's top.
        above = row;
    }
    // The chain reaches 888 points below the column's top: 20 + 75 + 20 + 40 + 20 + 2 + 20 + 50 +
    // 250 + 10 + 44 + 40 + 110 + 20 + 2 + 30 + 30 + 50 + 20 + 35. A fixed content height below
    // that would cut off the last label.
    rules.insert(
        rules.end(),
        {
            followUsLogoContainer->topAnchor().constraintEqualTo(followUsLabel->bottomAnchor(), 10),
            followUsLogoContainer->centerXAnchor().constraintEqualTo(column.centerXAnchor()),
            followUsLogoContainer->widthAnchor().constraintEqualTo(230),
            followUsLogoContainer->heightAnchor().constraintEqualTo(44),
            otherAppsView->topAnchor().constraintEqualTo(followUsLogoContainer->bottomAnchor(), 40),
            otherAppsView->leftAnchor().constraintEqualTo(column.leftAnchor()),
            otherAppsView->rightAnchor().constraintEqualTo(column.rightAnchor()),
            otherAppsView->heightAnchor().constraintEqualTo(110),
            otherAppsLabel->topAnchor().constraintEqualTo(otherAppsView->topAnchor()),
            otherAppsLabel->leftAnchor().constraintEqualTo(otherAppsView->leftAnchor()),
            otherAppsLabel->rightAnchor().constraintEqualTo(otherAppsView->rightAnchor()),
            otherAppsLabel->heightAnchor().constraintEqualTo(20),
            clipvistaButton->topAnchor().constraintEqualTo(otherAppsLabel->bottomAnchor(), 25),
            clipvistaButton->widthAnchor().constraintEqualTo(200),
            clipvistaButton->heightAnchor().constraintEqualTo(60),
            clipvistaButton->centerXAnchor().constraintEqualTo(
                otherAppsView->layoutMarginsGuide().centerXAnchor()),
            bottomSeperatorView->topAnchor().constraintEqualTo(otherAppsView->bottomAnchor(), 20),
            bottomSeperatorView->leftAnchor().constraintEqualTo(column.leftAnchor(), 50),
            bottomSeperatorView->rightAnchor().constraintEqualTo(column.rightAnchor(), -50),
            bottomSeperatorView->heightAnchor().constraintEqualTo(2),
            quorvelLogo->topAnchor().constraintEqualTo(bottomSeperatorView->bottomAnchor(), 30),
            quorvelLogo->leftAnchor().constraintEqualTo(column.leftAnchor()),
            quorvelLogo->rightAnchor().constraintEqualTo(column.rightAnchor()),
            quorvelLogo->heightAnchor().constraintEqualTo(30),
            versionLabel->topAnchor().constraintEqualTo(quorvelLogo->bottomAnchor()),
            versionLabel->leftAnchor().constraintEqualTo(column.leftAnchor()),
            versionLabel->rightAnchor().constraintEqualTo(column.rightAnchor()),
            versionLabel->heightAnchor().constraintEqualTo(50),
            allowQualityChange->topAnchor().constraintEqualTo(versionLabel->bottomAnchor()),
            allowQualityChange->leftAnchor().constraintEqualTo(column.leftAnchor()),
            allowQualityChange->rightAnchor().constraintEqualTo(column.rightAnchor()),
            allowQualityChange->heightAnchor().constraintEqualTo(20),
            playerIDLabel->topAnchor().constraintEqualTo(allowQualityChange->bottomAnchor()),
            playerIDLabel->leftAnchor().constraintEqualTo(column.layoutMarginsGuide().leftAnchor()),
            playerIDLabel->rightAnchor().constraintEqualTo(column.layoutMarginsGuide().rightAnchor()),
            playerIDLabel->heightAnchor().constraintEqualTo(35),
        });
    // All the rules are activated together in one call after the list is complete.
    ui::LayoutConstraint::activate(rules);
    // The flag is set only after activation, so an early return cannot skip it.
    didSetupConstraints = true;
}

void SCBInfoViewController::viewDidLayoutSubviews() {
    SCBBaseViewController::viewDidLayoutSubviews();
    // The column is as wide as the card and always 985 high, whatever the device.
    const double width = contentScrollView->bounds().width();
    // The content width follows the scroll view, so the column never scrolls sideways; only the
    // height is fixed. The inset is cleared on every pass.
    contentScrollView->setContentSize({width, kContentHeight});
    contentScrollView->setContentInset({});
    // The frame is reset only when the size changes. layoutIfNeeded then resolves the column's
    // constraints at once, so its subviews are placed in the same pass.
    if (contentView->frame().size != gfx::Size{width, kContentHeight}) {
        contentView->setFrame({0, 0, width, kContentHeight});
        contentView->layoutIfNeeded();
    }
}

// Actions -------------------------------------------------------------------------------------------

void SCBInfoViewController::tappedCloseButton() {
    // Closing goes through the base controller's dismissViewController.
    dismissViewController();
}

void SCBInfoViewController::rateReviewButtonTapped() {
    // If the review address is empty, open drops it.
    open(writeReviewURL());
}

void SCBInfoViewController::tellAFriendButtonTapped() {
    // The availability check runs in the background, and its callback decides between the error
    // and the composer.
    services::TellAFriendComposer::canComposeInBackground([](bool can) {
        if (!can) {
            ui::ProgressHUD::showErrorWithStatus(SCBConstants::getLocalizedString(kNoMailText));
            return;
        }
        // The event is logged only when mail can be composed, before the composer opens, so it
        // counts messages started, not messages sent.
        SCBLogUsageEvent(kTellAFriendEvent, {{kTellAFriendEvent, kTellAFriendEvent}});
        services::MailComposer::shared().compose(
            services::TellAFriendComposer::message(core::Resources::infoValue("CFBundleName"),
                                                   setting("store.appURL")),
            showMailFailure);
    });
}

void SCBInfoViewController::termsOfUseButtonTapped() {
    openSitePage(1);
}

void SCBInfoViewController::privacyPolicyButtonTapped() {
    openSitePage(0);
}

void SCBInfoViewController::contactUsButtonTapped() {
    // The address is read before the background check and copied into the callback.
    const std::string support = setting("support.email");
    services::MailComposer::canSendMailInBackground([support](bool can) {
        // Having no mail capability and having no configured address both give the same no-mail
        // error.
        if (!can || support.empty()) {
            ui::ProgressHUD::showErrorWithStatus(SCBConstants::getLocalizedString(kNoMailText));
            return;
        }
        const std::string name = core::Resources::infoValue("CFBundleExecutable");
        services::MailMessage message;
        // The recipient is written as the executable name followed by the address in angle
        // brackets.
        message.recipients = {name + " <" + support + ">"};
        message.subject = "About " + name;
        message.body = SCBConstants::getLocalizedString("Have a feedback about the app or any bugs to "
                                                        "report? Tell us a little about it below:\n\n\n") +
                       qrv_detailedDeviceInfo();
        services::MailComposer::shared().compose(message, showMailFailure);
    });
}

void SCBInfoViewController::tappedInstagramButton() {
    // No web fallback is given here; the callback shows the error when the app address could not
    // be opened.
    services::UrlOpener::openURLOrFallbackInBackground(
        instagramURL(), {}, services::OpenOrigin::UserTap, [](bool opened) {
            if (!opened)
                ui::ProgressHUD::showErrorWithStatus(SCBConstants::getLocalizedString(kNoInstagramText));
        });
}

void SCBInfoViewController::tappedTwitterButton() {
    // The fallback is empty when no account is configured.
    services::UrlOpener::openURLOrFallbackInBackground(twitterURL(), twitterWebURL(),
                                                       services::OpenOrigin::UserTap);
}

void SCBInfoViewController::tappedFacebookButton() {
    services::UrlOpener::openURLOrFallbackInBackground(facebookURL(), facebookWebURL(),
                                                       services::OpenOrigin::UserTap);
}

void SCBInfoViewController::tappedClipvistaButton() {
    // The store page address comes from the banner's own controller; open drops it if it is empty.
    open(SCBClipvistaAdViewController::storePageURL());
}

void SCBInfoViewController::quorvelLogoTapped() {
    // The site address goes through makerSiteURL, which changes a plain-scheme address to the
    // secure scheme.
    open(makerSiteURL());
}

void SCBInfoViewController::allowChangeQuality() {
    // Each tap flips the stored flag and writes the new value back.
    const bool allowed = !core::UserDefaults::standard().boolForKey("allow_quality_change");
    SCBWriteUserDefault(core::Value(allowed), "allow_quality_change");
    allowQualityChange->setText(qualityText(allowed));
    // Every toggle, in either direction, resets the user's selected quality to 0.
    SCBWriteUserDefault(core::Value(0), "user_selected_quality");
}
