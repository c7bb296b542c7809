/*
 * Implements the base screen. On load it takes the application delegate, paints the view white and
 * builds the subviews, which is a dark blur for a blurry screen. On the first constraint pass it
 * reads the key window's safe-area insets and pins the blur. The push pre-prompt, the rating
 * question and the promotion share m_hasActiveDialog: each returns early while it is set, sets it
 * before presenting through presentPrompt, and has its answers clear it through a weak reference,
 * so a pending answer does not keep a closed screen alive. Counters kept in the user defaults
 * decide when each prompt is due, and the promotion is built by a factory shared by every screen.
 */
#include "foundation/SCBBaseViewController.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/PushClient.h"
#include "platform/services/StoreReview.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/View.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/layout/LayoutHelpers.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"

namespace {

// A function-local static, so the factory exists on first use whatever the order of static
// initialisation, and one factory serves every screen.
SCBBaseViewController::ClipvistaAdFactory& clipvistaAdFactory() {
    static SCBBaseViewController::ClipvistaAdFactory factory;
    return factory;
}

// Every alert title, message and button text passes through the application's localisation before
// it is shown.
std::string localized(std::string_view text) {
    return SCBConstants::getLocalizedString(text);
}

std::shared_ptr<ui::AlertController> makeAlert(std::string_view title, std::string_view message) {
    return ui::AlertController::create(localized(title), localized(message), ui::AlertControllerStyle::Alert);
}

// The handler is wrapped so that an empty std::function leaves the button doing nothing but
// closing the alert.
void addAction(ui::AlertController& alert, std::string_view title, ui::AlertActionStyle style,
               std::function<void()> handler = {}) {
    alert.addAction(ui::AlertAction::create(localized(title), style, [handler](ui::AlertAction&) {
        if (handler) handler();
    }));
}

// Seeds a counter with 0 only the first time it is needed, so later reads and increments start
// from a stored value; a value already present, even 0, is left as it is.
void writeZeroWhenAbsent(std::string_view key) {
    if (!core::UserDefaults::standard().has(key)) SCBWriteUserDefault(0, key);
}

// Whether the counters let the promotion show: after every second share, until it was shown once.
bool clipvistaAdDue(bool shownOnThisScreen) {
    auto& defaults = core::UserDefaults::standard();
    const std::int64_t shown = defaults.integerForKey("numberOfTimeClipvistaAdShowed");
    const std::int64_t shared = defaults.integerForKey("numberOfTimeShared");
    // Example: 4 shares, shown 0 and not shown here gives true; 3 shares or 0 shares gives false;
    // once the shown counter is positive it stays false.
    return shared > 0 && shared % 2 == 0 && shown <= 0 && !shownOnThisScreen;
}

} // namespace

SCBBaseViewController::SCBBaseViewController() = default;

SCBBaseViewController::SCBBaseViewController(BlurryBackground)
    : isBlurry(true) {
    // The presenter stays visible under the blur because this screen is presented over the current
    // context.
    modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
}

void SCBBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    appDelegate = ui::Application::shared().delegate();
    view()->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White));
    createAndPlaceSubviews();
    // Taken after the subviews are built, and kept current by viewWillTransitionToSize when the
    // size changes.
    frameSizeWithOrientation = view()->bounds().size;
}

void SCBBaseViewController::createAndPlaceSubviews() {
    // A plain screen gets no backdrop, so visualEffectView stays null; updateViewConstraints
    // checks for that before pinning.
    if (!isBlurry) return;
    visualEffectView = std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Dark);
    view()->addSubview(visualEffectView);
}

void SCBBaseViewController::updateViewConstraints() {
    ui::ViewController::updateViewConstraints();
    // Once a subclass sets didSetupConstraints, the insets are no longer read. Subclasses call
    // this before laying out so that topInset and bottomInset are ready for their own constraints.
    if (didSetupConstraints) return;
    // Reset first, so without a key window or before system 11 the insets are 0 rather than an
    // earlier pass's values.
    topInset = 0;
    bottomInset = 0;
    if (core::SystemInfo::shared().systemVersionAtLeast(11)) {
        if (ui::Window* window = ui::Window::keyWindow()) {
            gfx::EdgeInsets insets = window->windowSafeAreaInsets();
            topInset = insets.top;
            bottomInset = insets.bottom;
        }
    }
    // A subclass that never sets didSetupConstraints comes through here on every pass; the
    // backdrop is pinned once.
    if (isBlurry && visualEffectView && !m_backdropPinned) {
        ui::pinEdgesToSuperview(*visualEffectView);
        m_backdropPinned = true;
    }
}

