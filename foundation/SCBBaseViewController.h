#pragma once
// The base of every full screen of the application. It gives a screen an optional dark blurred
// backdrop (for screens shown over another one), the window's safe-area insets for keeping bars
// clear of the notch, the status-bar look, the view's size for the current orientation, and the
// prompts the screens run at fixed moments: the photo-library check and request, the push
// pre-prompt, the rating prompt and the trigger of the sibling-app promotion.
//
// One dialog at a time: the push pre-prompt, the rating prompt and the promotion run only while
// hasActiveDialog() is false; each sets it while it is on screen or scheduled and every answer
// clears it. A prompt the screen cannot present (it already presents something) clears it at
// once. The photo-library alerts do not take part.
//
// The promotion screen is a subclass of this one: the base builds it through a factory that the
// application installs at start-up (SCBClipvistaAdViewController::makeForBaseScreen), and without
// one shows no promotion.

#include "foundation/SCBClipvistaAdViewControllerDelegate.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/screens/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ApplicationDelegate;
class BlurEffectView;
} // namespace ui

class SCBBaseViewController : public ui::ViewController, public SCBClipvistaAdViewControllerDelegate {
public:
    struct BlurryBackground {};

    // A plain screen: white, no backdrop, presented full screen.
    SCBBaseViewController();
    // A screen shown over the current one: its presentation leaves the presenter visible under
    // the dark blur (over current context).
    explicit SCBBaseViewController(BlurryBackground);

    // The application's delegate, taken when the view loads.
    ui::ApplicationDelegate* appDelegate = nullptr;
    bool isBlurry = false;
    // Set by subclasses once their one-time constraints are in place.
    bool didSetupConstraints = false;
    bool isClipvistaAdShowed = false;
    std::shared_ptr<ui::BlurEffectView> visualEffectView;
    // The key window's safe-area insets at the top and the bottom (0 before system 11).
    double topInset = 0;
    double bottomInset = 0;
    gfx::Size frameSizeWithOrientation;

    void viewDidLoad() override;
    // Builds the screen's views; the base adds the blur backdrop of a blurry screen.
    virtual void createAndPlaceSubviews();
    // Subclasses call this first, then install their own constraints and set didSetupConstraints.
    void updateViewConstraints() override;
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) override;
    // Hidden on a tablet; on a phone shown only on a screen exactly 812 points high.
    bool prefersStatusBarHidden() const override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    // Closes the screen, animated (the close and back buttons). A screen with more to end first (the
    // promotion card's clip) overrides it.
    virtual void dismissViewController();

    // True only when the photo library is authorised. Not determined answers false silently; the
    // caller asks with askPermissonForPhotoLibraryAccessCompletionBlock. Restricted and denied
    // answer false and, when `showWarning` is set, present the alert that explains the fix.
    bool checkPhotoLibraryAccessShowWarning(bool showWarning);
    // Asks for access; the block runs later on the main queue with 3 when granted, else 2.
    void askPermissonForPhotoLibraryAccessCompletionBlock(std::function<void(int)> block);

    // The push pre-prompt: from the third launch, while the system has not decided and the user
    // has not said "No, Thanks".
    void askPermissionForRemoteNotificaitons();
    // Marks the system request as made and has the push service ask.
    void registerRemoteNotifications();

    // The rating question, after every fifth share from the third launch, at most three times;
    // never where neither a review prompt nor a store page could follow a "Yes".
    void checkRating();
    // Its second step: the system's review prompt from system 10.3 where the system offers one,
    // else the rating request, whose "Yes, let me rate!" opens the store page.
    void askRating();

    // Schedules the promotion 0.5 s later when the sibling application is not installed, the
    // share count is positive and even, it was never shown, and this screen has not shown it. The
    // desktop's answer whether the application is installed comes first, on the main queue.
    void checkClipvistaAd();
    // Presents the promotion now, as a card (custom presentation).
    void showClipvistaAdWithShowRemindMeLaterAlert(bool showRemindMeLaterAlert);
    void clipvistaAdViewControllerDismissed(ui::ViewController& controller) override;

    // True while one of the prompts of the one-dialog rule is on screen or scheduled.
    bool hasActiveDialog() const { return m_hasActiveDialog; }

    // Makes the promotion screen, with its delegate and remind-me-later flag set. Without a
    // factory, or with one that makes none, the promotion stays unshown and the flag is cleared.
    using ClipvistaAdFactory = std::function<ui::ViewControllerPtr(
        const std::shared_ptr<SCBClipvistaAdViewControllerDelegate>& delegate, bool showRemindMeLaterAlert)>;
    static void setClipvistaAdFactory(ClipvistaAdFactory factory);

    // The scheme whose handler marks the sibling application as installed.
    static constexpr const char* kClipvistaURL = "clipvista://";
    static constexpr double kClipvistaAdDelay = 0.5;

protected:
    // The application's store page in its write-a-review mode; none when it is not configured.
    static std::string writeReviewURL();
    // Whether a "Yes" to the rating question asks for the system's review prompt.
    static bool offersSystemReviewPrompt();
    // For a subclass that runs a prompt of its own under the one-dialog rule.
    void setHasActiveDialog(bool active) { m_hasActiveDialog = active; }

private:
    // Presents a prompt of the one-dialog rule; a refused presentation clears hasActiveDialog.
    void presentPrompt(const ui::ViewControllerPtr& alert);
    void presentPushPrePrompt();

    bool m_hasActiveDialog = false;
    bool m_backdropPinned = false;
};

using SCBBaseViewControllerPtr = std::shared_ptr<SCBBaseViewController>;
