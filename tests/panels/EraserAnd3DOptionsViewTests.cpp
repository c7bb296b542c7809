// The eraser and 3-D panels: what each slider and button reports and in which order, that the
// editor's seeding reports nothing, and their layout.

#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "panels/SCB3DOptionsView.h"
#include "panels/SCBEraserOptionsView.h"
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

// The log keys each report by these selector-style names, and the expected Calls below compare
// against them.
constexpr const char* kChangedSize = "eraserOptionsView:changedSize:intensity:";
constexpr const char* kUndo = "eraserOptionsViewTappedUndo:";
constexpr const char* kPerspective = "threeDOptionsView:changedPerspective:";
constexpr const char* kReset = "threeDOptionsViewTappedReset:";

// One recorder serves both panels. Each callback logs its name and its arguments, formatted by
// describe, and joins two numbers with ", ". It also logs the result of state(), which runs at the
// moment of the report, so a test can capture what the panel looked like while it was reporting.
class Recorder : public SCBEraserOptionsViewDelegate, public SCB3DOptionsViewDelegate {
public:
    CallLog log;
    // The default yields an empty string, so an expected call carries "" as its third field unless
    // the test sets its own state.
    std::function<std::string()> state = [] { return std::string(); };

    void eraserOptionsViewChangedSize(SCBEraserOptionsView&, double size, double intensity) override {
        log.record(kChangedSize, describe(size) + ", " + describe(intensity), state());
    }
    void eraserOptionsViewTappedUndo(SCBEraserOptionsView&) override { log.record(kUndo, "", state()); }
    void threeDOptionsViewChangedPerspective(SCB3DOptionsView&, double perspective) override {
        log.record(kPerspective, describe(perspective), state());
    }
    void threeDOptionsViewTappedReset(SCB3DOptionsView&) override { log.record(kReset, "", state()); }
};