void SCBBaseViewController::viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) {
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    frameSizeWithOrientation = size;
}

bool SCBBaseViewController::prefersStatusBarHidden() const {
    if (core::SystemInfo::shared().idiom() != core::Idiom::Phone) return true;
    ui::Window* window = ui::Window::keyWindow();
    // Without a key window the height is 0, which is not 812, so the status bar is hidden.
    double height = window ? window->bounds().size.height : 0;
    return height != 812;
}

void SCBBaseViewController::dismissViewController() {
    dismissViewControllerAnimated(true);
}

// Photo library ----------------------------------------------------------------------------------

bool SCBBaseViewController::checkPhotoLibraryAccessShowWarning(bool showWarning) {
    using Status = services::PhotoAuthorizationStatus;
    Status status = services::PhotoLibrary::shared().authorizationStatus();
    if (status == Status::Authorized) return true;
    // A status that is not determined, or a call with showWarning off, returns false without any
    // alert.
    if (status == Status::NotDetermined || !showWarning) return false;
    std::shared_ptr<ui::AlertController> alert;
    if (status == Status::Restricted) {
        alert = makeAlert("GALLERY ACCESS RESTRICTED",
                          "You've been restricted from using the gallery on this device. Without gallery "
                          "access you can't open or save photo to gallery. Please contact the device owner "
                          "so they can give you access");
        addAction(*alert, "Dismiss", ui::AlertActionStyle::Cancel);
    } else {
        alert = makeAlert("GALLERY ACCESS DENIED",
                          "Scriblo needs to access your photo gallery to function properly. You can fix this "
                          "by doing the following:\n\n1. Touch the \"Open Settings\" button below to open "
                          "the privacy settings.\n\n2. Turn the Photos on");
        addAction(*alert, "Dismiss", ui::AlertActionStyle::Cancel);
        addAction(*alert, "Open Settings", ui::AlertActionStyle::Default,
                  [] { services::PhotoLibrary::shared().openAuthorizationSettings(); });
    }
    // Presented on top of this screen and outside the one-dialog rule; the answer is false either
    // way.
    presentViewController(alert, true);
    return false;
}

void SCBBaseViewController::askPermissonForPhotoLibraryAccessCompletionBlock(std::function<void(int)> block) {
    services::PhotoLibrary::shared().requestAuthorization([block](services::PhotoAuthorizationStatus status) {
        // 3 only for authorised; restricted, denied and not determined all give 2.
        int answer = status == services::PhotoAuthorizationStatus::Authorized ? 3 : 2;
        // Always a turn of the main queue later, whichever thread the answer came on.
        core::dispatchMain([block, answer] {
            if (block) block(answer);
        });
    });
}

// Prompts -----------------------------------------------------------------------------------------

void SCBBaseViewController::presentPrompt(const ui::ViewControllerPtr& alert) {
    // presentViewController reports false when this screen cannot present. Clearing the flag then
    // keeps the one-dialog rule from blocking every later prompt.
    if (!presentViewController(alert, true)) m_hasActiveDialog = false;
}

void SCBBaseViewController::askPermissionForRemoteNotificaitons() {
    // Checked here to skip the status query while a prompt is up, and checked again in the
    // completion.
    if (m_hasActiveDialog) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    SCBConstants::notificationAuthorizationStatusWithCompletionBlock(
        [weak](SCBPushPermissionStatus status, std::optional<core::Error>) {
            auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock());
            if (!self) return;
            // Another prompt may have come up while the status was asked for.
            if (self->m_hasActiveDialog) return;
            if (status != SCBPushPermissionStatusNotAsked) return;
            auto& defaults = core::UserDefaults::standard();
            // Example: on the second launch the counter is 2, so nothing is shown; from the third
            // launch on the prompt can appear.
            if (defaults.integerForKey("numberOfTimesAppOpened") < 3) return;
            if (defaults.boolForKey("RemoteNotificationsAskRejected")) return;
            self->presentPushPrePrompt();
        });
}

