/*
 * Slides a black bar up from the bottom of a root view to announce updated privacy terms. The bar
 * carries a description, a "Learn more" button and an "Accept" button. mount must run first: it
 * builds the bar once and parks it just below the root's bottom edge.
 * checkPrivacyPolicyAndToUVersion asks versionSource for the current terms version and compares it
 * with the version kept in the keychain. If that version is newer, it reveals the bar and
 * remembers the new version. Either button hides the bar and writes the remembered version to the
 * keychain. "Learn more" also presents the terms card on the weakly held screen.
 */
#include "home/SCBTermsNotificationBar.h"

#include "content/SCBContentManager.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "home/SCBTermsAndPrivacyViewController.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Value.h"
#include "platform/gfx/Color.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/scroll/ScrollView.h"

SCBTermsNotificationBar::SCBTermsNotificationBar(
    std::weak_ptr<ui::ViewController> screen,
    std::shared_ptr<ui::TransitioningDelegate> transitioningDelegate)
    : versionSource(SCBContentManager::getPrivacyPolicyAndToUVersionWithCompletionBlock)
    , m_screen(std::move(screen))
    , m_transitioningDelegate(std::move(transitioningDelegate)) {}

std::shared_ptr<SCBTermsNotificationBar>
SCBTermsNotificationBar::create(std::weak_ptr<ui::ViewController> screen,
                                std::shared_ptr<ui::TransitioningDelegate> delegate) {
    return std::make_shared<SCBTermsNotificationBar>(std::move(screen), std::move(delegate));
}

