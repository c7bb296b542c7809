// The two-option alert and the card presentation on an offscreen screen, driven with the mouse and
// the manual clock.

#include "foundation/SCBAlertViewController.h"
#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBCustomAnimatedTransitioning.h"
#include "foundation/SCBCustomPresentationController.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;

// Records each index the alert reports and whether the presenter still had something presented at
// that moment. presenter is dereferenced on each report, so it must be set before the alert
// reports anything.
struct OptionLog : SCBAlertViewControllerDelegate {
    std::vector<int> indexes;
    std::vector<bool> alertStillShown;
    ui::ViewController* presenter = nullptr;
    void alertViewControllerDidSelectOptionAtIndex(SCBAlertViewController&, int index) override {
        indexes.push_back(index);
        alertStillShown.push_back(presenter->presentedViewController() != nullptr);
    }
};

// Each test gets a manual clock, an offscreen host and a home controller as its root. The
// destructor detaches the root and cancels all timers so no animation outlives the test.
class ScreenTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen;
    SCBBaseViewControllerPtr home = std::make_shared<SCBBaseViewController>();

    // The profile parameter lets the tablet fixture reuse the same setup. The phone profile is the
    // default.
    explicit ScreenTest(const host::ScreenProfile& profile = host::ScreenProfile::phone())
        : screen(std::make_unique<host::OffscreenHost>(profile)) {
        screen->setRootViewController(home);
    }
    ~ScreenTest() override {
        screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
    }

    // A mouse press held for 0.05 s, then a short run so the host handles the release before the
    // test goes on.
    void tap(gfx::Point at) {
        screen->input().mouseDown(at);
        screen->runFor(0.05);
        screen->input().mouseUp(at);
        screen->runFor(0.01);
    }
    // Tap targets have to be window coordinates, so the view's bounds are converted to the window.
    Rect inWindow(const ui::View& view) { return view.convertRectTo(view.bounds(), screen->window().get()); }
    // Writes a screenshot when SCRIBLO_SCREENSHOTS names a folder (to look at by eye).
    void screenshot(const std::string& name) {
        // Without a folder to write to, no snapshot is taken. Layout is forced first so the
        // picture shows the current frames.
        if (!testing_support::screenshotsWanted()) return;
        screen->window()->layoutIfNeeded();
        auto image = screen->snapshot();
        ASSERT_TRUE(image.ok());
        testing_support::saveScreenshot(**image, name);
    }
    // The alert is presented without animation and laid out at once, so its frames can be checked
    // immediately. The two option texts are fixed and only the message can be changed.
    std::shared_ptr<SCBAlertViewController>
    presentAlert(std::string message = "How do you want to add a watermark?") {
        auto alert = std::make_shared<SCBAlertViewController>(std::move(message),
                                                              "I'll select a brand logo from my photos",
                                                              "I don't have a logo,\nI'd like to design one");
        EXPECT_TRUE(home->presentViewController(alert, false));
        screen->window()->layoutIfNeeded();
        return alert;
    }
};

