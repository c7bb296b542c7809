// The editor's menu controls: a section's tab bar and a main-menu button, shown on an offscreen
// screen and laid out by its constraint and layout passes.

#include "editor/SCBMainMenuButtonView.h"
#include "editor/SCBSubMenuBarView.h"

#include "foundation/SCBUIManager.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/host/OffscreenHost.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Titles of the text section's tabs, in item order; the item index is the position in this list.
const char* const kTextTitles[] = {"HISTORY", "STYLES", "COLOR", "SHADOW", "GRADIENT", "ERASER", "3D ROTATE"};

// HISTORY takes historyHidden, STYLES is always shown, and the other five take othersHidden.
std::vector<SCBSubMenuBarItemPtr> textItems(bool historyHidden, bool othersHidden) {
    std::vector<SCBSubMenuBarItemPtr> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(SCBSubMenuBarItem::itemWithTitle(kTextTitles[i], i == 0   ? historyHidden
                                                                         : i == 1 ? false
                                                                                  : othersHidden));
    return items;
}

// Measures a title in the manager's 15-point font; the layout tests add 5 to this to get a tab's
// width.
double titleWidth(const std::string& title) {
    return txt::measureLine(*SCBUIManager::fontWithSize(15), txt::toUtf16(title)).width;
}

// Records every index the bar reports, in order, repeats included.
struct Recorder : SCBSubMenuBarViewDelegate {
    std::vector<std::int64_t> indexes;
    void subMenuBarViewSelectedItemAtIndex(SCBSubMenuBarView&, std::int64_t index) override {
        indexes.push_back(index);
    }
};

class MenuControls : public ::testing::Test {
protected:
    // A manual clock, so animations move only when a test advances it.
    core::ManualClockScope clock;
    // A 375 x 200 offscreen screen at scale 2, so the bars are laid out at the 375-point width the
    // expected frames are worked for.
    host::OffscreenHost screen{[] {
        host::ScreenProfile profile;
        profile.size = {375, 200};
        profile.scale = 2;
        return profile;
    }()};
    ui::ViewControllerPtr controller = std::make_shared<ui::ViewController>();

    MenuControls() { screen.setRootViewController(controller); }
    // Detaches the root and cancels timers so nothing left from one test runs during the next.
    ~MenuControls() override {
        screen.window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
    }
    void show(const ui::ViewPtr& view, const gfx::Rect& frame) {
        view->setFrame(frame);
        controller->view()->addSubview(view);
        layout();
    }
    // Constraints are updated before layout so the layout pass works from current constraints.
    void layout() {
        screen.window()->updateConstraintsIfNeeded();
        screen.window()->layoutIfNeeded();
    }
};

TEST_F(MenuControls, TabsCarryTheirItemIndexHiddenItemsCounted) {
    auto bar = SCBSubMenuBarView::create(textItems(true, false), 1);
    auto recorder = std::make_shared<Recorder>();
    bar->viewDelegate = recorder;
    show(bar, {0, 0, 375, 35});

    const auto tabs = bar->tabButtons();
    // HISTORY is hidden, so six of the seven items have tabs.
    ASSERT_EQ(tabs.size(), 6u);
    // Tags are item indexes counting the hidden HISTORY, so the first tab, STYLES, carries 1.
    EXPECT_EQ(tabs[0]->tag(), 1);
    EXPECT_EQ(tabs[0]->titleForState(ui::ControlState::Normal), "STYLES");
    EXPECT_TRUE(tabs[0]->isSelected());
    EXPECT_FALSE(tabs[1]->isSelected());

    // Tapping COLOR selects it in the row and reports 2; tapping it again is reported too, and the
    // bar's own index stays what a rebuild shows.
    tabs[1]->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    tabs[1]->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    EXPECT_EQ(recorder->indexes, (std::vector<std::int64_t>{2, 2}));
    EXPECT_TRUE(tabs[1]->isSelected());
    EXPECT_FALSE(tabs[0]->isSelected());
    // The bar's own index stays at 1 after the two taps.
    EXPECT_EQ(bar->selectedItemIndex, 1);

    // Showing HISTORY puts its tab first; the others keep their indexes.
    bar->updateItemAtIndex(0, false);
    // An index past the seven items; the row that follows still has all seven tabs.
    bar->updateItemAtIndex(9, true);
    // The rebuild after the update shows only once layout runs.
    layout();
    ASSERT_EQ(bar->tabButtons().size(), 7u);
    EXPECT_EQ(bar->tabButtons()[0]->tag(), 0);
    EXPECT_EQ(bar->tabButtons()[1]->tag(), 1);
    // The tab with tag 1 is still selected after the rebuild.
    EXPECT_TRUE(bar->tabButtons()[1]->isSelected());
    testing_support::saveScreenshot(*screen.window(), "editor-tab-bar-text");
}

