// The shadow panel: what each slider and swatch reports, that seeding reports nothing, that every
// report carries the one shadow record with the values the sliders show, and its layout.

#include "foundation/SCBColorButton.h"
#include "foundation/SCBLabel.h"
#include "panels/SCBShadowSettingsView.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelChecks.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

namespace {

using panels_testing::CallLog;
using panels_testing::Calls;
using panels_testing::describe;
using panels_testing::moveSlider;

// The catalogue fixture has three entries, and the middle one has two colours. A tap on swatch 1
// therefore shows that only an entry's first colour is reported. Three 45-point swatches give the
// 135-point row checked in the layout tests.
const std::vector<SCBContentManager::ColorEntry> kColors{
    {gfx::Color(1, 0, 0)},
    {gfx::Color(0, 1, 0), gfx::Color(0, 0, 1)},
    {gfx::Color(1, 1, 0)},
};
// Every report the panel makes goes through this one delegate message, so each expected row below
// uses it.
constexpr const char* kMessage = "shadowSettingsView:selectedShadow:opacity:";

class Recorder : public SCBShadowSettingsViewDelegate {
public:
    CallLog log;
    // The addresses of the shadow record passed with each report are compared only for identity
    // and never dereferenced.
    std::vector<const SCBShadow*> records;

    // Each report becomes one row: the colour in bytes, the offset as (width, height), the blur
    // radius, then the opacity, e.g. "(0, 255, 0) (0, 0) 2.5, 0". The state column stays empty.
    void shadowSettingsViewSelectedShadow(SCBShadowSettingsView&, const SCBShadowPtr& shadow,
                                          double opacity) override {
        records.push_back(shadow.get());
        log.record(kMessage, describe(shadow->shadowColor) + " (" + describe(shadow->shadowOffset.width) +
                                 ", " + describe(shadow->shadowOffset.height) + ") " +
                                 describe(shadow->shadowBlurRadius) + ", " + describe(opacity));
    }
};

class ShadowPanel : public ::testing::Test {
protected:
    // The delegate is attached before show, and the log is never cleared afterwards. The exact
    // tables in the tests therefore also prove that showing the panel reports nothing.
    void SetUp() override {
        panel->delegate = recorder;
        host.show(panel);
    }

    // Finds a swatch by its tag among the row's subviews and skips anything that is not a colour
    // button. Tags follow catalogue order, so swatch(1) is the two-colour entry. Throwing makes a
    // missing swatch fail the test instead of returning a reference to nothing.
    SCBColorButton& swatch(int tag) {
        for (const auto& view : panel->colorButtonsScrollView->subviews()) {
            auto* button = dynamic_cast<SCBColorButton*>(view.get());
            if (button && button->tag() == tag) return *button;
        }
        throw std::runtime_error("no swatch " + std::to_string(tag));
    }

