// The info card on an offscreen phone and tablet, presented by a base screen as a card, with fake
// mail, opener and push services, and once with the desktop's opener over a slow fake xdg-mime.

#include "foundation/SCBButton.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUsageEvents.h"
#include "home/SCBInfoViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/host/OffscreenHost.h"
#include "platform/services/MailComposer.h"
#include "platform/services/PushClient.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <sys/stat.h>

namespace {

using gfx::Rect;
using testing_support::runMainUntil;

// Fake mail composer. canSendMail reports the `can` flag. compose records each message and, when
// given a completion, answers Sent with no error right away, so a test can read what a row
// composed.
struct FakeMail : services::MailComposer {
    // Starts false, so the mail rows take their no-account path unless a test sets it first.
    std::atomic<bool> can{false};
    std::vector<services::MailMessage> composed;
    bool canSendMail() override { return can; }
    void compose(const services::MailMessage& message, Completion completion) override {
        composed.push_back(message);
        if (completion) completion(services::ComposeResult::Sent, std::nullopt);
    }
};

// Fake opener. canOpenURL answers yes only for schemes a case puts in `handled`. openURL records
// an address only after the base class's isAllowed check passes, so `opened` lists just what got
// through. openFile refuses every file.
struct FakeOpener : services::UrlOpener {
    // Held while canOpenURL reads `handled` and while openURL appends to `opened`.
    std::mutex mutex;
    std::set<std::string> handled; // schemes with a handler
    std::vector<std::string> opened;
    bool canOpenURL(std::string_view url) override {
        std::lock_guard lock(mutex);
        return handled.count(services::urlScheme(url)) > 0;
    }
    bool openURL(std::string_view url, services::OpenOrigin origin) override {
        // A refused address returns false before the lock and is never recorded.
        if (!isAllowed(url, origin)) return false;
        std::lock_guard lock(mutex);
        opened.emplace_back(url);
        return true;
    }
    bool openFile(const std::filesystem::path&) override { return false; }
};

// Push client that always reports an authorised permission and a fixed user id, so the card has an
// id to show.
struct AuthorisedPush : services::PushClient {
    services::PushPermission permission() override { return services::PushPermission::Authorized; }
    std::string userId() override { return "5f0c2a7e-push-id"; }
};

// Each test gets a manual clock and an offscreen host whose root is a base screen. The fake mail
// and opener are installed as the shared services, and usage events are captured into `events`.
// The destructor undoes every shared setting, so nothing carries over into the next test.
class InfoTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen;
    SCBBaseViewControllerPtr home = std::make_shared<SCBBaseViewController>();
    std::shared_ptr<FakeMail> mail = std::make_shared<FakeMail>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::vector<std::pair<std::string, SCBUsageEventParameters>> events;
    // Null until present() creates it; every helper below that reads the card needs present()
    // called first.
    std::shared_ptr<SCBInfoViewController> card;

