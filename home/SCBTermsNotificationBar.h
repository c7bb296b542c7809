#pragma once
// The home screen's terms gate: a black bar along the bottom that says the privacy policy and the
// terms of use changed, with "Learn more" (opens the terms card) and "Accept". The cloud settings
// carry the texts' version and the keychain the version the user last acknowledged; either button
// acknowledges the version shown. The home screen mounts the bar in its view, below its tab pages,
// and runs the check each time it appears as the start screen.

#include "platform/core/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ui {
class Label;
class LayoutConstraint;
class ScrollView;
class TransitioningDelegate;
class View;
class ViewController;
} // namespace ui
class SCBButton;

class SCBTermsNotificationBar : public std::enable_shared_from_this<SCBTermsNotificationBar> {
public:
    // Answers the cloud's version of the texts: (version, no error), or (-1, the error).
    using VersionSource =
        std::function<void(std::function<void(int version, std::optional<core::Error> error)> completion)>;

    // `screen` presents the terms card (with `transitioningDelegate`); `pages` is the paging view
    // whose page stays in place while the bar slides; `bottomInset` the screen's safe-area inset.
    SCBTermsNotificationBar(std::weak_ptr<ui::ViewController> screen,
                            std::shared_ptr<ui::TransitioningDelegate> transitioningDelegate);
    static std::shared_ptr<SCBTermsNotificationBar>
    create(std::weak_ptr<ui::ViewController> screen, std::shared_ptr<ui::TransitioningDelegate> delegate);

    // Builds the bar in `root` (left and right edges, hidden below the bottom edge) and puts the
    // bottom edge of `pages` on its top edge. Once.
    void mount(ui::View& root, const std::shared_ptr<ui::ScrollView>& pages, double bottomInset);

    // The check of the start screen's every appearance: shows the bar (without sliding) when the
    // cloud's version is newer than the acknowledged one, hides it in every other case.
    void checkPrivacyPolicyAndToUVersion();
    // toggleBottomNotificationviewVisible:animated: (0.25 s when animated); the page of `pages`
    // stays where it was.
    void toggleBottomNotificationviewVisible(bool visible, bool animated);
    // Writes latestPrivacyPolicyAndToUVersion as the acknowledged version.
    void storeLatestPrivacyPolicyAndTouAcceptVersionToKeychain();
    void tappedBottomNotificationDetailButton();
    void tappedBottomNotificationAcceptButton();

    // The acknowledged version: the keychain's integer, 0 when absent or not an integer.
    static std::int64_t acceptedVersion();
    bool isVisible() const { return m_visible; }

    std::int64_t latestPrivacyPolicyAndToUVersion = 0;
    std::shared_ptr<ui::View> bottomNotificationView;
    std::shared_ptr<ui::View> bottomNotificationContainerView;
    std::shared_ptr<ui::Label> bottomNotificationDescriptionLabel;
    std::shared_ptr<SCBButton> bottomNotificationDetailButton;
    std::shared_ptr<SCBButton> bottomNotificationAcceptButton;
    std::shared_ptr<ui::LayoutConstraint> bottomNotificationViewBottomEdgePinConstraint;
    // The cloud's answer; the content manager's by default.
    VersionSource versionSource;

    static constexpr const char* kAcceptedVersionKey = "TermsAndPrivacyAcceptedVersion";
    static constexpr double kBarHeight = 100;
    static constexpr double kTabletWidth = 400;
    static constexpr double kSlideDuration = 0.25;

private:
    std::weak_ptr<ui::ViewController> m_screen;
    std::shared_ptr<ui::TransitioningDelegate> m_transitioningDelegate;
    std::weak_ptr<ui::View> m_root;
    std::weak_ptr<ui::ScrollView> m_pages;
    double m_bottomInset = 0;
    bool m_visible = false;
};
