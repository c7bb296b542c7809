// The web page card and the promotion card on an offscreen phone (375 x 812, insets 44 and 34),
// presented by a base screen with the card presentation, driven with the mouse.

#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBClipvistaAdViewController.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBUsageEvents.h"
#include "foundation/SCBWebViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/OffscreenHost.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerLayer.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;
using testing_support::runMainUntil;

// Records every URL the base class's isAllowed check accepts. It reports that no URL can be opened
// up front and refuses files, so the only effect visible to a test is the opened list.
struct OpenedURLs : services::UrlOpener {
    std::vector<std::string> opened;
    bool canOpenURL(std::string_view) override { return false; }
    bool openURL(std::string_view url, services::OpenOrigin origin) override {
        // A refused URL returns false and leaves opened unchanged.
        if (!isAllowed(url, origin)) return false;
        opened.emplace_back(url);
        return true;
    }
    bool openFile(const std::filesystem::path&) override { return false; }
};

// A base screen on which a test raises the one-dialog flag the way the promotion's trigger does.
struct PromptingScreen : SCBBaseViewController {
    using SCBBaseViewController::setHasActiveDialog;
};

// Each test gets a manual clock, an offscreen phone host and a base screen as the host's root, so
// cards can be presented over it and driven by simulated mouse input.
class CardScreenTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    // Members are built in declaration order, so the manual clock is in place before the host and
    // the home screen are created.
    std::unique_ptr<host::OffscreenHost> screen =
        std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
    std::shared_ptr<PromptingScreen> home = std::make_shared<PromptingScreen>();

    CardScreenTest() {
        // Media output is switched to fake sinks before any card can create a player.
        media::setUsesFakeSinks(true);
        screen->setRootViewController(home);
    }
    // Shared state is reset here: the HUD, the window's root and its presented cards, main-loop
    // timers and the shared URL opener. Otherwise it would carry into the next test.
    ~CardScreenTest() override {
        ui::ProgressHUD::dismiss();
        screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        services::UrlOpener::setShared(nullptr);
    }

    // The card uses the custom presentation. One second of running lets the slide-in finish, and
    // the layout pass makes the frames final before they are checked.
    void present(const ui::ViewControllerPtr& card) {
        card->modalPresentationStyle = ui::ModalPresentationStyle::Custom;
        card->transitioningDelegate = std::make_shared<SCBCustomTransitioningDelegate>();
        ASSERT_TRUE(home->presentViewController(card, true));
        screen->runFor(1);
        screen->window()->layoutIfNeeded();
    }
    void tap(const ui::View& view) {
        // The tap lands at the view's centre, converted to window coordinates. The button is held
        // for 0.05 s, then 0.01 s is run after release so the action is handled.
        gfx::Point at = view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2},
                                            screen->window().get());
        screen->input().mouseDown(at);
        screen->runFor(0.05);
        screen->input().mouseUp(at);
        screen->runFor(0.01);
    }
    Rect inCard(const ui::View& view, const ui::ViewController& card) {
        // Gives the view's bounds in the card view's coordinate space, so frames can be compared
        // regardless of how the views are nested.
        return view.convertRectTo(view.bounds(), card.viewIfLoaded());
    }
    // Writes a screenshot when SCRIBLO_SCREENSHOTS names a folder (to look at by eye).
    void screenshot(const std::string& name) {
        // Without a screenshot folder this returns before touching the screen, so it adds no
        // running time.
        if (!testing_support::screenshotsWanted()) return;
        screen->runFor(0.01);
        screen->window()->layoutIfNeeded();
        auto image = screen->snapshot();
        ASSERT_TRUE(image.ok());
        testing_support::saveScreenshot(**image, name);
    }
};

// ---- The web page card

class WebScreenTest : public CardScreenTest {
protected:
    // The /silent handler blocks on this gate, which keeps a page request open for as long as a
    // test needs.
    testing_support::Gate gate;
    testing_support::LoopbackServer server;

