// The COLOR panel: the row in its two configurations, the dice entry drawing new colours, the
// random entries' ranges, the slider's reports by touch phase and hiding the row.

#include "foundation/SCBColorButton.h"
#include "foundation/SCBLabel.h"
#include "panels/SCBColorSettingsView.h"
#include "platform/core/Random.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelHarness.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

namespace {

using panels_testing::Call;
using panels_testing::Calls;
using panels_testing::describe;
using Entry = SCBColorSettingsView::ColorEntry;

// Single-colour entries, used alone and combined in the test palette.
const gfx::Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};

// Colour picks are logged with the slider's value as the third field, which is why they appear
// with "1" at the default opacity.
class Recorder : public SCBColorSettingsViewDelegate {
public:
    panels_testing::CallLog log;
    void colorSettingsViewSelectedSpectrum(SCBColorSettingsView&) override {
        log.record("colorSettingsViewSelectedSpectrum:");
    }
    void colorSettingsViewSelectedColor(SCBColorSettingsView& view,
                                        const std::vector<gfx::Color>& colors) override {
        log.record("colorSettingsView:selectedColor:", describe(colors),
                   describe(view.opacitySlider->value()));
    }
    void colorSettingsViewChangedOpacity(SCBColorSettingsView&, double opacity) override {
        log.record("colorSettingsView:changedOpacity:", describe(opacity));
    }
    void colorSettingsViewDidFinishChangingOpacity(SCBColorSettingsView&, double opacity) override {
        log.record("colorSettingsView:didFinishChangingOpacity:", describe(opacity));
    }
};

class ColorSettingsTest : public ::testing::Test {
protected:
    panels_testing::PanelHost host;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    // Five entries, two of them with more than one colour, so each configuration's filtering can
    // be seen.
    const std::vector<Entry> palette{{red}, {green, blue}, {blue}, {red, green, blue}, {white}};

    // The scripted source feeds the panel's random draws; the destructor uninstalls it so no later
    // test draws from it.
    ColorSettingsTest() { core::RandomSource::install(random); }
    ~ColorSettingsTest() override { core::RandomSource::install(nullptr); }

    std::shared_ptr<SCBColorSettingsView> makePanel(bool multi, bool spectrum) {
        auto panel = SCBColorSettingsView::create(multi, spectrum, [this] { return palette; });
        panel->delegate = recorder;
        host.show(panel);
        return panel;
    }
    struct Slot {
        double x;
        int tag; // -1 for the spectrum button
        bool dice;
        bool operator==(const Slot&) const = default;
    };
    // Collects the colour buttons and the spectrum button in subview order, skipping anything else
    // in the scroll view; each must be 45 × 45.
    static std::vector<Slot> row(const SCBColorSettingsView& panel) {
        std::vector<Slot> slots;
        for (const auto& view : panel.colorButtonsScrollView->subviews()) {
            auto swatch = std::dynamic_pointer_cast<SCBColorButton>(view);
            if (!swatch && view != panel.spectrumButton()) continue;
            EXPECT_EQ(view->frame().size, (gfx::Size{45, 45}));
            bool dice = false;
            if (swatch)
                for (const auto& sub : swatch->subviews())
                    if (auto image = std::dynamic_pointer_cast<ui::ImageView>(sub);
                        image && image->image() && sub->frame() == gfx::Rect{12, 12, 21, 21})
                        dice = !image->isUserInteractionEnabled();
            slots.push_back({view->frame().x(), swatch ? swatch->tag() : -1, dice});
        }
        return slots;
    }
};