TEST_F(MenuControls, TheSameTabsAgainKeepTheirButtonsAndTakeTheSelection) {
    auto bar = SCBSubMenuBarView::create(textItems(false, false), 1);
    show(bar, {0, 0, 375, 35});
    const auto before = bar->tabButtons();
    bar->selectedItemIndex = 3;
    bar->setItems(textItems(false, false));
    // Identical items keep the very same button objects.
    EXPECT_EQ(bar->tabButtons(), before);
    // Keeping the buttons still applies the new selected index 3.
    for (const auto& tab : before)
        EXPECT_EQ(tab->isSelected(), tab->tag() == 3) << tab->tag();

    // An item changed in place (hidden now) builds the row anew.
    bar->updateItemAtIndex(4, true);
    layout();
    const auto after = bar->tabButtons();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_NE(after[0], before[0]);
    // With GRADIENT (4) hidden, the fifth tab is ERASER with tag 5.
    EXPECT_EQ(after[4]->tag(), 5);
    // ERASER now starts where GRADIENT started, since the tabs before it are unchanged.
    EXPECT_NEAR(after[4]->frame().x(), before[4]->frame().x(), 0.01);
}

TEST_F(MenuControls, TabsAreAsWideAsTheirTitlesInARowThatScrolls) {
    auto bar = SCBSubMenuBarView::create(textItems(false, false), 1);
    show(bar, {0, 0, 375, 35});
    const auto tabs = bar->tabButtons();
    ASSERT_EQ(tabs.size(), 7u);
    // The row starts 10 points in; each tab is its title's width plus 5, followed by a 10-point
    // gap.
    double x = 10;
    for (const auto& tab : tabs) {
        const double width = titleWidth(*tab->titleForState(ui::ControlState::Normal)) + 5;
        EXPECT_NEAR(tab->frame().x(), x, 0.01);
        EXPECT_NEAR(tab->frame().width(), width, 0.01);
        EXPECT_NEAR(tab->frame().height(), 35, 0.01);
        EXPECT_NEAR(tab->frame().y(), 0, 0.01);
        // For example, the second tab starts at 10 + w + 5 + 10, where w is the HISTORY title's
        // width.
        x += width + 10;
    }
    // The row is wider than the bar: the bar scrolls over it.
    EXPECT_GT(x, 375);
    // The content width includes the trailing 10-point gap after the last tab.
    EXPECT_NEAR(bar->contentSize().width, x, 0.01);
}

TEST_F(MenuControls, StylesAloneStandsBetweenTwoGaps) {
    auto bar = SCBSubMenuBarView::create(textItems(true, true), 1);
    show(bar, {0, 0, 375, 35});
    ASSERT_EQ(bar->tabButtons().size(), 1u);
    const auto& styles = *bar->tabButtons()[0];
    EXPECT_NEAR(styles.frame().x(), 10, 0.01);
    // A lone tab has the 10-point gap on both sides: 10 + title + 5 + 10.
    EXPECT_NEAR(bar->contentSize().width, 10 + titleWidth("STYLES") + 5 + 10, 0.01);

    // No visible item: no tab.
    bar->setItems({SCBSubMenuBarItem::itemWithTitle("HISTORY", true)});
    layout();
    EXPECT_TRUE(bar->tabButtons().empty());
    bar->setItems({});
    EXPECT_TRUE(bar->tabButtons().empty());
}

TEST_F(MenuControls, AMainMenuButtonRaisesItsIconAndShowsItsNameWhenSelected) {
    // With a bottom inset of 34: selected, the name lies between 59 and 34 points above the
    // bottom edge and the icon fills the part ending 54 points above it; deselected, the icon ends
    // 34 points above it and the name is below the edge.
    auto button = SCBMainMenuButtonView::create("TEXT", nullptr);
    // With dimming on, a deselected icon drops to 0.3 alpha.
    button->dimsIconWhenDeselected = true;
    button->bottomInset = 34;
    show(button, {0, 100, 125, 89});
    // Selected without animation, so the first checks need only a layout pass.
    button->setSelected(true, false);
    layout();
    EXPECT_NEAR(button->textLabel->frame().maxY(), 89 - 34, 0.01);
    EXPECT_NEAR(button->textLabel->frame().y(), 89 - 59, 0.01);
    EXPECT_NEAR(button->iconImageView->frame().maxY(), 89 - 54, 0.01);
    EXPECT_EQ(button->textLabel->alpha(), 1);
    EXPECT_EQ(button->selectionBackgroundView->alpha(), 1);
    EXPECT_EQ(button->iconImageView->alpha(), 1);

    button->setSelected(false, true);
    // 0.35 seconds on the manual clock lets the deselect animation finish before the checks.
    clock.advance(0.35);
    layout();
    EXPECT_NEAR(button->iconImageView->frame().maxY(), 89 - 34, 0.01);
    // 89 + 34 + 25 - 25 is 123: the name's top sits 34 points below the bottom edge; the name is
    // 25 points tall, from 59 to 34 above the edge when selected.
    EXPECT_NEAR(button->textLabel->frame().y(), 89 + 34 + 25 - 25, 0.01);
    EXPECT_EQ(button->textLabel->alpha(), 0);
    EXPECT_EQ(button->selectionBackgroundView->alpha(), 0);
    EXPECT_DOUBLE_EQ(button->iconImageView->alpha(), 0.3);
}

} // namespace
