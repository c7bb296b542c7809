// The gradient panel and its two-colour bar: the edge point and reference points of a direction
// and split, the drag of the split with its clamps and its callbacks, the toggle's order, colour
// titles and taps, that the editor's writes report nothing, and the layout.

#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "panels/SCBGradientSettingsView.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "tests/panels/PanelChecks.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using panels_testing::CallLog;
using panels_testing::Calls;
using panels_testing::describe;
using panels_testing::moveSlider;

// Selector-style names under which the panel's three reports are logged.
constexpr const char* kPoints = "gradientSettingsView:startReferencePoint:endReferencePoint:";
constexpr const char* kPicked = "gradientSettingsView:pickedColorType:";
constexpr const char* kOpacity = "gradientSettingsView:changedGradientOpacity:";
// The default tolerance for geometry. Cases worked by hand to four places pass their own.
constexpr double kTolerance = 1e-6;

// Formats a point as "(x, y)" using the number describe, so logged points read like "(0.5, 0.25)".
std::string describe(gfx::Point point) {
    return "(" + describe(point.x) + ", " + describe(point.y) + ")";
}

// Names a pan recognizer state for panState. Any value outside the six cases gives "?".
const char* stateName(ui::GestureRecognizerState state) {
    switch (state) {
    case ui::GestureRecognizerState::Possible:
        return "possible";
    case ui::GestureRecognizerState::Began:
        return "began";
    case ui::GestureRecognizerState::Changed:
        return "changed";
    case ui::GestureRecognizerState::Ended:
        return "ended";
    case ui::GestureRecognizerState::Cancelled:
        return "cancelled";
    case ui::GestureRecognizerState::Failed:
        return "failed";
    }
    return "?";
}

// Besides the formatted log, points keeps each reported pair as raw values, so tests can compare
// them within a tolerance.
class Recorder : public SCBGradientSettingsViewDelegate {
public:
    CallLog log;
    std::vector<std::pair<gfx::Point, gfx::Point>> points;
    // What to note of the panel at each call.
    std::function<std::string()> state = [] { return std::string(); };

    void gradientSettingsViewStartReferencePoint(SCBGradientSettingsView&, gfx::Point start,
                                                 gfx::Point end) override {
        points.emplace_back(start, end);
        log.record(kPoints, describe(start) + " " + describe(end), state());
    }
    void gradientSettingsViewPickedColorType(SCBGradientSettingsView&, int type) override {
        log.record(kPicked, std::to_string(type), state());
    }
    void gradientSettingsViewChangedGradientOpacity(SCBGradientSettingsView&, double opacity) override {
        log.record(kOpacity, describe(opacity), state());
    }
};

// Stands in for the panel as the bar's delegate, to see the bar's own messages.
class BarRecorder : public SCBGradientColorPickerViewDelegate {
public:
    CallLog log;
    std::function<std::string()> state = [] { return std::string(); };

    // Logs the bar's own split reports, with the state noted at the call.
    void gradientColorPickerChangedSliderValue(SCBGradientColorPickerView&, double value) override {
        log.record("gradientColorPicker:changedSliderValue:", describe(value), state());
    }
    void gradientColorPickerPickColorType(SCBGradientColorPickerView&, int type) override {
        log.record("gradientColorPicker:pickColorType:", std::to_string(type), state());
    }
};

class GradientPanel : public ::testing::Test {
protected:
    void SetUp() override {
        panel->delegate = recorder;
        host.show(panel);
    }

    // The two-colour bar inside the panel.
    SCBGradientColorPickerView& bar() { return *panel->gradientColorPickerView; }
    // The handle's centre in the bar's coordinates. The drag tests read this to see where the
    // split stands.
    double handleCenterX() { return bar().adjustView->center().x; }

