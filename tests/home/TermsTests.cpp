// The terms gate (the bar the home screen mounts) and the terms card, on an offscreen phone
// (375 x 812, insets 44 and 34) or tablet (768 x 1024), against a loopback web site.

#include "foundation/SCBButton.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "home/SCBTermsAndPrivacyViewController.h"
#include "home/SCBTermsNotificationBar.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;
using testing_support::runMainUntil;

// What the home screen gives the bar: its view, with five tab pages in a paging view above it.
class HomeStandIn : public SCBBaseViewController {
public:
    // The paging view the bar's mount receives. While the bar is shown the view must end on the
    // bar's top: 88 + 590 = 678 on the phone.
    std::shared_ptr<ui::ScrollView> pages;
    std::shared_ptr<SCBTermsNotificationBar> bar;
    // The answer `versionSource` hands back: a version and an optional error. While it is empty,
    // `versionSource` never calls its completion.
    std::optional<std::pair<int, std::optional<core::Error>>> cloud;

    void viewDidLoad() override {
        SCBBaseViewController::viewDidLoad();
        view()->setBackgroundColor(gfx::Color{0.15, 0.16, 0.18, 1});
        pages = ui::ScrollView::create();
        pages->setPagingEnabled(true);
        view()->addSubview(pages);
        // Each page is 375 wide and placed at 375 * i, and the content is 5 * 375 wide, so paging
        // steps one page at a time. Page 3 starts at offset 1125.
        for (int i = 0; i < 5; ++i) {
            auto page = ui::View::create({375.0 * i, 0, 375, 400});
            page->setBackgroundColor(gfx::Color{0.2 + 0.1 * i, 0.3, 0.4, 1});
            pages->addSubview(page);
        }
        pages->setContentSize({375 * 5, 400});
        pages->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Only the top, left and right are pinned here. The tests expect the bottom to end at the
        // bar once it is mounted.
        ui::LayoutConstraint::activate({pages->topAnchor().constraintEqualTo(view()->topAnchor(), 88),
                                        pages->leftAnchor().constraintEqualTo(view()->leftAnchor()),
                                        pages->rightAnchor().constraintEqualTo(view()->rightAnchor())});
        // The bar takes the controller as a shared pointer, so `home` must already be owned by a
        // `shared_ptr` (the fixture makes it one) before `viewDidLoad` runs.
        auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
        bar = SCBTermsNotificationBar::create(self, std::make_shared<SCBCustomTransitioningDelegate>());
        // Answers synchronously from `cloud`, so a `checkPrivacyPolicyAndToUVersion` call has
        // settled the bar by the time it returns. The tests check it on the very next line.
        bar->versionSource = [this](auto completion) {
            if (cloud) completion(cloud->first, cloud->second);
        };
    }
    // Mounted with the screen's constraints, once the safe-area insets are known.
    void updateViewConstraints() override {
        SCBBaseViewController::updateViewConstraints();
        // `bottomInset` is the screen's bottom safe-area inset, 34 on the phone profile.
        bar->mount(*view(), pages, bottomInset);
    }
};

class TermsTest : public ::testing::Test {
protected:
    // The clock moves only through `clock.advance`. The timeout test relies on this to step across
    // the five-second limit.
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<HomeStandIn> home = std::make_shared<HomeStandIn>();
    core::KeychainStore& keychain = core::KeychainStore::shared();

    // Defaults to the phone profile. `TabletTermsTest` passes the tablet one instead.
    explicit TermsTest(host::ScreenProfile profile = host::ScreenProfile::phone())
        : screen(std::make_unique<host::OffscreenHost>(profile)) {
        (void)keychain.remove(SCBTermsNotificationBar::kAcceptedVersionKey);
        (void)keychain.remove(SCBTermsAndPrivacyViewController::kAcceptDateKey);
        screen->setRootViewController(home);
        // Called directly so the bar is mounted before the first layout pass.
        home->updateViewConstraints();
        screen->window()->layoutIfNeeded();
        screen->runFor(0.1);
    }
    ~TermsTest() override {
        // Drops the screen, cancels leftover timers so none fire into the next test, and clears
        // the site URL that `TermsCardTest` sets.
        screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        core::Config::shared().set("maker.siteURL", core::Value(""));
    }
    // The bar's top edge: 812 - 134 = 678 when it is shown on the phone, 812 when it is fully
    // hidden.
    double barTop() { return home->bar->bottomNotificationView->frame().y(); }
    void tap(const ui::View& view) { home_testing::tap(*screen, view); }
    void screenshot(const std::string& name) {
        screen->runFor(0.01);
        testing_support::saveScreenshot(*screen->window(), name);
    }
};