    // Defaults to the phone profile; TabletInfoTest passes the tablet one instead.
    explicit InfoTest(host::ScreenProfile profile = host::ScreenProfile::phone())
        : screen(std::make_unique<host::OffscreenHost>(profile)) {
        services::MailComposer::setShared(mail);
        services::UrlOpener::setShared(opener);
        // Passes each app scheme the rows may open to allowAppScheme; which ones canOpenURL
        // accepts is set per case through `handled`.
        for (const char* scheme : {"instagram", "twitter", "fb", "clipvista"})
            opener->allowAppScheme(scheme);
        // The lambda captures `this`, which is why the destructor installs an empty sender before
        // the fixture goes away.
        SCBSetUsageEventSender([this](const std::string& name, const SCBUsageEventParameters& parameters) {
            events.emplace_back(name, parameters);
        });
        // The expected addresses and recipients in the tests are built from these values; for
        // example, the page id 1234567890 ends both the web and the app address of the page row.
        auto& config = core::Config::shared();
        config.set("maker.siteURL", core::Value("http://maker.example.com"));
        config.set("support.email", core::Value("help@maker.example.com"));
        config.set("social.instagramAccount", core::Value("scriblo.app"));
        config.set("social.twitterAccount", core::Value("scribloapp"));
        config.set("social.facebookPageId", core::Value("1234567890"));
        config.set("store.appURL", core::Value("https://apps.apple.com/us/app/apple-store/id111"));
        config.set("store.clipvistaURL", core::Value("https://apps.apple.com/app/apple-store/id222"));
        // The root must be in place before present(), which asks `home` to present the card.
        screen->setRootViewController(home);
    }
    // Teardown order: dismiss the HUD, detach the root so the card goes, cancel pending timers,
    // then drop the event sender and the services and blank the config keys.
    ~InfoTest() override {
        ui::ProgressHUD::dismiss();
        screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        SCBSetUsageEventSender({});
        services::MailComposer::setShared(nullptr);
        services::UrlOpener::setShared(nullptr);
        services::PushClient::setShared(nullptr);
        for (const char* key :
             {"maker.siteURL", "support.email", "social.instagramAccount", "social.twitterAccount",
              "social.facebookPageId", "store.appURL", "store.clipvistaURL"})
            core::Config::shared().set(key, core::Value(""));
    }
    // Presents the card with a custom transitioning delegate and runs one second so the animated
    // transition completes. It then lays out so the frames are final for the geometry checks. A
    // failed ASSERT here returns only from present(), not from the calling test.
    void present() {
        card = SCBInfoViewController::create();
        card->transitioningDelegate = std::make_shared<SCBCustomTransitioningDelegate>();
        ASSERT_TRUE(home->presentViewController(card, true));
        screen->runFor(1);
        screen->window()->layoutIfNeeded();
    }
    // Scrolls the row into sight and taps it; then lets the background answer come.
    void tap(const ui::View& row) {
        // The column is 985 high, taller than the visible area, so lower rows must be scrolled
        // into view before a tap can land on them. Scrolling without animation lets layoutIfNeeded
        // see the final offset.
        card->contentScrollView->scrollRectToVisible(row.convertRectTo(row.bounds(), card->contentView.get()),
                                                     false);
        screen->window()->layoutIfNeeded();
        home_testing::tap(*screen, row);
        // waitIdle lets any work the row handed to the worker pool finish. The short run then
        // delivers its result on the main loop, such as a HUD message.
        core::WorkerPool::shared().waitIdle();
        screen->runFor(0.01);
    }
    // Returns an empty string when no HUD is shown, so an expected "" means no message appeared.
    std::string hudStatus() {
        return ui::ProgressHUD::isVisible() ? ui::ProgressHUD::shared()->statusLabel()->text()
                                            : std::string();
    }
    // Taps each row, the progress indicator gone before; each says `said` there.
    void expectRowsToSay(std::initializer_list<std::shared_ptr<SCBButton>> rows, const std::string& said) {
        for (const auto& row : rows) {
            // Dismissing and running one second keeps a message left by the previous row from
            // being read as this row's.
            ui::ProgressHUD::dismiss();
            screen->runFor(1);
            tap(*row);
            EXPECT_EQ(hudStatus(), said);
        }
    }
    // Rect in contentView coordinates, so positions are measured down the whole column whatever
    // the scroll offset.
    Rect inColumn(const ui::View& view) { return view.convertRectTo(view.bounds(), card->contentView.get()); }
};

