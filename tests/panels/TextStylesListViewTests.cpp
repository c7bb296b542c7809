// The STYLES panel: the strip, taps reported before anything changes, the strip sliding to show
// the next style, and the two hints with their counters, timing and clean-up.

#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "panels/SCBTextStylesListView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TouchRouter.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

namespace {

using panels_testing::Call;
using panels_testing::Calls;
using panels_testing::describe;

// Logs the tapped style's name with the name the panel holds as selected at the moment of the
// call. When the two differ, the report came before the selection changed.
class Recorder : public SCBTextStylesListViewDelegate {
public:
    panels_testing::CallLog log;
    void textStylesListViewSelectedTextStyle(SCBTextStylesListView& view,
                                             const SCBSlabTextStylePtr& style) override {
        log.record("textStylesListView:selectedTextStyle:", style->name,
                   "selected " + view.selectedTextStyle->name);
    }
};

class TextStylesListTest : public ::testing::Test {
protected:
    panels_testing::PanelHost host;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // The delegate is attached before show. The strip is left where creation put it, past its end.
    std::shared_ptr<SCBTextStylesListView> makePanel() {
        auto panel = SCBTextStylesListView::create();
        panel->delegate = recorder;
        host.show(panel);
        return panel;
    }
    // An editor opening: the panel is made, shown and its strip slides back to the start.
    std::shared_ptr<SCBTextStylesListView> openEditor() {
        auto panel = makePanel();
        // The slide back ends 1.5 s after animateTextStyles, which is when the first-use hint may
        // start. Callers continue from that moment.
        panel->animateTextStyles();
        host.advance(1.5);
        return panel;
    }
    // A touch down and up in the middle of the button, with no time passing.
    void tapNow(const ui::View& button) {
        // (55, 57) is the middle of a 110 x 115 button. Down and up happen at the same instant, so
        // hint timings are measured from the tap.
        const gfx::Point at = host.onScreen(button, {55, 57});
        host.router().touchDown(90, at);
        host.router().touchUp(90, at);
    }
    // Reads a hint counter from the host's defaults, which start fresh in each test.
    int64_t counter(const char* key) { return host.defaults().integerForKey(key); }
};

TEST_F(TextStylesListTest, StripStartsPastItsEndAndSlidesBackBeforeTheFirstUseHint) {
    auto panel = makePanel();
    const size_t n = panel->textStyles.size();
    ASSERT_GT(n, 10u);
    EXPECT_EQ(panel->textStyles, SCBTextStylesListView::sharedTextStyles());
    // The strip starts scrolled by its whole content width, 110 points per style. No button is in
    // view until the slide back.
    EXPECT_EQ(panel->textStylesScrollView->contentOffset(), (gfx::Point{110.0 * double(n), 0}));
    EXPECT_EQ(panel->textStylesScrollView->contentSize(), (gfx::Size{110.0 * double(n), 115}));
    EXPECT_EQ(panel->textStylesScrollView->frame(), (gfx::Rect{0, 0, 375, 115}));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(panel->styleButtons()[i]->frame(), (gfx::Rect{110.0 * double(i), 0, 110, 115}));
        // Only the first style's button starts selected, and every button has a selected-state
        // image.
        EXPECT_EQ(panel->styleButtons()[i]->isSelected(), i == 0);
        ASSERT_NE(panel->styleButtons()[i]->imageForState(ui::ControlState::Selected), nullptr) << i;
    }
    EXPECT_EQ(panel->selectedTextStyle, panel->textStyles[0]);