TEST_F(TermsTest, TheStoredAndTheCloudVersionDecideTheBar) {
    // Rows are what is stored (nothing, 2, "x"). Columns are what the cloud says (2, 3, 0, -1, -1
    // with an error).
    const std::optional<core::Value> stored[] = {std::nullopt, core::Value(2), core::Value("x")};
    const std::pair<int, bool> clouds[] = {{2, false}, {3, false}, {0, false}, {-1, false}, {-1, true}};
    // The bar shows only for a positive cloud version when nothing numeric is stored or the stored
    // version is lower. With 2 stored, cloud 2 hides the bar and cloud 3 shows it; the string "x"
    // behaves like nothing stored.
    const bool shown[3][5] = {{true, true, false, false, false},
                              {false, true, false, false, false},
                              {true, true, false, false, false}};
    for (int s = 0; s < 3; ++s) {
        for (int c = 0; c < 5; ++c) {
            if (stored[s])
                ASSERT_TRUE(keychain.setValue(*stored[s], SCBTermsNotificationBar::kAcceptedVersionKey).ok());
            else
                (void)keychain.remove(SCBTermsNotificationBar::kAcceptedVersionKey);
            std::optional<core::Error> error;
            if (clouds[c].second) error = core::Error{"com.company", 100, "offline"};
            home->cloud = std::pair{clouds[c].first, error};
            // Each case starts in the opposite state, without animation, so every expectation
            // proves the check itself moved the bar.
            home->bar->toggleBottomNotificationviewVisible(!shown[s][c], false);
            home->bar->checkPrivacyPolicyAndToUVersion();
            const std::string what = "stored " + std::to_string(s) + ", cloud " + std::to_string(c);
            EXPECT_EQ(home->bar->isVisible(), shown[s][c]) << what;
            // Shown or hidden at once, without sliding.
            EXPECT_EQ(barTop(), shown[s][c] ? 812 - 134 : 812) << what;
        }
    }
}

TEST_F(TermsTest, AcceptStoresTheVersionAndSlidesTheBarAway) {
    // The view rests on page 3, so the test can show that resizing the pages for the bar keeps the
    // same page.
    home->pages->setContentOffset({375 * 3, 0});
    home->cloud = std::pair{2, std::nullopt};
    home->bar->checkPrivacyPolicyAndToUVersion();
    EXPECT_EQ(barTop(), 678);
    EXPECT_EQ(home->pages->frame(), Rect(0, 88, 375, 590)) << "the pages end on the bar";
    EXPECT_EQ(home->pages->contentOffset(), (gfx::Point{375 * 3, 0})) << "the same page stays";
    const Rect container = home->bar->bottomNotificationContainerView->frame();
    // On the phone the container fills the whole 134-point bar. The detail button spans 45% of the
    // width, 168.75 points.
    EXPECT_EQ(container, Rect(0, 0, 375, 134));
    const Rect detail = home->bar->bottomNotificationDetailButton->frame();
    EXPECT_EQ(detail.origin, (gfx::Point{10, 60}));
    EXPECT_NEAR(detail.width(), 0.45 * 375, 1e-9);
    EXPECT_EQ(detail.height(), 30);
    screenshot("terms-bar");

    // Accepting stores the cloud's version, 2. No accept date is written; only the card's accept
    // button writes that.
    tap(*home->bar->bottomNotificationAcceptButton);
    EXPECT_EQ(keychain.valueForKey(SCBTermsNotificationBar::kAcceptedVersionKey), core::Value(2));
    EXPECT_FALSE(keychain.has(SCBTermsAndPrivacyViewController::kAcceptDateKey));
    screen->runFor(0.1);
    // The presentation layer's position is the bar's centre, offset by half of 134, which is 67.
    // It slides from 745 to 879, so 0.1 s in, the bar is somewhere between.
    const double sliding = home->bar->bottomNotificationView->layer()->presentation().position.y;
    EXPECT_GT(sliding, 678 + 67);
    EXPECT_LT(sliding, 812 + 67);
    screen->runFor(0.2);
    // By 0.3 s the slide has finished and the bar rests off screen.
    EXPECT_EQ(home->bar->bottomNotificationView->layer()->presentation().position.y, 812 + 67);
    EXPECT_EQ(home->pages->contentOffset(), (gfx::Point{375 * 3, 0}));

    // The next appearance keeps it away.
    home->bar->checkPrivacyPolicyAndToUVersion();
    EXPECT_FALSE(home->bar->isVisible());
}

