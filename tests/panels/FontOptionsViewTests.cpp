// The watermark font strip and its SHADOW slider: tags that count the unnamed fonts, titles in
// their own fonts, the row's geometry, and the live and final values of the slider, a cancelled
// drag included.

#include "content/SCBFont.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBUIManager.h"
#include "panels/SCBFontOptionsView.h"
#include "platform/text/Font.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using panels_testing::Call;
using panels_testing::Calls;
using panels_testing::describe;

// Builds a font record. A name of nullopt makes an unnamed record, and size sets the listing size,
// 20 unless given.
SCBFontPtr font(std::optional<std::string> name, std::string postScriptName, int size = 20) {
    auto record = std::make_shared<SCBFont>();
    record->name = std::move(name);
    record->postScriptName = std::move(postScriptName);
    record->defaultListingSize = size;
    return record;
}

// Named records between unnamed ones, and one whose font the registry does not know.
std::vector<SCBFontPtr> interleaved() {
    // Indices 0 to 5. The named records stand at 1 (Bebas), 4 (Lobster at 24) and 5 (Mystery,
    // whose font the registry lacks), and these are the tags the test expects.
    return {font(std::nullopt, "Bebas"),       font("Bebas", "Bebas"),
            font(std::nullopt, "Kristi"),      font(std::nullopt, "Edo"),
            font("Lobster", "Lobster1.4", 24), font("Mystery", "NoSuchFont-Regular")};
}

// Logs the reported font's name, or "(unnamed)" if it has none. It logs no panel state, so the
// expected calls have two fields.
struct Recorder : SCBFontOptionsViewDelegate {
    panels_testing::CallLog log;
    void fontOptionsViewSelectedFont(SCBFontOptionsView&, const SCBFontPtr& font) override {
        log.record("fontOptionsView:selectedFont:", font->name.value_or("(unnamed)"));
    }
    void fontOptionsViewChangedShadowOpacity(SCBFontOptionsView&, double opacity) override {
        log.record("fontOptionsView:changedShadowOpacity:", describe(opacity));
    }
    void fontOptionsViewDidFinishChangingShadowOpacity(SCBFontOptionsView&, double opacity) override {
        log.record("fontOptionsView:didFinishChangingShadowOpacity:", describe(opacity));
    }
};

class FontsPanel : public ::testing::Test {
protected:
    panels_testing::PanelHost host;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SCBFontOptionsViewPtr panel;

    // The panel gets a source that returns a copy of the given list. The delegate is set before
    // show.
    void build(std::vector<SCBFontPtr> fonts) {
        panel = SCBFontOptionsView::create([fonts] { return fonts; });
        panel->delegate = recorder;
        host.show(panel);
    }
    // The slider's thumb centre for a value, in the slider's coordinates.
    gfx::Point thumbAt(float value) {
        ui::Slider& slider = *panel->shadowSlider;
        // The track comes from the slider's bounds, and the thumb rectangle for the value is
        // placed on that track. Touching its centre starts a drag on the thumb itself.
        const gfx::Rect track = slider.trackRectForBounds(slider.bounds());
        return slider.thumbRectForBounds(slider.bounds(), track, value).center();
    }
};

TEST_F(FontsPanel, UnnamedFontsAreSkippedButCountedInTheTags) {
    build(interleaved());
    const auto buttons = panel->fontButtons();
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<int> tags;
    // The first button starts 10 from the left end. Each later one starts 10 past the previous
    // button's right edge.
    double x = 10;
    for (const auto& button : buttons) {
        tags.push_back(button->tag());
        // Each its own width, 10 apart and 10 from the ends, 50 high in the middle of the 70-point strip.
        EXPECT_NEAR(button->frame().x(), x, 1e-6);
        // A button is as wide as its title text plus 30.
        EXPECT_NEAR(button->frame().width(), button->textWidth() + 30, 1e-6);
        EXPECT_NEAR(button->frame().y(), 10, 1e-6);
        EXPECT_EQ(button->frame().height(), 50);
        x += button->frame().width() + 10;
    }
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 5}));
    // After the loop x is the last button's right edge plus 10, so the content width includes the
    // margin at the right end.
    EXPECT_NEAR(panel->fontsScrollView->contentSize().width, x, 1e-6);
    // Titles in their own font at the listing size; the application font when the registry has none.
    EXPECT_EQ(buttons[0]->titleLabel()->font()->postScriptName(), "Bebas");
    EXPECT_EQ(buttons[1]->titleLabel()->font()->postScriptName(), "Lobster1.4");
    EXPECT_EQ(buttons[1]->titleLabel()->font()->pointSize(), 24);
    // Mystery names a font the registry does not have, so its title uses the application font at
    // its listing size of 20.
    EXPECT_EQ(buttons[2]->titleLabel()->font()->postScriptName(),
              SCBUIManager::fontWithSize(20)->postScriptName());
    // The shadow row is the centred 300-wide column ((375 − 300) / 2 = 37.5), placed just below
    // the 70-high strip.
    EXPECT_EQ(panel->shadowOptionsView->frame(), (gfx::Rect{37.5, 70, 300, 42}));

    // A tap reports the record at the tag, not at the button's place among the named ones.
    host.tap(*buttons[1]);
    // Tapping the selected button again still reports, so repeated taps are not dropped.
    host.tap(*buttons[2]);
    host.tap(*buttons[2]);
    EXPECT_EQ(recorder->log.take(), (Calls{{"fontOptionsView:selectedFont:", "Lobster"},
                                           {"fontOptionsView:selectedFont:", "Mystery"},
                                           {"fontOptionsView:selectedFont:", "Mystery"}}));
    // Selection moves to the last tapped button, whose title turns red. The others go back to dark
    // slate.
    EXPECT_FALSE(buttons[1]->isSelected());
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_EQ(buttons[2]->currentTitleColor(), SCBUIManager::colorWithType(SCBColorType::Red));
    EXPECT_EQ(buttons[1]->currentTitleColor(), SCBUIManager::colorWithType(SCBColorType::DarkSlate));
}

