// The base screen: its backdrop, insets and status bar, and its prompts under the one-dialog rule,
// with the manual clock and fakes of the photo library, the push settings, the store review and
// the URL opener.

#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/OffscreenHost.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/PushClient.h"
#include "platform/services/StoreReview.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/EmptyPhotoLibrary.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// URL opener fake. Any scheme other than clipvista counts as openable, while clipvista queries are
// counted and answered with clipvistaInstalled; the counter is atomic because those queries come
// from worker threads. Every opened URL is logged and reported as opened, and files are never
// opened.
struct FakeOpener : services::UrlOpener {
    bool clipvistaInstalled = false;
    std::atomic<int> clipvistaAsked{0}; // on the workers
    Log opened;
    bool canOpenURL(std::string_view url) override {
        if (services::urlScheme(url) != "clipvista") return true;
        ++clipvistaAsked;
        return clipvistaInstalled;
    }
    bool openURL(std::string_view url, services::OpenOrigin) override {
        opened.emplace_back(url);
        return true;
    }
    bool openFile(const std::filesystem::path&) override { return false; }
};

// Store review fake whose availability the cases switch and whose requests they count.
struct FakeReview : services::StoreReview {
    bool available = true;
    int requests = 0;
    bool isAvailable() override { return available; }
    void requestReview() override { ++requests; }
};

// Counts how many times the system push prompt was asked for.
struct FakePush : services::PushClient {
    int prompts = 0;
    void promptForPushNotifications() override { ++prompts; }
};

// The system's push answer, held back until the test releases it.
struct HeldPushSettings : SCBPushSettingsSource {
    // Keeps only the latest reply, so calling pending later delivers the status at a moment the
    // test picks. It never reports any notification type as enabled.
    std::function<void(SCBNotificationAuthorization)> pending;
    void getAuthorizationStatus(std::function<void(SCBNotificationAuthorization)> reply) override {
        pending = std::move(reply);
    }
    std::uint32_t currentNotificationTypes() override { return SCBNotificationTypeNone; }
};

// Fixture shared by the base-screen cases. It wipes the counters and flags the prompts read,
// installs the fakes as the shared services and makes home the window's root. The destructor
// undoes all of it and cancels pending main-loop timers, so a delayed prompt scheduled in one case
// cannot fire in the next.
class BaseScreenTest : public ::testing::Test {
protected:
    // Delayed work in these cases runs only as this clock is advanced.
    core::ManualClockScope clock;
    host::OffscreenHost screen{host::ScreenProfile::phone()};
    SCBBaseViewControllerPtr home = std::make_shared<SCBBaseViewController>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeReview> review = std::make_shared<FakeReview>();
    std::shared_ptr<FakePush> push = std::make_shared<FakePush>();
    core::UserDefaults& defaults = core::UserDefaults::standard();

    BaseScreenTest() {
        for (const char* key : {"numberOfTimesAppOpened", "numberOfTimeRatingAsked", "numberOfTimeSharedMod",
                                "ScribloRated", "numberOfTimeShared", "numberOfTimeClipvistaAdShowed",
                                "RemoteNotificationsAskRejected", "PermissionForRemoteNotificationsAsked"})
            defaults.remove(key);
        services::UrlOpener::setShared(opener);
        services::StoreReview::setShared(review);
        services::PushClient::setShared(push);
        screen.setRootViewController(home);
    }
    ~BaseScreenTest() override {
        screen.window()->setRootViewController(nullptr);
        services::UrlOpener::setShared(nullptr);
        services::StoreReview::setShared(nullptr);
        services::PushClient::setShared(nullptr);
        SCBConstants::setPushSettingsSource(nullptr);
        SCBBaseViewController::setClipvistaAdFactory(nullptr);
        core::SystemInfo::shared().setSystemVersion(std::nullopt);
        core::RunLoop::main().cancelAllTimers();
    }

    // The presented screen as an alert, or null when nothing, or something other than an alert, is
    // presented.
    ui::AlertController* shownAlert() {
        return dynamic_cast<ui::AlertController*>(home->presentedViewController());
    }
    // Empty both when no alert is up and when the alert has no message, so the cases compare with
    // "" to mean nothing shown.
    std::string shownMessage() {
        auto* alert = shownAlert();
        return alert && alert->message() ? *alert->message() : "";
    }
    Log buttons() { return testing_support::alertActionTitles(shownAlert()); }
    // Triggers the button with exactly this title, then advances the clock a second so that
    // whatever the choice schedules has run. A missing alert or button fails the case.
    void choose(const std::string& title) {
        auto* alert = shownAlert();
        ASSERT_NE(alert, nullptr) << title;
        for (const auto& action : alert->actions())
            if (action->title() == title) {
                alert->chooseAction(action);
                clock.advance(1);
                return;
            }
        FAIL() << "no button " << title;
    }
    void set(std::initializer_list<std::pair<const char*, int>> values) {
        for (auto [key, value] : values)
            defaults.setInteger(value, key);
    }
};