void SCBBaseViewController::presentPushPrePrompt() {
    // Set before the alert is built, so any other trigger that comes in meanwhile sees a dialog in
    // progress.
    m_hasActiveDialog = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto alert = makeAlert("Hello there!",
                           "We would love to inform you of new features and content. If you\u2019re OK with "
                           "this, please allow Scriblo to send you push notifications in the next prompt. "
                           "Please note that your usage data may be collected. For more information visit "
                           "our Privacy Policy.");
    addAction(*alert, "No, Thanks", ui::AlertActionStyle::Cancel, [weak] {
        if (auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock()))
            self->m_hasActiveDialog = false;
        SCBWriteUserDefault(true, "RemoteNotificationsAskRejected");
    });
    addAction(*alert, "Yes, Please", ui::AlertActionStyle::Default, [weak] {
        auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock());
        if (!self) return;
        self->m_hasActiveDialog = false;
        self->registerRemoteNotifications();
    });
    presentPrompt(alert);
}

void SCBBaseViewController::registerRemoteNotifications() {
    // Recorded before the push service asks, whatever the user then answers to the system.
    SCBWriteUserDefault(true, "PermissionForRemoteNotificationsAsked");
    services::PushClient::shared().promptForPushNotifications();
}

void SCBBaseViewController::checkRating() {
    if (m_hasActiveDialog) return;
    writeZeroWhenAbsent("numberOfTimeRatingAsked");
    // Both counters are seeded so the reads below start from stored values on the first run.
    writeZeroWhenAbsent("numberOfTimeSharedMod");
    auto& defaults = core::UserDefaults::standard();
    std::int64_t opened = defaults.integerForKey("numberOfTimesAppOpened");
    std::int64_t asked = defaults.integerForKey("numberOfTimeRatingAsked");
    std::int64_t mod = defaults.integerForKey("numberOfTimeSharedMod");
    // The shared-mod counter must be exactly 1; it is reset to 0 below each time the question is
    // asked.
    if (opened < 3 || mod != 1) return;
    // asked values 0, 1 and 2 pass, so the question is asked at most three times. "No, not really"
    // and "Don't ask again" write 3, which ends it at once.
    if (asked > 2 || defaults.boolForKey("ScribloRated")) return;
    // Nothing could follow a "Yes": the question waits until a store page is configured.
    if (!offersSystemReviewPrompt() && writeReviewURL().empty()) return;

    m_hasActiveDialog = true;
    // Both counters change as soon as the question is shown, before any answer, so dismissing the
    // screen still counts the ask.
    SCBWriteUserDefault(asked + 1, "numberOfTimeRatingAsked");
    SCBWriteUserDefault(0, "numberOfTimeSharedMod");

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto alert = makeAlert("", "Are you enjoying Scriblo?");
    addAction(*alert, "No, not really", ui::AlertActionStyle::Cancel, [weak] {
        SCBWriteUserDefault(3, "numberOfTimeRatingAsked");
        if (auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock()))
            self->m_hasActiveDialog = false;
    });
    addAction(*alert, "Yes, of course", ui::AlertActionStyle::Default, [weak] {
        // "Yes" leaves the flag set; askRating either clears it at once or hands it on to its own
        // answers.
        if (auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock())) self->askRating();
    });
    presentPrompt(alert);
}

std::string SCBBaseViewController::writeReviewURL() {
    std::string page = core::Config::shared().string("store.appURL");
    if (page.empty()) return {};
    // Example: a page without a query gets "?mt=8&action=write-review" appended; a page that
    // already has '?' gets "&mt=8&action=write-review".
    return page + (page.find('?') == std::string::npos ? "?" : "&") + "mt=8&action=write-review";
}

bool SCBBaseViewController::offersSystemReviewPrompt() {
    // Both must hold: system version at least 10.3 and the review service reporting itself
    // available.
    return core::SystemInfo::shared().systemVersionAtLeast(10, 3) &&
           services::StoreReview::shared().isAvailable();
}

