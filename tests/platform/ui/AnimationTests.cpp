/*
 * Exercises layer and view animation against a manual clock. Each test starts animations through
 * Layer::addAnimation, View::animate, View::animateWithSpring or ViewAnimation::transition,
 * advances the fixture's clock and then checks presentation values, model values, and the delegate
 * or completion calls. Model properties take their new value at once, while presentation() reports
 * the value on screen at the current clock time, so most checks read presentation() and a few read
 * the model to tell the two apart. The shared ui::Animator is asserted on to show when no
 * animation is left running, and timers left on the main run loop are cancelled when each fixture
 * ends.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gfx::Rect;

// The clock only moves when a test calls clock.advance, so every sampled value lands at an exact
// time.
class AnimationTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    // Cancels leftover timers so that callbacks scheduled by one test cannot fire during a later
    // one.
    ~AnimationTest() override { core::RunLoop::main().cancelAllTimers(); }

    // Reads the on-screen opacity rather than the model opacity, which an animation leaves
    // unchanged.
    double opacityNow(const ui::Layer& layer) { return layer.presentation().opacity; }
};

// Logs each start and stop as text so that tests can compare the order and the finished flag with
// a plain vector.
struct Recorder : ui::AnimationDelegate {
    std::vector<std::string> events;
    void animationDidStart(ui::Animation& a) override { events.push_back("start " + a.keyPath); }
    void animationDidStop(ui::Animation& a, bool finished) override {
        events.push_back("stop " + a.keyPath + (finished ? " finished" : " removed"));
    }
};

TEST_F(AnimationTest, BasicAnimationFollowsItsCurveAndStops) {
    struct Case {
        ui::TimingFunction curve;
        double at;
        double expected;
    };
    // Each case samples one curve from 0 to 1 over one second, so the expected value is the
    // curve's progress at that time: linear at 0.25 s gives 0.25, and the eased curves lag or lead
    // it.
    const Case cases[] = {
        {ui::TimingFunction::linear(), 0.25, 0.25},      {ui::TimingFunction::easeInEaseOut(), 0.25, 0.12916},
        {ui::TimingFunction::easeInEaseOut(), 0.5, 0.5}, {ui::TimingFunction::defaultCurve(), 0.25, 0.40851},
        {ui::TimingFunction::linear(), 1.0, 1.0}, // ended: model value again
    };
    for (const auto& c : cases) {
        auto layer = ui::Layer::create();
        layer->setOpacity(1);
        auto a = ui::Animation::create("opacity");
        a->fromValue = 0.0;
        a->toValue = 1.0;
        a->duration = 1;
        a->timingFunction = c.curve;
        // The layer is fresh in each case, so only this one animation affects its presentation
        // value.
        layer->addAnimation(a, "fade");
        EXPECT_EQ(layer->opacity(), 1); // the model keeps its value
        clock.advance(c.at);
        EXPECT_NEAR(opacityNow(*layer), c.expected, 1e-4) << c.at;
        // Clears this case's timers before the next layer is built.
        core::RunLoop::main().cancelAllTimers();
    }
}

TEST_F(AnimationTest, DelegateHearsStartAndStopAndRemoval) {
    auto recorder = std::make_shared<Recorder>();
    auto layer = ui::Layer::create();
    auto a = ui::Animation::create("opacity");
    a->fromValue = 0.0;
    a->duration = 0.5;
    a->delegate = recorder;
    // The delegate hears start only once time moves, so the first check comes after a tenth of a
    // second.
    layer->addAnimation(a, "fade");
    clock.advance(0.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start opacity"}));
    // At 0.5 s in total the run reaches its duration, stops as finished and leaves the "fade" key.
    clock.advance(0.4);
    EXPECT_EQ(recorder->events.back(), "stop opacity finished");
    EXPECT_FALSE(layer->animationForKey("fade"));

    auto b = ui::Animation::create("opacity");
    b->fromValue = 0.0;
    b->delegate = recorder;
    layer->addAnimation(b, "fade");
    // Removing by key before any time passes still reports a stop, marked as not finished.
    layer->removeAnimation("fade");
    EXPECT_EQ(recorder->events.back(), "stop opacity removed");
    // A replaced animation stops unfinished too, and only once.
    auto c = ui::Animation::create("opacity");
    c->delegate = recorder;
    auto d = ui::Animation::create("opacity");
    layer->addAnimation(c, "fade");
    // Adding d under the same key displaces c, which reports its stop through the recorder; d has
    // no delegate and adds no entry.
    layer->addAnimation(d, "fade");
    // Advancing past everything shows that c does not report a second stop later; the three stops
    // are a finished, b removed and c removed.
    clock.advance(1);
    int stops = 0;
    for (auto& e : recorder->events)
        stops += e.rfind("stop", 0) == 0;
    EXPECT_EQ(stops, 3);
}

TEST_F(AnimationTest, AutoreverseAndRepeatCount) {
    auto layer = ui::Layer::create();
    auto a = ui::Animation::create("position");
    a->fromValue = gfx::Point{0, 0};
    a->toValue = gfx::Point{100, 0};
    a->duration = 1;
    a->autoreverses = true;
    a->repeatCount = 1.5; // forward, back, forward (ends at the far end)
    layer->addAnimation(a);
    // Each repeat runs forward and back for 2 s, and 1.5 repeats give 3 s.
    EXPECT_DOUBLE_EQ(a->activeDuration(), 3);
    // Each pair is a step and the x after it. Cumulative times 0.5, 1.25, 1.75, 2.25 and 2.75 fall
    // in the forward, back, back, forward and forward legs, giving 50, 75, 25, 25 and 75.
    const std::pair<double, double> samples[] = {{0.5, 50}, {0.75, 75}, {0.5, 25}, {0.5, 25}, {0.5, 75}};
    for (auto [step, x] : samples) {
        clock.advance(step);
        EXPECT_NEAR(layer->presentation().position.x, x, 1e-9);
    }
    // At 3.25 s the run is past its active duration and is taken off the layer.
    clock.advance(0.5);
    EXPECT_EQ(layer->presentation().position.x, 0); // removed: the model again
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(AnimationTest, KeptAnimationHoldsItsEndValue) {
    auto layer = ui::Layer::create();
    auto a = ui::Animation::create("transform.scale");
    a->fromValue = 1.0;
    a->toValue = 3.0;
    a->duration = 1;
    // Keeps the animation on the layer after it ends, so the presentation holds toValue.
    a->removedOnCompletion = false;
    layer->addAnimation(a, "grow");
    clock.advance(0.5);
    auto mid = layer->presentationValueForKeyPath("transform.scale");
    // Half of the way from 1 to 3 on the default curve, and the test expects exactly 2.
    EXPECT_NEAR(std::get<double>(*mid), 2, 1e-9);
    // "transform.scale" keeps the rest of the transform (here a rotation).
    layer->setAffineTransform(gfx::AffineTransform::rotation(0.5));
    auto t = layer->presentation().transform.affine();
    // The animated scale 2 multiplies the model rotation, so a and b are the cosine and sine
    // scaled by 2.
    EXPECT_NEAR(t.a, 2 * std::cos(0.5), 1e-9);
    EXPECT_NEAR(t.b, 2 * std::sin(0.5), 1e-9);
    clock.advance(5);
    // Five seconds past the end the kept animation still shows its end scale of 3.
    EXPECT_NEAR(std::get<double>(*layer->presentationValueForKeyPath("transform.scale")), 3, 1e-9);
    layer->removeAllAnimations();
    // With no animations left, the presentation falls back to the model's scale of 1; the rotation
    // does not change that scale.
    EXPECT_NEAR(std::get<double>(*layer->presentationValueForKeyPath("transform.scale")), 1, 1e-9);
}

TEST_F(AnimationTest, TransformsInterpolateByParts) {
    // Half-way from identity to a quarter turn is an eighth turn, not a squashed matrix.
    auto layer = ui::Layer::create();
    auto a = ui::Animation::create("transform");
    a->fromValue = gfx::Transform3D::identity();
    a->toValue = gfx::Transform3D::fromAffine(gfx::AffineTransform::rotation(M_PI / 2));
    a->duration = 1;
    layer->addAnimation(a);
    clock.advance(0.5);
    auto t = layer->presentation().transform.affine();
    EXPECT_NEAR(t.a, std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(t.b, std::sin(M_PI / 4), 1e-9);
    // Blending the two matrices entry by entry would give a=0.5, b=0.5 and a determinant of 0.5; a
    // determinant of 1 shows a pure rotation with no shrink.
    EXPECT_NEAR(t.determinant(), 1, 1e-9);
}

TEST_F(AnimationTest, BlockAnimationChangesTheModelAtOnceAndCompletesOnce) {
    auto view = ui::View::create({0, 0, 10, 10});
    std::vector<bool> completions;
    ui::View::animate(
        1, 0, ui::AnimationOptions::CurveLinear,
        [&] {
            view->setAlpha(0);
            view->setFrame({100, 0, 20, 20});
            view->setBackgroundColor(gfx::Color(1, 0, 0));
        },
        [&](bool finished) { completions.push_back(finished); });
    // Inside the block the model already holds the new values when animate returns.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->frame(), (Rect{100, 0, 20, 20}));
    clock.advance(0.25);
    auto p = view->layer()->presentation();
    // Linear over 1 s, so 0.25 s is a quarter: opacity goes 1 -> 0.75. The centre goes 5 -> 31.25
    // and the width 10 -> 12.5, so x = 31.25 - 6.25 = 25.
    EXPECT_NEAR(p.opacity, 0.75, 1e-9);
    EXPECT_NEAR(p.frame().x(), 25, 1e-9); // centre 5 -> 110 and width 10 -> 20, a quarter of the way
    EXPECT_NEAR(p.frame().width(), 12.5, 1e-9);
    EXPECT_NEAR(p.backgroundColor.red, 0.25, 1e-9);
    EXPECT_TRUE(completions.empty());
    clock.advance(0.75);
    // The completion runs once with true when the one-second block ends.
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    // A further second shows that the completion is not called again.
    clock.advance(1);
    EXPECT_EQ(completions.size(), 1u);
}

// The view takes its new look at once; a picture of the old one lies over it and fades out while
// the view fades in, then the picture goes and the completion runs once.
TEST_F(AnimationTest, CrossDissolveTransitionFadesTheOldLookIntoTheNew) {
    auto parent = ui::View::create({0, 0, 40, 40});
    auto view = ui::View::create({10, 10, 20, 20});
    parent->addSubview(view);
    view->setBackgroundColor(gfx::Color(1, 0, 0));
    std::vector<bool> completions;
    ui::ViewAnimation::transition(
        *view, 0.4, ui::AnimationOptions::CurveLinear | ui::AnimationOptions::TransitionCrossDissolve,
        [&] { view->setBackgroundColor(gfx::Color(0, 0, 1)); },
        [&](bool finished) { completions.push_back(finished); });
    // The transition puts a snapshot layer next to the view's layer, and the snapshot is the last
    // sublayer.
    ASSERT_EQ(parent->layer()->sublayers().size(), 2u);
    const ui::LayerPtr before = parent->layer()->sublayers().back();
    EXPECT_EQ(before->frame(), (Rect{10, 10, 20, 20}));
    ASSERT_TRUE(before->contents());
    // The snapshot holds the old red look, taken before the animations block ran.
    EXPECT_NEAR(before->contents()->colorAt(5, 5).red, 1, 1e-6);
    clock.advance(0.1);
    // 0.1 of 0.4 s is a quarter, so the view fades in to 0.25 while the snapshot fades out to
    // 0.75.
    EXPECT_NEAR(opacityNow(*view->layer()), 0.25, 1e-9);
    EXPECT_NEAR(opacityNow(*before), 0.75, 1e-9);
    EXPECT_NEAR(view->layer()->presentation().backgroundColor.blue, 1, 1e-9); // not animated itself
    EXPECT_TRUE(completions.empty());
    clock.advance(0.3);
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    // Once the transition ends, the snapshot is taken out of the parent's layer again.
    EXPECT_EQ(parent->layer()->sublayers().size(), 1u);
    EXPECT_NEAR(opacityNow(*view->layer()), 1, 1e-9);

    // A view outside any tree has no old look to show: it fades in alone.
    auto loose = ui::View::create({0, 0, 10, 10});
    // The animations block is empty here, so only the fade-in takes place and the completion still
    // runs.
    ui::ViewAnimation::transition(*loose, 0.4, ui::AnimationOptions::TransitionCrossDissolve, {},
                                  [&](bool finished) { completions.push_back(finished); });
    clock.advance(0.4);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(AnimationTest, DelayShowsTheOldValueUntilItStarts) {
    auto view = ui::View::create({0, 0, 10, 10});
    ui::View::animate(1, 0.5, ui::AnimationOptions::CurveLinear, [&] { view->setCenter({105, 5}); });
    clock.advance(0.25);
    // A quarter of a second is still inside the half-second delay, so the presentation shows the
    // old x of 5.
    EXPECT_EQ(view->layer()->presentation().position.x, 5);
    clock.advance(0.75);
    // After 1 s in total the animation has run for 0.5 s of its 1 s, so x = 5 + 100 * 0.5 = 55.
    EXPECT_NEAR(view->layer()->presentation().position.x, 55, 1e-9);
}

TEST_F(AnimationTest, InterruptedBlockCompletesUnfinishedAndCurrentStateIsKept) {
    auto view = ui::View::create({0, 0, 10, 10});
    std::vector<std::string> log;
    ui::View::animate(
        1, 0, ui::AnimationOptions::CurveLinear,
        [&] {
            view->setCenter({105, 5});
        },
        [&](bool finished) { log.push_back(finished ? "first finished" : "first cut"); });
    clock.advance(0.5); // on screen at x = 55
    ui::View::animate(
        1, 0, ui::AnimationOptions::CurveLinear | ui::AnimationOptions::BeginFromCurrentState,
        [&] {
            view->setCenter({5, 5});
        },
        [&](bool finished) { log.push_back(finished ? "second finished" : "second cut"); });
    // Starting the second block cuts the first at once, and its completion gets false.
    EXPECT_EQ(log, (std::vector<std::string>{"first cut"}));
    EXPECT_NEAR(view->layer()->presentation().position.x, 55, 1e-9); // no jump
    clock.advance(0.5);
    // With BeginFromCurrentState the move starts from the on-screen 55, so halfway to 5 gives 30.
    EXPECT_NEAR(view->layer()->presentation().position.x, 30, 1e-9);
    clock.advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"first cut", "second finished"}));
}

TEST_F(AnimationTest, BlockThatChangesNothingCompletesOnTheNextTurn) {
    auto view = ui::View::create({0, 0, 10, 10});
    int calls = 0;
    bool result = false;
    ui::View::animate(
        1, [&] { view->setAlpha(1); },
        [&](bool finished) {
            ++calls;
            result = finished;
        });
    // The completion is not called inside animate itself.
    EXPECT_EQ(calls, 0);
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
}

TEST_F(AnimationTest, LayoutChangesInsideABlockAnimate) {
    struct Parent : ui::View {
        using View::View;
        ui::ViewPtr child = ui::View::create();
        void layoutSubviews() override { child->setFrame({0, 0, bounds().size.width / 2, 10}); }
    };
    auto parent = std::make_shared<Parent>(Rect{0, 0, 100, 100});
    parent->addSubview(parent->child);
    // Lays out once first so that the child starts at 50 wide before the block runs.
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->child->frame().width(), 50);
    ui::View::animate(1, 0, ui::AnimationOptions::CurveLinear, [&] {
        parent->setFrame({0, 0, 200, 100});
        // Layout done inside the block is animated along with the parent's frame change.
        parent->layoutIfNeeded();
    });
    EXPECT_EQ(parent->child->frame().width(), 100);
    clock.advance(0.5);
    // The child's width goes from 50 to 100, and halfway gives 75.
    EXPECT_NEAR(parent->child->layer()->presentation().bounds.width(), 75, 1e-9);
}

TEST_F(AnimationTest, SpringOvershootsWhenUnderdampedAndSettlesOnTheTarget) {
    struct Case {
        double damping;
        bool overshoots;
    };
    // The cases pass damping ratios below, at and above 1; only the lowest one is expected to
    // overshoot.
    for (auto c : {Case{0.3, true}, Case{1.0, false}, Case{2.0, false}}) {
        auto view = ui::View::create({0, 0, 10, 10});
        bool done = false;
        ui::View::animateWithSpring(
            1, 0, c.damping, 0, ui::AnimationOptions::None,
            [&] {
                view->setCenter({105, 5});
            },
            [&](bool finished) { done = finished; });
        // previous starts at the starting centre x of 5, so the first sample is checked against
        // it.
        double highest = 0, previous = 5;
        bool monotonic = true;
        // Ninety-nine steps of 10 ms sample the run up to about 0.99 s.
        for (int i = 1; i < 100; ++i) {
            clock.advance(0.01);
            double x = view->layer()->presentation().position.x;
            highest = std::max(highest, x);
            monotonic = monotonic && x >= previous - 1e-9;
            previous = x;
        }
        // Any sample past 105.5 counts as an overshoot, which leaves room for rounding near the
        // target.
        EXPECT_EQ(highest > 105.5, c.overshoots) << c.damping;
        if (!c.overshoots) {
            EXPECT_TRUE(monotonic) << c.damping;
        }
        EXPECT_NEAR(previous, 105, 0.2) << c.damping; // nearly there at 0.99 s
        clock.advance(0.011); // a hair past the end: a hundred float steps may fall short of 1
        EXPECT_TRUE(done);
        // At the end the presentation lands exactly on the model value of 105.
        EXPECT_EQ(view->layer()->presentation().position.x, 105);
    }
}

TEST_F(AnimationTest, SpringInitialVelocityMovesFirst) {
    // With a velocity of 10 changes per second the first 10 ms cover about a tenth of the way.
    auto fast = ui::TimingFunction::spring(1, 10, 1);
    auto still = ui::TimingFunction::spring(1, 0, 1);
    // A velocity of 10 times 0.01 s gives 0.1 of the way; with no velocity the spring has barely
    // moved.
    EXPECT_NEAR(fast.progress(0.01), 0.1, 0.02);
    EXPECT_LT(still.progress(0.01), 0.01);
}

TEST_F(AnimationTest, DestroyedLayerStopsItsAnimationsUnfinished) {
    bool finished = true;
    int calls = 0;
    {
        auto view = ui::View::create({0, 0, 10, 10});
        ui::View::animate(
            1, [&] { view->setAlpha(0); },
            [&](bool f) {
                finished = f;
                ++calls;
            });
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(finished);
    // The completion does not fire again when the animation's time would have passed.
    clock.advance(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, ManyLayersDroppedBeforeTheClockRunsLeaveTheKeptOnesOnTime) {
    // Hundreds of animated views made and dropped while the clock stands still (taps in quick
    // succession), a few kept; dropping kept ones afterwards must not disturb the others.
    std::vector<ui::ViewPtr> kept;
    std::vector<int> finished;
    int removed = 0;
    for (int i = 0; i < 400; ++i) {
        auto view = ui::View::create({0, 0, 10, 10});
        // Every fiftieth view is kept, which is 8 of the 400.
        const bool keep = i % 50 == 0;
        // index is this kept view's slot in finished, taken before the push.
        const size_t index = finished.size();
        if (keep) finished.push_back(0);
        ui::View::animate(
            1 + 0.001 * i, [&] { view->setAlpha(0); },
            [&, keep, index](bool f) {
                if (!f)
                    ++removed;
                else if (keep)
                    ++finished[index];
            });
        if (keep) kept.push_back(view);
    }
    // The 392 dropped views each stop unfinished as their handle leaves the loop.
    EXPECT_EQ(removed, 392);
    kept[1].reset();
    kept[5].reset();
    // Dropping two kept views adds two more unfinished stops at once, and their slots stay at 0.
    EXPECT_EQ(removed, 394);
    EXPECT_TRUE(ui::Animator::shared().hasRunningAnimations());
    clock.advance(2);
    EXPECT_EQ(finished, (std::vector<int>{1, 0, 1, 1, 1, 0, 1, 1}));
    EXPECT_FALSE(ui::Animator::shared().hasRunningAnimations());
}

TEST_F(AnimationTest, StopHandlersMayDropAndAnimateOtherLayers) {
    auto a = ui::View::create({0, 0, 10, 10});
    auto b = ui::View::create({0, 0, 10, 10});
    auto c = ui::View::create({0, 0, 10, 10});
    std::vector<std::string> log;
    // Builds a completion that logs the name with "finished" or "removed".
    auto note = [&](const char* name) {
        return [&log, name](bool f) { log.push_back(std::string(name) + (f ? " finished" : " removed")); };
    };
    ui::View::animate(
        1, [&] { a->setAlpha(0); },
        [&](bool f) {
            note("a")(f);
            // Dropping b inside a's handler stops b's 2 s animation there and then, so "b removed"
            // follows "a finished".
            b.reset();
            // An animation started from a stop handler runs normally and finishes one second
            // later.
            ui::View::animate(
                1, [&] { c->setAlpha(0); }, note("c"));
        });
    ui::View::animate(
        2, [&] { b->setAlpha(0); }, note("b"));
    clock.advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a finished", "b removed"}));
    // c is still running after the first second.
    EXPECT_TRUE(ui::Animator::shared().hasRunningAnimations());
    clock.advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a finished", "b removed", "c finished"}));
    EXPECT_FALSE(ui::Animator::shared().hasRunningAnimations());
}

TEST_F(AnimationTest, HitTestingSeesPresentationValues) {
    auto root = ui::View::create({0, 0, 200, 100});
    auto mover = ui::View::create({0, 0, 20, 20});
    root->addSubview(mover);
    ui::View::animate(1, 0, ui::AnimationOptions::CurveLinear | ui::AnimationOptions::AllowUserInteraction,
                      [&] {
                          mover->setCenter({190, 10});
                      });
    clock.advance(0.5); // centre at 100
    // At 0.5 s the centre is at 100, so the 20-wide view covers 90 to 110 on screen.
    EXPECT_EQ(root->hitTest({100, 10}), mover.get());
    // 188 lies beyond the view's on-screen right edge of 110, so the hit falls to root even though
    // the model frame is already there.
    EXPECT_EQ(root->hitTest({188, 10}), root.get());
    clock.advance(0.5);
    // At 1 s the view sits at 180 to 200, so 188 hits it.
    EXPECT_EQ(root->hitTest({188, 10}), mover.get());
    // Without the option a moving view is passed by.
    ui::View::animate(1, [&] { mover->setCenter({10, 10}); });
    clock.advance(0.5);
    // This block does not pass AllowUserInteraction, so a hit at the moving view's own on-screen
    // centre goes to root.
    EXPECT_EQ(root->hitTest(mover->layer()->presentation().position), root.get());
}

} // namespace
