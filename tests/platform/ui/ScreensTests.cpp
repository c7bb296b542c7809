/*
 * Tests view-controller screens in a window: the order of lifecycle messages when a root shows and
 * when screens are presented or dismissed in each modal style, refusal of overlapping
 * presentations, deferred dismissals and ordered completions, touch blocking during transitions, a
 * custom card presentation with its own controller and animator, size changes, constraint passes,
 * safe-area insets, child controllers and navigation. Screen writes every lifecycle callback into
 * a log the fixture shares, and tests compare that log against expected sequences. Time comes from
 * a manual clock, so animations move only when a test advances it.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PresentationController.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "platform/ui/screens/Transitioning.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Rect;
using gfx::Size;
using Log = std::vector<std::string>;

// A screen that writes its lifecycle messages into a shared log as "name.message".
class Screen : public ui::ViewController {
public:
    Screen(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log) {
        title = m_name;
    }
    void viewDidLoad() override { note("didLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    // Logs the size as whole numbers, for example "toSize 812x375", then calls the base so its
    // handling of the transition still runs.
    void viewWillTransitionToSize(Size size, ui::TransitionCoordinator& coordinator) override {
        note("toSize " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        ViewController::viewWillTransitionToSize(size, coordinator);
    }
    void note(const std::string& what) { m_log.push_back(m_name + "." + what); }

private:
    std::string m_name;
    // A reference to the fixture's log, which is declared before root and so exists before the
    // first Screen is built.
    Log& m_log;
};

class ScreensTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    Log log;
    ui::WindowPtr window = ui::Window::create({0, 0, 375, 812});
    std::shared_ptr<Screen> root = screen("root");

    // The root is installed and shown first, then the log is cleared, so each test sees only the
    // messages its own steps cause.
    ScreensTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        log.clear();
    }
    // Removing the root here makes it disappear while the log is still alive. Cancelling timers
    // drops pending animation timers so none fire after the fixture is gone.
    ~ScreensTest() override {
        window->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
    }

    std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, log); }
    // Lets every running animation end.
    void settle() { clock.advance(2); }
};

TEST_F(ScreensTest, RootAppearsWhenTheWindowShowsAndFillsIt) {
    Log fresh;
    auto w = ui::Window::create({0, 0, 320, 480});
    auto s = std::make_shared<Screen>("s", fresh);
    w->setRootViewController(s);
    // Setting the root only loads its view; appear messages wait until the window is made visible.
    EXPECT_EQ(fresh, (Log{"s.didLoad"}));
    w->makeKeyAndVisible();
    EXPECT_EQ(fresh, (Log{"s.didLoad", "s.willAppear", "s.didAppear"}));
    EXPECT_EQ(s->view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(s->window(), w.get());
    // Taking the root away sends its disappear messages.
    w->setRootViewController(nullptr);
    EXPECT_EQ(fresh.back(), "s.didDisappear");
    // Shows the fixture's window again after w was made key and visible.
    window->makeKeyAndVisible();
}

// The presenter hears appear messages again only after a full-screen presentation.
TEST_F(ScreensTest, AppearanceMessagesFollowThePresentationStyle) {
    struct Case {
        ui::ModalPresentationStyle style;
        Log present;
        Log dismiss;
    };
    // Full-screen styles interleave the presenter's disappearance with the presented screen's
    // appearance.
    const Log full = {"root.willDisappear", "p.willAppear", "root.didDisappear", "p.didAppear"};
    const Log fullBack = {"p.willDisappear", "root.willAppear", "p.didDisappear", "root.didAppear"};
    // Over styles and Custom leave the presenter in place, so it hears nothing.
    const Log over = {"p.willAppear", "p.didAppear"};
    const Log overBack = {"p.willDisappear", "p.didDisappear"};
    const Case cases[] = {
        {ui::ModalPresentationStyle::FullScreen, full, fullBack},
        {ui::ModalPresentationStyle::CurrentContext, full, fullBack},
        {ui::ModalPresentationStyle::OverFullScreen, over, overBack},
        {ui::ModalPresentationStyle::OverCurrentContext, over, overBack},
        {ui::ModalPresentationStyle::Custom, over, overBack},
    };
    // Every style is run once without animation and once with it; settle() finishes the animated
    // ones.
    for (bool animated : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(int(c.style));
            auto p = screen("p");
            // Loading before the log is cleared keeps "p.didLoad" out of the compared log.
            p->loadViewIfNeeded();
            p->modalPresentationStyle = c.style;
            log.clear();
            ASSERT_TRUE(root->presentViewController(p, animated));
            settle();
            EXPECT_EQ(log, c.present);
            // A full-screen presentation takes the presenter's view out of the window.
            bool takesOut = c.present == full;
            EXPECT_EQ(root->view()->superview() == window.get(), !takesOut);
            log.clear();
            p->dismissViewControllerAnimated(animated);
            settle();
            EXPECT_EQ(log, c.dismiss);
            EXPECT_EQ(root->view()->superview(), window.get());
            EXPECT_EQ(root->presentedViewController(), nullptr);
            EXPECT_EQ(p->presentingViewController(), nullptr);
            EXPECT_EQ(window->subviews().size(), 1u); // the container went too
        }
    }
}

TEST_F(ScreensTest, ASecondPresentationFromAPresentingScreenIsRefused) {
    auto a = screen("a"), b = screen("b");
    int completions = 0;
    // A non-animated presentation runs its completion before returning.
    ASSERT_TRUE(root->presentViewController(a, false, [&] { ++completions; }));
    EXPECT_EQ(completions, 1);
    // A refused presentation never runs its completion, as the count after settle() confirms.
    EXPECT_FALSE(root->presentViewController(b, false, [&] { ++completions; }));
    EXPECT_EQ(root->presentedViewController(), a.get());
    EXPECT_EQ(b->presentingViewController(), nullptr);
    // The refused screen's view is not even loaded.
    EXPECT_FALSE(b->isViewLoaded());
    // The screen on top may present, and a screen already on show cannot be presented again.
    EXPECT_TRUE(a->presentViewController(b, false));
    // root is already on show, so b cannot present it. A null screen is refused too.
    EXPECT_FALSE(b->presentViewController(root, false));
    EXPECT_FALSE(b->presentViewController(nullptr, false));
    settle();
    EXPECT_EQ(completions, 1);
}

TEST_F(ScreensTest, PresentingWhileATransitionMovesIsRefusedAndDismissingWaits) {
    auto a = screen("a"), b = screen("b");
    Log order;
    ASSERT_TRUE(root->presentViewController(a, true, [&] { order.push_back("presented a"); }));
    // An animated presentation leaves the window transitioning until the animation ends, and a new
    // presentation asked for meanwhile is refused.
    EXPECT_TRUE(window->isTransitioning());
    EXPECT_FALSE(a->presentViewController(b, false));
    // Asked for mid-animation, the dismissal runs once the presentation is over.
    a->dismissViewControllerAnimated(true, [&] { order.push_back("dismissed a"); });
    // A quarter second in, the dismissal has not started, so a is still presented.
    clock.advance(0.25);
    EXPECT_EQ(root->presentedViewController(), a.get());
    settle();
    EXPECT_EQ(order, (Log{"presented a", "dismissed a"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(window->isTransitioning());
}

// Over the middle screen or covering it (the middle screen has then left the window).
TEST_F(ScreensTest, DismissingAScreenThatPresentsAnotherDismissesTheChain) {
    const struct {
        ui::ModalPresentationStyle top;
        Log messages;
    } cases[] = {
        {ui::ModalPresentationStyle::OverFullScreen,
         {"b.willDisappear", "a.willDisappear", "root.willAppear", "b.didDisappear", "a.didDisappear",
          "root.didAppear"}},
        {ui::ModalPresentationStyle::FullScreen,
         {"b.willDisappear", "root.willAppear", "b.didDisappear", "root.didAppear"}},
    };
    for (const auto& c : cases) {
        auto a = screen("a"), b = screen("b");
        int completions = 0;
        ASSERT_TRUE(root->presentViewController(a, false));
        b->modalPresentationStyle = c.top;
        ASSERT_TRUE(a->presentViewController(b, false));
        log.clear();
        // Dismissing from root takes down both a and b with a single completion.
        root->dismissViewControllerAnimated(true, [&] { ++completions; });
        settle();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(b->presentingViewController(), nullptr);
        EXPECT_EQ(window->subviews().size(), 1u);
        EXPECT_EQ(log, c.messages);
        // With nothing presented the completion runs at once.
        root->dismissViewControllerAnimated(true, [&] { ++completions; });
        EXPECT_EQ(completions, 2);
    }
}

TEST_F(ScreensTest, CompletionsRunOnceInTheOrderAsked) {
    Log order;
    auto a = screen("a");
    // A cross-dissolve presentation with two dismissals asked for while it runs. Every completion
    // runs exactly once, each after the one asked for before it.
    a->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    ASSERT_TRUE(root->presentViewController(a, true, [&] { order.push_back("present"); }));
    root->dismissViewControllerAnimated(true, [&] { order.push_back("dismiss 1"); });
    root->dismissViewControllerAnimated(true, [&] { order.push_back("dismiss 2"); });
    settle();
    settle();
    EXPECT_EQ(order, (Log{"present", "dismiss 1", "dismiss 2"}));
}

TEST_F(ScreensTest, TheWindowTakesNoTouchesWhileATransitionAnimates) {
    int taps = 0;
    // Covers the whole window, so any tap that reaches the window lands on it.
    struct Tappable : ui::View {
        int* taps;
        explicit Tappable(int* t)
            : View(Rect{0, 0, 375, 812})
            , taps(t) {}
        void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++*taps; }
    };
    auto a = screen("a");
    a->setView(std::make_shared<Tappable>(&taps));
    auto router = ui::TouchRouter::create(window);
    ui::TouchSynthesizer fingers(router);
    ASSERT_TRUE(root->presentViewController(a, true));
    // A tenth of a second into the presentation the transition is still running, so the tap is
    // dropped.
    clock.advance(0.1);
    fingers.tap({100, 700});
    EXPECT_EQ(taps, 0);
    settle();
    // After the transition ends, the same tap reaches the view.
    fingers.tap({100, 700});
    EXPECT_EQ(taps, 1);
}

// A card placed by its own presentation controller, moved by its own animator.
struct CardController : ui::PresentationController {
    using PresentationController::PresentationController;
    // Must be set before the controller's callbacks run, since each one writes through it.
    Log* log = nullptr;
    ui::ViewPtr dimming = ui::View::create();
    // Places the card 20 points from the left and right edges, 300 tall and 20 above the bottom.
    // For a 375 x 812 container that is {20, 492, 335, 300}; for 500 x 700 it is {20, 380, 460,
    // 300}.
    Rect frameOfPresentedViewInContainerView() override {
        Rect b = containerView()->bounds();
        return {20, b.height() - 320, b.width() - 40, 300};
    }
    // Puts the dimming view at index 0, under the presented view. With a coordinator, the dimming
    // view fades in along with the transition; without one (a non-animated presentation), it is
    // shown at full alpha at once.
    void presentationTransitionWillBegin() override {
        log->push_back("pc.willBegin");
        dimming->setFrame(containerView()->bounds());
        dimming->setAlpha(0);
        containerView()->insertSubview(dimming, 0);
        if (auto* coordinator = presentedViewController()->transitionCoordinator()) {
            coordinator->animateAlongsideTransition([this](auto&) { dimming->setAlpha(1); },
                                                    [this](auto&) { log->push_back("alongside done"); });
        } else {
            dimming->setAlpha(1);
        }
    }
    void presentationTransitionDidEnd(bool completed) override {
        log->push_back(completed ? "pc.didEnd" : "pc.didEnd cancelled");
    }
    void dismissalTransitionWillBegin() override { log->push_back("pc.dismissalWillBegin"); }
    void dismissalTransitionDidEnd(bool) override { log->push_back("pc.dismissalDidEnd"); }
    // Runs when the container lays out again, so a window size change moves the dimming view and
    // the card to the new bounds.
    void containerViewWillLayoutSubviews() override {
        dimming->setFrame(containerView()->bounds());
        if (presentedView()) presentedView()->setFrame(frameOfPresentedViewInContainerView());
    }
};

// One animator for both directions, chosen by presenting.
struct SlideUp : ui::AnimatedTransitioning {
    bool presenting;
    explicit SlideUp(bool p)
        : presenting(p) {}
    double transitionDuration(ui::TransitionContext*) override { return 0.4; }
    // Presenting adds the to-view and starts it shifted down by h minus its final y, so its top
    // sits on the container's bottom edge (for example, a 320 shift puts y at 812), then animates
    // it to the final frame. Dismissing slides the from-view until its top reaches h.
    void animateTransition(ui::TransitionContext& context) override {
        auto* container = context.containerView();
        double h = container->bounds().height();
        if (presenting) {
            auto* to = context.viewControllerForKey(ui::TransitionKey::To);
            auto* view = context.viewForKey(ui::TransitionKey::To);
            container->addSubview(view->shared_from_this());
            Rect final = context.finalFrameForViewController(to);
            view->setFrame(final.offsetBy(0, h - final.y()));
            ui::View::animate(
                0.4, [&] { view->setFrame(final); }, [&context](bool) { context.completeTransition(true); });
        } else {
            auto* view = context.viewForKey(ui::TransitionKey::From);
            Rect start = view->frame();
            ui::View::animate(
                0.4, [&] { view->setFrame(start.offsetBy(0, h - start.y())); },
                [&context, view](bool) {
                    view->removeFromSuperview();
                    context.completeTransition(true);
                });
        }
    }
};

struct CardDelegate : ui::TransitioningDelegate {
    Log* log;
    std::shared_ptr<ui::PresentationController>
    presentationControllerForPresentedViewController(const ui::ViewControllerPtr& presented,
                                                     ui::ViewController* presenting,
                                                     ui::ViewController*) override {
        // A new controller is made for each presentation and given the delegate's log.
        auto pc = std::make_shared<CardController>(presented, presenting);
        pc->log = log;
        return pc;
    }
    ui::AnimatedTransitioningPtr animationControllerForPresentedController(ui::ViewController*,
                                                                           ui::ViewController*,
                                                                           ui::ViewController*) override {
        return std::make_shared<SlideUp>(true);
    }
    ui::AnimatedTransitioningPtr animationControllerForDismissedController(ui::ViewController*) override {
        return std::make_shared<SlideUp>(false);
    }
};

TEST_F(ScreensTest, ACustomPresentationPlacesTheCardWhereItsControllerSays) {
    auto card = screen("card");
    auto delegate = std::make_shared<CardDelegate>();
    delegate->log = &log;
    card->modalPresentationStyle = ui::ModalPresentationStyle::Custom;
    card->transitioningDelegate = delegate; // the screen keeps the only reference
    // Dropping the test's reference leaves the screen's reference as the only one, and the
    // presentation still works through it.
    delegate.reset();
    int done = 0;
    ASSERT_TRUE(root->presentViewController(card, true, [&] {
        log.push_back("completion");
        ++done;
    }));
    auto* pc = dynamic_cast<CardController*>(card->presentationController());
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->presentingViewController(), root.get());
    // During the animation, both the presented and the presenting screen expose the transition
    // coordinator.
    EXPECT_NE(card->transitionCoordinator(), nullptr);
    EXPECT_NE(root->transitionCoordinator(), nullptr);
    // Halfway: the card moves up from the bottom edge and the dimming view fades in along.
    clock.advance(0.2);
    double y = card->view()->layer()->presentation().frame().y();
    // Between the final y of 492 and the starting y of 812, so the card is still sliding up.
    EXPECT_GT(y, 492);
    EXPECT_LT(y, 812);
    double dim = pc->dimming->layer()->presentation().opacity;
    EXPECT_GT(dim, 0);
    EXPECT_LT(dim, 1);
    settle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(card->view()->frame(), (Rect{20, 492, 335, 300}));
    EXPECT_EQ(pc->dimming->alpha(), 1);
    EXPECT_EQ(card->transitionCoordinator(), nullptr);
    // The alongside completion runs after didAppear but before the presentation's own completion.
    EXPECT_EQ(log, (Log{"card.didLoad", "pc.willBegin", "card.willAppear", "pc.didEnd", "card.didAppear",
                        "alongside done", "completion"}));
    // A new window size lays the container out again through the controller.
    window->transitionToSize({500, 700});
    EXPECT_EQ(card->view()->frame(), (Rect{20, 380, 460, 300}));
    // Dismissal slides it down with the animator; the presenter is told nothing.
    log.clear();
    card->dismissViewControllerAnimated(true, [&] { log.push_back("completion"); });
    clock.advance(0.2);
    EXPECT_GT(card->view()->layer()->presentation().frame().y(), 380);
    settle();
    // The presenter gets no appear messages because Custom keeps it in the window throughout.
    EXPECT_EQ(log, (Log{"pc.dismissalWillBegin", "card.willDisappear", "pc.dismissalDidEnd",
                        "card.didDisappear", "completion"}));
    EXPECT_EQ(card->view()->superview(), nullptr);
    EXPECT_EQ(card->presentationController(), nullptr);
}

TEST_F(ScreensTest, WithoutAnimationThereIsNoCoordinator) {
    auto card = screen("card");
    auto delegate = std::make_shared<CardDelegate>();
    delegate->log = &log;
    card->modalPresentationStyle = ui::ModalPresentationStyle::Custom;
    card->transitioningDelegate = delegate;
    ASSERT_TRUE(root->presentViewController(card, false));
    auto* pc = dynamic_cast<CardController*>(card->presentationController());
    ASSERT_NE(pc, nullptr);
    // No coordinator exists without animation, so the dimming view took the branch that sets alpha
    // 1 at once.
    EXPECT_EQ(pc->dimming->alpha(), 1);
    EXPECT_EQ(card->view()->frame(), (Rect{20, 492, 335, 300}));
    EXPECT_FALSE(window->isTransitioning());
}

TEST_F(ScreensTest, ASizeChangeReachesEveryScreenBeforeTheLayout) {
    auto a = screen("a");
    ASSERT_TRUE(root->presentViewController(a, false));
    log.clear();
    Size seenInCompletion;
    // Records its view's size from the coordinator's completion rather than from the size callback
    // itself.
    struct Hook : ui::ViewController {
        Size* seen;
        void viewWillTransitionToSize(Size, ui::TransitionCoordinator& c) override {
            c.animateAlongsideTransition(
                nullptr, [this](ui::TransitionCoordinator&) { *seen = view()->bounds().size; });
        }
    };
    auto child = std::make_shared<Hook>();
    child->seen = &seenInCompletion;
    root->addChildViewController(child);
    child->view()->setFrame({0, 0, 10, 10});
    window->transitionToSize({812, 375});
    // root hears of the size before the screen it presents; a's frame then fills the new 812 x 375
    // size.
    EXPECT_EQ(log, (Log{"root.toSize 812x375", "a.toSize 812x375"}));
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 812, 375}));
    // The child's view keeps the 10 x 10 frame it was given, and its completion sees that size.
    EXPECT_EQ(seenInCompletion, (Size{10, 10}));
}

TEST_F(ScreensTest, TheConstraintPassRunsOnceAndWhenAskedForAgain) {
    struct Counting : ui::ViewController {
        int passes = 0;
        Log* log;
        void updateViewConstraints() override { ++passes; }
        void viewWillLayoutSubviews() override { log->push_back("willLayout " + std::to_string(passes)); }
    };
    auto screen = std::make_shared<Counting>();
    screen->log = &log;
    ASSERT_TRUE(root->presentViewController(screen, false));
    // The second layout pass does not run the constraint pass again; only
    // setNeedsUpdateViewConstraints asks for another.
    window->layoutIfNeeded();
    window->layoutIfNeeded();
    EXPECT_EQ(screen->passes, 1);
    screen->setNeedsUpdateViewConstraints();
    window->layoutIfNeeded();
    EXPECT_EQ(screen->passes, 2);
    // root's disappear messages come from the full-screen presentation. Each layout that ran after
    // a constraint pass logs the pass count at that moment.
    EXPECT_EQ(log, (Log{"root.willDisappear", "root.didDisappear", "willLayout 1", "willLayout 2"}));
}

TEST_F(ScreensTest, SafeAreaInsetsComeFromTheWindow) {
    EXPECT_EQ(root->safeAreaInsets(), (gfx::EdgeInsets{}));
    window->setWindowSafeAreaInsets({44, 0, 34, 0});
    EXPECT_EQ(root->safeAreaInsets(), (gfx::EdgeInsets{44, 0, 34, 0}));
    // A card away from the edges has none.
    auto card = screen("card");
    card->modalPresentationStyle = ui::ModalPresentationStyle::Custom;
    auto delegate = std::make_shared<CardDelegate>();
    delegate->log = &log;
    card->transitioningDelegate = delegate;
    ASSERT_TRUE(root->presentViewController(card, false));
    window->layoutIfNeeded();
    // The card spans 492 to 792 in an 812-tall window with a 34-point bottom inset. Its bottom
    // reaches 792 - (812 - 34) = 14 points into the unsafe band, while its top at 492 is clear of
    // the 44-point top inset.
    EXPECT_EQ(card->safeAreaInsets(), (gfx::EdgeInsets{0, 0, 14, 0}));
    window->setWindowSafeAreaInsets({});
}

TEST_F(ScreensTest, ChildControllersAppearWithTheirParent) {
    auto parent = screen("parent"), child = screen("child");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    window->setRootViewController(parent);
    // Replacing the root loads the parent and then its child, makes the old root disappear, and
    // then sends appear messages parent before child.
    EXPECT_EQ(log, (Log{"parent.didLoad", "child.didLoad", "root.willDisappear", "root.didDisappear",
                        "parent.willAppear", "child.willAppear", "parent.didAppear", "child.didAppear"}));
    auto a = screen("a");
    a->loadViewIfNeeded();
    log.clear();
    ASSERT_TRUE(parent->presentViewController(a, false));
    // A full-screen presentation from the parent takes its child out of view with it.
    EXPECT_EQ(log, (Log{"parent.willDisappear", "child.willDisappear", "a.willAppear", "parent.didDisappear",
                        "child.didDisappear", "a.didAppear"}));
    // From here the fixture's root is the parent, so the later steps and the destructor work on
    // it.
    root = parent;
    // Presenting from a child presents from the screen that holds it.
    root->dismissViewControllerAnimated(false);
    auto b = screen("b");
    ASSERT_TRUE(child->presentViewController(b, false));
    // The presentation from the child is recorded on the screen that holds it.
    EXPECT_EQ(b->presentingViewController(), root.get());
    child->dismissViewControllerAnimated(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ScreensTest, NavigationFindsTheVisibleScreen) {
    auto first = screen("first"), second = screen("second");
    auto nav = std::make_shared<ui::NavigationController>(first);
    auto a = screen("a");
    ASSERT_TRUE(root->presentViewController(nav, false));
    EXPECT_EQ(nav->visibleViewController(), first.get());
    nav->pushViewController(second, false);
    EXPECT_EQ(nav->topViewController(), second.get());
    // Pushing takes the first screen's view out of the navigation view and puts the second's in.
    EXPECT_EQ(second->view()->superview(), nav->view().get());
    EXPECT_EQ(first->view()->superview(), nullptr);
    ASSERT_TRUE(nav->presentViewController(a, false));
    EXPECT_EQ(nav->visibleViewController(), a.get());
    // The window's topmost presented screen is the one presented from the navigation controller.
    EXPECT_EQ(window->topmostPresentedViewController(), a.get());
    nav->dismissViewControllerAnimated(false);
    EXPECT_EQ(nav->popViewControllerAnimated(false).get(), second.get());
    // Popping stops at the first screen: with only it left, pop returns null and it stays visible.
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
    EXPECT_EQ(nav->visibleViewController(), first.get());
}

} // namespace