TEST_F(InfoTest, TheColumnIs985HighWithItsRowsInPlace) {
    present();
    EXPECT_EQ(card->view()->frame(), Rect(15, 54, 345, 704));
    EXPECT_EQ(card->headerView->frame(), Rect(0, 0, 345, 44));
    EXPECT_EQ(card->contentScrollView->contentSize(), (gfx::Size{345, 985}));
    // Centred in the 345-wide column: (345 - 75) / 2 = 135.
    EXPECT_EQ(inColumn(*card->logoImageView), Rect(135, 20, 75, 75));
    // (345 - 200) / 2 = 72.5 centres the label; the clipvista row below uses the same x.
    EXPECT_EQ(inColumn(*card->scribloLabel), Rect(72.5, 115, 200, 40));
    EXPECT_EQ(inColumn(*card->seperatorView), Rect(50, 175, 245, 2));
    // Rate-review is inset 10 on each side (10 + 325 + 10 = 345), while contact-us spans the full
    // width.
    EXPECT_EQ(inColumn(*card->rateReviewButton), Rect(10, 197, 325, 50));
    EXPECT_EQ(inColumn(*card->contactUsButton), Rect(0, 397, 345, 50));
    // (345 - 230) / 2 = 57.5 centres the container. The page button sits at offset 186 inside it,
    // and 186 + 44 = 230, so it ends at the container's right edge.
    EXPECT_EQ(inColumn(*card->followUsLogoContainer), Rect(57.5, 507, 230, 44));
    EXPECT_EQ(inColumn(*card->facebookButton), Rect(57.5 + 186, 507, 44, 44));
    EXPECT_EQ(inColumn(*card->clipvistaButton), Rect(72.5, 636, 200, 60));
    EXPECT_EQ(inColumn(*card->quorvelLogo), Rect(0, 753, 345, 30));
    EXPECT_EQ(inColumn(*card->playerIDLabel).y(), 853);
    EXPECT_EQ(card->versionLabel->text().rfind("v", 0), 0u);
    EXPECT_NE(card->versionLabel->text().find(" build "), std::string::npos);
    EXPECT_EQ(card->playerIDLabel->text(), "") << "no push service on the desktop";
    ASSERT_TRUE(card->logoImageView->image());
    EXPECT_EQ(card->logoImageView->image()->size(), (gfx::Size{75, 75}));
    testing_support::saveScreenshot(*screen->window(), "info-phone");
    // The largest offset is the content height minus the visible height, which shows the bottom of
    // the column.
    card->contentScrollView->setContentOffset({0, 985 - card->contentScrollView->bounds().height()});
    testing_support::saveScreenshot(*screen->window(), "info-phone-bottom");
}

TEST_F(InfoTest, TheQualityLabelSwitchesTheOptionAndResetsTheChosenQuality) {
    auto& defaults = core::UserDefaults::standard();
    // With the key removed the option starts as NO. The chosen quality of 7 must be reset to 0 by
    // the tap.
    defaults.remove("allow_quality_change");
    defaults.setInteger(7, "user_selected_quality");
    present();
    EXPECT_EQ(card->allowQualityChange->text(), "Allow modifying quality : NO");
    // Each tap toggles the option, first to YES and then back to NO.
    for (bool expected : {true, false}) {
        tap(*card->allowQualityChange);
        EXPECT_EQ(card->allowQualityChange->text(),
                  std::string("Allow modifying quality : ") + (expected ? "YES" : "NO"));
        // Reading the defaults file again checks that the tap wrote both keys to disk, not only to
        // memory.
        core::UserDefaults fromDisk(defaults.file());
        EXPECT_EQ(fromDisk.boolForKey("allow_quality_change"), expected);
        EXPECT_EQ(fromDisk.integerForKey("user_selected_quality"), 0);
        // Setting 3 before the next pass checks that every toggle resets the chosen quality, not
        // just the first.
        defaults.setInteger(3, "user_selected_quality");
    }
}