void SCBTermsNotificationBar::mount(ui::View& root, const std::shared_ptr<ui::ScrollView>& pages,
                                    double bottomInset) {
    // A second mount is ignored entirely, including its new root, pages and inset.
    if (bottomNotificationView) return;
    // The root and the pages are held weakly, so the bar never keeps the screen's views alive.
    m_root = root.weak_from_this();
    m_pages = pages;
    m_bottomInset = bottomInset;

    bottomNotificationView = ui::View::create();
    bottomNotificationView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black));
    root.addSubview(bottomNotificationView);

    bottomNotificationContainerView = ui::View::create();
    bottomNotificationView->addSubview(bottomNotificationContainerView);

    bottomNotificationDescriptionLabel = std::make_shared<ui::Label>();
    bottomNotificationDescriptionLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    bottomNotificationDescriptionLabel->setFont(SCBUIManager::fontWithSize(14));
    bottomNotificationDescriptionLabel->setNumberOfLines(5);
    // The application font's lines are taller than the system font's: the text shrinks a little
    // rather than lose its last sentence in the 55 points it has.
    bottomNotificationDescriptionLabel->setAdjustsFontSizeToFitWidth(true);
    bottomNotificationDescriptionLabel->setMinimumScaleFactor(0.7);
    bottomNotificationDescriptionLabel->setTextAlignment(txt::TextAlignment::Center);
    bottomNotificationDescriptionLabel->setText(SCBConstants::getLocalizedString(
        "We've updated our Privacy Policy and Terms of Use statements to make them clearer and to address "
        "some new privacy laws in Europe. Tap accept to let us know you're OK with updates."));
    bottomNotificationContainerView->addSubview(bottomNotificationDescriptionLabel);

    auto self = shared_from_this();
    bottomNotificationDetailButton = SCBButton::create();
    bottomNotificationDetailButton->layer()->setCornerRadius(5);
    bottomNotificationDetailButton->layer()->setBorderWidth(1);
    bottomNotificationDetailButton->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::White));
    bottomNotificationDetailButton->setTitleColor(SCBUIManager::colorWithType(SCBColorType::White));
    bottomNotificationDetailButton->setTitle(SCBConstants::getLocalizedString("Learn more"));
    bottomNotificationDetailButton->addTarget(self,
                                              &SCBTermsNotificationBar::tappedBottomNotificationDetailButton,
                                              ui::ControlEvents::TouchUpInside);
    bottomNotificationContainerView->addSubview(bottomNotificationDetailButton);

    bottomNotificationAcceptButton = SCBButton::create();
    bottomNotificationAcceptButton->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White));
    bottomNotificationAcceptButton->layer()->setCornerRadius(5);
    bottomNotificationAcceptButton->layer()->setBorderWidth(1);
    bottomNotificationAcceptButton->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::White));
    bottomNotificationAcceptButton->setTitleColor(SCBUIManager::colorWithType(SCBColorType::Black));
    bottomNotificationAcceptButton->setTitle(SCBConstants::getLocalizedString("Accept"));
    bottomNotificationAcceptButton->addTarget(self,
                                              &SCBTermsNotificationBar::tappedBottomNotificationAcceptButton,
                                              ui::ControlEvents::TouchUpInside);
    bottomNotificationContainerView->addSubview(bottomNotificationAcceptButton);

    for (ui::View* placed : std::initializer_list<ui::View*>{
             bottomNotificationView.get(), bottomNotificationContainerView.get(),
             bottomNotificationDescriptionLabel.get(), bottomNotificationDetailButton.get(),
             bottomNotificationAcceptButton.get()})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The bar is as tall as the inset plus kBarHeight, and its bottom starts that same distance
    // below the root's bottom. With an inset of 34, for example, the bar is kBarHeight + 34 tall,
    // and its top sits exactly at the root's bottom edge, out of sight.
    const double hidden = bottomInset + kBarHeight;
    bottomNotificationViewBottomEdgePinConstraint =
        bottomNotificationView->bottomAnchor().constraintEqualTo(root.bottomAnchor(), hidden);
    ui::View& bar = *bottomNotificationView;
    ui::View& box = *bottomNotificationContainerView;
    std::vector<ui::LayoutConstraintPtr> rules = {
        bar.leftAnchor().constraintEqualTo(root.leftAnchor()),
        bar.rightAnchor().constraintEqualTo(root.rightAnchor()),
        bar.heightAnchor().constraintEqualTo(hidden),
        bottomNotificationViewBottomEdgePinConstraint,
        box.topAnchor().constraintEqualTo(bar.topAnchor()),
        box.bottomAnchor().constraintEqualTo(bar.bottomAnchor()),
        bottomNotificationDescriptionLabel->topAnchor().constraintEqualTo(box.topAnchor()),
        bottomNotificationDescriptionLabel->leftAnchor().constraintEqualTo(box.leftAnchor(), 10),
        bottomNotificationDescriptionLabel->rightAnchor().constraintEqualTo(box.rightAnchor(), -10),
        bottomNotificationDescriptionLabel->heightAnchor().constraintEqualTo(55),
        bottomNotificationDetailButton->leftAnchor().constraintEqualTo(box.leftAnchor(), 10),
        bottomNotificationDetailButton->topAnchor().constraintEqualTo(
            bottomNotificationDescriptionLabel->bottomAnchor(), 5),
        bottomNotificationDetailButton->bottomAnchor().constraintEqualTo(box.bottomAnchor(),
                                                                         -(bottomInset + 10)),
        bottomNotificationDetailButton->widthAnchor().constraintEqualTo(box.widthAnchor() * 0.45),
        bottomNotificationAcceptButton->rightAnchor().constraintEqualTo(box.rightAnchor(), -10),
        bottomNotificationAcceptButton->topAnchor().constraintEqualTo(
            bottomNotificationDescriptionLabel->bottomAnchor(), 5),
        bottomNotificationAcceptButton->bottomAnchor().constraintEqualTo(box.bottomAnchor(),
                                                                         -(bottomInset + 10)),
        bottomNotificationAcceptButton->leftAnchor().constraintEqualTo(
            bottomNotificationDetailButton->rightAnchor(), 10),
    };
    // On a tablet the content is held to a fixed width, centred in a bar that still spans the full
    // width. Elsewhere the content spans the whole bar.
    if (core::SystemInfo::shared().idiom() == core::Idiom::Pad) {
        rules.push_back(box.widthAnchor().constraintEqualTo(kTabletWidth));
        rules.push_back(box.centerXAnchor().constraintEqualTo(bar.centerXAnchor()));
    } else {
        rules.push_back(box.leftAnchor().constraintEqualTo(bar.leftAnchor()));
        rules.push_back(box.rightAnchor().constraintEqualTo(bar.rightAnchor()));
    }
    // The pages end where the bar begins, so they shrink as the bar rises. This is why toggling
    // restores their scroll offset.
    if (pages) rules.push_back(pages->bottomAnchor().constraintEqualTo(bar.topAnchor()));
    ui::LayoutConstraint::activate(rules);
}