TEST_F(TermsTest, LearnMoreStoresAtOnceAndOpensTheCard) {
    // "Learn more" stores version 5 the moment it is tapped, hides the bar and presents the card.
    home->cloud = std::pair{5, std::nullopt};
    home->bar->checkPrivacyPolicyAndToUVersion();
    ASSERT_TRUE(home->bar->isVisible());
    tap(*home->bar->bottomNotificationDetailButton);
    EXPECT_EQ(keychain.valueForKey(SCBTermsNotificationBar::kAcceptedVersionKey), core::Value(5));
    EXPECT_FALSE(keychain.has(SCBTermsAndPrivacyViewController::kAcceptDateKey))
        << "read nothing, accepted nothing";
    EXPECT_FALSE(home->bar->isVisible());
    auto* card = dynamic_cast<SCBTermsAndPrivacyViewController*>(home->presentedViewController());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->modalPresentationStyle, ui::ModalPresentationStyle::Custom);
    // Lets the card finish sliding in, then dismisses it without animation so the teardown does
    // not run mid-transition.
    screen->runFor(1);
    home->dismissViewControllerAnimated(false);
    screen->runFor(0.1);
}

class TabletTermsTest : public TermsTest {
protected:
    TabletTermsTest()
        : TermsTest(host::ScreenProfile::tablet()) {}
};

TEST_F(TabletTermsTest, TheBarContentIs400WideAndCentred) {
    home->cloud = std::pair{1, std::nullopt};
    home->bar->checkPrivacyPolicyAndToUVersion();
    // The tablet bar spans the full 768 width and is 100 tall, 1024 - 924. The content stays 400
    // wide and centred: (768 - 400) / 2 = 184.
    EXPECT_EQ(home->bar->bottomNotificationView->frame(), Rect(0, 924, 768, 100));
    EXPECT_EQ(home->bar->bottomNotificationContainerView->frame(), Rect(184, 0, 400, 100));
}

// ---- The card

class TermsCardTest : public TermsTest {
protected:
    // Holds the slow page's handler until released. The destructor releases it so the server
    // thread is not left blocked.
    testing_support::Gate gate;
    testing_support::LoopbackServer server;
    std::shared_ptr<SCBTermsAndPrivacyViewController> card;

    TermsCardTest() {
        // The page's script would request `/beacon`. The card test expects exactly one request,
        // which shows the script never ran.
        server.server().Get("/privacypolicy.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body style='background:#fafafa;font-family:serif;padding:12px'>"
                                 "<h2>Privacy Policy</h2><p>We keep what you make on your computer.</p>"
                                 "<script>fetch('/beacon')</script></body></html>",
                                 "text/html");
        });
        // An error answer whose body still renders. The card must treat it as no page and show the
        // warning.
        server.server().Get("/termsofuse.html", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<h1>Not Found</h1>", "text/html");
        });
        server.server().Get("/slow/privacypolicy.html",
                            [this](const httplib::Request&, httplib::Response& response) {
                                gate.wait();
                                response.set_content("<p>late</p>", "text/html");
                            });
        server.start();
        // Page URLs are built on this root, for example `/privacypolicy.html`. Pointing it at
        // `/slow` redirects them.
        core::Config::shared().set("maker.siteURL", core::Value(server.url("/")));
    }
    ~TermsCardTest() override { gate.release(); }

    // Presents animated through the custom delegate, then runs one second so the transition
    // finishes before any checks.
    void present() {
        card = SCBTermsAndPrivacyViewController::create();
        card->transitioningDelegate = std::make_shared<SCBCustomTransitioningDelegate>();
        ASSERT_TRUE(home->presentViewController(card, true));
        screen->runFor(1);
        screen->window()->layoutIfNeeded();
    }
    // Loading has stopped, whether it succeeded or failed.
    bool ended() { return !card->webView->isLoading(); }
};