    WebScreenTest() {
        server.server().Get("/author", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<html><body style='background:#f4f1ea;font-family:serif'>"
                "<h1>Jane Roe</h1><p>Photographs of coasts and harbours, 2014&ndash;2026.</p>"
                "<ul><li><a href='/portfolio'>Portfolio</a></li><li>Lisbon</li></ul>"
                "</body></html>",
                "text/html");
        });
        server.server().Get("/silent", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content("<p>late</p>", "text/html");
        });
        // The routes are registered before the server starts, so no request can arrive before its
        // handler exists.
        server.start();
    }
    // Releasing the gate first lets a blocked handler return before the server member, declared
    // after the gate, is destroyed.
    ~WebScreenTest() override { gate.release(); }
};

TEST_F(WebScreenTest, ShowsThePageUnderTheBarOfTheCard) {
    auto card = SCBWebViewController::create("", server.url("/author"));
    present(card);
    // The test waits for loading to end rather than a fixed time, because the page comes over a
    // real loopback socket.
    ASSERT_TRUE(runMainUntil([&] { return !card->webView->isLoading(); }));
    screen->runFor(0.01);
    EXPECT_EQ(card->webView->alpha(), 1);
    EXPECT_EQ(card->warningLabel->alpha(), 0);
    // The served page has no title element, so the title is empty.
    EXPECT_EQ(card->webView->pageTitle(), "");

    // The card of a phone with insets 44 and 34, with its bar, button and page.
    EXPECT_EQ(card->view()->frame(), Rect(15, 54, 345, 704));
    EXPECT_EQ(card->view()->layer()->cornerRadius(), 10);
    EXPECT_EQ(card->view()->layer()->borderWidth(), 1);
    EXPECT_TRUE(card->view()->clipsToBounds());
    EXPECT_EQ(inCard(*card->topBarView, *card), Rect(0, 0, 345, 50));
    EXPECT_EQ(inCard(*card->closeButton, *card), Rect(0, 0, 100, 50));
    EXPECT_EQ(card->closeButton->currentTitle(), "CLOSE");
    // The page fills the card below the 50-point bar: 704 - 50 = 654.
    EXPECT_EQ(inCard(*card->webView, *card), Rect(0, 50, 345, 654));
    // The warning label covers the whole card, hidden until needed.
    EXPECT_EQ(inCard(*card->warningLabel, *card), Rect(0, 0, 345, 704));
    EXPECT_EQ(card->webView->backgroundColor(), *gfx::Color::fromHex("#0A1318"));
    // The page came without any cache's help.
    ASSERT_EQ(server.requestCount(), 1u);
    // The request must ask that no cache be used.
    EXPECT_EQ(server.requests()[0].headers.find("Cache-Control")->second, "no-cache");
    screenshot("web-page");

    tap(*card->closeButton);
    // A second lets the dismissal animation finish before the presented controller is checked.
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(WebScreenTest, ShowsTheWarningWhenThePageCannotBeHad) {
    auto card = SCBWebViewController::create("Jane Roe", server.url("/silent"));
    present(card); // a second of the clock passes while the card slides in
    // Timing starts only once the request is known to be blocked in the handler.
    ASSERT_TRUE(gate.waitForWaiting(1));
    // With the second from presentation, the clock stands at 4.9 s. The warning must not show yet,
    // but must show after 1.2 s more, at 6.1 s.
    clock.advance(3.9);
    // The predicate never holds, so this only runs the main loop until its 0.1 limit, letting due
    // work run.
    runMainUntil([] { return false; }, 0.1);
    EXPECT_EQ(card->warningLabel->alpha(), 0);
    clock.advance(1.2);
    ASSERT_TRUE(runMainUntil([&] { return card->warningLabel->alpha() == 1; }));
    EXPECT_EQ(card->webView->alpha(), 0);
    EXPECT_EQ(card->warningLabel->text(), "Couldn't be loaded, check your internet connection");
    EXPECT_EQ(card->warningLabel->textAlignment(), txt::TextAlignment::Center);
    screenshot("web-warning");
}

TEST_F(WebScreenTest, NeverLoadsAnAddressThatIsNoWebPage) {
    // None of these addresses may load. Each must end with the warning shown and the page hidden.
    for (const char* url : {"javascript:alert(document.cookie)", "file:///etc/passwd",
                            "ftp://127.0.0.1/author", "http://photos.example.com/jane", ""}) {
        SCOPED_TRACE(url);
        auto card = SCBWebViewController::create("", url);
        present(card);
        ASSERT_TRUE(runMainUntil([&] { return card->warningLabel->alpha() == 1; }));
        EXPECT_EQ(card->webView->alpha(), 0);
        // The card is dismissed and its animation run out so the home screen can present the next
        // card.
        card->dismissViewController();
        screen->runFor(1);
    }
    // No address in the list reached the loopback server.
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- The promotion card

class PromotionScreenTest : public CardScreenTest {
protected:
    // Every usage event sent during a test is kept here with its parameters, in order.
    std::vector<std::pair<std::string, SCBUsageEventParameters>> events;
    testing_support::TempDir dataDir;
    // SCRIBLO_HOME points at a temporary folder for the fixture's lifetime.
    testing_support::ScopedEnv home_{"SCRIBLO_HOME", dataDir.path().string()};
    std::shared_ptr<OpenedURLs> opener = std::make_shared<OpenedURLs>();

    PromotionScreenTest() {
        SCBSetUsageEventSender([this](const std::string& name, const SCBUsageEventParameters& parameters) {
            events.emplace_back(name, parameters);
        });
        services::UrlOpener::setShared(opener);
        // The stored shown count is removed so each test starts without one.
        core::UserDefaults::standard().remove(SCBClipvistaAdViewController::kShownCountKey);
        // As the application does at start-up.
        SCBBaseViewController::setClipvistaAdFactory(&SCBClipvistaAdViewController::makeForBaseScreen);
    }
    // The factory and event sender are global, so they are cleared to keep later tests unaffected.
    ~PromotionScreenTest() override {
        SCBBaseViewController::setClipvistaAdFactory(nullptr);
        SCBSetUsageEventSender({});
    }

    // Raises the dialog flag as the trigger leaves it, asks for the promotion and runs a second of
    // clock. It returns the presented card, or null when nothing, or something else, was
    // presented.
    std::shared_ptr<SCBClipvistaAdViewController> showPromotion(bool remind) {
        home->setHasActiveDialog(true); // as the trigger leaves it
        home->showClipvistaAdWithShowRemindMeLaterAlert(remind);
        screen->runFor(1);
        screen->window()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SCBClipvistaAdViewController>(
            home->presentedViewController() ? home->presentedViewController()->shared_from_this() : nullptr);
    }
    // The point is given in the card view's coordinates. Half a second after release gives time
    // for any alert the tap raises to be presented.
    void tapInCard(const ui::ViewController& card, gfx::Point point) {
        gfx::Point at = card.viewIfLoaded()->convertPointTo(point, screen->window().get());
        screen->input().mouseDown(at);
        screen->runFor(0.05);
        screen->input().mouseUp(at);
        screen->runFor(0.5);
    }
    std::shared_ptr<ui::AlertController> alert(ui::ViewController& over) {
        auto* presented = over.presentedViewController();
        return presented ? std::dynamic_pointer_cast<ui::AlertController>(presented->shared_from_this())
                         : nullptr;
    }
};

TEST_F(PromotionScreenTest, CardFramesAndTitleOnAPhoneWithInsets) {
    auto card = showPromotion(true);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->delegate.lock() == home);
    // The card's own frame is 345 x 704, while the promotion works from a 345 x 782 inner size.
    EXPECT_EQ(card->innerFrameSize, gfx::Size(345, 782));
    Rect video = card->playerLayer->frame();
    EXPECT_EQ(video.origin.y, 125);
    EXPECT_EQ(video.height(), 504);
    EXPECT_NEAR(video.width(), 283.94, 0.01);
    // The video is centred across the 345 width: (345 - 283.94) / 2 = 30.53.
    EXPECT_NEAR(video.origin.x, 30.53, 0.01);
    EXPECT_EQ(card->playerLayer->videoGravity(), media::VideoGravity::Resize);
    EXPECT_EQ(card->playerLayer->cornerRadius(), 5);
    EXPECT_EQ(card->player->volume(), SCBClipvistaAdViewController::kVolume);

    Rect cardFrame = card->view()->frame();
    EXPECT_EQ(cardFrame, Rect(15, 54, 345, 704));
    // The dark strip is the card's last 70 points: 704 - 70 = 634.
    EXPECT_EQ(inCard(*card->bottomDarkView, *card), Rect(0, 634, 345, 70));
    // The button sits inside the strip with 10 points of margin on each side.
    EXPECT_EQ(inCard(*card->getItButton, *card), Rect(10, 644, 325, 50));
    auto title = card->getItButton->attributedTitleForState(ui::ControlState::Normal);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), u"GET IT Free NOW");
    // In "GET IT Free NOW", index 7 is the F of "Free". Indexes 0 and 13 fall in "GET" and "NOW",
    // which use the larger size.
    const txt::TextAttributes& free = title->attributesAt(7);
    EXPECT_EQ(free.font->pointSize(), 25);
    EXPECT_EQ(free.foregroundColor, *gfx::Color::fromHex("00ffc0"));
    EXPECT_EQ(title->attributesAt(0).font->pointSize(), 27);
    EXPECT_EQ(title->attributesAt(13).font->pointSize(), 27);

    // The clip runs once the card is on screen.
    ASSERT_TRUE(runMainUntil([&] { return card->playerLayer->isReadyForDisplay(); }));
    EXPECT_EQ(card->player->rate(), 1);
    screen->runFor(0.01);
    screenshot("promotion-card");
}

