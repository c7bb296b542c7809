// The background source panel and the adjustments panel: what each tap and slider move reports,
// the adjustments' per-option memory, that the editor's writes report and move nothing, and the
// layout of both rows.

#include "foundation/SCBButton.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBUIManager.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBBackgroundImageOptionsView.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "tests/panels/PanelChecks.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using panels_testing::CallLog;
using panels_testing::Calls;
using panels_testing::describe;
using panels_testing::moveSlider;

// Selector names used as the first field of each recorded call, so the expected Calls lists below
// can be compared with the log as a whole.
constexpr const char* kSelected = "backgroundImageOptionsView:selectedOption:";
constexpr const char* kChanged = "adjustmentsView:changedValue:ofOption:";

// One recorder serves both panels' delegate interfaces; each callback appends the selector, its
// arguments and whatever `state` returns at that moment.
class Recorder : public SCBBackgroundImageOptionsViewDelegate, public SCBAdjustmentsViewDelegate {
public:
    CallLog log;
    // Supplies the third field of every recorded call; no test here replaces it, which is why
    // every expected call in this file ends with "".
    std::function<std::string()> state = [] { return std::string(); };

    void backgroundImageOptionsViewSelectedOption(SCBBackgroundImageOptionsView&, int32_t option) override {
        log.record(kSelected, std::to_string(option), state());
    }
    void adjustmentsViewChangedValue(SCBAdjustmentsView&, double value, int32_t option) override {
        // Value and option are joined as "value, option", so a move to 0.3 while option 0 is
        // selected is logged as "0.3, 0".
        log.record(kChanged, describe(value) + ", " + std::to_string(option), state());
    }
};

class AdjustmentsPanel : public ::testing::Test {
protected:
    // The delegate is set before the panel is shown, so a report made while showing it would
    // already reach the log.
    void SetUp() override {
        panel->delegate = recorder;
        host.show(panel);
    }
    // at() throws for a number outside optionButtons rather than reading past the end.
    SCBButton& option(int number) { return *panel->optionButtons.at(size_t(number)); }
    // Tapped where the row shows it.
    void tapOption(int number) {
        auto& button = option(number);
        // Scrolls the row so the button starts 10 points from the visible left edge, clamped at
        // offset 0 for buttons near the start; a button at x 120 gives offset 110, one at x 5
        // gives 0.
        panel->optionsScrollView->setContentOffset({std::max(0.0, button.frame().x() - 10), 0});
        host.tap(button);
    }
    // Reads the slider itself rather than any stored option value, so the tests can tell a moved
    // slider from a stored value.
    float slider() { return panel->intensitySlider->value(); }