TEST_F(TermsCardTest, LoadsThePolicyAndShowsTheWarningForAnErrorPage) {
    present();
    ASSERT_TRUE(runMainUntil([&] { return ended(); }));
    screen->runFor(0.01);
    EXPECT_FALSE(card->webView->isHidden());
    EXPECT_TRUE(card->warningLabel->isHidden());
    EXPECT_EQ(card->segmentedControl->selectedSegmentIndex(), 0);
    EXPECT_EQ(card->view()->layer()->cornerRadius(), 10);
    // Exactly one request: the page itself, fetched with `Cache-Control: no-cache`.
    ASSERT_EQ(server.requestCount(), 1u) << "the page's script never ran";
    EXPECT_EQ(server.requests()[0].path, "/privacypolicy.html");
    EXPECT_EQ(server.requests()[0].headers.find("Cache-Control")->second, "no-cache");
    screenshot("terms-card");

    // The other segment: the site answers 404, which is no page to read.
    card->segmentedControl->setSelectedSegmentIndex(1);
    // The handler is called directly after setting the index, as a change made by the user would
    // call it.
    card->segmentedControlChangedValue();
    ASSERT_TRUE(runMainUntil([&] { return ended(); }));
    screen->runFor(0.01);
    EXPECT_EQ(server.requests().back().path, "/termsofuse.html");
    EXPECT_TRUE(card->webView->isHidden());
    EXPECT_FALSE(card->warningLabel->isHidden());

    // Back: loads again and the warning goes.
    card->segmentedControl->setSelectedSegmentIndex(0);
    card->segmentedControlChangedValue();
    ASSERT_TRUE(runMainUntil([&] { return ended(); }));
    screen->runFor(0.01);
    EXPECT_FALSE(card->webView->isHidden());
    EXPECT_TRUE(card->warningLabel->isHidden());

    // ACCEPT & CONTINUE writes the moment and closes the card.
    tap(*card->acceptButton);
    const core::Value date = keychain.valueForKey(SCBTermsAndPrivacyViewController::kAcceptDateKey);
    ASSERT_TRUE(date.date());
    // The stored value must be a date within five seconds of now.
    EXPECT_NEAR(date.date()->timeIntervalSince1970, core::Date::now().timeIntervalSince1970, 5);
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(TermsCardTest, APageWithoutAnAnswerInFiveSecondsShowsTheWarning) {
    // Routes the card to the handler that blocks on `gate`.
    core::Config::shared().set("maker.siteURL", core::Value(server.url("/slow")));
    present(); // a second of the clock passes while the card slides in
    // Waits until the request has reached the handler, so loading is still in progress.
    ASSERT_TRUE(gate.waitForWaiting(1));
    // The one second spent presenting plus 3.9 gives 4.9 s, still under five, so no warning may
    // appear yet.
    clock.advance(3.9);
    // The predicate is never true, so this simply runs the main loop for 0.1 s to let due timers
    // fire.
    runMainUntil([] { return false; }, 0.1);
    EXPECT_TRUE(card->warningLabel->isHidden());
    // Now 6.1 s have passed, beyond five, so the warning must appear while the web view stays
    // hidden.
    clock.advance(1.2);
    ASSERT_TRUE(runMainUntil([&] { return !card->warningLabel->isHidden(); }));
    EXPECT_TRUE(card->webView->isHidden());
}

TEST_F(TermsCardTest, WithoutASiteTheCardWarns) {
    // With an empty site URL the card warns without making any request at all.
    core::Config::shared().set("maker.siteURL", core::Value(""));
    present();
    ASSERT_TRUE(runMainUntil([&] { return !card->warningLabel->isHidden(); }));
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