TEST_F(PromotionScreenTest, RemindQuestionAnswersKeepTheCounterAndSendTheirEvent) {
    // Declining keeps a count of 1 and sends "Don't Remind Me". Accepting keeps 0 and sends
    // "Remind Me Later".
    const struct {
        const char* answer;
        int counter;
        const char* action;
    } cases[] = {{"No, Thanks", 1, "Don't Remind Me"}, {"Yes, Please", 0, "Remind Me Later"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        events.clear();
        // The screen records that it showed the promotion. The record is cleared so the second
        // case can show it again.
        home->isClipvistaAdShowed = false;
        auto card = showPromotion(true);
        ASSERT_TRUE(card);
        tapInCard(*card, {card->innerFrameSize.width - 22, 22}); // the close cross
        auto question = alert(*card);
        ASSERT_TRUE(question);
        EXPECT_FALSE(question->alertTitle());
        EXPECT_EQ(question->message(), "Would you like to get reminded later?");
        ASSERT_EQ(question->actions().size(), 2u);
        EXPECT_EQ(question->actions()[0]->title(), "No, Thanks");
        EXPECT_EQ(question->actions()[0]->style(), ui::AlertActionStyle::Cancel);
        EXPECT_EQ(question->actions()[1]->title(), "Yes, Please");
        // Closing only raises the question. The event is sent only once an answer is chosen.
        EXPECT_TRUE(events.empty());
        for (const auto& action : question->actions())
            if (action->title() == c.answer) question->chooseAction(action);
        screen->runFor(1);
        // The stored count after answering is the case's expected counter.
        EXPECT_EQ(core::UserDefaults::standard().integerForKey(SCBClipvistaAdViewController::kShownCountKey),
                  c.counter);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, "Clipvista Ad Screen Parameters");
        EXPECT_EQ(events[0].second, (SCBUsageEventParameters{{"Action", c.action}}));
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_FALSE(home->hasActiveDialog());
        // Whatever the answer, the card leaves the screen, the dialog flag drops and the clip
        // stops.
        EXPECT_EQ(card->player->rate(), 0);
    }
}