    // One finger on the handle's centre, moved by each offset in turn (points along the bar) and
    // lifted where it last was.
    void dragHandle(const std::vector<double>& offsets) {
        // The drag starts on the handle's centre, at y = 20, halfway down the 40-high bar.
        const gfx::Point start = host.onScreen(bar(), {handleCenterX(), 20});
        auto& router = host.router();
        // Touch id 7, with 0.016 s passing after the touch goes down and after each move.
        router.touchDown(7, start);
        host.advance(0.016);
        gfx::Point at = start;
        for (double dx : offsets) {
            at = {start.x + dx, start.y};
            router.touchMove(7, at);
            host.advance(0.016);
        }
        // The finger lifts where the last move left it, so the lift adds no movement of its own.
        router.touchUp(7, at);
        host.advance(0.016);
    }

    // Gives the recognizer's state name followed by the handle's x, as in "changed 70".
    std::string panState() {
        return std::string(stateName(bar().panGestureRecognizer->state())) + " " + describe(handleCenterX());
    }

    panels_testing::PanelHost host;
    SCBGradientSettingsViewPtr panel = std::make_shared<SCBGradientSettingsView>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Directions in degrees map to points on the unit square's edge, clockwise from the top centre.
// The mapping is linear along the edge: 22.5 lands at (0.75, 0), halfway between the points of 0
// and 45, not where a ray from the centre would hit. Setting the slider directly reports nothing.
TEST_F(GradientPanel, GetPointWalksTheSquaresEdgeClockwise) {
    const std::pair<float, gfx::Point> cases[] = {
        {0, {0.5, 0}},   {22.5f, {0.75, 0}}, {45, {1, 0}},    {90, {1, 0.5}}, {135, {1, 1}},
        {180, {0.5, 1}}, {225, {0, 1}},      {270, {0, 0.5}}, {315, {0, 0}},  {360, {0.5, 0}},
    };
    for (const auto& [direction, expected] : cases) {
        panel->directionSlider->setValue(direction);
        const gfx::Point point = panel->getPoint();
        EXPECT_NEAR(point.x, expected.x, kTolerance) << direction;
        EXPECT_NEAR(point.y, expected.y, kTolerance) << direction;
    }
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST_F(GradientPanel, ReferencePointsOfDirectionAndSplit) {
    struct Case {
        float direction, split;
        gfx::Point start, end;
        double tolerance;
    };
    // The end is the edge point opposite the direction's edge point. The start lies from the
    // centre toward the direction's edge point, at (1 − split) of their distance. At 0 the
    // distance is 0.5, so split 0.5 puts y at 0.25, split 1 at the centre, split −0.1 at −0.05
    // beyond the edge, and split 1.1 at 0.55 past the centre.
    const Case cases[] = {
        {0, 0.5f, {0.5, 0.25}, {0.5, 1}, kTolerance},     {360, 0.5f, {0.5, 0.25}, {0.5, 1}, kTolerance},
        {45, 0.5f, {0.75, 0.25}, {0, 1}, kTolerance},     {90, 0.5f, {0.75, 0.5}, {0, 0.5}, kTolerance},
        {180, 0.5f, {0.5, 0.75}, {0.5, 0}, kTolerance},   {270, 0.5f, {0.25, 0.5}, {1, 0.5}, kTolerance},
        {22.5f, 0.5f, {0.6070, 0.2418}, {0.25, 1}, 1e-4}, // the worked values are given to 4 places
        {0, 1, {0.5, 0.5}, {0.5, 1}, kTolerance},         {0, -0.1f, {0.5, -0.05}, {0.5, 1}, kTolerance},
        {0, 1.1f, {0.5, 0.55}, {0.5, 1}, kTolerance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " / " + std::to_string(c.split));
        // The split is written straight to the bar, so the single report comes from moving the
        // direction slider.
        bar().sliderValue = c.split;
        recorder->points.clear();
        moveSlider(*panel->directionSlider, c.direction);
        ASSERT_EQ(recorder->points.size(), 1u);
        const auto& [start, end] = recorder->points.front();
        EXPECT_NEAR(start.x, c.start.x, c.tolerance);
        EXPECT_NEAR(start.y, c.start.y, c.tolerance);
        EXPECT_NEAR(end.x, c.end.x, c.tolerance);
        EXPECT_NEAR(end.y, c.end.y, c.tolerance);
        // The panel keeps the same points it reported.
        EXPECT_EQ(panel->startPoint, start);
        EXPECT_EQ(panel->endPoint, end);
    }
    // The start point is worked out in single precision.
    bar().sliderValue = 0.5f;
    moveSlider(*panel->directionSlider, 22.5f);
    // sqrt(0.3125) is the distance from the centre to (0.75, 0), the edge point of 22.5 degrees.
    // Times (1 − 0.5), it is how far the start lies from the centre, rounded to float at each
    // step.
    const float k = float(float(std::sqrt(0.3125)) * (1 - 0.5f));
    const float a = float(22.5 * 3.141592653589793 / 180);
    // Exact equality holds only if the panel does the sine, cosine and sums in float, as this line
    // does.
    EXPECT_EQ(panel->startPoint.x, double(0.5f + k * std::sin(a)));
    EXPECT_EQ(panel->startPoint.y, double(0.5f - k * std::cos(a)));
}

// The points of every direction and split, given back, turn the controls to that direction and
// split (360 shows as 0, which gives the same points) without a report; the split's handle
// follows at the next layout pass. An end point at the centre names no direction.
TEST_F(GradientPanel, ReferencePointsGivenBackTurnTheControls) {
    // 337.5 and 359 approach the wrap back to 0. The splits include both values past the ends of
    // the handle's range.
    const float directions[] = {0, 10, 22.5f, 45, 90, 120, 135, 180, 200, 225, 270, 315, 337.5f, 359};
    const float splits[] = {-0.1f, 0.5f, 0.9f, 1.1f};
    for (const float direction : directions)
        for (const float split : splits) {
            SCOPED_TRACE(std::to_string(direction) + " / " + std::to_string(split));
            bar().sliderValue = split;
            moveSlider(*panel->directionSlider, direction);
            const auto [start, end] = recorder->points.back();
            recorder->points.clear();
            recorder->log.take();
            // The controls are reset to split 0.5 and direction 0 before showing the points, so
            // the check sees the controls turned back by showReferencePoints alone.
            bar().sliderValue = 0.5f;
            panel->directionSlider->setValue(0);
            panel->showReferencePoints(start, end);
            EXPECT_TRUE(recorder->log.calls.empty());
            EXPECT_NEAR(panel->directionSlider->value(), direction, 1e-3);
            EXPECT_NEAR(bar().sliderValue, split, 1e-5);
            // Recomputing from the restored controls must give back the same start point.
            panel->calculateGradientReferencePoints();
            EXPECT_NEAR(recorder->points.back().first.x, start.x, 1e-5);
            EXPECT_NEAR(recorder->points.back().first.y, start.y, 1e-5);
            recorder->log.take();
        }
    bar().sliderValue = 0.9f;
    moveSlider(*panel->directionSlider, 90);
    const auto [start, end] = recorder->points.back();
    bar().sliderValue = 0.5f;
    bar().setNeedsLayout();
    bar().layoutIfNeeded();
    // The handle maps value v to x = W·(0.25 + v/2), so 0.5 sits at the middle. The new value of
    // 0.9 would put it at 0.7·W.
    EXPECT_NEAR(handleCenterX(), 0.5 * bar().bounds().width(), 0.01);
    panel->showReferencePoints(start, end);
    bar().layoutIfNeeded();
    // After showReferencePoints the handle moves only once a layout pass runs.
    EXPECT_NEAR(handleCenterX(), 0.7 * bar().bounds().width(), 0.01);
    // With the end point at the centre no direction can be worked out, so the split keeps 0.9.
    panel->showReferencePoints({0.5, 0.5}, {0.5, 0.5});
    EXPECT_FLOAT_EQ(bar().sliderValue, 0.9f);
}

// The result lies on the line from the given point through the centre, at the given distance
// beyond the centre. From (1, 0.5) at distance 0.25 it is (0.25, 0.5), and from (0, 0) at
// sqrt(0.5) it is the opposite corner (1, 1).
TEST_F(GradientPanel, OppositePointLiesAtTheDistanceBeyondTheCentre) {
    const gfx::Point p = SCBGradientSettingsView::getOppositePointAtCenter2({0.5, 0.5}, {1, 0.5}, 0.25);
    EXPECT_NEAR(p.x, 0.25, kTolerance);
    EXPECT_NEAR(p.y, 0.5, kTolerance);
    const gfx::Point corner =
        SCBGradientSettingsView::getOppositePointAtCenter2({0.5, 0.5}, {0, 0}, std::sqrt(0.5));
    EXPECT_NEAR(corner.x, 1, kTolerance);
    EXPECT_NEAR(corner.y, 1, kTolerance);
}

// Each point of movement changes the value by 1/110. The moves −15 and −40 end at x 70 with value
// 0.5 − 40/110 ≈ 0.136. Moving to +30 and back to 0 returns to 110 and 0.5. −300 and +300 stop at
// 44 and 176.
TEST(GradientBar, DragClampsToTheMiddleSixtyPercent) {
    // W = 220: the split stops at 20% and 80% of the bar, the values -0.1 and 1.1.
    struct Case {
        std::vector<double> offsets;
        double value, handle;
    };
    const Case cases[] = {
        {{-15, -300}, -0.1, 44},
        {{-15, -40}, 0.5 - 40 / 110.0, 70},
        {{30, 0}, 0.5, 110},
        {{15, 300}, 1.1, 176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsets.back());
        panels_testing::PanelHost host;
        auto panel = std::make_shared<SCBGradientSettingsView>();
        host.show(panel);
        auto& bar = *panel->gradientColorPickerView;
        ASSERT_EQ(bar.bounds().size, gfx::Size(220, 40));
        const gfx::Point start = host.onScreen(bar, {110, 20});
        // Touch id 1 goes down on the bar's centre at (110, 20), where the handle rests. Time
        // advances only before each move.
        host.router().touchDown(1, start);
        for (double dx : c.offsets) {
            host.advance(0.016);
            host.router().touchMove(1, {start.x + dx, start.y});
        }
        host.router().touchUp(1, {start.x + c.offsets.back(), start.y});
        EXPECT_NEAR(bar.sliderValue, c.value, kTolerance);
        EXPECT_NEAR(bar.adjustView->center().x, c.handle, kTolerance);
        // The halves meet at the handle: the start half is as wide as the handle's x, and the end
        // half runs from there to 220.
        EXPECT_NEAR(bar.startColorButton->frame().width(), c.handle, kTolerance);
        EXPECT_NEAR(bar.endColorButton->frame().x(), c.handle, kTolerance);
        EXPECT_NEAR(bar.endColorButton->frame().width(), 220 - c.handle, kTolerance);
    }
}

// The bar's delegate is replaced, so the panel hears nothing. The first 15-point move only begins
// the pan: the began report still carries 0.5 at 110. Each later report comes after the halves
// have been resized to the handle's new x. The lift repeats −0.1 with the ended state.
TEST_F(GradientPanel, BarReportsEveryPanStateAfterTheHalvesResize) {
    auto barRecorder = std::make_shared<BarRecorder>();
    barRecorder->state = [this] {
        return panState() + ", start half " + describe(bar().startColorButton->frame().width());
    };
    bar().delegate = barRecorder;
    dragHandle({-15, -40, -300});
    EXPECT_EQ(barRecorder->log.take(),
              (Calls{
                  {"gradientColorPicker:changedSliderValue:", "0.5", "began 110, start half 110"},
                  {"gradientColorPicker:changedSliderValue:", "0.1364", "changed 70, start half 70"},
                  {"gradientColorPicker:changedSliderValue:", "-0.1", "changed 44, start half 44"},
                  {"gradientColorPicker:changedSliderValue:", "-0.1", "ended 44, start half 44"},
              }));
    EXPECT_TRUE(recorder->log.calls.empty());
}

// The panel reports the points on each of the bar's began, changed and ended calls, even when the
// drag comes back to where it started and the points stay the same.
TEST_F(GradientPanel, PanelReportsPointsOnEveryCallbackOfADragBackToItsStart) {
    recorder->state = [this] { return panState(); };
    dragHandle({15, 0});
    EXPECT_EQ(recorder->log.take(), (Calls{
                                        {kPoints, "(0.5, 0.25) (0.5, 1)", "began 110"},
                                        {kPoints, "(0.5, 0.25) (0.5, 1)", "changed 110"},
                                        {kPoints, "(0.5, 0.25) (0.5, 1)", "ended 110"},
                                    }));
    // The direction slider turns the points about the same split.
    dragHandle({-15, -300});
    recorder->log.take();
    moveSlider(*panel->directionSlider, 90);
    // With the split clamped at −0.1, the start at 90 degrees lies 0.5 × 1.1 = 0.55 from the
    // centre, at x 1.05. The recognizer has gone back to possible, with the handle left at 44.
    EXPECT_EQ(recorder->log.take(), (Calls{{kPoints, "(1.05, 0.5) (0, 0.5)", "possible 44"}}));
}

TEST_F(GradientPanel, LayoutPassesAndResizesKeepTheSplitWhereTheValueIs) {
    dragHandle({-15, -300});
    recorder->log.take();
    host.screen().resize({768, 215});
    panel->setFrame({0, 100, 768, 115});
    bar().setNeedsLayout();
    host.layout();
    // (768 − 300) / 2 = 234.
    EXPECT_NEAR(panel->containerView->frame().x(), 234, kTolerance) << "the container stays centred";
    // The bar stays 220 wide, so the value −0.1 still puts the handle at 0.2 × 220 = 44.
    EXPECT_NEAR(handleCenterX(), 44, kTolerance);
    EXPECT_NEAR(bar().startColorButton->frame().width(), 44, kTolerance);
    EXPECT_NEAR(bar().endColorButton->frame().x(), 44, kTolerance);
    EXPECT_NEAR(bar().sliderValue, -0.1, kTolerance);
    EXPECT_TRUE(recorder->log.calls.empty()) << "a layout pass reports nothing";

    // The value set from outside is shown by the next layout pass, silently.
    bar().sliderValue = 1.1f;
    bar().setNeedsLayout();
    host.layout();
    // 1.1 maps to 0.8 × 220 = 176. 1.1f is not exactly 1.1, hence the looser tolerance.
    EXPECT_NEAR(handleCenterX(), 176, 1e-4);
    EXPECT_TRUE(recorder->log.calls.empty());
}

// At the report the button still reads selected, while the bar is already dimmed to 0.3. The
// report carries opacity 0, and the selection and title flip afterwards.
TEST_F(GradientPanel, ToggleReadsReportsThenFlips) {
    recorder->state = [this] {
        return std::string(panel->toggleButton->isSelected() ? "selected" : "not selected") + ", alpha " +
               describe(bar().alpha());
    };
    EXPECT_TRUE(panel->toggleButton->isSelected());
    EXPECT_EQ(panel->toggleButton->currentTitle(), "DISABLE GRADIENT");

    host.tap(*panel->toggleButton);
    EXPECT_EQ(recorder->log.take(), (Calls{{kOpacity, "0", "selected, alpha 0.3"}}));
    EXPECT_EQ(panel->toggleButton->currentTitle(), "ENABLE GRADIENT");
    // The bar, the direction label and the slider are dimmed. The toggle itself stays fully
    // opaque, so it can still be read and tapped.
    for (const ui::View* view : std::initializer_list<const ui::View*>{&bar(), panel->directionLabel.get(),
                                                                       panel->directionSlider.get()})
        EXPECT_DOUBLE_EQ(view->alpha(), 0.3);
    EXPECT_FALSE(bar().isUserInteractionEnabled());
    EXPECT_FALSE(panel->directionSlider->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(panel->toggleButton->alpha(), 1.0);

    // Switched off, the bar and the slider take no touches.
    host.tap(*bar().startColorButton, {20, 20});
    dragHandle({-15, -60});
    host.fingers().drag(host.onScreen(*panel->directionSlider, {10, 20}),
                        host.onScreen(*panel->directionSlider, {80, 20}));
    host.advance(0.1);
    EXPECT_TRUE(recorder->log.calls.empty());
    // The touches on the dimmed bar left the split at 0.5.
    EXPECT_FLOAT_EQ(bar().sliderValue, 0.5f);

    host.tap(*panel->toggleButton);
    // Switching back on restores alpha 1 before reporting opacity 1, while the button is still
    // unselected.
    EXPECT_EQ(recorder->log.take(), (Calls{{kOpacity, "1", "not selected, alpha 1"}}));
    EXPECT_EQ(panel->toggleButton->currentTitle(), "DISABLE GRADIENT");
    EXPECT_TRUE(bar().isUserInteractionEnabled());
    EXPECT_TRUE(panel->directionSlider->isUserInteractionEnabled());
}

// toggleAbility changes the selection, alpha and touch handling as a tap would, but reports
// nothing. The colour setters go to the bar's halves, and gradientStartColor reads the start
// colour back.
TEST_F(GradientPanel, EditorWritesReportNothing) {
    panel->toggleAbility(false);
    EXPECT_FALSE(panel->toggleButton->isSelected());
    EXPECT_DOUBLE_EQ(bar().alpha(), 0.3);
    EXPECT_FALSE(bar().isUserInteractionEnabled());
    panel->setGradientStartColor(gfx::Color(1, 1, 0));
    panel->setGradientEndColor(gfx::Color(0, 0, 1));
    EXPECT_EQ(bar().startColor(), gfx::Color(1, 1, 0));
    EXPECT_EQ(bar().endColor(), gfx::Color(0, 0, 1));
    EXPECT_EQ(panel->gradientStartColor(), gfx::Color(1, 1, 0));
    panel->toggleAbility(true);
    EXPECT_TRUE(panel->toggleButton->isSelected());
    EXPECT_DOUBLE_EQ(bar().alpha(), 1.0);
    EXPECT_TRUE(recorder->log.calls.empty());
    // A tap after the editor switched it on switches it off.
    host.tap(*panel->toggleButton);
    // After toggleAbility(true) the button is selected, so the next tap reports opacity 0.
    EXPECT_EQ(recorder->log.take(), (Calls{{kOpacity, "0", ""}}));
}

TEST_F(GradientPanel, HalvesAskForTheirColour) {
    // Taps on the start half report 1 and taps on the end half report 2, every tap included, a
    // repeat too.
    host.tap(*bar().startColorButton, {30, 20});
    host.tap(*bar().endColorButton, {80, 20});
    host.tap(*bar().startColorButton, {30, 20});
    EXPECT_EQ(recorder->log.take(), (Calls{{kPicked, "1", ""}, {kPicked, "2", ""}, {kPicked, "1", ""}}));
}

TEST(GradientBar, TitlesReadOnTheirColourAndAnAbsentColourTakesTheOther) {
    // Black on a colour whose complement sums below 0.45, white on every other.
    const std::pair<gfx::Color, gfx::Color> cases[] = {
        {gfx::Color(1, 1, 1), gfx::Color(0, 0, 0)}, {gfx::Color(0.9, 0.9, 0.9), gfx::Color(0, 0, 0)},
        {gfx::Color(1, 0, 0), gfx::Color(1, 1, 1)}, {gfx::Color(1, 1, 0), gfx::Color(1, 1, 1)},
        {gfx::Color(0, 0, 0), gfx::Color(1, 1, 1)},
    };
    auto bar = std::make_shared<SCBGradientColorPickerView>(gfx::Color(1, 0, 0), gfx::Color::black());
    EXPECT_EQ(bar->startColor(), gfx::Color(1, 0, 0));
    EXPECT_EQ(bar->endColor(), gfx::Color::black());
    for (const auto& [color, title] : cases) {
        SCOPED_TRACE(describe(color));
        bar->setStartColor(color);
        bar->setEndColor(color);
        EXPECT_EQ(bar->startColorButton->backgroundColor(), color);
        EXPECT_EQ(bar->startColorButton->titleColorForState(ui::ControlState::Normal), title);
        EXPECT_EQ(bar->endColorButton->titleColorForState(ui::ControlState::Normal), title);
    }

    // With both colours absent, setting the start also fills the end with the same colour. Setting
    // the end afterwards leaves the start as it is.
    auto blank = std::make_shared<SCBGradientColorPickerView>(std::nullopt, std::nullopt);
    EXPECT_EQ(blank->startColor(), std::nullopt);
    EXPECT_EQ(blank->endColor(), std::nullopt);
    blank->setStartColor(gfx::Color(1, 1, 0));
    EXPECT_EQ(blank->endColor(), gfx::Color(1, 1, 0));
    EXPECT_EQ(blank->endColorButton->backgroundColor(), gfx::Color(1, 1, 0));
    blank->setEndColor(gfx::Color(0, 0, 1));
    EXPECT_EQ(blank->startColor(), gfx::Color(1, 1, 0));
}

TEST(GradientPanelLayout, FramesFollowTheConstraintTable) {
    for (double width : {375.0, 768.0}) {
        SCOPED_TRACE(width);
        panels_testing::PanelHost host;
        auto panel = std::make_shared<SCBGradientSettingsView>();
        host.show(panel, {width, 115});
        const double cx = (width - 300) / 2;
        const double label = panel->directionLabel->textWidth() + 5;
        auto& bar = *panel->gradientColorPickerView;
        panels_testing::expectFrames(
            *panel,
            {
                {"container", panel->containerView.get(), {cx, 20, 300, 75}},
                {"bar", &bar, {cx, 21, 220, 40}},
                // Half the container high, its bottom 5 below the container's.
                {"DIRECTION", panel->directionLabel.get(), {cx, 62.5, label, 37.5}},
                {"toggle", panel->toggleButton.get(), {cx + 225, 20, 75, 75}},
                // Centred on the label, between it and the toggle.
                {"slider", panel->directionSlider.get(), {cx + label + 8, 61.25, 225 - 16 - label, 40}},
            });
        // These frames are in the bar's coordinates. The 40-wide handle is centred on 110 (x 90),
        // the 1-wide line at 109.5, and the 21-point icon at 110 − 10.5 and 20 − 10.5.
        panels_testing::expectFrames(bar, {
                                              {"content", bar.contentContainerView.get(), {0, 0, 220, 40}},
                                              {"start half", bar.startColorButton.get(), {0, 0, 110, 40}},
                                              {"end half", bar.endColorButton.get(), {110, 0, 110, 40}},
                                              {"handle", bar.adjustView.get(), {90, 0, 40, 40}},
                                              {"line", bar.verticalLineView.get(), {109.5, 0, 1, 40}},
                                              {"icon", bar.adjustImageView.get(), {99.5, 9.5, 21, 21}},
                                          });
        EXPECT_NE(bar.adjustImageView->image(), nullptr) << "the grip picture is drawn by the build";
        EXPECT_EQ(bar.adjustView->layer()->zPosition(), 9999);
        EXPECT_EQ(bar.verticalLineView->backgroundColor(), *gfx::Color::fromHex("13546a"));
    }
}

// Both screenshots come from the same panel. toggleAbility(false) between them gives the second
// its dimmed look.
TEST(GradientPanelLayout, ScreenshotsOnAndOff) {
    panels_testing::PanelHost host;
    auto panel = std::make_shared<SCBGradientSettingsView>();
    host.show(panel);
    host.screenshot("panels-gradient-on");
    panel->toggleAbility(false);
    host.screenshot("panels-gradient-off");
}

} // namespace