    panels_testing::PanelHost host;
    SCBAdjustmentsViewPtr panel = std::make_shared<SCBAdjustmentsView>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Repeated taps on one button each report; the three buttons report 2, 3 and 4.
TEST(BackgroundSourcePanel, EveryTapReportsTheButtonsTag) {
    panels_testing::PanelHost host;
    auto panel = std::make_shared<SCBBackgroundImageOptionsView>();
    auto recorder = std::make_shared<Recorder>();
    panel->delegate = recorder;
    host.show(panel);
    host.tap(*panel->myPhotosButton);
    host.tap(*panel->myPhotosButton);
    host.tap(*panel->stockImagesButton);
    host.tap(*panel->colorsButton);
    EXPECT_EQ(
        recorder->log.take(),
        (Calls{{kSelected, "2", ""}, {kSelected, "2", ""}, {kSelected, "3", ""}, {kSelected, "4", ""}}));
    // A tap only reports; the panel does not mark the tapped button as selected.
    EXPECT_FALSE(panel->myPhotosButton->isSelected()) << "the panel marks no choice";
}

TEST(BackgroundSourcePanel, ThreeEqualButtonsWithTenPointsAroundThem) {
    for (double width : {375.0, 768.0}) {
        SCOPED_TRACE(width);
        panels_testing::PanelHost host;
        auto panel = std::make_shared<SCBBackgroundImageOptionsView>();
        host.show(panel, {width, 115});
        // Three equal widths share what is left after four 10-point gaps: at 375, w = 335 / 3 ≈
        // 111.67, so the stock button starts at 20 + w ≈ 131.67 and the colours button at 30 + 2w
        // ≈ 253.33; height is 115 less 10 above and 10 below, 95.
        const double w = (width - 40) / 3;
        panels_testing::expectFrames(*panel,
                                     {
                                         {"my photos", panel->myPhotosButton.get(), {10, 10, w, 95}},
                                         {"stock", panel->stockImagesButton.get(), {20 + w, 10, w, 95}},
                                         {"colours", panel->colorsButton.get(), {30 + 2 * w, 10, w, 95}},
                                     });
        EXPECT_EQ(panel->myPhotosButton->currentTitle(), "CHOOSE FROM\nMY PHOTOS");
        EXPECT_EQ(panel->myPhotosButton->titleLabel()->numberOfLines(), 3);
        EXPECT_EQ(panel->stockImagesButton->titleLabel()->numberOfLines(), 4);
        EXPECT_EQ(panel->colorsButton->backgroundColor(),
                  SCBUIManager::colorWithType(SCBColorType::LightGrey));
    }
}

// A title wraps between its words, and in a panel too narrow for a word it is set smaller rather
// than broken inside one: at 320 points CHOOSE FROM MY PHOTOS reads CHOOSE / FROM / MY PHOTOS.
TEST(BackgroundSourcePanel, TitlesBreakBetweenWordsAndShrinkBeforeBreakingOne) {
    struct Case {
        double width;
        bool shrunk; // whether some title had to be set smaller
    };
    // Only 240 points is narrow enough that some title must be set smaller; 320 and wider fit
    // every word at full size.
    for (const Case& c : {Case{320, false}, Case{375, false}, Case{768, false}, Case{240, true}}) {
        SCOPED_TRACE(c.width);
        panels_testing::PanelHost host;
        auto panel = std::make_shared<SCBBackgroundImageOptionsView>();
        host.show(panel, {c.width, 115});
        if (c.width == 320) {
            EXPECT_EQ(panel->myPhotosButton->titleLabel()->visibleLines(),
                      (std::vector<std::u16string>{u"CHOOSE ", u"FROM", u"MY PHOTOS"}));
            host.screenshot("background-source-panel-320");
        }
        bool shrunk = false;
        for (const auto& button : {panel->myPhotosButton, panel->stockImagesButton, panel->colorsButton}) {
            const ui::Label& title = *button->titleLabel();
            SCOPED_TRACE(title.text());
            shrunk = shrunk || title.currentScaleFactor() < 1;
            // Every line is whole words of the title, and together they are all of it.
            std::u16string joined;
            for (const auto& line : title.visibleLines()) {
                // Drops trailing spaces, since a wrapped line can keep the space it broke at, as
                // "CHOOSE " does; on an all-space line npos + 1 wraps to 0, leaving an empty
                // string.
                std::u16string trimmed = line.substr(0, line.find_last_not_of(u' ') + 1);
                joined += (joined.empty() ? u"" : u" ") + trimmed;
            }
            std::u16string words = txt::toUtf16(title.text());
            // Titles can hold explicit line breaks, as "CHOOSE FROM\nMY PHOTOS" does, so these
            // become spaces before the word sequences are compared.
            std::replace(words.begin(), words.end(), u'\n', u' ');
            EXPECT_EQ(joined, words);
        }
        EXPECT_EQ(shrunk, c.shrunk);
    }
}

TEST_F(AdjustmentsPanel, EachOptionKeepsItsOwnValueAndSwitchingIsSilent) {
    EXPECT_EQ(panel->selectedOption, 0);
    EXPECT_TRUE(option(0).isSelected());
    EXPECT_FLOAT_EQ(slider(), 0);

    // Reported as 0.3 on option 0 and stored as brightness, the option selected when the panel
    // opens.
    moveSlider(*panel->intensitySlider, 0.3f);
    tapOption(2); // CONTRAST
    // CONTRAST has its own stored value, still 0, so the slider drops back.
    EXPECT_FLOAT_EQ(slider(), 0);
    tapOption(0); // BRIGHTNESS
    EXPECT_FLOAT_EQ(slider(), 0.3f);
    // Only the slider move was reported; neither option tap produced a call.
    EXPECT_EQ(recorder->log.take(), (Calls{{kChanged, "0.3, 0", ""}}));

    // Each move stores into, and reports, the option selected at that moment.
    const std::pair<int, float> moves[] = {{1, -0.2f}, {6, 0.5f}, {3, 0.1f}, {6, -0.5f}};
    for (const auto& [number, value] : moves) {
        tapOption(number);
        moveSlider(*panel->intensitySlider, value);
    }
    EXPECT_EQ(recorder->log.take(), (Calls{{kChanged, "-0.2, 1", ""},
                                           {kChanged, "0.5, 6", ""},
                                           {kChanged, "0.1, 3", ""},
                                           {kChanged, "-0.5, 6", ""}}));
    // Stored values in option-number order, which the loop below relies on when it indexes by
    // option number; option 6 was moved twice and keeps its last value, -0.5.
    const float stored[] = {panel->brightnessValue, panel->exposureValue,   panel->contrastValue,
                            panel->vibrancyValue,   panel->saturationValue, panel->vignetteValue,
                            panel->blurValue};
    EXPECT_EQ(std::vector<float>(std::begin(stored), std::end(stored)),
              (std::vector<float>{0.3f, -0.2f, 0, 0.1f, 0, 0, -0.5f}));
    // Tapping each option in turn loads its stored value into the slider, and none of these taps
    // is reported.
    for (int number = 0; number < SCBAdjustmentsView::kOptionCount; ++number) {
        tapOption(number);
        EXPECT_FLOAT_EQ(slider(), stored[number]) << number;
    }
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST_F(AdjustmentsPanel, SelectionMovesToTheTappedOption) {
    tapOption(4);
    for (int number = 0; number < SCBAdjustmentsView::kOptionCount; ++number) {
        SCOPED_TRACE(number);
        const bool selected = number == 4;
        EXPECT_EQ(option(number).isSelected(), selected);
        // Selected and unselected buttons swap the same two colours between background and title.
        EXPECT_EQ(option(number).backgroundColor(),
                  SCBUIManager::colorWithType(selected ? SCBColorType::DarkSlate : SCBColorType::White));
        EXPECT_EQ(option(number).currentTitleColor(),
                  SCBUIManager::colorWithType(selected ? SCBColorType::White : SCBColorType::DarkSlate));
    }
    EXPECT_EQ(panel->selectedOption, 4);
}

TEST_F(AdjustmentsPanel, SettersMoveNothingUntilTheOptionIsTappedAgain) {
    // The editor restoring a project: seven values, then the slider at the brightness value.
    panel->brightnessValue = 0.25f;
    panel->contrastValue = -0.4f;
    // Writing a stored value leaves the slider alone even though brightness is the selected
    // option.
    EXPECT_FLOAT_EQ(slider(), 0) << "a setter on the selected option leaves the slider";
    // Moves only the slider and does not report.
    panel->setIntensitySliderValue(0.25);
    EXPECT_FLOAT_EQ(slider(), 0.25f);
    panel->brightnessValue = 0.1f;
    EXPECT_FLOAT_EQ(slider(), 0.25f);
    tapOption(0); // a re-tap of the selected option loads its value
    EXPECT_FLOAT_EQ(slider(), 0.1f);
    // CONTRAST loads the -0.4 written above, not the slider's current value.
    tapOption(2);
    EXPECT_FLOAT_EQ(slider(), -0.4f);
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST(AdjustmentsPanelLayout, OptionsRowAndSliderFollowTheConstraintTable) {
    for (double width : {375.0, 768.0}) {
        SCOPED_TRACE(width);
        panels_testing::PanelHost host;
        auto panel = std::make_shared<SCBAdjustmentsView>();
        host.show(panel, {width, 115});
        panels_testing::expectFrames(
            *panel, {
                        {"row", panel->optionsScrollView.get(), {0, 10, width, 45}},
                        {"slider", panel->intensitySlider.get(), {(width - 300) / 2, 55, 300, 60}},
                    });
        // The buttons sit in the row's content: their own widths, 10 apart and 10 from the ends;
        // the content is as high as they are.
        double x = 10;
        // All buttons are expected at the first button's height, which must be non-zero for the
        // content-size check to mean anything.
        const double height = panel->optionButtons.front()->frame().height();
        EXPECT_GT(height, 0);
        std::vector<panels_testing::FrameCase> buttons;
        for (const auto& button : panel->optionButtons) {
            // Each button is its title's text width plus 15, with no title insets adding to it.
            const double w = button->textWidth() + 15;
            EXPECT_EQ(button->titleEdgeInsets(), gfx::EdgeInsets(0, 0, 0, 0));
            buttons.push_back({*button->currentTitle(), button.get(), {x, 0, w, height}});
            // After the loop x is the last button's right edge plus 10, which is the expected
            // content width.
            x += w + 10;
        }
        panels_testing::expectFrames(*panel->optionsScrollView, buttons);
        EXPECT_NEAR(panel->optionsScrollView->contentSize().width, x, 1e-6);
        EXPECT_NEAR(panel->optionsScrollView->contentSize().height, height, 1e-6);
    }
}

TEST(AdjustmentsPanelLayout, Screenshots) {
    panels_testing::PanelHost host;
    auto source = std::make_shared<SCBBackgroundImageOptionsView>();
    host.show(source);
    host.screenshot("panels-background-source");
    // The source panel is removed before the adjustments panel is shown, so the second screenshot
    // holds only that panel.
    source->removeFromSuperview();
    auto adjustments = std::make_shared<SCBAdjustmentsView>();
    host.show(adjustments);
    adjustments->setIntensitySliderValue(0.2);
    host.screenshot("panels-adjustments");
}

} // namespace