// The card is 300 wide and starts at 1.1 times its size, so the first presented width is 330. At
// 0.075 s, half of the 0.15 s animation, the opacity must be somewhere in between.
TEST_F(ScreenTest, AlertCardLayoutAndEntryAnimation) {
    auto alert = presentAlert();
    // The card pops in from 1.1 over 0.15 s while the screen dims to half black.
    EXPECT_DOUBLE_EQ(alert->buttonsContainerView()->layer()->presentation().frame().size.width, 330);
    EXPECT_EQ(alert->modalPresentationStyle, ui::ModalPresentationStyle::OverCurrentContext);
    clock.advance(0.075);
    double halfway = alert->buttonsContainerView()->layer()->presentation().opacity;
    EXPECT_GT(halfway, 0.2);
    EXPECT_LT(halfway, 0.95);
    screen->runFor(0.2);
    EXPECT_EQ(alert->buttonsContainerView()->transform(), gfx::AffineTransform::identity());
    EXPECT_EQ(alert->buttonsContainerView()->alpha(), 1);
    EXPECT_EQ(alert->view()->backgroundColor(), gfx::Color(0, 0, 0, 0.5));
    screenshot("alert-screen");

    // The window is 375 x 812, so the card sits at x = (375 - 300) / 2 = 37.5 and y = (812 - 215)
    // / 2 = 298.5. Inside it, each item is 10 points apart: options at y = 10 + 50 + 10 = 70, each
    // (280 - 10) / 2 = 135 wide, the second at x = 10 + 135 + 10 = 155, cancel at y = 70 + 80 + 10
    // = 160, and 160 + 45 + 10 = 215.
    EXPECT_EQ(alert->buttonsContainerView()->frame(), (Rect{37.5, 298.5, 300, 215}));
    EXPECT_EQ(alert->messageLabel()->frame(), (Rect{10, 10, 280, 50}));
    EXPECT_EQ(alert->firstOptionButton()->frame(), (Rect{10, 70, 135, 80}));
    EXPECT_EQ(alert->secondOptionButton()->frame(), (Rect{155, 70, 135, 80}));
    EXPECT_EQ(alert->cancelButton()->frame(), (Rect{10, 160, 280, 45}));
    EXPECT_EQ(alert->cancelButton()->currentTitle(), "CANCEL");
    EXPECT_EQ(alert->backgroundButton()->frame(), screen->window()->bounds());
    // The right-hand option wraps in its button: "I don't have a logo," / "I'd like to design one".
    auto lines = alert->secondOptionButton()->titleLabel()->visibleLines();
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 3u);
}

// A message that cannot fit must shrink onto one line. A long option title must wrap to at most
// three lines within the 80-point button, with at least 8 points to spare on each side.
TEST_F(ScreenTest, AlertTextsKeepToTheCard) {
    auto alert = presentAlert("A message far too long to be set at twenty points on one line of the card, "
                              "however narrow the application's font may be");
    alert->firstOptionButton()->setTitle(
        "An option with a great many words that cannot possibly fit on three "
        "lines of the button however narrow the application's font may be");
    screen->runFor(0.3);
    screen->window()->layoutIfNeeded();
    EXPECT_EQ(alert->messageLabel()->visibleLines().size(), 1u);
    EXPECT_LT(alert->messageLabel()->currentScaleFactor(), 1);
    // At most three lines, and no more than the 80-point button holds.
    const auto& title = *alert->firstOptionButton()->titleLabel();
    EXPECT_GE(title.visibleLines().size(), 2u);
    EXPECT_LE(title.visibleLines().size(), 3u);
    EXPECT_LE(title.frame().size.height, 80);
    EXPECT_EQ(title.numberOfLines(), 3);
    // The wrapped lines keep a margin from the button's sides.
    for (const auto& button : {alert->firstOptionButton(), alert->secondOptionButton()}) {
        EXPECT_GE(button->titleLabel()->frame().x(), 8);
        EXPECT_LE(button->titleLabel()->frame().maxX(), button->bounds().width() - 8);
    }
    // However long the title, the button keeps its frame.
    EXPECT_EQ(alert->firstOptionButton()->frame().size, (gfx::Size{135, 80}));
}