TEST_F(PromotionScreenTest, ClosingWithoutTheQuestionSendsNothing) {
    // The count is set to 0 first so the later check shows that closing did not change it.
    core::UserDefaults::standard().setInteger(0, SCBClipvistaAdViewController::kShownCountKey);
    auto card = showPromotion(false);
    ASSERT_TRUE(card);
    tapInCard(*card, {card->innerFrameSize.width - 22, 22});
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_FALSE(home->hasActiveDialog());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(SCBClipvistaAdViewController::kShownCountKey), 0);
    // The same screen never shows it twice.
    home->checkClipvistaAd();
    // Background work is drained, then the main loop is run, in case the check schedules its
    // presentation through them.
    testing_support::runBackgroundAndMain();
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(PromotionScreenTest, GetItOpensTheStorePageWithTheCampaignAndCloses) {
    core::Config::shared().set("store.clipvistaURL", "https://apps.apple.com/app/clipvista/id1234");
    core::Config::shared().set("store.providerToken", "118");
    auto card = showPromotion(true);
    ASSERT_TRUE(card);
    tap(*card->getItButton);
    testing_support::runBackgroundAndMain();
    screen->runFor(1);
    // The store URL gets the configured token as pt, the campaign name with percent-encoded spaces
    // as ct, and mt appended.
    EXPECT_EQ(opener->opened,
              std::vector<std::string>{
                  "https://apps.apple.com/app/clipvista/id1234?pt=118&ct=Scriblo%20Ad%20View&mt=8"});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, (SCBUsageEventParameters{{"Action", "Download"}}));
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_FALSE(home->hasActiveDialog());

    // Without a configured store page nothing opens, and the card still closes.
    core::Config::shared().set("store.clipvistaURL", "");
    // The flag is cleared so the same screen can show the promotion a second time.
    home->isClipvistaAdShowed = false;
    card = showPromotion(true);
    tap(*card->getItButton);
    screen->runFor(2); // the button's pop ends
    // With an empty store URL the opener gets no second call, yet the card still closes.
    EXPECT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // Reloading drops the values this test set in the shared configuration.
    core::Config::shared().reload();
}

