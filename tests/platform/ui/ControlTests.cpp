/*
 * Checks how a control turns touches into its events and actions, and how controls share touches
 * with gesture recognisers and a scroll view. The fixture places a 100 by 40 control at 100, 100
 * in a 400 by 400 root, routes touches to the root under a hand-run clock, and hooks a Recorder to
 * every touch event. The tests press, move and lift fingers through the router or a
 * TouchSynthesizer, then compare the recorded names with the expected sequence. Timers are
 * cancelled in each teardown so none runs into the next test.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/scroll/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using ui::ControlEvents;

// Every touch event a control sends, by name, with the highlight at the time.
struct Recorder {
    // Names in the order the actions ran, such as down+ or cancel.
    std::vector<std::string> log;
    void watch(ui::Control& control) {
        // Each touch event with the short name it is logged under.
        const std::pair<ControlEvents, const char*> names[] = {
            {ControlEvents::TouchDown, "down"},          {ControlEvents::TouchDownRepeat, "repeat"},
            {ControlEvents::TouchDragInside, "inside"},  {ControlEvents::TouchDragOutside, "outside"},
            {ControlEvents::TouchDragEnter, "enter"},    {ControlEvents::TouchDragExit, "exit"},
            {ControlEvents::TouchUpInside, "up-inside"}, {ControlEvents::TouchUpOutside, "up-outside"},
            {ControlEvents::TouchCancel, "cancel"},
        };
        for (auto [event, name] : names) {
            std::string n = name;
            // One action per event; the lambda holds a copy of the name and this recorder's
            // pointer.
            control.addAction(event, [this, n](ui::Control& c, const ui::Event* e) {
                // A plus marks a control highlighted when the action ran; a question mark marks an
                // action called with no event, as sendActionsForControlEvents does.
                log.push_back(n + (c.isHighlighted() ? "+" : "") + (e ? "" : "?"));
            });
        }
    }
};

class ControlTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create(Rect{0, 0, 400, 400});
    // Spans x 100..200 and y 100..140 in root coordinates.
    std::shared_ptr<ui::Control> control = std::make_shared<ui::Control>(Rect{100, 100, 100, 40});
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    Recorder recorder;

    ControlTest() {
        root->addSubview(control);
        recorder.watch(*control);
    }
    // Clears timers that touch tracking may leave behind, so none fires in a later test.
    ~ControlTest() override { core::RunLoop::main().cancelAllTimers(); }
};

// A finger path in root coordinates: down at the first point, moves through the rest, then lifts
// (or is cancelled) at the last.
struct TrackingCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* name;
    // At least two points: the first is the down, the last is both the final move and the lift.
    std::vector<Point> path;
    bool cancel;
    // The recorded names the control must send for this path.
    std::vector<std::string> events;
};

// With 70 points of margin, x 260 still counts as inside and x 300 or y 300 does not.
TEST_F(ControlTest, TrackingFollowsTheGrownBounds) {
    // The control spans x 100..200, y 100..140; the grown bounds reach 70 points further.
    const TrackingCase cases[] = {
        {"tap", {{150, 120}, {150, 120}}, false, {"down+", "inside+", "up-inside"}},
        {"within the margin",
         {{150, 120}, {260, 120}, {260, 120}},
         false,
         {"down+", "inside+", "inside+", "up-inside"}},
        {"out and back",
         {{150, 120}, {300, 120}, {150, 120}, {150, 120}},
         false,
         {"down+", "outside", "exit", "inside+", "enter+", "inside+", "up-inside"}},
        {"lift outside",
         {{150, 120}, {150, 300}, {150, 300}},
         false,
         {"down+", "outside", "exit", "outside", "up-outside"}},
        {"cancelled", {{150, 120}, {160, 120}}, true, {"down+", "inside+", "cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.log.clear();
        // Middle points are sent as moves; the last point is always sent as a move too, so a tap
        // with two equal points still logs inside+.
        router->touchDown(1, c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            router->touchMove(1, c.path[i]);
        router->touchMove(1, c.path.back());
        if (c.cancel)
            router->touchCancel(1);
        else
            router->touchUp(1, c.path.back());
        // "outside" and "exit" come from one move: each action once, in the order added.
        EXPECT_EQ(recorder.log, c.events);
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
        // A second apart, so a case's down is never taken as a repeat of the previous case's tap.
        clock.advance(1); // no double taps between the cases
    }
}

// A disabled control reports the Disabled state, and neither a tap nor a touch lifted after
// disabling sends anything.
TEST_F(ControlTest, DisabledControlSendsNothing) {
    control->setEnabled(false);
    EXPECT_EQ(control->state(), ui::ControlState::Disabled);
    ui::TouchSynthesizer(router).tap({150, 120});
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_FALSE(control->isHighlighted());

    // Turned off in the middle of a touch: the lift sends nothing and the highlight goes.
    control->setEnabled(true);
    // Moves past the earlier tap so this down is a fresh first touch.
    clock.advance(1);
    router->touchDown(1, {150, 120});
    EXPECT_TRUE(control->isHighlighted());
    control->setEnabled(false);
    EXPECT_FALSE(control->isHighlighted());
    router->touchUp(1, {150, 120});
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down+"}));
}

// A down 0.1 s after a tap sends down and repeat together, and a second finger sends nothing while
// the first is tracked.
TEST_F(ControlTest, QuickSecondTapIsARepeatAndOneFingerIsTracked) {
    ui::TouchSynthesizer fingers(router);
    fingers.tap({150, 120});
    fingers.wait(0.1);
    recorder.log.clear();
    router->touchDown(1, {150, 120});
    router->touchDown(2, {160, 120}); // a second finger is not tracked
    router->touchUp(2, {160, 120});
    router->touchUp(1, {150, 120});
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down+", "repeat+", "up-inside"}));
}

TEST_F(ControlTest, ActionsRunInOrderOnceEachAndMayChangeTheList) {
    // A fresh control with no recorder, so only these two actions run.
    control = std::make_shared<ui::Control>();
    std::vector<std::string> log;
    ui::Control::ActionId second = 0;
    control->addAction(ControlEvents::ValueChanged | ControlEvents::TouchUpInside, [&](ui::Control& c, auto) {
        log.push_back("first");
        c.removeAction(second); // applies from the next event
    });
    second =
        control->addAction(ControlEvents::ValueChanged, [&](ui::Control&, auto) { log.push_back("second"); });
    // first removes second during this event, yet second still runs here; at the next event only
    // first runs.
    control->sendActionsForControlEvents(ControlEvents::ValueChanged | ControlEvents::TouchUpInside);
    control->sendActionsForControlEvents(ControlEvents::ValueChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first"}));
    // The union of the events the remaining action is registered for.
    EXPECT_EQ(control->allControlEvents(), ControlEvents::ValueChanged | ControlEvents::TouchUpInside);
    // Removing one of its events also drops the action's ValueChanged registration, leaving no
    // events at all.
    control->removeActions(ControlEvents::TouchUpInside);
    EXPECT_EQ(control->allControlEvents(), ControlEvents::None);
}

// A target taking no arguments is called without the sender, and a target taking the sender gets a
// null event from sendActionsForControlEvents.
TEST_F(ControlTest, TargetsAreHeldWeaklyAndGetTheirSenderType) {
    struct Screen {
        std::vector<std::string> calls;
        void tapped() { calls.push_back("tapped"); }
        void changed(ui::Control&, const ui::Event* event) { calls.push_back(event ? "event" : "no event"); }
    };
    auto screen = std::make_shared<Screen>();
    control->addTarget(screen, &Screen::tapped, ControlEvents::TouchUpInside);
    control->addTarget(screen, &Screen::changed, ControlEvents::ValueChanged);
    ui::TouchSynthesizer(router).tap({150, 120});
    control->sendActionsForControlEvents(ControlEvents::ValueChanged);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"tapped", "no event"}));
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    // The control kept no strong reference, so releasing the test's pointer destroyed the Screen.
    EXPECT_TRUE(gone.expired());
    control->sendActionsForControlEvents(ControlEvents::AllEvents); // nothing left to call
}

// The action detaches the control while it is handling the lift; with the test's pointer reset
// first, the superview held the last strong reference, so the control is destroyed and the log
// still ends with up-inside.
TEST_F(ControlTest, AnActionMayRemoveTheControl) {
    control->addAction(ControlEvents::TouchUpInside, [&](ui::Control& c, auto) { c.removeFromSuperview(); });
    std::weak_ptr<ui::Control> weak = control;
    control.reset();
    ui::TouchSynthesizer(router).tap({150, 120});
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down+", "up-inside"}));
}

} // namespace

namespace {

// A control's own action wins over an ancestor's gesture that overlaps it.
TEST(ControlPrecedenceTest, ATapOnAButtonIsTheButtonsAndNotTheBackgroundsTap) {
    // The root carries a single and a double tap recogniser over a 100 by 40 button at 100, 100.
    core::ManualClockScope clock;
    auto root = ui::View::create({0, 0, 400, 400});
    auto button = ui::Button::create(ui::ButtonType::Custom, {100, 100, 100, 40});
    root->addSubview(button);
    int backgroundTaps = 0, doubleTaps = 0, buttonTaps = 0;
    root->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++backgroundTaps; }));
    auto twice = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++doubleTaps; });
    twice->numberOfTapsRequired = 2;
    root->addGestureRecognizer(twice);
    button->addAction(ControlEvents::TouchUpInside, [&](ui::Control&, auto) { ++buttonTaps; });
    auto router = ui::TouchRouter::create(root);
    ui::TouchSynthesizer fingers(router);

    fingers.tap({150, 120});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(backgroundTaps, 0);
    fingers.wait(1);
    fingers.tap({300, 300});
    EXPECT_EQ(backgroundTaps, 1);
    fingers.wait(1);
    // The root's double tap recognises over the button; buttonTaps reaching only 2 at the end
    // means this double tap and the disabled tap together added one.
    fingers.doubleTap({150, 120}); // not the button's gesture
    EXPECT_EQ(doubleTaps, 1);
    fingers.wait(1);
    button->setEnabled(false); // a disabled button keeps nothing
    // A disabled button lets the root's single tap have the touch.
    fingers.tap({150, 120});
    EXPECT_EQ(backgroundTaps, 2);
    EXPECT_EQ(buttonTaps, 2);
    core::RunLoop::main().cancelAllTimers();
}

// The slider sits inside a scroll view whose 1200 by 1200 content can scroll both ways.
TEST(ControlPrecedenceTest, ASliderKeepsDragsAlongItsThumbFromAScrollView) {
    core::ManualClockScope clock;
    auto root = ui::View::create({0, 0, 400, 400});
    auto scroll = ui::ScrollView::create({0, 0, 400, 400});
    scroll->setContentSize({1200, 1200});
    root->addSubview(scroll);
    auto slider = std::make_shared<ui::Slider>(Rect{100, 100, 200, 31});
    scroll->addSubview(slider);
    root->layoutIfNeeded();
    auto router = ui::TouchRouter::create(root);
    ui::TouchSynthesizer fingers(router);

    // Along the thumb: the slider moves (from where it first gets the touch, after the scroll
    // view held it back), the scroll view does not.
    fingers.drag({114, 115}, {214, 115}, 10, 0.5);
    EXPECT_GT(slider->value(), 0.4f);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 0}));
    scroll->setDelaysContentTouches(false);
    slider->setValue(0);
    root->layoutIfNeeded();
    fingers.wait(1);
    fingers.drag({114, 115}, {214, 115}, 10, 0.5);
    // With no delay the slider tracks the drag from its first point: 100 points of drag give
    // exactly 100 / 172, about 0.58.
    EXPECT_FLOAT_EQ(slider->value(), 100.0f / 172);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 0}));
    fingers.wait(2);
    root->layoutIfNeeded();
    // Starts at 110, 115 and moves 80 points left; the scroll view takes this drag, and the waits
    // let its offset settle above 50.
    fingers.drag({110, 115}, {30, 115}, 10, 0.5); // along the track off the thumb: it scrolls
    fingers.wait(3);
    EXPECT_GT(scroll->contentOffset().x, 50);
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
