/*
 * Tests a scroll view's touch handling, deceleration, rubber-banding, paging, zooming and
 * scroll-to-top by sending synthetic touches through a router into a small view tree while a
 * manual clock stands in for time. The fixture builds root, then scroll view, then a Tracker as
 * content, with a Recorder as delegate. Tracker logs the touch phases the content receives and
 * Recorder logs delegate messages, so each test checks both sides of a gesture after advancing the
 * clock. Teardown cancels the main run loop's timers so that no animation carries over into the
 * next test.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/scroll/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

// A content view that handles its touches itself and notes them: "began", "moved", ...
class Tracker : public ui::View {
public:
    using View::View;
    // Phases in arrival order, with consecutive repeats collapsed by note, so began, moved, moved,
    // ended is stored as began, moved, ended.
    std::vector<std::string> calls;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { note("began"); }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override { note("moved"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { note("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { note("cancelled"); }

private:
    void note(const char* what) {
        if (calls.empty() || calls.back() != what) calls.push_back(what); // a run of moves counts once
    }
};

// Notes the delegate messages (a run of didScroll or didZoom counts once) and can move the target.
class Recorder : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> log;
    // When set, replaces the resting target in willEndDragging; velocity and target keep the
    // values the scroll view passed in, before the replacement.
    std::optional<Point> newTarget;
    Point velocity, target;
    ui::View* zoomView = nullptr;
    double endZoomScale = 0;
    // Start values that any real value beats, so the first callback sets them; tests reset them
    // before a gesture whose extremes they measure.
    double minimumOffsetY = 1e9, maximumZoom = 0, minimumZoom = 1e9;
    // Centres the zooming view when it is smaller than the scroll view, as the application's
    // delegates do, and notes the farthest its middle came from the scroll view's middle.
    bool centres = false;
    double farthestFromMiddle = 0;

    void scrollViewDidScroll(ui::ScrollView& s) override {
        // Keeps the lowest y the offset reached, so an overshoot past the top shows up as a
        // negative value even after it springs back.
        minimumOffsetY = std::min(minimumOffsetY, s.contentOffset().y);
        note("didScroll");
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { note("willBeginDragging"); }
    void scrollViewWillEndDragging(ui::ScrollView&, Point v, Point& t) override {
        velocity = v;
        target = t;
        if (newTarget) t = *newTarget;
        note("willEndDragging");
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { note("didEndScrollingAnimation"); }
    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override { note("willBeginZooming"); }
    void scrollViewDidZoom(ui::ScrollView& s) override {
        maximumZoom = std::max(maximumZoom, s.zoomScale());
        minimumZoom = std::min(minimumZoom, s.zoomScale());
        if (centres && zoomView) {
            const Size content = s.contentSize(), shown = s.bounds().size;
            // Pads by half the spare room, or 0 when the content is larger: content 150x200 in
            // 300x400 bounds gives x 75 and y 100, and a centre of (150, 200), the middle of the
            // bounds.
            const double x = std::max(0.0, (shown.width - content.width) / 2);
            const double y = std::max(0.0, (shown.height - content.height) / 2);
            zoomView->setCenter({x + content.width / 2, y + content.height / 2});
            if (content.width <= shown.width && content.height <= shown.height) {
                // Centre in the scroll view's visible coordinates, measured only while the content
                // fits both ways, because only then can it sit exactly in the middle.
                const Point middle = zoomView->center() - s.contentOffset();
                farthestFromMiddle = std::max(
                    farthestFromMiddle, std::hypot(middle.x - shown.width / 2, middle.y - shown.height / 2));
            }
        }
        note("didZoom");
    }
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override {
        endZoomScale = scale;
        note("didEndZooming");
    }
    void scrollViewDidScrollToTop(ui::ScrollView&) override { note("didScrollToTop"); }

    bool saw(const std::string& message) const {
        return std::find(log.begin(), log.end(), message) != log.end();
    }
    // The log without didScroll and didZoom.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& m : log) {
            if (m != "didScroll" && m != "didZoom") out.push_back(m);
        }
        return out;
    }

private:
    void note(const std::string& m) {
        // Unlike Tracker, only didScroll and didZoom runs collapse; two willBeginDragging in a row
        // would both be kept.
        if (log.empty() || log.back() != m || (m != "didScroll" && m != "didZoom")) log.push_back(m);
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    // Time moves only when the test calls clock.advance, which the tests rely on to let animations
    // and decelerations progress.
    core::ManualClockScope clock;
    // Root 400x600; scroll 300x400 over 2000-point content, so the largest vertical offset is 2000
    // - 400 = 1600.
    ui::ViewPtr root = ui::View::create({0, 0, 400, 600});
    std::shared_ptr<ui::ScrollView> scroll = ui::ScrollView::create({0, 0, 300, 400});
    std::shared_ptr<Tracker> content = std::make_shared<Tracker>(Rect{0, 0, 300, 2000});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    // Taps and pinches from the synthesizer go through the same router as the hand-written
    // touches.
    ui::TouchSynthesizer fingers{router};

    ScrollViewTest() {
        root->addSubview(scroll);
        scroll->addSubview(content);
        scroll->setContentSize({300, 2000});
        scroll->setDelegate(recorder);
    }
    // Cancels pending deceleration and animation timers so none fire after this fixture's views
    // are gone.
    ~ScrollViewTest() override { core::RunLoop::main().cancelAllTimers(); }

    // Down, moves of `steps` points each every 16 ms, then a rest of `rest` seconds before the lift.
    void drag(Point from, Point to, int steps, double rest = 0) {
        router->touchDown(99, from);
        for (int i = 1; i <= steps; ++i) {
            clock.advance(0.016);
            // Linear steps: from (150, 300) to (150, 100) in 10 steps moves 20 points each, 16 ms
            // apart.
            router->touchMove(99, from + (to - from) * (double(i) / steps));
        }
        // A rest of 0 lifts right after the last move, so the lift carries the drag's speed as a
        // flick; a rest such as 0.3 lets the drag end without decelerating.
        clock.advance(rest);
        router->touchUp(99, to);
        // Delivers whatever the lift queued before the caller's assertions.
        core::RunLoop::main().runUntilIdle();
    }
};

TEST_F(ScrollViewTest, DragScrollsAndCancelsTheTouchedContentWhileATapReachesIt) {
    // Without the delay the content gets began at once, which is why the drag below shows began
    // then cancelled.
    scroll->setDelaysContentTouches(false);
    fingers.tap({150, 200});
    EXPECT_EQ(content->calls, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    // A tap that never moves produces no delegate message at all.
    EXPECT_TRUE(recorder->log.empty());

    content->calls.clear();
    drag({150, 300}, {150, 100}, 10, 0.3);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"began", "cancelled"}));
    // The first 20 points carried the drag past its threshold; the content follows from there.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 180);
    EXPECT_EQ(recorder->events(),
              (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging"}));
    EXPECT_FALSE(scroll->isDragging());
}

// The application's strips: content touches at once, and a drag that starts on a button scrolls.
class StripScrollView : public ui::ScrollView {
public:
    explicit StripScrollView(const Rect& frame)
        : ScrollView(frame) {
        setDelaysContentTouches(false);
    }
    bool touchesShouldCancelInContentView(ui::View* view) override {
        // Buttons give up their touches to a drag, on top of whatever the base class already
        // allows.
        return dynamic_cast<ui::Button*>(view) || ScrollView::touchesShouldCancelInContentView(view);
    }
};

TEST_F(ScrollViewTest, ButtonsInsideScrollViews) {
    // Non-negative hold: down at y 120 inside the button (y 100 to 144), wait, then 8 moves of 12
    // points up to y 24, outside the button, where the finger lifts.
    struct Case {
        const char* name;
        bool strip;
        double hold; // before the finger moves; negative: a tap
        int upInside, upOutside, cancelled;
        bool scrolls;
    } cases[] = {
        {"tap, strip", true, -1, 1, 0, 0, false},
        {"tap, plain", false, -1, 1, 0, 0, false},
        {"drag, strip: scrolls and cancels the button", true, 0, 0, 0, 1, true},
        {"quick drag, plain: the button never had it", false, 0, 0, 0, 0, true},
        {"held then dragged, plain: the button keeps it", false, 0.3, 0, 1, 0, false},
        {"held then dragged, strip", true, 0.3, 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        // A fresh scroll view and button per case, so counts and highlight cannot leak between
        // cases.
        std::shared_ptr<ui::ScrollView> view = c.strip
                                                   ? std::make_shared<StripScrollView>(Rect{0, 0, 300, 400})
                                                   : ui::ScrollView::create({0, 0, 300, 400});
        root->addSubview(view);
        view->setContentSize({300, 2000});
        auto button = ui::Button::create(ui::ButtonType::System, {100, 100, 100, 44});
        view->addSubview(button);
        std::map<ui::ControlEvents, int> sent;
        for (auto e : {ui::ControlEvents::TouchUpInside, ui::ControlEvents::TouchUpOutside,
                       ui::ControlEvents::TouchCancel})
            button->addAction(e, [&sent, e](ui::Control&, const ui::Event*) { ++sent[e]; });
        if (c.hold < 0) {
            fingers.tap({150, 120});
        } else {
            router->touchDown(3, {150, 120});
            clock.advance(c.hold);
            for (int i = 1; i <= 8; ++i) {
                clock.advance(0.016);
                router->touchMove(3, {150, 120.0 - 12 * i});
            }
            router->touchUp(3, {150, 24});
        }
        // Ten seconds lets any deceleration and delayed touch delivery finish before counting.
        clock.advance(10);
        EXPECT_EQ(sent[ui::ControlEvents::TouchUpInside], c.upInside) << c.name;
        EXPECT_EQ(sent[ui::ControlEvents::TouchUpOutside], c.upOutside) << c.name;
        EXPECT_EQ(sent[ui::ControlEvents::TouchCancel], c.cancelled) << c.name;
        EXPECT_EQ(view->contentOffset().y > 0, c.scrolls) << c.name;
        EXPECT_FALSE(button->isHighlighted()) << c.name;
        // Taken out so the next case's view and button replace this one.
        view->removeFromSuperview();
    }
}

// Five moves of 20 points take the finger 100 points up, from y 300 to y 200.
TEST_F(ScrollViewTest, ContentTouchesAreHeldBackWhileTheyMayStillBecomeADrag) {
    struct Case {
        bool delays;
        double holdBeforeMoving;
        std::vector<std::string> seen;
    } cases[] = {
        {true, 0, {}},                       // a quick drag never reaches the content
        {true, 0.3, {"began", "cancelled"}}, // held long enough, the content had it
        {false, 0, {"began", "cancelled"}},  // no delay: the content has it at once
    };
    for (const auto& c : cases) {
        // The previous case's deceleration has finished after its 10-second advance, so this reset
        // sticks.
        scroll->setContentOffset({0, 0});
        scroll->setDelaysContentTouches(c.delays);
        content->calls.clear();
        router->touchDown(1, {150, 300});
        clock.advance(c.holdBeforeMoving);
        for (int i = 1; i <= 5; ++i) {
            clock.advance(0.016);
            router->touchMove(1, {150, 300.0 - 20 * i});
        }
        router->touchUp(1, {150, 200});
        clock.advance(10);
        EXPECT_EQ(content->calls, c.seen) << "delays " << c.delays << ", hold " << c.holdBeforeMoving;
        EXPECT_GT(scroll->contentOffset().y, 50);
    }
    // A tap with the delay reaches the content when it lifts, whole.
    scroll->setDelaysContentTouches(true);
    content->calls.clear();
    fingers.tap({150, 200});
    EXPECT_EQ(content->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ScrollViewTest, ContentThatKeepsItsTouchesStopsTheDrag) {
    class Keeping : public ui::ScrollView {
    public:
        using ScrollView::ScrollView;
        // Refusing every cancellation leaves the touch with the content: it sees began, moved and
        // ended, and the offset stays at 0.
        bool touchesShouldCancelInContentView(ui::View*) override { return false; }
    };
    auto keeping = std::make_shared<Keeping>(Rect{0, 0, 300, 400});
    auto tracker = std::make_shared<Tracker>(Rect{0, 0, 300, 2000});
    // Taken out so that touches reach the keeping scroll view.
    scroll->removeFromSuperview();
    root->addSubview(keeping);
    keeping->addSubview(tracker);
    keeping->setContentSize({300, 2000});
    keeping->setDelaysContentTouches(false);
    drag({150, 300}, {150, 100}, 10);
    EXPECT_EQ(tracker->calls, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(keeping->contentOffset(), Point(0, 0));
}

TEST_F(ScrollViewTest, DecelerationComesToRestWhereTheDelegateSays) {
    // The delegate moves the rest point to y 555, away from the projected target.
    recorder->newTarget = Point{0, 555};
    drag({150, 300}, {150, 100}, 10);
    EXPECT_GT(recorder->velocity.y, 0.5); // points per millisecond, content moving down the page
    EXPECT_TRUE(scroll->isDecelerating());
    // Still moving one second in; done well before ten.
    clock.advance(1);
    EXPECT_TRUE(scroll->isDecelerating());
    clock.advance(9);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset(), Point(0, 555));
    EXPECT_EQ(recorder->events(),
              (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging decelerate",
                                        "willBeginDecelerating", "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, AFlickRestsAtTheProjectedTargetOrBouncesOffTheEdge) {
    drag({150, 300}, {150, 100}, 10);
    Point projected = recorder->target;
    // The rate keeps 0.998 of the speed per millisecond: the distance left is the speed / -ln(0.998).
    double speed = recorder->velocity.y * 1000;
    // With velocity 1 point per ms, speed is 1000 points per second and the remaining distance
    // 1000 / 2.002, about 499.5 points past the 180 at the lift.
    EXPECT_NEAR(projected.y - 180, speed / (-1000 * std::log(0.998)), 0.01);
    clock.advance(10);
    EXPECT_EQ(scroll->contentOffset(), projected);

    // A flick towards the top from near it overshoots, then springs back to exactly 0.
    scroll->setContentOffset({0, 100});
    // Reset so only this flick's overshoot is measured.
    recorder->minimumOffsetY = 1e9;
    drag({150, 100}, {150, 300}, 10);
    // The projected target is held at the top, yet the motion itself passes it and comes back.
    EXPECT_EQ(recorder->target, Point(0, 0));
    clock.advance(10);
    EXPECT_LT(recorder->minimumOffsetY, -5);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, PullingPastTheEdgeResistsAndSpringsBack) {
    struct Case {
        bool bounces;
        double lowest;
        double highest;
    } cases[] = {{true, -100, -20}, {false, 0, 0}};
    for (const auto& c : cases) {
        scroll->setBounces(c.bounces);
        scroll->setContentOffset({0, 0});
        router->touchDown(1, {150, 100});
        for (int i = 1; i <= 10; ++i) {
            clock.advance(0.016);
            router->touchMove(1, {150, 100.0 + 20 * i});
        }
        double pulled = scroll->contentOffset().y; // the finger moved 180 points past the threshold
        EXPECT_GE(pulled, c.lowest) << c.bounces;
        EXPECT_LE(pulled, c.highest) << c.bounces;
        // The pause removes the flick speed, so the release only springs back to the top.
        clock.advance(0.3);
        router->touchUp(1, {150, 300});
        clock.advance(5);
        EXPECT_EQ(scroll->contentOffset(), Point(0, 0)) << c.bounces;
    }
}

TEST_F(ScrollViewTest, PagingSettlesOnAPage) {
    // Pages are the view's 300-point width: four pages, the last at offset 900.
    scroll->setContentSize({1200, 400});
    content->setFrame({0, 0, 1200, 400});
    scroll->setPagingEnabled(true);
    struct Case {
        double startOffset;
        double distance; // finger movement to the left
        double rest;     // pause before lifting (no flick)
        double page;
    } cases[] = {
        {0, 100, 0.3, 0}, // not half a page, no flick: back to the page it left
        {0, 200, 0.3, 1}, // past half a page
        {0, 60, 0, 1},    // a flick turns the page
        {300, -60, 0, 0}, // ... either way
        {900, 150, 0, 3}, // never past the last page
    };
    for (const auto& c : cases) {
        scroll->setContentOffset({c.startOffset, 0});
        recorder->log.clear();
        // Six steps; a rest of 0 makes the lift a flick, 0.3 a plain release judged by distance
        // alone.
        drag({250, 200}, {250 - c.distance, 200}, 6, c.rest);
        clock.advance(3);
        // The expected offset is a page index times the 300-point page width.
        EXPECT_EQ(scroll->contentOffset(), Point(c.page * 300, 0)) << c.startOffset << " " << c.distance;
        EXPECT_EQ(recorder->target, Point(c.page * 300, 0));
        EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, AnOffsetOutsideTheRangeStaysUntilTheUserDrags) {
    // 1800 is past the 1600 maximum; neither time, layout nor a tap pulls it back.
    scroll->setContentOffset({0, 1800});
    clock.advance(2);
    root->layoutIfNeeded();
    fingers.tap({150, 200});
    clock.advance(2);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 1800));

    // A short drag with no flick is enough to bring the offset back into range.
    drag({150, 200}, {150, 180}, 4, 0.2);
    clock.advance(3);
    EXPECT_EQ(scroll->contentOffset(), scroll->maximumContentOffset());
    EXPECT_EQ(scroll->maximumContentOffset(), Point(0, 1600));
}

TEST_F(ScrollViewTest, ATouchCatchesMovingContent) {
    // A 300-point flick; 0.2 s later the content is still decelerating.
    drag({150, 390}, {150, 90}, 10);
    clock.advance(0.2);
    ASSERT_TRUE(scroll->isDecelerating());
    // Touching moving content stops the deceleration and turns the touch into a drag; held still
    // and lifted a second later, it leaves the offset where it was caught.
    router->touchDown(5, {150, 200});
    double caught = scroll->contentOffset().y;
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_TRUE(scroll->isDragging());
    clock.advance(1);
    router->touchUp(5, {150, 200});
    clock.advance(2);
    EXPECT_EQ(scroll->contentOffset().y, caught);
    EXPECT_TRUE(content->calls.empty()); // the catching touch never reached the content
}

TEST_F(ScrollViewTest, AnimatedOffsetAndScrollRectToVisible) {
    // Animated: part way at 0.1 s, at 300 by 0.6 s, with no dragging messages.
    scroll->setContentOffset({0, 300}, true);
    clock.advance(0.1);
    double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 300);
    clock.advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 300));
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"didEndScrollingAnimation"});

    struct Case {
        Rect rect;
        double offset;
    } cases[] = {
        {{0, 350, 10, 10}, 300},    // already visible
        {{0, 800, 10, 50}, 450},    // below: its bottom comes to the bottom edge
        {{0, 100, 10, 50}, 100},    // above: its top comes to the top edge
        {{0, 1950, 10, 500}, 1600}, // never past the end
    };
    for (const auto& c : cases) {
        scroll->setContentOffset({0, 300});
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset(), Point(0, c.offset)) << c.rect.y();
    }
}

// Fingers that come close, away from the middle: the picture shrinks no further than half its
// minimum and stays in the middle while they are down.
TEST_F(ScrollViewTest, APinchWhoseFingersMeetKeepsThePictureCentredAboveAFloor) {
    // At scale 1 the picture exactly fills the 300x400 bounds, so any shrinking leaves spare room
    // for the delegate's centring.
    auto picture = ui::View::create({0, 0, 300, 400});
    content->removeFromSuperview();
    scroll->addSubview(picture);
    recorder->zoomView = picture.get();
    recorder->centres = true;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(2);
    for (double end : {32.0, 16.0, 0.0}) {
        recorder->minimumZoom = 1e9;
        recorder->farthestFromMiddle = 0;
        // Fingers centred at (200, 300), off the view's middle (150, 200), start 160 apart and
        // close to end apart.
        fingers.pinch({200, 300}, 160, end);
        // Pinching in goes below the minimum of 1 while the fingers are down, but never under half
        // of it.
        EXPECT_GE(recorder->minimumZoom, 0.5) << end;
        EXPECT_LT(recorder->minimumZoom, 1) << end;
        EXPECT_LT(recorder->farthestFromMiddle, 0.5) << end;
        clock.advance(1);
        // After the release the scale returns to the minimum and the offset to the origin.
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1) << end;
        EXPECT_EQ(scroll->contentOffset(), Point(0, 0)) << end;
    }
}

TEST_F(ScrollViewTest, ZoomingClampsToItsLimitsAndBouncesBack) {
    auto picture = ui::View::create({0, 0, 300, 400});
    content->removeFromSuperview();
    scroll->addSubview(picture);
    recorder->zoomView = picture.get();
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(2);

    // Pinched to four times: past the limit while the fingers are down, back to it after.
    fingers.pinch({150, 200}, 50, 200);
    EXPECT_GT(recorder->maximumZoom, 2.2);
    EXPECT_TRUE(scroll->isZoomBouncing());
    EXPECT_FALSE(recorder->saw("didEndZooming"));
    clock.advance(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    EXPECT_DOUBLE_EQ(recorder->endZoomScale, 2);
    // Scale 2 of 300x400 is 600x800, so horizontal offsets run from 0 to 600 - 300 = 300.
    EXPECT_EQ(scroll->contentSize(), Size(600, 800));
    EXPECT_EQ(picture->frame(), Rect(0, 0, 600, 800));
    Point offset = scroll->contentOffset();
    EXPECT_GE(offset.x, 0);
    EXPECT_LE(offset.x, 300);
    // A pinch sends no dragging or decelerating messages, only the zoom begin and end.
    EXPECT_EQ(recorder->events(), (std::vector<std::string>{"willBeginZooming", "didEndZooming"}));

    // Pinched in far: back to the minimum; without bouncing, never past the limit at all.
    fingers.pinch({150, 200}, 200, 20);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5);
    // Without zoom bouncing, the quadrupling pinch stops exactly at the limit of 2 while the
    // fingers are down.
    scroll->setBouncesZoom(false);
    recorder->maximumZoom = 0;
    fingers.pinch({150, 200}, 50, 400);
    EXPECT_DOUBLE_EQ(recorder->maximumZoom, 2);

    // Programmatic: clamped, and a rectangle zoomed to fill the view.
    scroll->setZoomScale(10);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    // Fitting 200x200 into 300x400 takes the smaller ratio: min(300 / 200, 400 / 200) = 1.5.
    scroll->zoomToRect({0, 0, 200, 200}, false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    recorder->log.clear();
    // Animated zoom ends with didEndZooming and no willBeginZooming.
    scroll->setZoomScale(1, true);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"didEndZooming"});
}

TEST_F(ScrollViewTest, NestedScrollViewsShareDragsByDirection) {
    // A horizontal strip 100 points tall, lying on the page's content at y 100 to 200.
    auto strip = ui::ScrollView::create({0, 100, 300, 100});
    auto tiles = std::make_shared<Tracker>(Rect{0, 0, 1000, 100});
    strip->addSubview(tiles);
    strip->setContentSize({1000, 100});
    content->addSubview(strip);

    // Mostly sideways, 200 points across against 10 down, so the strip takes the drag and the page
    // stays still.
    drag({250, 150}, {50, 160}, 10, 0.3); // sideways on the strip
    EXPECT_GT(strip->contentOffset().x, 100);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));

    // Starting on the strip but mostly upward, so the outer scroll view takes the drag.
    drag({150, 180}, {140, 30}, 10, 0.3); // up the page, starting on the strip
    EXPECT_GT(scroll->contentOffset().y, 100);
    EXPECT_EQ(strip->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, ScrollsToTopWhenItIsTheOnlyOne) {
    // A top inset of 20 makes the top offset -20 rather than 0.
    scroll->setContentInset({20, 0, 0, 0});
    scroll->setContentOffset({0, 500});
    EXPECT_TRUE(ui::ScrollView::scrollToTop(*root));
    clock.advance(1);
    EXPECT_EQ(scroll->contentOffset(), Point(0, -20));
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"didScrollToTop"});

    // A second scroll view that scrolls to top makes the choice ambiguous, so none scrolls;
    // turning its flag off leaves one again.
    auto other = ui::ScrollView::create({300, 0, 100, 100});
    root->addSubview(other);
    EXPECT_FALSE(ui::ScrollView::scrollToTop(*root));
    other->setScrollsToTop(false);
    EXPECT_TRUE(ui::ScrollView::scrollToTop(*root));
}

} // namespace