// Each case presents a fresh alert and waits 0.3 s for it to settle, then taps twice. No report
// may come before the exit animation has finished. Afterwards the alert must be gone and the log
// must hold the expected index: 1 for the right option, 0 for the left, and nothing for cancel or
// the dimmed area. Every recorded alertStillShown must be false, so the delegate is only told
// after the alert has left.
TEST_F(ScreenTest, AlertReportsTheOptionAfterLeavingAndCancelReportsNothing) {
    auto log = std::make_shared<OptionLog>();
    log->presenter = home.get();
    struct Case {
        const char* what;
        std::function<gfx::Point(SCBAlertViewController&)> where;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"second option", [&](auto& a) { return inWindow(*a.secondOptionButton()).center(); }, {1}},
        {"first option", [&](auto& a) { return inWindow(*a.firstOptionButton()).center(); }, {0}},
        {"cancel", [&](auto& a) { return inWindow(*a.cancelButton()).center(); }, {}},
        {"dimmed area",
         [&](auto&) {
             // (20, 100) is left of and above the card, which starts at (37.5, 298.5), so the tap
             // lands on the background button.
             return gfx::Point{20, 100};
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same log serves every case, so it is emptied before each one.
        log->indexes.clear();
        log->alertStillShown.clear();
        auto alert = presentAlert();
        alert->setDelegate(log);
        screen->runFor(0.3);
        gfx::Point at = c.where(*alert);
        tap(at);
        tap(at);                           // a second tap while it leaves changes nothing
        EXPECT_TRUE(log->indexes.empty()); // not before the exit animation has run
        screen->runFor(0.3);
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_EQ(log->indexes, c.expected);
        for (bool shown : log->alertStillShown)
            EXPECT_FALSE(shown);
    }
}

// A card screen for the presentation tests.
struct Card : SCBBaseViewController {
    // The custom style and the SCBCustomTransitioningDelegate make the presentation use
    // SCBCustomPresentationController, which the tests below cast to.
    Card()
        : SCBBaseViewController(BlurryBackground{}) {
        modalPresentationStyle = ui::ModalPresentationStyle::Custom;
        transitioningDelegate = std::make_shared<SCBCustomTransitioningDelegate>();
    }
    // Clipping to the rounded bounds trims the 2000-point bar to the card's width.
    void createAndPlaceSubviews() override {
        SCBBaseViewController::createAndPlaceSubviews();
        view()->layer()->setCornerRadius(10);
        view()->setClipsToBounds(true);
        view()->setBackgroundColor(gfx::Color::clear());
        auto bar = ui::View::create({0, 0, 2000, 50});
        bar->setBackgroundColor(gfx::Color::fromHex("#080705").value());
        view()->addSubview(bar);
    }
};

// The cast gives null if the card is presented by any other controller type, and the tests assert
// against that.
SCBCustomPresentationController* cardPresentation(ui::ViewController& card) {
    return dynamic_cast<SCBCustomPresentationController*>(card.presentationController());
}

// The six 135-point stripes cover 810 of the 812 points behind the card. The card must start at y
// = 812, just off the screen, and rise on every step without ever going above 54. Its final frame
// keeps 15 points on each side (375 - 30 = 345). Its top is 10 points below the 44-point top
// inset, and its bottom at 54 + 704 = 758 ends 54 points above the screen's bottom, whose inset is
// 34.
TEST_F(ScreenTest, CardOnAPhoneKeepsClearOfTheInsetsAndSlidesUp) {
    // A picture behind the card, so the blur has something to show.
    for (int i = 0; i < 6; ++i) {
        auto stripe = ui::View::create({0, i * 135.0, 375, 135});
        stripe->setBackgroundColor(gfx::Color::fromHSB(i / 6.0, 0.7, 0.9));
        home->view()->addSubview(stripe);
    }
    auto card = std::make_shared<Card>();
    ASSERT_TRUE(home->presentViewController(card, true));
    auto* presentation = cardPresentation(*card);
    ASSERT_NE(presentation, nullptr);
    // The card starts just below the screen and rises on an overdamped spring.
    screen->runFor(0);
    EXPECT_EQ(card->view()->layer()->presentation().frame().origin.y, 812);
    double previous = 812;
    for (double t : {0.1, 0.2, 0.3, 0.4}) {
        clock.advance(0.1);
        double y = card->view()->layer()->presentation().frame().origin.y;
        EXPECT_LT(y, previous) << t;
        EXPECT_GE(y, 54) << t; // never past its place
        previous = y;
    }
    screen->runFor(0.5);
    EXPECT_EQ(card->view()->frame(), (Rect{15, 54, 345, 704}));
    EXPECT_EQ(presentation->topInset, 44);
    EXPECT_EQ(presentation->bottomInset, 34);
    EXPECT_EQ(presentation->visualEffectView->frame(), screen->window()->bounds());
    EXPECT_EQ(presentation->visualEffectView->alpha(), 1);
    screenshot("presented-card");

    // A tap on the blur does nothing on a phone.
    tap({7, 400});
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), card.get());

    // Turned sideways the card stays centred and the blur covers the container.
    screen->resize({812, 375});
    screen->runFor(1);
    Rect turned = card->view()->frame();
    EXPECT_DOUBLE_EQ(turned.origin.x + turned.size.width / 2, 406);
    EXPECT_DOUBLE_EQ(turned.origin.y + turned.size.height / 2, 187.5);
    EXPECT_EQ(presentation->visualEffectView->frame(), (Rect{0, 0, 812, 375}));
    screen->resize({375, 812});
    screen->runFor(1);

    // Dismissed, it sinks to the bottom of the home screen's size while the blur fades.
    auto blur = presentation->visualEffectView; // the presentation ends with the dismissal
    // At 0.25 s the card has moved below its resting y of 54. After 1 s it is gone, the blur is
    // transparent and the card's view has been removed.
    card->dismissViewController();
    screen->runFor(0.25);
    EXPECT_GT(card->view()->layer()->presentation().frame().origin.y, 54);
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(blur->alpha(), 0);
    EXPECT_EQ(card->view()->superview(), nullptr);
}