TEST_F(ColorSettingsTest, RowsOfBothConfigurations) {
    auto text = makePanel(true, true);
    // Spectrum button first, the five palette entries with tags 0 to 4, then the dice with tag 5,
    // each 45 points further along.
    EXPECT_EQ(row(*text), (std::vector<Slot>{{0, -1, false},
                                             {45, 0, false},
                                             {90, 1, false},
                                             {135, 2, false},
                                             {180, 3, false},
                                             {225, 4, false},
                                             {270, 5, true}}));
    EXPECT_EQ(text->colorButtonsScrollView->contentSize(), (gfx::Size{45.0 * (5 + 2), 45}));
    // Five palette entries plus the dice's random entry.
    EXPECT_EQ(text->colors.size(), 6u);
    host.screenshot("panels-color-settings-text");
    text->removeFromSuperview();

    auto watermark = makePanel(false, false);
    // Only the one-colour entries get buttons, keeping their palette index as tag; there is no
    // spectrum button and no dice.
    EXPECT_EQ(row(*watermark), (std::vector<Slot>{{0, 0, false}, {45, 2, false}, {90, 4, false}}));
    EXPECT_EQ(watermark->colorButtonsScrollView->contentSize(), (gfx::Size{135, 45}));
    // Although two entries have no button, `colors` holds the whole palette.
    EXPECT_EQ(watermark->colors, palette);
    host.screenshot("panels-color-settings-watermark");
    watermark->removeFromSuperview();

    // The catalogue's own palette: 106 entries in their fixed order.
    auto real = SCBColorSettingsView::create(true, true);
    // 106 entries plus the spectrum button and the dice: 108 slots of 45 points.
    EXPECT_EQ(real->colorButtonsScrollView->contentSize().width, 45.0 * (106 + 2));
    // The last entry is the dice's random one, so it is left out before comparing.
    EXPECT_EQ(std::vector<Entry>(real->colors.begin(), real->colors.end() - 1),
              SCBContentManager::getTextColors());
}

TEST_F(ColorSettingsTest, EmptyPaletteLeavesTheSpectrumButtonAndTheDice) {
    auto text = SCBColorSettingsView::create(true, true, [] { return std::vector<Entry>{}; });
    text->delegate = recorder;
    host.show(text);
    // With nothing to show, the dice takes tag 0 and sits right after the spectrum button.
    EXPECT_EQ(row(*text), (std::vector<Slot>{{0, -1, false}, {45, 0, true}}));
    host.tap(*text->randomColorButton());
    EXPECT_EQ(recorder->log.calls.size(), 1u);
    EXPECT_EQ(row(*text).size(), 2u);
    auto watermark = SCBColorSettingsView::create(false, false, [] { return std::vector<Entry>{}; });
    EXPECT_TRUE(row(*watermark).empty());
    // No buttons, so no content width, but the row keeps its 45-point height.
    EXPECT_EQ(watermark->colorButtonsScrollView->contentSize(), (gfx::Size{0, 45}));
}

TEST_F(ColorSettingsTest, DiceSwatchReportsItsColoursThenDrawsNewOnes) {
    auto panel = makePanel(true, true);
    const Entry first = panel->colors.back();
    // A scripted count of 1 gives four colours, as asserted below; the twelve words are three per
    // colour.
    random->script = {1};
    random->words = {0x80, 0x40, 0x20, 0x10, 0x7F, 0x7F, 0xFF, 0, 0x7F, 0x01, 0x02, 0x03};
    auto dice = panel->randomColorButton();
    host.tap(*dice);
    // After the pop the dice button is a new view, holding the newly drawn entry.
    host.advance(0.3); // the pop is over
    const Entry second = panel->colors.back();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NE(panel->randomColorButton(), dice);
    EXPECT_EQ(row(*panel).back(), (Slot{270, 5, true}));
    EXPECT_EQ(row(*panel).size(), 7u);
    // Another swatch changes nothing in the row.
    host.tap(*panel->colorButtonsScrollView->subviews()[2]);
    host.tap(*panel->spectrumButton());
    host.tap(*panel->randomColorButton());
    host.advance(0.3);
    // Each dice tap reports the entry shown before it draws a new one: first, then second.
    EXPECT_EQ(recorder->log.calls,
              (Calls{{"colorSettingsView:selectedColor:", describe(first), "1"},
                     {"colorSettingsView:selectedColor:", describe(Entry{green, blue}), "1"},
                     {"colorSettingsViewSelectedSpectrum:", "", ""},
                     {"colorSettingsView:selectedColor:", describe(second), "1"}}));
    EXPECT_EQ(row(*panel).back(), (Slot{270, 5, true}));
}