std::int64_t SCBTermsNotificationBar::acceptedVersion() {
    const core::Value stored = core::KeychainStore::shared().valueForKey(kAcceptedVersionKey);
    // Only an integer counts: a real, a text or anything else reads as nothing acknowledged.
    return stored.kind() == core::Value::Kind::Integer ? stored.intOr(0) : 0;
}

void SCBTermsNotificationBar::checkPrivacyPolicyAndToUVersion() {
    if (!versionSource) return;
    // The reply may arrive after the bar is gone. The weak reference lets the reply be dropped
    // rather than keep the bar alive.
    std::weak_ptr<SCBTermsNotificationBar> weak = weak_from_this();
    versionSource([weak](int version, std::optional<core::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        // A version of -1 or any error hides the bar. If 3 is stored, a version of 4 shows the bar
        // and remembers 4, while a version of 3 hides it.
        if (version != -1 && !error && acceptedVersion() < version) {
            self->toggleBottomNotificationviewVisible(true, false);
            self->latestPrivacyPolicyAndToUVersion = version;
            return;
        }
        self->toggleBottomNotificationviewVisible(false, false);
    });
}

void SCBTermsNotificationBar::toggleBottomNotificationviewVisible(bool visible, bool animated) {
    // Before mount there is no bar to move, so this call changes nothing, not even m_visible.
    if (!bottomNotificationView) return;
    m_visible = visible;
    auto pages = m_pages.lock();
    // The offset is captured before the pages are resized, then written back inside the animation
    // so the visible page does not jump.
    const gfx::Point offset = pages ? pages->contentOffset() : gfx::Point{};
    std::weak_ptr<ui::View> root = m_root;
    std::weak_ptr<ui::ScrollView> weakPages = m_pages;
    auto pin = bottomNotificationViewBottomEdgePinConstraint;
    // A constant of 0 sits the bar flush with the root's bottom edge. The hidden constant repeats
    // the one set in mount.
    const double constant = visible ? 0 : m_bottomInset + kBarHeight;
    // A duration of 0 applies the change at once, as the version check does on its first reply.
    ui::View::animate(animated ? kSlideDuration : 0, [root, weakPages, pin, constant, offset] {
        pin->setConstant(constant);
        if (auto view = root.lock()) view->layoutIfNeeded();
        if (auto scroll = weakPages.lock()) scroll->setContentOffset(offset);
    });
}

void SCBTermsNotificationBar::storeLatestPrivacyPolicyAndTouAcceptVersionToKeychain() {
    auto stored = core::KeychainStore::shared().setValue(core::Value(latestPrivacyPolicyAndToUVersion),
                                                         kAcceptedVersionKey);
    // A failed write is only logged. The bar is already hiding and will return at the next check
    // that finds the stored version still older.
    if (!stored) core::log("Could not keep the acknowledged terms version: ", stored.error().description);
}

void SCBTermsNotificationBar::tappedBottomNotificationDetailButton() {
    // The bar goes before the card is presented. The version is written even when the screen is
    // gone, so opening the details counts as acknowledging the update.
    toggleBottomNotificationviewVisible(false, true);
    if (auto screen = m_screen.lock()) {
        auto terms = SCBTermsAndPrivacyViewController::create();
        // The presenting screen's own transitioning delegate replaces the card's default
        // presentation.
        terms->modalPresentationStyle = ui::ModalPresentationStyle::Custom;
        terms->transitioningDelegate = m_transitioningDelegate;
        screen->presentViewController(terms, true);
    }
    storeLatestPrivacyPolicyAndTouAcceptVersionToKeychain();
}

void SCBTermsNotificationBar::tappedBottomNotificationAcceptButton() {
    toggleBottomNotificationviewVisible(false, true);
    storeLatestPrivacyPolicyAndTouAcceptVersionToKeychain();
}