// The question needs the third launch or later, numberOfTimeSharedMod exactly 1 (2 and 0 both
// fail), fewer than three earlier askings and no rating yet. Showing it counts one more asking and
// resets the share flag to 0, so the first case goes from 2 asked to 3. "No, not really" sets the
// count to 3 outright, which is why a re-armed share flag shows nothing afterwards.
TEST_F(BaseScreenTest, RatingQuestionTable) {
    struct Case {
        const char* what;
        int opened, mod, asked;
        bool rated;
        bool shows;
    };
    const Case cases[] = {
        {"third launch, fifth share, asked twice", 3, 1, 2, false, true},
        {"asked three times", 3, 1, 3, false, false},
        {"second launch", 2, 1, 0, false, false},
        {"share flag 2", 3, 2, 0, false, false},
        {"share flag 0", 5, 0, 0, false, false},
        {"already rated", 3, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set({{"numberOfTimesAppOpened", c.opened},
             {"numberOfTimeSharedMod", c.mod},
             {"numberOfTimeRatingAsked", c.asked}});
        defaults.setBool(c.rated, "ScribloRated");
        home->checkRating();
        EXPECT_EQ(home->hasActiveDialog(), c.shows);
        EXPECT_EQ(shownMessage(), c.shows ? "Are you enjoying Scriblo?" : "");
        // When nothing is shown, nothing is written: the asked count stays as the case set it.
        if (!c.shows) {
            EXPECT_EQ(defaults.integerForKey("numberOfTimeRatingAsked"), c.asked);
            continue;
        }
        // The title is present but empty, not absent.
        EXPECT_EQ(shownAlert()->alertTitle(), std::optional<std::string>(""));
        EXPECT_EQ(buttons(), (Log{"No, not really", "Yes, of course"}));
        EXPECT_EQ(defaults.integerForKey("numberOfTimeRatingAsked"), c.asked + 1);
        EXPECT_EQ(defaults.integerForKey("numberOfTimeSharedMod"), 0);
        choose("No, not really");
        EXPECT_FALSE(home->hasActiveDialog());
        EXPECT_EQ(defaults.integerForKey("numberOfTimeRatingAsked"), 3);
        // Never again, even after another fifth share.
        defaults.setInteger(1, "numberOfTimeSharedMod");
        home->checkRating();
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }
}

// With no counters stored, checkRating writes the asked count and the share flag as zeros instead
// of leaving them missing, and presents nothing.
TEST_F(BaseScreenTest, AFreshInstallWritesZerosAndShowsNothing) {
    home->checkRating();
    EXPECT_TRUE(defaults.has("numberOfTimeRatingAsked"));
    EXPECT_EQ(defaults.integerForKey("numberOfTimeRatingAsked"), 0);
    EXPECT_EQ(defaults.integerForKey("numberOfTimeSharedMod"), 0);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // Read back from the file: the writes were synchronised.
    core::UserDefaults fromDisk(defaults.file());
    EXPECT_TRUE(fromDisk.has("numberOfTimeSharedMod"));
}

// With no system version set, "Yes, of course" goes straight to the store review request and
// leaves no dialog. Once the version is forced to 10.2, it leads to a second alert instead, and
// the review request count stays at 1 to the end.
TEST_F(BaseScreenTest, YesOfCourseAsksForTheReviewBySystemVersion) {
    core::Config::shared().set("store.appURL", core::Value("https://store.example/app/id42"));
    auto ready = [&] {
        set({{"numberOfTimesAppOpened", 3}, {"numberOfTimeSharedMod", 1}, {"numberOfTimeRatingAsked", 0}});
        home->checkRating();
        choose("Yes, of course");
    };
    // From 10.3 on, the system's review prompt.
    ready();
    EXPECT_EQ(review->requests, 1);
    EXPECT_FALSE(home->hasActiveDialog());
    EXPECT_EQ(home->presentedViewController(), nullptr);

    // Before: the rating request, whose buttons answer as the table says.
    core::SystemInfo::shared().setSystemVersion("10.2");
    struct Case {
        const char* button;
        bool rated;
        int asked;
        Log opened;
    };
    // Showing the question has already raised the asked count to 1. "Remind later" keeps it,
    // "Don't ask again" sets it to 3, and only "Yes, let me rate!" marks the app rated and opens
    // the configured store URL with ?mt=8&action=write-review appended.
    const Case cases[] = {
        {"Remind later", false, 1, {}},
        {"Don't ask again", false, 3, {}},
        {"Yes, let me rate!", true, 1, {"https://store.example/app/id42?mt=8&action=write-review"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        defaults.setBool(false, "ScribloRated");
        opener->opened.clear();
        ready();
        EXPECT_TRUE(home->hasActiveDialog()); // kept across the second step
        EXPECT_EQ(shownMessage(), "Would you like to rate the Scriblo on the App Store ?");
        EXPECT_EQ(buttons(), (Log{"Remind later", "Yes, let me rate!", "Don't ask again"}));
        choose(c.button);
        // The store page is opened only after work handed to the background and back to the main
        // queue, so both are drained before checking.
        testing_support::runBackgroundAndMain();
        EXPECT_FALSE(home->hasActiveDialog());
        EXPECT_EQ(defaults.boolForKey("ScribloRated"), c.rated);
        EXPECT_EQ(defaults.integerForKey("numberOfTimeRatingAsked"), c.asked);
        EXPECT_EQ(opener->opened, c.opened);
    }
    EXPECT_EQ(review->requests, 1);
    // The store URL is cleared again so later cases start without one.
    core::Config::shared().set("store.appURL", core::Value(""));
}

// Where a "Yes" leads on a system that is 10.3 or later: the review prompt where the system offers
// one, else the rating request and the store page, and where neither is there the question is not
// asked at all (it waits, its counters as they were).
TEST_F(BaseScreenTest, YesOfCourseTakesTheRoadTheDesktopOffers) {
    struct Case {
        const char* what;
        bool reviewPrompt;
        const char* storePage;
        bool asked;
        int requests;
        std::string request; // the message of the rating request, "" for none
    };
    const Case cases[] = {
        {"review prompt", true, "", true, 1, ""},
        {"store page only", false, "https://store.example/app/id42", true, 0,
         "Would you like to rate the Scriblo on the App Store ?"},
        {"neither", false, "", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        review->available = c.reviewPrompt;
        review->requests = 0;
        opener->opened.clear();
        // Each case sets its own store page, the empty one included, because Config keeps the last
        // value across cases.
        core::Config::shared().set("store.appURL", core::Value(c.storePage));
        set({{"numberOfTimesAppOpened", 3}, {"numberOfTimeSharedMod", 1}, {"numberOfTimeRatingAsked", 0}});
        home->checkRating();
        EXPECT_EQ(shownMessage(), c.asked ? "Are you enjoying Scriblo?" : "");
        EXPECT_EQ(defaults.integerForKey("numberOfTimeRatingAsked"), c.asked ? 1 : 0);
        EXPECT_EQ(defaults.integerForKey("numberOfTimeSharedMod"), c.asked ? 0 : 1);
        if (!c.asked) continue;
        choose("Yes, of course");
        EXPECT_EQ(review->requests, c.requests);
        EXPECT_EQ(shownMessage(), c.request);
        // The review-prompt case stops here, since no second alert follows the system's review
        // request.
        if (c.request.empty()) continue;
        choose("Yes, let me rate!");
        testing_support::runBackgroundAndMain();
        EXPECT_EQ(opener->opened, (Log{std::string(c.storePage) + "?mt=8&action=write-review"}));
        EXPECT_TRUE(defaults.boolForKey("ScribloRated"));
        EXPECT_FALSE(home->hasActiveDialog());
    }
    core::Config::shared().set("store.appURL", core::Value(""));
}

// The pre-prompt appears from the third launch on, and only while neither "No, Thanks" has been
// chosen nor the system request made. The clock is advanced a little before looking, so anything
// the call schedules has run.
TEST_F(BaseScreenTest, PushPrePromptGating) {
    struct Case {
        const char* what;
        int opened;
        bool rejected;
        bool asked; // the system request was made (the desktop then answers "denied")
        bool shows;
    };
    const Case cases[] = {
        {"third launch", 3, false, false, true},
        {"second launch", 2, false, false, false},
        {"after No, Thanks", 5, true, false, false},
        {"system decided", 5, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set({{"numberOfTimesAppOpened", c.opened}});
        defaults.setBool(c.rejected, "RemoteNotificationsAskRejected");
        defaults.setBool(c.asked, "PermissionForRemoteNotificationsAsked");
        home->askPermissionForRemoteNotificaitons();
        clock.advance(0.1);
        EXPECT_EQ(shownAlert() != nullptr, c.shows);
        if (c.shows) {
            EXPECT_EQ(shownAlert()->alertTitle(), std::optional<std::string>("Hello there!"));
            EXPECT_NE(shownMessage().find("If you\u2019re OK with this"), std::string::npos);
            EXPECT_EQ(buttons(), (Log{"No, Thanks", "Yes, Please"}));
            // Declining records the rejection, the same flag the third case starts with.
            choose("No, Thanks");
            EXPECT_TRUE(defaults.boolForKey("RemoteNotificationsAskRejected"));
            EXPECT_FALSE(home->hasActiveDialog());
        }
    }
    // "Yes, Please" makes the system request.
    defaults.setBool(false, "RemoteNotificationsAskRejected");
    defaults.setBool(false, "PermissionForRemoteNotificationsAsked");
    // With both flags cleared and the launch count left at 5 by the last case, the pre-prompt
    // shows again.
    home->askPermissionForRemoteNotificaitons();
    choose("Yes, Please");
    EXPECT_EQ(push->prompts, 1);
    EXPECT_TRUE(defaults.boolForKey("PermissionForRemoteNotificationsAsked"));
    EXPECT_FALSE(home->hasActiveDialog());
}

// Three prompts are asked for in a row. After a second only the rating question is up, even though
// the push pre-prompt's own conditions (third launch, no flags) are met.
TEST_F(BaseScreenTest, NeverTwoDialogsAtOnce) {
    // The home screen runs the rating prompt and then the push pre-prompt.
    set({{"numberOfTimesAppOpened", 3}, {"numberOfTimeSharedMod", 1}, {"numberOfTimeRatingAsked", 0}});
    home->checkRating();
    home->askPermissionForRemoteNotificaitons();
    home->checkClipvistaAd();
    clock.advance(1);
    EXPECT_EQ(shownMessage(), "Are you enjoying Scriblo?");
    choose("No, not really");

    // A push status that arrives late finds the rating question up and shows nothing.
    auto held = std::make_shared<HeldPushSettings>();
    SCBConstants::setPushSettingsSource(held);
    // With the system request marked as made, the push path asks the settings source, whose reply
    // is now held back.
    defaults.setBool(true, "PermissionForRemoteNotificationsAsked");
    home->askPermissionForRemoteNotificaitons();
    ASSERT_TRUE(held->pending);
    set({{"numberOfTimeSharedMod", 1}, {"numberOfTimeRatingAsked", 0}});
    // The share flag and the asked count are re-armed first, because the earlier "No, not really"
    // set the count to 3.
    home->checkRating();
    held->pending(SCBNotificationAuthorization::NotDetermined);
    clock.advance(1);
    EXPECT_EQ(shownMessage(), "Are you enjoying Scriblo?");
    choose("No, not really");
    EXPECT_EQ(home->presentedViewController(), nullptr);

    // A prompt that cannot be presented (the screen presents something already) clears the flag.
    auto other = std::make_shared<ui::ViewController>();
    // Something else is already presented, so the rating alert cannot be, and the dialog flag is
    // cleared rather than left set.
    ASSERT_TRUE(home->presentViewController(other, false));
    set({{"numberOfTimeSharedMod", 1}, {"numberOfTimeRatingAsked", 0}});
    home->checkRating();
    EXPECT_FALSE(home->hasActiveDialog());
    EXPECT_EQ(home->presentedViewController(), other.get());
    home->dismissViewControllerAnimated(false);
}

// The factory stub stands in for the promotion screen: it counts each one made, records its remind
// flag and checks that home is passed as the delegate.
TEST_F(BaseScreenTest, PromotionTrigger) {
    int made = 0;
    std::vector<bool> remindFlags;
    SCBBaseViewController::setClipvistaAdFactory(
        [&](const std::shared_ptr<SCBClipvistaAdViewControllerDelegate>& delegate, bool remind) {
            ++made;
            remindFlags.push_back(remind);
            EXPECT_EQ(delegate.get(), static_cast<SCBClipvistaAdViewControllerDelegate*>(home.get()));
            return std::make_shared<ui::ViewController>();
        });
    struct Case {
        const char* what;
        int shared, shown;
        bool installed;
        bool asked; // whether the sibling is installed (a program the desktop runs)
        bool presents;
    };
    // Only the case with four shares, no earlier showing and the sibling not installed presents.
    // Three shares, no share and an earlier showing are turned away before the installed check is
    // made at all. An installed sibling is asked about and then blocks the promotion.
    const Case cases[] = {
        {"fourth share", 4, 0, false, true, true},      {"third share", 3, 0, false, false, false},
        {"no share", 0, 0, false, false, false},        {"shown before", 4, 1, false, false, false},
        {"sibling installed", 4, 0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new screen, since the fact that the promotion has been shown is kept on
        // the screen itself.
        home = std::make_shared<SCBBaseViewController>();
        screen.setRootViewController(home);
        made = 0;
        set({{"numberOfTimeShared", c.shared}, {"numberOfTimeClipvistaAdShowed", c.shown}});
        opener->clipvistaInstalled = c.installed;
        opener->clipvistaAsked = 0;
        home->checkClipvistaAd();
        testing_support::runBackgroundAndMain(); // the desktop's answer whether it is installed
        EXPECT_EQ(opener->clipvistaAsked, c.asked ? 1 : 0);
        // The dialog flag is taken as soon as the decision is made, before anything is presented.
        EXPECT_EQ(home->hasActiveDialog(), c.presents);
        // The promotion is made between 0.49 and 0.51 seconds after the decision: nothing exists
        // at 0.49, and one does after another 0.02.
        clock.advance(0.49);
        EXPECT_EQ(made, 0);
        clock.advance(0.02);
        screen.runFor(1);
        EXPECT_EQ(made, c.presents ? 1 : 0);
        if (!c.presents) continue;
        auto* promotion = home->presentedViewController();
        ASSERT_NE(promotion, nullptr);
        EXPECT_EQ(promotion->modalPresentationStyle, ui::ModalPresentationStyle::Custom);
        EXPECT_NE(std::dynamic_pointer_cast<SCBCustomTransitioningDelegate>(promotion->transitioningDelegate),
                  nullptr);
        EXPECT_TRUE(home->isClipvistaAdShowed);
        // The promotion's dismissal report ends the dialog; the same screen never offers it again.
        home->clipvistaAdViewControllerDismissed(*promotion);
        home->dismissViewControllerAnimated(false);
        EXPECT_FALSE(home->hasActiveDialog());
        // A second check on the same screen makes nothing and does not even ask whether the
        // sibling is installed, so both counts stay at 1.
        home->checkClipvistaAd();
        testing_support::runBackgroundAndMain();
        clock.advance(1);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(opener->clipvistaAsked, 1);
    }
    // Across all cases exactly one promotion was made, with the remind option on.
    EXPECT_EQ(remindFlags, (std::vector<bool>{true}));
    // A promotion that cannot be made does not leave the flag set.
    SCBBaseViewController::setClipvistaAdFactory(
        [](const std::shared_ptr<SCBClipvistaAdViewControllerDelegate>&, bool) {
            return ui::ViewControllerPtr();
        });
    // With the factory returning null nothing can be presented, and the dialog flag is released.
    home->showClipvistaAdWithShowRemindMeLaterAlert(false);
    EXPECT_FALSE(home->hasActiveDialog());
}

// Photo library fake. It starts undetermined, answers an authorization request at once with
// answer, and counts how often settings are opened.
struct FakeLibrary : testing_support::EmptyPhotoLibrary {
    services::PhotoAuthorizationStatus answer = services::PhotoAuthorizationStatus::Authorized;
    int settingsOpened = 0;
    FakeLibrary() { status = services::PhotoAuthorizationStatus::NotDetermined; }
    void requestAuthorization(AuthorizationHandler handler) override { handler(answer); }
    void openAuthorizationSettings() override { ++settingsOpened; }
};

// Only Authorized grants access. Without the warning nothing is presented; with it, Restricted
// shows a one-button alert and Denied adds "Open Settings". The last button of each alert is
// chosen, which for Denied opens settings, hence the single count afterwards.
TEST_F(BaseScreenTest, PhotoLibraryAccess) {
    using Status = services::PhotoAuthorizationStatus;
    auto library = std::make_shared<FakeLibrary>();
    services::PhotoLibrary::setShared(library);
    struct Case {
        Status status;
        bool granted;
        std::string title; // of the alert shown when asked to warn
        Log buttons;
    };
    const Case cases[] = {
        {Status::Authorized, true, "", {}},
        {Status::NotDetermined, false, "", {}},
        {Status::Restricted, false, "GALLERY ACCESS RESTRICTED", {"Dismiss"}},
        {Status::Denied, false, "GALLERY ACCESS DENIED", {"Dismiss", "Open Settings"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        library->status = c.status;
        EXPECT_EQ(home->checkPhotoLibraryAccessShowWarning(false), c.granted);
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_EQ(home->checkPhotoLibraryAccessShowWarning(true), c.granted);
        EXPECT_EQ(shownAlert() ? shownAlert()->alertTitle().value_or("") : "", c.title);
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_FALSE(home->hasActiveDialog()); // these alerts are not part of the one-dialog rule
        if (!c.buttons.empty()) choose(c.buttons.back());
    }
    EXPECT_EQ(library->settingsOpened, 1);

    // The answer to a request comes on a later turn of the main queue: 3 granted, 2 otherwise.
    std::vector<int> answers;
    for (Status answer : {Status::Authorized, Status::Denied, Status::Restricted}) {
        library->answer = answer;
        home->askPermissonForPhotoLibraryAccessCompletionBlock(
            [&](int status) { answers.push_back(status); });
    }
    // The fake answers synchronously, yet no completion has run yet: each one is delivered later
    // on the main queue, and advancing the clock by zero runs them in order.
    EXPECT_TRUE(answers.empty());
    clock.advance(0);
    EXPECT_EQ(answers, (std::vector<int>{3, 2, 2}));
    services::PhotoLibrary::setShared(nullptr);
}

// A blurry screen presents over the current context and, once laid out, covers its whole view with
// a dark blur. On the phone profile it takes the 44-point top and 34-point bottom insets and the
// 375 x 812 portrait size. The plain home screen has no blur and a white background, and its frame
// size follows a resize.
TEST_F(BaseScreenTest, BackdropInsetsAndStatusBar) {
    auto blurry = std::make_shared<SCBBaseViewController>(SCBBaseViewController::BlurryBackground{});
    EXPECT_TRUE(blurry->isBlurry);
    EXPECT_EQ(blurry->modalPresentationStyle, ui::ModalPresentationStyle::OverCurrentContext);
    ASSERT_TRUE(home->presentViewController(blurry, false));
    screen.window()->layoutIfNeeded();
    ASSERT_NE(blurry->visualEffectView, nullptr);
    EXPECT_EQ(blurry->visualEffectView->style(), ui::BlurEffectStyle::Dark);
    EXPECT_EQ(blurry->visualEffectView->frame(), blurry->view()->bounds());
    EXPECT_EQ(blurry->appDelegate, ui::Application::shared().delegate());
    EXPECT_EQ(blurry->topInset, 44);
    EXPECT_EQ(blurry->bottomInset, 34);
    EXPECT_EQ(blurry->frameSizeWithOrientation, (gfx::Size{375, 812}));
    EXPECT_EQ(home->visualEffectView, nullptr);
    EXPECT_EQ(home->view()->backgroundColor(), gfx::Color::white());
    screen.resize({812, 375});
    EXPECT_EQ(home->frameSizeWithOrientation, (gfx::Size{812, 375}));

    // The status bar: on a phone only a screen exactly 812 points high shows it.
    EXPECT_TRUE(home->prefersStatusBarHidden());
    screen.resize({375, 812});
    EXPECT_FALSE(home->prefersStatusBarHidden());
    EXPECT_EQ(home->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    // On the pad idiom the status bar is hidden even at 812 points; the phone idiom is then put
    // back for what follows.
    core::SystemInfo::shared().setIdiom(core::Idiom::Pad);
    EXPECT_TRUE(home->prefersStatusBarHidden());
    core::SystemInfo::shared().setIdiom(core::Idiom::Phone);

    // Before system 11 there are no insets.
    core::SystemInfo::shared().setSystemVersion("10.0");
    auto older = std::make_shared<SCBBaseViewController>();
    older->loadViewIfNeeded();
    // The insets are read only after the view has been loaded and its constraints updated.
    older->updateViewConstraints();
    EXPECT_EQ(older->topInset, 0);
    EXPECT_EQ(older->bottomInset, 0);

    // Dismisses the blurry screen, leaving home as the only screen shown.
    home->dismissViewControllerAnimated(false);
}

} // namespace