// The shipped catalogue gives 23 buttons. Each title uses the PostScript font of the record at the
// button's tag.
TEST_F(FontsPanel, TheCatalogueFontsEachInItsOwnFace) {
    panel = SCBFontOptionsView::create();
    panel->delegate = recorder;
    host.show(panel);
    const auto buttons = panel->fontButtons();
    ASSERT_EQ(buttons.size(), 23u);
    for (const auto& button : buttons)
        EXPECT_EQ(button->titleLabel()->font()->postScriptName(),
                  *panel->fonts[size_t(button->tag())]->postScriptName)
            << *button->currentTitle();
    host.tap(*buttons[1]);
    // Only the tap appears in the log, so setShadowOpacity, called between the tap and the
    // screenshot, reports nothing.
    panel->setShadowOpacity(0.35);
    host.advance(0.5);
    EXPECT_EQ(recorder->log.take(),
              (Calls{{"fontOptionsView:selectedFont:", *panel->fonts[size_t(buttons[1]->tag())]->name}}));
    host.screenshot("panels-fonts");
}

// A six-step drag from value 0 to 0.6 gives at least two live changedShadowOpacity reports. One
// didFinishChangingShadowOpacity with 0.6 comes last.
TEST_F(FontsPanel, ADragGivesLiveValuesAndOneFinalValue) {
    build(interleaved());
    ui::Slider& slider = *panel->shadowSlider;
    host.fingers().drag(host.onScreen(slider, thumbAt(0)), host.onScreen(slider, thumbAt(0.6f)), 6);
    Calls calls = recorder->log.take();
    ASSERT_GE(calls.size(), 3u);
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i].message, "fontOptionsView:changedShadowOpacity:");
    EXPECT_EQ(calls.back(), (Call{"fontOptionsView:didFinishChangingShadowOpacity:", "0.6"}));
    // The tolerance allows for the slider holding its value as a float.
    EXPECT_NEAR(slider.value(), 0.6, 1e-4);
}

// Touch 7 goes down on the thumb at 0, which reports nothing. Two moves report 0.2 and 0.4. The
// cancel then finishes with 0.4, the last value reached, and the slider does not fall back to 0.
TEST_F(FontsPanel, ACancelledDragFinishesWithTheValueItReached) {
    build(interleaved());
    ui::Slider& slider = *panel->shadowSlider;
    ui::TouchRouter& router = host.router();
    router.touchDown(7, host.onScreen(slider, thumbAt(0)));
    host.advance(0.016);
    router.touchMove(7, host.onScreen(slider, thumbAt(0.2f)));
    host.advance(0.016);
    router.touchMove(7, host.onScreen(slider, thumbAt(0.4f)));
    // The cancel follows the last move with no time passing, yet the 0.4 move is still reported
    // before the finish.
    router.touchCancel(7);
    EXPECT_EQ(recorder->log.take(), (Calls{{"fontOptionsView:changedShadowOpacity:", "0.2"},
                                           {"fontOptionsView:changedShadowOpacity:", "0.4"},
                                           {"fontOptionsView:didFinishChangingShadowOpacity:", "0.4"}}));
}

// The editor's setter stores 0.35 as a float and reports nothing.
TEST_F(FontsPanel, TheEditorSetsTheSliderSilently) {
    build(interleaved());
    panel->setShadowOpacity(0.35);
    EXPECT_EQ(panel->shadowSlider->value(), 0.35f);
    EXPECT_TRUE(recorder->log.calls.empty());
}

// Records with no names give no buttons, but the panel still keeps both records. The shadow row
// stays at y 70, so the strip's height does not depend on how many buttons it holds.
TEST_F(FontsPanel, AListWithoutANamedFontLeavesTheStripEmpty) {
    build({font(std::nullopt, "Bebas"), font(std::nullopt, "Edo")});
    EXPECT_TRUE(panel->fontButtons().empty());
    EXPECT_EQ(panel->fonts.size(), 2u);
    EXPECT_EQ(panel->shadowOptionsView->frame().y(), 70);
}

} // namespace