TEST_F(PromotionScreenTest, TheClipLoopsAndAStallWaitsUnderTheProgressIndicator) {
    auto card = showPromotion(false);
    ASSERT_TRUE(card);
    ASSERT_TRUE(
        runMainUntil([&] { return card->player->rate() == 1 && card->playerLayer->isReadyForDisplay(); }));
    // The end of the clip takes it back to its start, and it plays on.
    int ends = 0;
    // Only ends of this card's own player item are counted.
    auto watch = core::NotificationCenter::defaultCenter().addObserver(
        media::kPlayerItemDidPlayToEndTimeNotification, card->playerItem.get(),
        [&](const core::Notification&) { ++ends; });
    // The clip's length can come from the decoder a moment after it is ready to show.
    ASSERT_TRUE(runMainUntil([&] { return card->playerItem->duration().has_value(); }));
    // The test allows the clip's full length plus five seconds to reach its end.
    ASSERT_TRUE(runMainUntil([&] { return ends >= 1; }, *card->playerItem->duration() + 5));
    // Once the end has passed, playback time back inside the first second shows that the clip
    // restarted.
    ASSERT_TRUE(
        runMainUntil([&] { return card->player->currentTime() > 0 && card->player->currentTime() < 1; }));
    EXPECT_EQ(card->player->rate(), 1);

    // An empty buffer pauses playback and shows the progress indicator. Playback resumes once the
    // player is likely to keep up, and the indicator is dismissed.
    card->playbackBufferEmptyChanged(true);
    EXPECT_EQ(card->player->rate(), 0);
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    card->playbackLikelyToKeepUpChanged(true);
    screen->runFor(1);
    EXPECT_EQ(card->player->rate(), 1);
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
}

} // namespace
