/*
 * Tests how routed touches reach views and drive gesture recognisers. TouchLog views log each
 * touch call with its touch count and, when handles is off, pass it on through their base View.
 * The fixture puts a 200 by 200 target at 100, 100 in a 400 by 400 root, feeds fingers through a
 * TouchSynthesizer under a hand-run clock, and attach() adds recognisers whose actions log a name
 * and a state word. The tests cover hit-testing, the responder chain, tap counts, tap, pan, pinch,
 * rotation and long press, failure requirements, delegates and cancellation.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using S = ui::GestureRecognizerState;

// Records touch calls: "began 1", "moved 1", ...
class TouchLog : public ui::View {
public:
    using View::View;
    std::vector<std::string> calls;
    // On by default: the view keeps its touches and passes nothing up.
    bool handles = true;
    // Handled here, or passed up the responder chain (the default) when `handles` is off.
    void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override {
        // note returns true only when handles is off, and only then is the base View called to
        // pass the touches on.
        if (note("began", t)) View::touchesBegan(t, e);
    }
    void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override {
        if (note("moved", t)) View::touchesMoved(t, e);
    }
    void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override {
        if (note("ended", t)) View::touchesEnded(t, e);
    }
    void touchesCancelled(const ui::TouchSet& t, const ui::Event& e) override {
        if (note("cancelled", t)) View::touchesCancelled(t, e);
    }

private:
    bool note(const char* what, const ui::TouchSet& t) {
        // The touch count is logged, giving entries such as began 1.
        calls.push_back(std::string(what) + " " + std::to_string(t.size()));
        return !handles;
    }
};

// Lets any two recognisers run at once when set as either one's delegate.
struct Simultaneous : ui::GestureRecognizerDelegate {
    bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                        ui::GestureRecognizer&) override {
        return true;
    }
};

class GestureTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    std::shared_ptr<TouchLog> root = std::make_shared<TouchLog>(Rect{0, 0, 400, 400});
    std::shared_ptr<TouchLog> target = std::make_shared<TouchLog>(Rect{100, 100, 200, 200});
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    // Built on the router, which is declared and so created before it.
    ui::TouchSynthesizer fingers{router};
    std::vector<std::string> log;

    GestureTest() { root->addSubview(target); }
    ~GestureTest() override { core::RunLoop::main().cancelAllTimers(); }

    // Creates a recogniser of type R from a logging action and adds it to the view; the test gets
    // it back to set options.
    template <typename R> std::shared_ptr<R> attach(const std::string& name, ui::View& view) {
        auto r = std::make_shared<R>([this, name](ui::GestureRecognizer& g) {
            static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            // The state word comes from the table, indexed by the state's integer value.
            std::string entry = name + " " + names[int(g.state())];
            // Consecutive identical changed entries collapse, so a 10-step pan logs pan began, pan
            // changed, pan ended.
            bool repeatedChange = g.state() == S::Changed && !log.empty() && log.back() == entry;
            if (!repeatedChange) log.push_back(entry); // a run of "changed" counts once
        });
        view.addGestureRecognizer(r);
        return r;
    }
};

TEST_F(GestureTest, TouchesGoToTheHitViewAndUpTheResponderChain) {
    fingers.tap({150, 150});
    // The hit view keeps the touches, so the root logs nothing.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began 1", "ended 1"}));
    EXPECT_TRUE(root->calls.empty());
    target->handles = false; // passes them on
    fingers.drag({150, 150}, {160, 150}, 2);
    // A drag in two steps gives one began, two moved and one ended at the root.
    EXPECT_EQ(root->calls, (std::vector<std::string>{"began 1", "moved 1", "moved 1", "ended 1"}));
}

TEST_F(GestureTest, TouchStaysWithTheViewItBeganInAndKnowsItsPlaces) {
    Point seen, seenInRoot;
    struct Probe : ui::View {
        using View::View;
        std::function<void(const ui::Touch&)> onEnd;
        void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { onEnd(*t[0]); }
    };
    auto probe = std::make_shared<Probe>(Rect{0, 0, 50, 50});
    // Scaled about its centre, so in root coordinates it covers -25..75.
    probe->setTransform(gfx::AffineTransform::scale(2, 2)); // centre (25, 25), covers -25..75
    root->addSubview(probe);
    probe->onEnd = [&](const ui::Touch& t) {
        seen = t.locationInView(probe.get());
        seenInRoot = t.locationInView(nullptr);
    };
    fingers.drag({10, 10}, {225, 65}, 3); // ends far outside the probe: still its touch
    // Root coordinates are passed through unchanged.
    EXPECT_EQ(seenInRoot, (Point{225, 65}));
    // Root 225, 65 maps back through the scale about 25, 25: (225 - 25) / 2 + 25 = 125 and (65 -
    // 25) / 2 + 25 = 45.
    EXPECT_NEAR(seen.x, 125, 1e-9);
    EXPECT_NEAR(seen.y, 45, 1e-9);
}

TEST_F(GestureTest, TapCountsAndMultipleTaps) {
    int lastCount = 0;
    struct Counter : ui::View {
        using View::View;
        int* out;
        void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { *out = t[0]->tapCount(); }
    };
    // Lies at 0..50 in the root, outside the target.
    auto counter = std::make_shared<Counter>(Rect{0, 0, 50, 50});
    counter->out = &lastCount;
    root->addSubview(counter);
    fingers.tap({10, 10});
    EXPECT_EQ(lastCount, 1);
    fingers.wait(0.1);
    fingers.tap({12, 10});
    // A tap 0.1 s later and 2 points away counts as the second in a series.
    EXPECT_EQ(lastCount, 2);
    fingers.wait(0.5);
    fingers.tap({12, 10});
    // After 0.5 s the count starts again at 1.
    EXPECT_EQ(lastCount, 1);
}

TEST_F(GestureTest, DoubleTapDoesNotAlsoFireTheSingleTapThatWaitsForIt) {
    auto single = attach<ui::TapGestureRecognizer>("single", *target);
    auto twice = attach<ui::TapGestureRecognizer>("double", *target);
    twice->numberOfTapsRequired = 2;
    // single may only end once twice has failed.
    single->requireGestureRecognizerToFail(twice);

    fingers.doubleTap({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"double ended"}));
    fingers.wait(1);
    EXPECT_EQ(log, (std::vector<std::string>{"double ended"}));

    log.clear();
    fingers.tap({150, 150});
    // A lone tap is not reported until twice has had its full interval and failed.
    EXPECT_TRUE(log.empty()); // still waiting for the double tap to fail
    fingers.wait(ui::TapGestureRecognizer::kMaximumTapInterval);
    EXPECT_EQ(log, (std::vector<std::string>{"single ended"}));
    // After ending, single returns to Possible ready for the next gesture.
    EXPECT_EQ(single->state(), S::Possible); // reset for the next gesture
}

TEST_F(GestureTest, WithoutTheFailureRequirementBothTapsFire) {
    attach<ui::TapGestureRecognizer>("single", *target);
    auto twice = attach<ui::TapGestureRecognizer>("double", *target);
    twice->numberOfTapsRequired = 2;
    fingers.doubleTap({150, 150});
    // Each of the two taps ends single, and the second also ends double.
    EXPECT_EQ(log, (std::vector<std::string>{"single ended", "single ended", "double ended"}));
}

TEST_F(GestureTest, TapFailsOnMovementFingersOrDistance) {
    auto tap = attach<ui::TapGestureRecognizer>("tap", *target);
    // A 20-point drag is no tap.
    fingers.drag({150, 150}, {170, 150}, 4);
    fingers.tap({150, 150}, 2); // two fingers for a one-finger tap
    tap->numberOfTouchesRequired = 2;
    fingers.tap({150, 150}, 1);
    EXPECT_TRUE(log.empty());
    fingers.tap({150, 150}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"tap ended"}));
    // A second tap far from the first does not make a double tap.
    log.clear();
    tap->numberOfTouchesRequired = 1;
    tap->numberOfTapsRequired = 2;
    fingers.tap({110, 110});
    fingers.wait(0.1);
    // 140 points away on each axis from the first tap, so the two do not make a double tap.
    fingers.tap({250, 250});
    fingers.wait(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, PanReportsTranslationVelocityAndReset) {
    auto pan = attach<ui::PanGestureRecognizer>("pan", *target);
    std::vector<Point> translations;
    Point velocity;
    pan->addTarget([&](ui::GestureRecognizer&) {
        translations.push_back(pan->translationInView(target.get()));
        if (pan->state() == S::Changed) velocity = pan->velocityInView(target.get());
    });
    // 100 by 50 points in half a second: 200 and 100 points per second.
    fingers.drag({150, 150}, {250, 200}, 10, 0.5); // 200 pt/s along x, 100 along y
    EXPECT_EQ(log, (std::vector<std::string>{"pan began", "pan changed", "pan ended"}));
    EXPECT_EQ(translations.back(), (Point{100, 50}));
    EXPECT_NEAR(velocity.x, 200, 1);
    EXPECT_NEAR(velocity.y, 100, 1);
    // Incremental handling: setting the translation to zero at each step.
    translations.clear();
    Point total;
    // A second action also runs on the same recogniser and resets the translation after each step,
    // so the sum adds up the whole move: 130 - 150 = -20 and 190 - 150 = 40.
    pan->addTarget([&](ui::GestureRecognizer&) {
        total += pan->translationInView(nullptr);
        pan->setTranslation({}, nullptr);
    });
    fingers.drag({150, 150}, {130, 190}, 5);
    EXPECT_NEAR(total.x, -20, 1e-9);
    EXPECT_NEAR(total.y, 40, 1e-9);
    // A touch that does not move far enough is no pan, and the view keeps it.
    log.clear();
    target->calls.clear();
    // A 5-point move is below the pan's start, so the view gets the whole touch through to ended.
    fingers.drag({150, 150}, {155, 150}, 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(target->calls.back(), "ended 1");
}

TEST_F(GestureTest, PanInAScaledViewIsInItsPoints) {
    target->setTransform(gfx::AffineTransform::scale(2, 2));
    auto pan = attach<ui::PanGestureRecognizer>("pan", *target);
    Point translation;
    pan->addTarget([&](ui::GestureRecognizer&) { translation = pan->translationInView(target.get()); });
    // 40 root points are 20 in the target's scaled points.
    fingers.drag({200, 200}, {240, 200}, 4);
    EXPECT_NEAR(translation.x, 20, 1e-9);
}

TEST_F(GestureTest, RecognisedGestureCancelsTheViewsTouches) {
    auto pan = attach<ui::PanGestureRecognizer>("pan", *target);
    fingers.drag({150, 150}, {200, 150}, 5);
    EXPECT_EQ(target->calls.front(), "began 1");
    // Once the pan recognises, the view's touch ends as cancelled, never ended.
    EXPECT_EQ(target->calls.back(), "cancelled 1");
    EXPECT_EQ(std::count(target->calls.begin(), target->calls.end(), "ended 1"), 0);
    // Without cancelling, the view sees the whole sequence.
    target->calls.clear();
    pan->setCancelsTouchesInView(false);
    fingers.drag({150, 150}, {200, 150}, 5);
    EXPECT_EQ(target->calls.back(), "ended 1");
}

TEST_F(GestureTest, PinchAndRotationAreExclusiveUnlessTheDelegateAllows) {
    auto pinch = attach<ui::PinchGestureRecognizer>("pinch", *target);
    auto rotation = attach<ui::RotationGestureRecognizer>("rotation", *target);
    double scale = 0, angle = 0;
    pinch->addTarget([&](ui::GestureRecognizer&) { scale = pinch->scale(); });
    rotation->addTarget([&](ui::GestureRecognizer&) { angle = rotation->rotation(); });

    // With the finger spacing going from 50 to 100 and the angle from 0 to 0.5, the scale ends at
    // 2 and the rotation at 0.5.
    fingers.twoFingers({200, 200}, 50, 100, 0, 0.5);
    EXPECT_EQ(log.front(), "pinch began");
    EXPECT_NEAR(scale, 2, 1e-9);
    // Without a delegate, the pinch that begins first shuts the rotation out.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& e) { return e.rfind("rotation", 0) == 0; }), 0);

    log.clear();
    auto both = std::make_shared<Simultaneous>();
    // A delegate on only one of the two is enough to let both run.
    pinch->setDelegate(both);
    fingers.twoFingers({200, 200}, 50, 100, 0, 0.5);
    EXPECT_NEAR(scale, 2, 1e-9);
    EXPECT_NEAR(angle, 0.5, 1e-9);
    EXPECT_NE(std::find(log.begin(), log.end(), "rotation began"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "pinch ended"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "rotation ended"), log.end());
}

TEST_F(GestureTest, PinchAndRotationIncrementally) {
    auto pinch = attach<ui::PinchGestureRecognizer>("pinch", *target);
    auto rotation = attach<ui::RotationGestureRecognizer>("rotation", *target);
    auto both = std::make_shared<Simultaneous>();
    // Here only the rotation has the delegate.
    rotation->setDelegate(both);
    double scale = 1, angle = 0;
    // Each step multiplies in the scale and resets it to 1, so the product gives the full change,
    // 40 / 120 = 1 / 3.
    pinch->addTarget([&](ui::GestureRecognizer&) {
        scale *= pinch->scale();
        pinch->setScale(1);
    });
    rotation->addTarget([&](ui::GestureRecognizer&) {
        angle += rotation->rotation();
        rotation->setRotation(0);
    });
    // Across the -pi/pi line the angle keeps turning the same way.
    fingers.twoFingers({200, 200}, 120, 40, 3.0, 3.5, 8);
    EXPECT_NEAR(scale, 1.0 / 3, 1e-9);
    EXPECT_NEAR(angle, 0.5, 1e-9);
}

TEST_F(GestureTest, LongPress) {
    auto press = attach<ui::LongPressGestureRecognizer>("press", *target);
    // 0.4 s is too short to log anything and 0.8 s is long enough.
    fingers.longPress({150, 150}, 0.4);
    EXPECT_TRUE(log.empty());
    fingers.longPress({150, 150}, 0.8);
    EXPECT_EQ(log, (std::vector<std::string>{"press began", "press ended"}));
    log.clear();
    // A 60-point move within the second makes the press fail, and it returns to Possible.
    fingers.drag({150, 150}, {210, 150}, 3, 1.0); // moves before the time is up
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(press->state(), S::Possible);
}

TEST_F(GestureTest, DisabledRecognisersIgnoreTouchesAndCancelWhenTurnedOff) {
    auto pan = attach<ui::PanGestureRecognizer>("pan", *target);
    pan->setEnabled(false);
    fingers.drag({150, 150}, {200, 150}, 5);
    EXPECT_TRUE(log.empty());
    pan->setEnabled(true);
    router->touchDown(1, {150, 150});
    router->touchMove(1, {180, 150});
    EXPECT_EQ(pan->state(), S::Began);
    // Turning off a recogniser that has begun logs cancelled at once and resets it to Possible;
    // the later moves and lift log nothing more.
    pan->setEnabled(false);
    EXPECT_EQ(log.back(), "pan cancelled");
    EXPECT_EQ(pan->state(), S::Possible);
    router->touchMove(1, {190, 150});
    router->touchUp(1, {190, 150});
    EXPECT_EQ(log.back(), "pan cancelled");
}

TEST_F(GestureTest, RecogniserWaitingOnAnotherFailsWhenThatOneRecognises) {
    // The element's pan waits for the handle's pan; a drag on the handle moves only the handle.
    auto handle = std::make_shared<TouchLog>(Rect{0, 0, 30, 30});
    target->addSubview(handle);
    auto handlePan = attach<ui::PanGestureRecognizer>("handle", *handle);
    auto elementPan = attach<ui::PanGestureRecognizer>("element", *target);
    elementPan->requireGestureRecognizerToFail(handlePan);
    fingers.drag({110, 110}, {160, 160}, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"handle began", "handle changed", "handle ended"}));
    log.clear();
    // 200, 200 misses the handle, so only the element's pan gets the drag.
    fingers.drag({200, 200}, {250, 250}, 5); // away from the handle: the element pans
    EXPECT_EQ(log, (std::vector<std::string>{"element began", "element changed", "element ended"}));
}

TEST_F(GestureTest, DelegateCanRefuseTheBeginningOrTheTouch) {
    struct Refuse : ui::GestureRecognizerDelegate {
        bool begin = true, touch = true;
        bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return begin; }
        bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch&) override {
            return touch;
        }
    };
    auto refuse = std::make_shared<Refuse>();
    auto pan = attach<ui::PanGestureRecognizer>("pan", *target);
    pan->setDelegate(refuse);
    // Refusing to begin keeps the log empty and leaves the view its touch through to ended.
    refuse->begin = false;
    fingers.drag({150, 150}, {200, 150}, 5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(target->calls.back(), "ended 1");
    refuse->begin = true;
    // Refusing the touch keeps the recogniser from seeing the drag at all.
    refuse->touch = false;
    fingers.drag({150, 150}, {200, 150}, 5);
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, CancelledTouchesCancelTheGesture) {
    attach<ui::PanGestureRecognizer>("pan", *target);
    router->touchDown(1, {150, 150});
    router->touchMove(1, {180, 150});
    // Cancelling every touch cancels the pan that has begun and leaves the router holding no
    // touches.
    router->cancelAllTouches();
    EXPECT_EQ(log.back(), "pan cancelled");
    EXPECT_EQ(router->activeTouchCount(), 0u);
}

} // namespace