    // The host is declared first, so it is built before the panel and destroyed after it.
    panels_testing::PanelHost host;
    SCBShadowSettingsViewPtr panel = std::make_shared<SCBShadowSettingsView>([] { return kColors; });
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ShadowPanel, EachSliderReportsAllFourValues) {
    // The last slider of each case is moved by the user; the others were left where they were.
    struct Case {
        float opacity, x, y, blur;
        ui::Slider* moved;
        const char* arguments;
    };
    // The last case has 13.3f - 10.0f, which in float is not exactly 3.3. describe rounds it to 4
    // decimals, so the row still reads 3.3.
    const Case cases[] = {
        {0.5f, 0, 20, 5, panel->blurRadiusSlider.get(), "(0, 0, 0) (-10, 10) 5, 0.5"},
        {0, 10, 10, 2.5f, panel->xPositionSlider.get(), "(0, 0, 0) (0, 0) 2.5, 0"},
        {1, 20, 0, 0, panel->opacitySlider.get(), "(0, 0, 0) (10, -10) 0, 1"},
        {0.25f, 13.3f, 6.7f, 1, panel->yPositionSlider.get(), "(0, 0, 0) (3.3, -3.3) 1, 0.25"},
    };
    // setValue seeds the sliders without a report. moveSlider then moves the chosen slider to the
    // value it already holds, and that makes the single report. Each offset is its position slider
    // minus 10: x 0 and y 20 give (-10, 10).
    for (const Case& c : cases) {
        panel->opacitySlider->setValue(c.opacity);
        panel->xPositionSlider->setValue(c.x);
        panel->yPositionSlider->setValue(c.y);
        panel->blurRadiusSlider->setValue(c.blur);
        moveSlider(*c.moved, c.moved->value());
        EXPECT_EQ(recorder->log.take(), (Calls{{kMessage, c.arguments, ""}})) << c.arguments;
        // The offset is worked out in single precision.
        EXPECT_EQ(panel->selectedShadow->shadowOffset.width, double(c.x - 10.0f));
        EXPECT_EQ(panel->selectedShadow->shadowOffset.height, double(c.y - 10.0f));
    }
}

TEST_F(ShadowPanel, SwatchTapTakesTheEntrysFirstColourAndPops) {
    // At the start the sliders show 10, 10 and 2.5 and OPACITY 0: the shadow stays invisible.
    host.tap(swatch(1));
    EXPECT_EQ(recorder->log.take(), (Calls{{kMessage, "(0, 255, 0) (0, 0) 2.5, 0", ""}}));
    // The pop is checked at once and again after one second of the manual clock, when the swatch
    // must be back at identity.
    EXPECT_NE(swatch(1).transform(), gfx::AffineTransform::identity()) << "the swatch pops";
    host.advance(1);
    EXPECT_EQ(swatch(1).transform(), gfx::AffineTransform::identity());

    // This slider move is the first row of the next table and still carries green. The tap on
    // swatch 2 then changes only the colour, to yellow, and keeps the 0.8 opacity.
    moveSlider(*panel->opacitySlider, 0.8f);
    host.tap(swatch(2));
    EXPECT_EQ(recorder->log.take(), (Calls{{kMessage, "(0, 255, 0) (0, 0) 2.5, 0.8", ""},
                                           {kMessage, "(255, 255, 0) (0, 0) 2.5, 0.8", ""}}));
}

TEST_F(ShadowPanel, SeedingIsSilentAndAColourTapReportsTheSeededValues) {
    // The user shaped one element's shadow...
    moveSlider(*panel->xPositionSlider, 18);
    moveSlider(*panel->blurRadiusSlider, 4);
    // Drops the reports of the two moves, so only what follows is checked.
    recorder->log.take();
    // ...then selected another, whose values the editor writes into the panel.
    panel->xPositionSlider->setValue(3);
    panel->yPositionSlider->setValue(17);
    panel->blurRadiusSlider->setValue(1);
    panel->opacitySlider->setValue(0.6f);
    panel->setSelectedColor(gfx::Color(0, 0, 1));
    EXPECT_TRUE(recorder->log.calls.empty());
    // A colour tap carries what the sliders show, not the first element's offset and blur.
    host.tap(swatch(0));
    // The offset and blur come from the seeded sliders: x 3 and y 17 give (-7, 7), with blur 1 and
    // opacity 0.6. Only the colour comes from the tapped swatch, red.
    EXPECT_EQ(recorder->log.take(), (Calls{{kMessage, "(255, 0, 0) (-7, 7) 1, 0.6", ""}}));
}

TEST_F(ShadowPanel, SetSelectedColorShowsInTheNextReport) {
    panel->setSelectedColor(gfx::Color(0, 0, 1));
    EXPECT_TRUE(recorder->log.calls.empty());
    // The blue set from code reaches the delegate only with the next user change, here the opacity
    // slider.
    moveSlider(*panel->opacitySlider, 0.4f);
    EXPECT_EQ(recorder->log.take(), (Calls{{kMessage, "(0, 0, 255) (0, 0) 2.5, 0.4", ""}}));
}

TEST_F(ShadowPanel, EveryReportPassesTheSameRecord) {
    // This is the record the panel holds before any change. Every report, and the panel's state at
    // the end, must point at this same object.
    const SCBShadow* record = panel->selectedShadow.get();
    moveSlider(*panel->xPositionSlider, 5);
    host.tap(swatch(1));
    panel->setSelectedColor(gfx::Color(0, 0, 1));
    moveSlider(*panel->opacitySlider, 1);
    host.tap(swatch(0));
    // Four reports: the x move, swatch 1, the opacity move and swatch 0. The setSelectedColor call
    // between them adds none.
    ASSERT_EQ(recorder->records.size(), 4u);
    for (const SCBShadow* reported : recorder->records)
        EXPECT_EQ(reported, record);
    EXPECT_EQ(panel->selectedShadow.get(), record);
}

TEST(ShadowPanelLayout, FramesFollowTheConstraintTable) {
    // Each width gets a fresh host, because the screen stays as wide as the widest panel it has
    // shown.
    for (double width : {375.0, 768.0}) {
        SCOPED_TRACE(width);
        panels_testing::PanelHost host;
        auto panel = std::make_shared<SCBShadowSettingsView>([] { return kColors; });
        host.show(panel, {width, 115});
        const double half = width / 2, captionHeight = 35; // (115 - 45) / 2
        // Each half has a 5-point margin, a 60-point caption, a 10-point gap, and a slider that
        // ends 5 points before the half's edge. At width 375, half is 187.5 and each slider is
        // 107.5 wide.
        const double sliderWidth = half - 5 - 70 - 5;
        panels_testing::expectFrames(
            *panel, {
                        {"row", panel->colorButtonsScrollView.get(), {0, 0, width, 45}},
                        {"first half", panel->firstHalfView.get(), {0, 45, half, 70}},
                        {"second half", panel->secondHalfView.get(), {half, 45, half, 70}},
                        {"OPACITY", panel->opacityLabel.get(), {5, 45, 60, captionHeight}},
                        {"opacity", panel->opacitySlider.get(), {75, 45, sliderWidth, captionHeight}},
                        {"X-POSITION", panel->xPositionLabel.get(), {5, 80, 60, captionHeight}},
                        {"x", panel->xPositionSlider.get(), {75, 80, sliderWidth, captionHeight}},
                        {"BLUR", panel->blurRadiusLabel.get(), {half + 5, 45, 60, captionHeight}},
                        {"blur", panel->blurRadiusSlider.get(), {half + 75, 45, sliderWidth, captionHeight}},
                        {"Y-POSITION", panel->yPositionLabel.get(), {half + 5, 80, 60, captionHeight}},
                        {"y", panel->yPositionSlider.get(), {half + 75, 80, sliderWidth, captionHeight}},
                    });
        // Three 45-point swatches, whatever the panel width.
        EXPECT_EQ(panel->colorButtonsScrollView->contentSize(), gfx::Size(135, 45));
        EXPECT_EQ(panel->opacityLabel->text(), "OPACITY");
        EXPECT_EQ(panel->opacityLabel->textAlignment(), txt::TextAlignment::Right);
    }
}

TEST(ShadowPanelLayout, SwatchesStandInCatalogueOrderAndAnEmptyListLeavesAnEmptyRow) {
    panels_testing::PanelHost host;
    auto panel = std::make_shared<SCBShadowSettingsView>([] { return kColors; });
    host.show(panel);
    std::vector<gfx::Rect> frames;
    for (const auto& view : panel->colorButtonsScrollView->subviews())
        if (dynamic_cast<SCBColorButton*>(view.get())) frames.push_back(view->frame());
    // The swatches stand edge to edge from the row's left end, one per catalogue entry.
    EXPECT_EQ(frames, (std::vector<gfx::Rect>{{0, 0, 45, 45}, {45, 0, 45, 45}, {90, 0, 45, 45}}));

    auto empty =
        std::make_shared<SCBShadowSettingsView>([] { return std::vector<SCBContentManager::ColorEntry>{}; });
    host.show(empty);
    // The same host is reused. An empty catalogue gives a zero-width row that keeps its 45-point
    // height.
    EXPECT_EQ(empty->colorButtonsScrollView->contentSize(), gfx::Size(0, 45));
}

TEST(ShadowPanelLayout, RealCatalogueAndScreenshot) {
    panels_testing::PanelHost host;
    auto panel = std::make_shared<SCBShadowSettingsView>();
    // The default constructor reads the real catalogue, which this test expects to hold 67
    // entries.
    EXPECT_EQ(panel->colors.size(), 67u);
    host.show(panel);
    // The opacity is set from code after layout so that the screenshot shows a non-zero value. The
    // file is written only when SCRIBLO_SCREENSHOTS is set.
    panel->opacitySlider->setValue(0.7f);
    host.screenshot("panels-shadow");
}

} // namespace