TEST_F(InfoTest, WithoutMailBothMailRowsSayWhyAndDoNothingElse) {
    present();
    expectRowsToSay({card->tellAFriendButton, card->contactUsButton},
                    "Please setup an email account in Settings");
    EXPECT_TRUE(mail->composed.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(InfoTest, WithMailTheRowsComposeTheirMessages) {
    mail->can = true;
    present();
    tap(*card->tellAFriendButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "Tell a Friend Button Tapped");
    // The single parameter repeats the event name as both key and value.
    EXPECT_EQ(events[0].second,
              (SCBUsageEventParameters{{"Tell a Friend Button Tapped", "Tell a Friend Button Tapped"}}));
    ASSERT_EQ(mail->composed.size(), 1u);
    EXPECT_EQ(mail->composed[0].subject, "Have a look at Scriblo");
    EXPECT_TRUE(mail->composed[0].recipients.empty());

    tap(*card->contactUsButton);
    ASSERT_EQ(mail->composed.size(), 2u);
    const auto& contact = mail->composed[1];
    // The recipient is the support.email config value with a display name in front.
    EXPECT_EQ(contact.recipients, std::vector<std::string>{"scriblo <help@maker.example.com>"});
    EXPECT_EQ(contact.subject, "About scriblo");
    EXPECT_EQ(
        contact.body.rfind("Have a feedback about the app or any bugs to report? Tell us a little about it "
                           "below:\n\n\n",
                           0),
        0u);
    // The body starts with the fixed prompt and three newlines; more than 100 bytes in total means
    // the device details follow it.
    EXPECT_GT(contact.body.size(), 100u) << "the device's details follow";
    EXPECT_EQ(events.size(), 1u) << "no event for CONTACT US";
}

TEST_F(InfoTest, EachRowOpensItsAddress) {
    present();
    // Each case sets which schemes canOpenURL accepts, then checks the addresses opened and the
    // HUD message; an empty `error` means no HUD at all.
    const struct {
        std::shared_ptr<ui::View> row;
        std::vector<std::string> handled;
        std::vector<std::string> opened;
        std::string error;
    } cases[] = {
        {card->rateReviewButton,
         {},
         {"https://apps.apple.com/us/app/apple-store/id111?mt=8&action=write-review"},
         ""},
        {card->termsOfUseButton, {}, {}, ""}, // the maker's site is https only: filled in below
        {card->instagramButton,
         {},
         {},
         "You don't have Instagram on your device, download it from the App Store"},
        {card->instagramButton, {"instagram"}, {"instagram://user?username=scriblo.app"}, ""},
        {card->twitterButton, {}, {"https://twitter.com/scribloapp"}, ""},
        {card->twitterButton, {"twitter"}, {"twitter://user?screen_name=scribloapp"}, ""},
        {card->facebookButton, {}, {"https://www.facebook.com/1234567890"}, ""},
        {card->facebookButton, {"fb"}, {"fb://profile/1234567890"}, ""},
        {card->clipvistaButton,
         {},
         {"https://apps.apple.com/app/apple-store/id222?ct=Scriblo%20Ad%20View&mt=8"},
         ""},
        {card->quorvelLogo, {}, {"https://maker.example.com"}, ""},
    };
    // With no handler, the twitter and facebook rows fall back to web addresses. The instagram row
    // opens nothing and shows a download message instead.
    for (const auto& c : cases) {
        ui::ProgressHUD::dismiss();
        screen->runFor(1);
        opener->opened.clear();
        opener->handled = {c.handled.begin(), c.handled.end()};
        tap(*c.row);
        auto expected = c.opened;
        // The terms case's expectation is replaced here with an https address, although the config
        // holds an http site URL.
        if (c.row == card->termsOfUseButton) expected = {"https://maker.example.com/termsofuse.html"};
        EXPECT_EQ(opener->opened, expected) << (expected.empty() ? "nothing" : expected[0]);
        EXPECT_EQ(hudStatus(), c.error);
    }
    // The privacy row is checked once after the loop, with `handled` still set from the last case.
    opener->opened.clear();
    tap(*card->privacyPolicyButton);
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://maker.example.com/privacypolicy.html"});
}

// Without a maker site the terms and privacy rows open nothing and say so in the terms card's words.
// (They did nothing at all: no page and no message.)
TEST_F(InfoTest, WithoutASiteTheTermsRowsSayWhyNothingOpens) {
    // The site URL is emptied before the card is created and presented.
    core::Config::shared().set("maker.siteURL", core::Value(""));
    present();
    expectRowsToSay({card->termsOfUseButton, card->privacyPolicyButton},
                    "Couldn't be loaded, check your internet connection");
    EXPECT_TRUE(opener->opened.empty());
}

// Asking the desktop takes as long as its programs do; the card keeps drawing meanwhile.
TEST_F(InfoTest, ASlowDesktopLeavesFramesFlowing) {
    // The fake xdg-mime on PATH polls until the `go` file exists, so the desktop opener's question
    // about a handler stays unanswered. The fake xdg-open writes its argument to `go` plus
    // ".opened".
    testing_support::TempDir bin;
    const std::string go = (bin.path() / "go").string();
    testing_support::writeFile(bin.path() / "xdg-mime",
                               "#!/bin/sh\nwhile [ ! -f '" + go + "' ]; do sleep 0.01; done\nexit 0\n");
    testing_support::writeFile(bin.path() / "xdg-open", "#!/bin/sh\necho \"$1\" > '" + go + ".opened'\n");
    // Both scripts must be executable to be run when looked up through PATH.
    chmod((bin.path() / "xdg-mime").c_str(), 0700);
    chmod((bin.path() / "xdg-open").c_str(), 0700);
    // The temp directory comes first, so these fakes are found before the system programs.
    testing_support::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
    auto desktop = std::make_shared<services::DesktopUrlOpener>();
    desktop->allowAppScheme("twitter");
    services::UrlOpener::setShared(desktop);
    present();

    // The row is tapped directly rather than through tap(), whose waitIdle would wait on the
    // blocked xdg-mime.
    home_testing::tap(*screen, *card->twitterButton);
    const long before = screen->framesDrawn();
    // Changing the close button's alpha each frame gives drawIfNeeded something to draw, so three
    // frames must be drawn while the lookup is still pending.
    for (int frame = 0; frame < 3; ++frame) {
        card->closeButton->setAlpha(frame % 2 ? 1 : 0.5);
        screen->runFor(1.0 / 60);
        EXPECT_TRUE(screen->drawIfNeeded());
    }
    EXPECT_EQ(screen->framesDrawn(), before + 3);
    EXPECT_FALSE(std::filesystem::exists(go + ".opened")) << "xdg-mime has not answered yet";
    // Creating `go` lets xdg-mime exit 0 without printing anything. The opener then hands the web
    // address to xdg-open.
    testing_support::writeFile(go, "");
    // The ASSERT stops the test if runMainUntil reports that the file never appeared.
    ASSERT_TRUE(runMainUntil([&] { return std::filesystem::exists(go + ".opened"); }));
    core::WorkerPool::shared().waitIdle();
    EXPECT_EQ(testing_support::readFile(go + ".opened"), "https://twitter.com/scribloapp\n")
        << "no handler: the web";
}

TEST_F(InfoTest, TheAuthorisedPushIdIsShown) {
    // The push client is installed before present(), since the label is read straight after
    // presenting.
    services::PushClient::setShared(std::make_shared<AuthorisedPush>());
    present();
    EXPECT_EQ(card->playerIDLabel->text(), "5f0c2a7e-push-id");
}

// The same fixture and helpers, built on the tablet profile.
class TabletInfoTest : public InfoTest {
protected:
    TabletInfoTest()
        : InfoTest(host::ScreenProfile::tablet()) {}
};

TEST_F(TabletInfoTest, TheCardKeepsItsColumn) {
    present();
    EXPECT_EQ(card->contentScrollView->contentSize().height, 985);
    EXPECT_EQ(inColumn(*card->logoImageView).size, (gfx::Size{75, 75}));
    // The logo is centred in whatever width the tablet gives contentView, while the column height
    // stays 985.
    EXPECT_EQ(inColumn(*card->logoImageView).x(), (card->contentView->bounds().width() - 75) / 2);
    testing_support::saveScreenshot(*screen->window(), "info-tablet");
}

} // namespace