// A panel of either kind shown with the recorder as its delegate.
template <typename Panel> class ShownPanel : public ::testing::Test {
protected:
    // The delegate is assigned before show, so any report made while the panel is being shown
    // would also reach the recorder.
    void SetUp() override {
        panel->delegate = recorder;
        host.show(panel);
    }
    panels_testing::PanelHost host;
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
using EraserPanel = ShownPanel<SCBEraserOptionsView>;
using ThreeDPanel = ShownPanel<SCB3DOptionsView>;

// Each report carries both values: moving intensity to 0.3 reports the untouched default size 25
// with it, and moving size to 10 reports the intensity of 0.3 already set.
TEST_F(EraserPanel, EitherSliderSendsBothValues) {
    EXPECT_FLOAT_EQ(panel->eraserSizeSlider->value(), 25);
    EXPECT_FLOAT_EQ(panel->eraserIntensitySlider->value(), 1);
    moveSlider(*panel->eraserIntensitySlider, 0.3f);
    moveSlider(*panel->eraserSizeSlider, 10);
    moveSlider(*panel->eraserIntensitySlider, 0);
    EXPECT_EQ(
        recorder->log.take(),
        (Calls{{kChangedSize, "25, 0.3", ""}, {kChangedSize, "10, 0.3", ""}, {kChangedSize, "10, 0", ""}}));

    // A finger on the intensity slider: every report carries the size the other slider shows.
    auto& slider = *panel->eraserIntensitySlider;
    // The drag runs from x = 15 to the middle of the intensity slider, along its vertical centre.
    // The size was set to 10 above, so every report made by the drag must start with "10, ".
    host.fingers().drag(host.onScreen(slider, {15, slider.bounds().height() / 2}),
                        host.onScreen(slider, {slider.bounds().width() / 2, slider.bounds().height() / 2}));
    host.advance(0.1);
    const Calls calls = recorder->log.take();
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
        EXPECT_EQ(call.arguments.substr(0, 4), "10, ") << call.arguments;
    // The last report of the drag carries the value the intensity slider ended on.
    EXPECT_EQ(calls.back().arguments, "10, " + describe(slider.value()));
}

// The third field notes the undo button's horizontal scale at each report. The button reports
// while it is shrunk to 0.9, not after it has sprung back.
TEST_F(EraserPanel, UndoPopsThenReportsEveryTap) {
    recorder->state = [this] { return "scale " + describe(panel->undoButton->transform().a); };
    // One second after each tap lets that tap's pop finish before the next tap, so each report is
    // seen from a resting button.
    for (int i = 0; i < 3; ++i) {
        host.tap(*panel->undoButton);
        host.advance(1);
    }
    EXPECT_EQ(recorder->log.take(),
              (Calls{{kUndo, "", "scale 0.9"}, {kUndo, "", "scale 0.9"}, {kUndo, "", "scale 0.9"}}));
    // After the last second the button has returned to the identity transform, so the pop leaves
    // no lasting scale.
    EXPECT_EQ(panel->undoButton->transform(), gfx::AffineTransform::identity());
}

// Setting a slider's value directly reports nothing. Moving the size slider to 40, the value it
// already holds, still reports, and the report carries the directly set intensity of 0.2.
TEST_F(EraserPanel, SeedingReportsNothing) {
    panel->eraserSizeSlider->setValue(40);
    panel->eraserIntensitySlider->setValue(0.2f);
    EXPECT_TRUE(recorder->log.calls.empty());
    moveSlider(*panel->eraserSizeSlider, 40);
    EXPECT_EQ(recorder->log.take(), (Calls{{kChangedSize, "40, 0.2", ""}}));
}

// The state notes the perspective slider and the reset button's scale at each report. A reset
// report comes after the slider is back at 0.5 and while the button is shrunk to 0.9. The second
// tap comes with no pause, so the button is still at 0.9.
TEST_F(ThreeDPanel, PerspectiveReportsAndResetReportsOnlyTheReset) {
    recorder->state = [this] {
        return "slider " + describe(panel->perspectiveSlider->value()) + ", scale " +
               describe(panel->resetButton->transform().a);
    };
    // The perspective slider starts at 0.5, which is also the value the reset restores.
    EXPECT_DOUBLE_EQ(panel->perspectiveSliderValue(), 0.5);
    moveSlider(*panel->perspectiveSlider, 0.8f);
    moveSlider(*panel->perspectiveSlider, 0.1f);
    host.tap(*panel->resetButton);
    host.advance(1);
    host.tap(*panel->resetButton);
    EXPECT_EQ(recorder->log.take(), (Calls{{kPerspective, "0.8", "slider 0.8, scale 1"},
                                           {kPerspective, "0.1", "slider 0.1, scale 1"},
                                           {kReset, "", "slider 0.5, scale 0.9"},
                                           {kReset, "", "slider 0.5, scale 0.9"}}));
    EXPECT_FLOAT_EQ(panel->perspectiveSlider->value(), 0.5f);
}

// The editor's setter runs, then the slider is moved to 0.7 directly, then the setter runs again,
// so the last write comes from the setter. The value read back equals 0.3 rounded to float, so it
// is kept in single precision. None of these writes is reported.
TEST_F(ThreeDPanel, SeedingReportsNothingAndKeepsSinglePrecision) {
    panel->setPerspectiveSliderValue(0.3);
    panel->perspectiveSlider->setValue(0.7f);
    panel->setPerspectiveSliderValue(0.3);
    EXPECT_EQ(panel->perspectiveSliderValue(), double(0.3f));
    EXPECT_TRUE(recorder->log.calls.empty());
}

// Both panels centre a 300-wide container. cx = (width − 300) / 2 gives 37.5 at width 375 and 234
// at width 768.
TEST(EraserAnd3DLayout, FramesFollowTheConstraintTables) {
    for (double width : {375.0, 768.0}) {
        SCOPED_TRACE(width);
        panels_testing::PanelHost host;
        auto eraser = std::make_shared<SCBEraserOptionsView>();
        host.show(eraser, {width, 115});
        const double cx = (width - 300) / 2;
        // Each label is its text width plus 5.
        const double label = eraser->eraserSizeLabel->textWidth() + 5;
        // The sliders run from 10 right of the labels to 10 left of the square button.
        const double sliderWidth = 225 - 10 - (label + 10);
        panels_testing::expectFrames(
            *eraser, {
                         {"container", eraser->containerView.get(), {cx, 20, 300, 75}},
                         {"ERASER SIZE", eraser->eraserSizeLabel.get(), {cx, 20, label, 37.5}},
                         {"INTENSITY", eraser->eraserIntensityLabel.get(), {cx, 57.5, label, 37.5}},
                         {"undo", eraser->undoButton.get(), {cx + 225, 20, 75, 75}},
                         {"size", eraser->eraserSizeSlider.get(), {cx + label + 10, 20, sliderWidth, 37.5}},
                         {"intensity",
                          eraser->eraserIntensitySlider.get(),
                          {cx + label + 10, 57.5, sliderWidth, 37.5}},
                     });

        auto threeD = std::make_shared<SCB3DOptionsView>();
        host.show(threeD, {width, 115});
        // The 40-high caption and slider at y 37.5 are centred in the container: 37.5 + 20 = 57.5,
        // which is the container's middle between 20 and 95. The slider keeps 8 from the caption
        // and 8 from the button.
        const double caption = threeD->perspectiveSliderLabel->textWidth() + 5;
        panels_testing::expectFrames(
            *threeD,
            {
                {"container", threeD->containerView.get(), {cx, 20, 300, 75}},
                {"PERSPECTIVE", threeD->perspectiveSliderLabel.get(), {cx, 37.5, caption, 40}},
                {"reset", threeD->resetButton.get(), {cx + 225, 20, 75, 75}},
                {"slider", threeD->perspectiveSlider.get(), {cx + caption + 8, 37.5, 225 - 16 - caption, 40}},
            });
    }
}

// The eraser panel leaves the screen before the 3-D panel is shown, so each screenshot holds one
// panel.
TEST(EraserAnd3DLayout, Screenshots) {
    panels_testing::PanelHost host;
    auto eraser = std::make_shared<SCBEraserOptionsView>();
    host.show(eraser);
    host.screenshot("panels-eraser");
    auto threeD = std::make_shared<SCB3DOptionsView>();
    eraser->removeFromSuperview();
    host.show(threeD);
    host.screenshot("panels-3d");
}

} // namespace