    panel->animateTextStyles();
    // At 1.49 s nothing has started. At 1.5 s the strip is back at 0 and the first-use hint begins
    // on button 0.
    host.advance(1.49);
    EXPECT_FALSE(panel->isNotificationInProgress);
    host.advance(0.01);
    EXPECT_EQ(panel->textStylesScrollView->contentOffset(), (gfx::Point{0, 0}));
    EXPECT_TRUE(panel->isNotificationInProgress);
    EXPECT_EQ(panel->selectedTextStyleButton, panel->styleButtons()[0]);
    EXPECT_EQ(panel->textStyleNotifierLabel->text(), "Tap here to\nget a new style");
    host.advance(0.3 + 0.6); // grown, in its second bounce
    // (55, -20) lies above the middle of the first button, in the room the host keeps over the
    // panel's top edge.
    EXPECT_EQ(panel->textStyleNotifierView->center(), (gfx::Point{55, -20}));
    EXPECT_EQ(panel->textStyleNotifierView->alpha(), 1);
    host.screenshot("panels-style-list-first-use-hint");
    // Neither the slide back nor the hint reports to the delegate.
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST_F(TextStylesListTest, FirstUseHintOnTheFirstThreeOpeningsOnly) {
    // Each opening is a new panel on the same host, so the counter carries over. It reads 2 after
    // the first hint and stops at 4, after which no hint is shown.
    for (int opening = 1; opening <= 4; ++opening) {
        auto panel = openEditor();
        EXPECT_EQ(panel->isNotificationInProgress, opening <= 3) << "opening " << opening;
        EXPECT_EQ(counter("numberOfTimeFirstUseNotified"), std::min(opening + 1, 4));
        // A first-use hint lasts 3.2 s: grow 0.3, four bounces of 0.6, collapse 0.5.
        if (opening <= 3) {
            // Checked on both sides of 3.2 s. The bubble ends faded but still in its place above
            // the button.
            host.advance(3.19);
            EXPECT_TRUE(panel->isNotificationInProgress);
            host.advance(0.02);
            EXPECT_FALSE(panel->isNotificationInProgress);
            EXPECT_EQ(panel->textStyleNotifierView->alpha(), 0);
            EXPECT_EQ(panel->textStyleNotifierView->center(), (gfx::Point{55, -20}));
        }
        panel->removeFromSuperview();
    }
}

TEST_F(TextStylesListTest, TapAgainHintAfterTheFirstFiveFreeTapsOnly) {
    // A first-use counter of 4 suppresses that hint, leaving only the tap-again hint under test.
    host.defaults().setInteger(4, "numberOfTimeFirstUseNotified"); // no first-use hint
    auto panel = openEditor();
    EXPECT_FALSE(panel->isNotificationInProgress);
    Calls expected;
    for (int tap = 1; tap <= 6; ++tap) {
        const auto& button = panel->styleButtons()[1];
        tapNow(*button);
        // Only the first tap finds style 0 still selected at the report. Later taps hit the
        // already selected style 1, and they are still reported.
        expected.push_back({"textStylesListView:selectedTextStyle:", panel->textStyles[1]->name,
                            "selected " + panel->textStyles[tap == 1 ? 0 : 1]->name});
        EXPECT_EQ(panel->isNotificationInProgress, tap <= 5) << "tap " << tap;
        // The tap-again counter reads 2 after the first tap and reaches 6 after the fifth. At 6,
        // the sixth tap shows no hint.
        EXPECT_EQ(counter("numberOfTimeNotified"), std::min(tap + 1, 6));
        // The bubble stays invisible through the 0.1 s wait after the tap and is fully visible
        // just after it.
        host.advance(0.099);
        EXPECT_EQ(panel->textStyleNotifierView->alpha(), 0) << "tap " << tap;
        host.advance(0.002);
        EXPECT_EQ(panel->textStyleNotifierView->alpha(), tap <= 5 ? 1 : 0) << "tap " << tap;
        // A tap-again hint lasts 2.7 s from the tap: wait 0.1, grow 0.3, three bounces, collapse.
        if (tap <= 5) {
            EXPECT_EQ(panel->textStyleNotifierLabel->text(), "Tap again to\nget a new style");
            // 0.101 + 2.598 lands just before 2.7 s from the tap, and 0.002 more lands just after.
            host.advance(2.598);
            EXPECT_TRUE(panel->isNotificationInProgress);
            host.advance(0.002);
            EXPECT_FALSE(panel->isNotificationInProgress);
        }
    }
    EXPECT_EQ(recorder->log.calls, expected);
}

TEST_F(TextStylesListTest, TapDuringAHintIsReportedButShowsNoHint) {
    auto panel = openEditor(); // first-use hint running
    // Tapped while the first-use hint runs. The tap is reported with style 0 still selected, and
    // then the selection moves to style 2.
    tapNow(*panel->styleButtons()[2]);
    EXPECT_EQ(recorder->log.take(),
              (Calls{{"textStylesListView:selectedTextStyle:", panel->textStyles[2]->name,
                      "selected " + panel->textStyles[0]->name}}));
    EXPECT_EQ(panel->selectedTextStyle, panel->textStyles[2]);
    EXPECT_TRUE(panel->styleButtons()[2]->isSelected());
    EXPECT_FALSE(panel->styleButtons()[0]->isSelected());
    EXPECT_EQ(counter("numberOfTimeNotified"), 1); // created, not counted
    // No tap-again timer is scheduled, and the bubble keeps the first-use text.
    EXPECT_EQ(panel->textStyleNotifierLabel->text(), "Tap here to\nget a new style");
    EXPECT_EQ(panel->notificationTimer, nullptr);
    // The selected style tapped again is reported the same way.
    host.advance(3.3);
    // 3.3 s is past the first-use hint's end. This tap on the already selected style therefore
    // starts a tap-again hint and raises the counter to 2.
    tapNow(*panel->styleButtons()[2]);
    EXPECT_EQ(recorder->log.take(),
              (Calls{{"textStylesListView:selectedTextStyle:", panel->textStyles[2]->name,
                      "selected " + panel->textStyles[2]->name}}));
    EXPECT_EQ(counter("numberOfTimeNotified"), 2);
    // And a tap-again hint in progress keeps the first-use hint away.
    host.advance(0.2);
    // Called 0.2 s into the tap-again hint. It leaves the first-use counter at 2 and does not move
    // the hint's button back to button 0.
    panel->showFirstUseNotification();
    EXPECT_EQ(counter("numberOfTimeFirstUseNotified"), 2);
    EXPECT_EQ(panel->selectedTextStyleButton, panel->styleButtons()[2]);
}

TEST_F(TextStylesListTest, SlidingTapPointsTheHintAtTheButtonWhereItEnds) {
    host.defaults().setInteger(4, "numberOfTimeFirstUseNotified");
    auto panel = openEditor();
    auto& strip = *panel->textStylesScrollView;
    strip.setContentOffset({20, 0});
    tapNow(*panel->styleButtons()[2]); // left edge at 200: slides to 188
    host.advance(0.1 + 0.3);
    // After the 0.1 s wait and the 0.3 s slide, the offset is 20 + 200 - 188 = 32. The bubble
    // stands over the middle of the button at its new place, 188 + 55.
    EXPECT_EQ(strip.contentOffset(), (gfx::Point{32, 0}));
    EXPECT_EQ(panel->textStyleNotifierView->center(), (gfx::Point{188 + 55, -20}));
    host.screenshot("panels-style-list-tap-again-hint");
    // A drag on the strip fades the bubble but the hint runs to its end.
    host.fingers().drag(host.onScreen(strip, {300, 60}), host.onScreen(strip, {200, 60}));
    host.advance(0.5);
    EXPECT_EQ(panel->textStyleNotifierView->alpha(), 0);
    EXPECT_TRUE(panel->isNotificationInProgress);
    // The bounce animation stays attached under "textStyleButtonTapped" even though the bubble has
    // faded.
    ASSERT_NE(panel->bounceAnimation(), nullptr);
    EXPECT_EQ(panel->textStyleNotifierView->layer()->animationForKey("textStyleButtonTapped"),
              panel->bounceAnimation());
    // Once past the hint's 2.7 s end, the panel drops its bounce animation.
    host.advance(2.7);
    EXPECT_FALSE(panel->isNotificationInProgress);
    EXPECT_EQ(panel->bounceAnimation(), nullptr);
}

TEST_F(TextStylesListTest, NothingRunsOnAPanelDestroyedMidTimerOrMidBounce) {
    {
        // First case: the panel is removed 2.5 s after opening, while the first-use bubble
        // bounces, and destroyed at the end of the block. The 4 s that follow let any pending step
        // come due.
        auto panel = openEditor();
        host.advance(1.0); // bouncing
        panel->removeFromSuperview();
    }
    host.advance(4);
    // Later openings skip the first-use hint, so only the tap-again timer is pending.
    host.defaults().setInteger(4, "numberOfTimeFirstUseNotified");
    {
        auto panel = openEditor();
        tapNow(*panel->styleButtons()[1]);
        // Second case: the panel is destroyed while the 0.1 s timer is still valid.
        ASSERT_TRUE(panel->notificationTimer && panel->notificationTimer->isValid());
        panel->removeFromSuperview();
    }
    host.advance(4);
    {
        auto panel = openEditor();
        tapNow(*panel->styleButtons()[1]);
        auto timer = panel->notificationTimer;
        // Third case: removeObservers invalidates the pending timer. 0.2 s later, past the 0.1 s
        // wait, the bubble has never appeared.
        panel->removeObservers();
        EXPECT_FALSE(timer->isValid());
        host.advance(0.2);
        EXPECT_EQ(panel->textStyleNotifierView->alpha(), 0);
    }
}

TEST_F(TextStylesListTest, SelectingFromCodeReportsNothing) {
    auto panel = openEditor();
    const auto& styles = panel->textStyles;
    panel->selectTextStyle(styles[7]);
    EXPECT_EQ(panel->selectedTextStyle, styles[7]);
    EXPECT_TRUE(panel->styleButtons()[7]->isSelected());
    host.advance(0.5);
    const double offset = panel->textStylesScrollView->contentOffset().x;
    // Button 7's right edge, 8 x 110 = 880, meets the strip's right edge: 880 - 375 = 505.
    EXPECT_EQ(offset, 7 * 110 + 110 - 375); // scrolled just far enough to show it
    // A style that is not one of the table's own objects changes nothing, whatever its name.
    auto foreign = std::make_shared<SCBSlabTextStyle>(static_cast<const SCBSlabTextStyleValues&>(*styles[3]));
    panel->selectTextStyle(foreign);
    panel->selectTextStyle(nullptr);
    EXPECT_EQ(panel->selectedTextStyle, styles[7]);
    EXPECT_TRUE(panel->styleButtons()[7]->isSelected());
    // selectTextStyleWithIndex selects the new button and deselects the old one, but it does not
    // scroll. Button 2, at 220 to 330, stays out of view at offset 505.
    panel->selectTextStyleWithIndex(2);
    EXPECT_EQ(panel->selectedTextStyle, styles[2]);
    EXPECT_FALSE(panel->styleButtons()[7]->isSelected());
    host.advance(0.5);
    EXPECT_EQ(panel->textStylesScrollView->contentOffset().x, offset); // no scrolling
    // Neither way of selecting from code reports to the delegate.
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST_F(TextStylesListTest, EmptyStyleTableShowsNoHint) {
    // An empty style table is passed through the catalogue argument.
    auto panel = SCBTextStylesListView::create([] { return std::vector<SCBSlabTextStylePtr>{}; });
    host.show(panel);
    panel->animateTextStyles();
    host.advance(2);
    // With no styles, nothing is selected and no hint follows the 1.5 s slide.
    EXPECT_FALSE(panel->isNotificationInProgress);
    EXPECT_EQ(panel->selectedTextStyle, nullptr);
    EXPECT_EQ(panel->textStylesScrollView->contentSize(), (gfx::Size{0, 115}));
}

TEST_F(TextStylesListTest, NewStylesCarryTheirLabel) {
    // Two styles come from the catalogue argument, and only the one marked isNew gets a badge.
    auto plain = std::make_shared<SCBSlabTextStyle>(SCBSlabTextStyleValues{.name = "Plain"});
    auto fresh = std::make_shared<SCBSlabTextStyle>(SCBSlabTextStyleValues{.name = "Fresh", .isNew = true});
    auto panel = SCBTextStylesListView::create([&] {
        return std::vector<SCBSlabTextStylePtr>{plain, fresh};
    });
    host.show(panel);
    // A style without isNew has no badge object at all.
    EXPECT_EQ(panel->styleButtons()[0]->newLabel(), nullptr);
    const auto& label = panel->styleButtons()[1]->newLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), (gfx::Rect{40, 3, 25, 15}));
    EXPECT_EQ(label->text(), "NEW!");
    EXPECT_EQ(label->font()->pointSize(), 10);
    EXPECT_EQ(label->alpha(), 0.9);
    // Without a preview picture the button still works.
    EXPECT_EQ(panel->styleButtons()[1]->imageForState(ui::ControlState::Normal), nullptr);
    // Two buttons of 110 points each.
    EXPECT_EQ(panel->textStylesScrollView->contentSize().width, 220);
}

} // namespace