TEST_F(ColorSettingsTest, RandomEntriesStayInTheirRanges) {
    struct Case {
        std::uint32_t count;
        std::uint32_t word;
        size_t colors;
        gfx::HSB hsb;
    };
    const Case cases[] = {
        {0, 0, 3, {0, 0.5, 0.5, 1}},
        {2, 0xFFFFFFFF, 5, {255 / 256.0, 127 / 256.0 + 0.5, 127 / 256.0 + 0.5, 1}},
        {4, 0x180, 4, {128 / 256.0, 0.5, 0.5, 1}}, // only the low bits count
    };
    for (const auto& c : cases) {
        random->script = {c.count};
        random->words = std::deque<std::uint32_t>(3 * c.colors, c.word);
        random->bounds.clear();
        const Entry entry = SCBColorSettingsView::getRandomColor();
        // One bounded draw with bound 3, whatever the count.
        EXPECT_EQ(random->bounds, (std::vector<std::uint32_t>{3}));
        ASSERT_EQ(entry.size(), c.colors);
        const gfx::Color expected = gfx::Color::fromHSB(c.hsb);
        for (const auto& color : entry)
            EXPECT_EQ(describe(color), describe(expected));
        // Every scripted word is used: three per colour.
        EXPECT_TRUE(random->words.empty());
    }
}

TEST_F(ColorSettingsTest, SliderReportsByTouchPhase) {
    auto panel = makePanel(true, true);
    auto& slider = *panel->opacitySlider;
    // Opacity starts at 1, so the thumb starts at the right end of the track.
    EXPECT_EQ(slider.value(), 1);
    const gfx::Rect track = slider.trackRectForBounds(slider.bounds());
    auto thumbAt = [&](float value) {
        const gfx::Rect thumb = slider.thumbRectForBounds(slider.bounds(), track, value);
        return host.onScreen(slider, {thumb.midX(), thumb.midY()});
    };
    auto& router = host.router();
    const gfx::Point start = thumbAt(1);
    router.touchDown(1, start); // began: nothing
    // Dragging left by half the track moves the value to somewhere near 0.5, checked below to lie
    // between 0.3 and 0.7.
    router.touchMove(1, {start.x - track.width() / 2, start.y});
    const std::string half = describe(slider.value());
    router.touchUp(1, {start.x - track.width() / 2, start.y});
    host.advance(0.1);
    const gfx::Point middle = thumbAt(slider.value());
    router.touchDown(2, middle);
    router.touchMove(2, {middle.x - track.width() / 4, middle.y});
    const std::string quarter = describe(slider.value());
    router.touchCancel(2);  // cancelled: nothing
    panel->setOpacity(0.3); // from code: nothing
    EXPECT_FLOAT_EQ(slider.value(), 0.3f);
    // Moves report changedOpacity and a lift adds didFinishChangingOpacity; the cancelled drag
    // leaves only its move.
    EXPECT_EQ(recorder->log.calls, (Calls{{"colorSettingsView:changedOpacity:", half, ""},
                                          {"colorSettingsView:didFinishChangingOpacity:", half, ""},
                                          {"colorSettingsView:changedOpacity:", quarter, ""}}));
    EXPECT_GT(std::stod(half), 0.3);
    EXPECT_LT(std::stod(half), 0.7);
}

TEST_F(ColorSettingsTest, HidingTheRowMovesTheSliderUp) {
    auto panel = makePanel(false, false);
    const double sliderTop = panel->opacitySlider->frame().y();
    EXPECT_EQ(panel->colorButtonsScrollView->frame(), (gfx::Rect{0, 0, 375, 45}));
    EXPECT_EQ(sliderTop, 45);
    // The slider fills the 70 points below the 45-point row.
    EXPECT_EQ(panel->opacitySlider->frame().maxY(), 115);
    // The caption stands 10 points left of the slider, centred on it.
    const double captionWidth = panel->opacityLabel->textWidth() + 5;
    EXPECT_NEAR(panel->opacityLabel->frame().width(), captionWidth, 1e-9);
    EXPECT_EQ(panel->opacityLabel->frame().height(), 50);
    EXPECT_DOUBLE_EQ(panel->opacityLabel->frame().maxX(), panel->opacitySlider->frame().x() - 10);
    // The slider's centre sits half a caption width right of the panel's centre, which keeps
    // caption, 10-point gap and slider centred together.
    EXPECT_DOUBLE_EQ(panel->opacitySlider->center().x, 375 / 2.0 + captionWidth / 2);
    for (bool hides : {true, false, true, false}) {
        panel->setHidesColorsList(hides);
        host.layout();
        EXPECT_EQ(panel->colorButtonsScrollView->isHidden(), hides);
        // Hiding the row sets its height constraint to 0, so the slider moves up to y 0; showing
        // it again restores 45.
        EXPECT_EQ(panel->colorButtonsScrollViewHeightConstraint->constant(), hides ? 0 : 45);
        EXPECT_EQ(panel->opacitySlider->frame().y(), hides ? 0 : 45);
    }
}

} // namespace