void SCBBaseViewController::askRating() {
    if (offersSystemReviewPrompt()) {
        // Cleared before the request, because the system's review prompt reports no answer back to
        // this screen.
        m_hasActiveDialog = false;
        services::StoreReview::shared().requestReview();
        return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto clear = [weak] {
        if (auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock()))
            self->m_hasActiveDialog = false;
    };
    auto alert = makeAlert("", "Would you like to rate the Scriblo on the App Store ?");
    // "Remind later" only clears the flag; the counters were already advanced when the question
    // was shown.
    addAction(*alert, "Remind later", ui::AlertActionStyle::Cancel, clear);
    addAction(*alert, "Yes, let me rate!", ui::AlertActionStyle::Default, [clear] {
        clear();
        SCBWriteUserDefault(true, "ScribloRated");
        // Opened only where the desktop has a handler for it; without one nothing happens.
        if (std::string link = writeReviewURL(); !link.empty())
            services::UrlOpener::openURLOrFallbackInBackground(link, "", services::OpenOrigin::UserTap);
    });
    addAction(*alert, "Don't ask again", ui::AlertActionStyle::Default, [clear] {
        clear();
        SCBWriteUserDefault(3, "numberOfTimeRatingAsked");
    });
    presentPrompt(alert);
}

// Promotion ---------------------------------------------------------------------------------------

void SCBBaseViewController::checkClipvistaAd() {
    // The counter check runs first, so the desktop is asked whether the application is installed
    // only when the promotion is due.
    if (m_hasActiveDialog || !clipvistaAdDue(isClipvistaAdShowed)) return;
    // Whether the sibling application is installed is the desktop's answer, which runs a program:
    // it is asked off the main thread, only when the counters let the promotion show, and the
    // trigger goes on when it comes (the one-dialog rule and the counters asked once more then).
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    services::UrlOpener::canOpenURLInBackground(kClipvistaURL, [weak](bool installed) {
        auto self = std::static_pointer_cast<SCBBaseViewController>(weak.lock());
        if (!self || installed || self->m_hasActiveDialog) return;
        // Seeds the shown counter on the first run, before the counters are read again.
        writeZeroWhenAbsent("numberOfTimeClipvistaAdShowed");
        // Checked again because the counters or this screen's flag may have changed while the
        // desktop answered.
        if (!clipvistaAdDue(self->isClipvistaAdShowed)) return;

        // Set before the delay, so no other prompt can start during the 0.5 s gap before the
        // promotion appears.
        self->m_hasActiveDialog = true;
        // If the screen is gone when the delay ends, nothing is shown.
        core::dispatchMainAfter(kClipvistaAdDelay, [weak] {
            if (auto screen = std::static_pointer_cast<SCBBaseViewController>(weak.lock()))
                screen->showClipvistaAdWithShowRemindMeLaterAlert(true);
        });
    });
}

void SCBBaseViewController::showClipvistaAdWithShowRemindMeLaterAlert(bool showRemindMeLaterAlert) {
    // Set before the promotion is built, so even a missing factory counts as shown on this screen
    // and checkClipvistaAd stops for it.
    isClipvistaAdShowed = true;
    // The screen passes itself as the delegate, so the promotion reports its dismissal back to
    // this screen.
    auto self = std::static_pointer_cast<SCBBaseViewController>(shared_from_this());
    const auto& factory = clipvistaAdFactory();
    ui::ViewControllerPtr promotion = factory ? factory(self, showRemindMeLaterAlert) : nullptr;
    if (!promotion) {
        core::log("The promotion screen is not available");
        // With no promotion to show, the flag set by checkClipvistaAd is released here.
        m_hasActiveDialog = false;
        return;
    }
    promotion->modalPresentationStyle = ui::ModalPresentationStyle::Custom;
    // The custom presentation with this delegate shows the promotion as a card.
    promotion->transitioningDelegate = std::make_shared<SCBCustomTransitioningDelegate>();
    presentPrompt(promotion);
}

// The promotion's report that it was dismissed; this is the only point where the flag it held is
// released after a shown promotion.
void SCBBaseViewController::clipvistaAdViewControllerDismissed(ui::ViewController&) {
    m_hasActiveDialog = false;
}

void SCBBaseViewController::setClipvistaAdFactory(ClipvistaAdFactory factory) {
    // Replaces the factory for every screen; it takes effect for promotions built after this call.
    clipvistaAdFactory() = std::move(factory);
}