// Without animation both alpha changes take effect at once, with no run of the clock in between.
TEST_F(ScreenTest, WithoutAnimationTheBlurJumps) {
    auto card = std::make_shared<Card>();
    ASSERT_TRUE(home->presentViewController(card, false));
    auto* presentation = cardPresentation(*card);
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->visualEffectView->alpha(), 1);
    auto blur = presentation->visualEffectView;
    home->dismissViewControllerAnimated(false);
    EXPECT_EQ(blur->alpha(), 0);
}

TEST_F(ScreenTest, BeforeSystem11ThePhoneCardIgnoresTheInsets) {
    // Before version 11 the insets are ignored: the frame keeps 15 points on every side, 812 - 30
    // = 782. The version override is cleared at the end so later tests see the default.
    core::SystemInfo::shared().setSystemVersion("10.3");
    auto card = std::make_shared<Card>();
    ASSERT_TRUE(home->presentViewController(card, false));
    screen->window()->layoutIfNeeded();
    EXPECT_EQ(card->view()->frame(), (Rect{15, 15, 345, 782}));
    core::SystemInfo::shared().setSystemVersion(std::nullopt);
}

// Runs the same fixture on a tablet-sized screen.
class TabletScreenTest : public ScreenTest {
protected:
    TabletScreenTest()
        : ScreenTest(host::ScreenProfile::tablet()) {}
};

// The card keeps a fixed 450 x 650 and is centred: (768 - 450) / 2 = 159 and (1024 - 650) / 2 =
// 187. After turning to 1024 x 768 it sits at 287 and 59. Here, unlike on the phone, a tap outside
// the card dismisses it.
TEST_F(TabletScreenTest, CardHasAFixedSizeAndATapOnTheBlurDismissesIt) {
    auto card = std::make_shared<Card>();
    ASSERT_TRUE(home->presentViewController(card, true));
    screen->runFor(1);
    EXPECT_EQ(card->view()->frame(), (Rect{159, 187, 450, 650}));
    screen->resize({1024, 768});
    screen->runFor(1);
    EXPECT_EQ(card->view()->frame(), (Rect{287, 59, 450, 650}));
    tap({20, 20});
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(TabletScreenTest, AlertCardIsCentredOnATablet) {
    auto alert = presentAlert();
    screen->runFor(0.3);
    // The alert is centred the same way: (768 - 300) / 2 = 234 and (1024 - 215) / 2 = 404.5.
    EXPECT_EQ(alert->buttonsContainerView()->frame(), (Rect{234, 404.5, 300, 215}));
}

// b was presented by a, which was presented by root, so the walk ends at root. A controller with
// no presenter gives itself, and null gives null.
TEST(BottomMostPresenter, FollowsThePresentingChain) {
    core::ManualClockScope clock;
    host::OffscreenHost screen;
    auto root = std::make_shared<SCBBaseViewController>();
    auto a = std::make_shared<SCBBaseViewController>();
    auto b = std::make_shared<SCBBaseViewController>();
    screen.setRootViewController(root);
    ASSERT_TRUE(root->presentViewController(a, false));
    ASSERT_TRUE(a->presentViewController(b, false));
    EXPECT_EQ(bottomMostPresentingController(b.get()), root.get());
    EXPECT_EQ(bottomMostPresentingController(root.get()), root.get());
    EXPECT_EQ(bottomMostPresentingController(nullptr), nullptr);
    screen.window()->setRootViewController(nullptr);
}

} // namespace
