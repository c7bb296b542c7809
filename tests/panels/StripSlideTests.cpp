// Sliding a strip of list buttons so that a tapped button shows with part of its neighbour, the
// panel bench itself (touches reach a panel's buttons where they are drawn, calls are logged), and
// the panels' strips of buttons under a drag that begins on a button.

#include "foundation/UIImageExtension.h"
#include "model/SCBProject.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBColorSettingsView.h"
#include "panels/SCBFontOptionsView.h"
#include "panels/SCBShadowSettingsView.h"
#include "panels/SCBStripSlide.h"
#include "panels/SCBTextStylesHistoryView.h"
#include "panels/SCBWatermarkSettingsView.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelHarness.h"
#include "tests/support/HeldMouseDrag.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using panels_testing::Call;
using panels_testing::Calls;

TEST(StripSlide, TargetOffsetTable) {
    // A 375-point panel and strip, buttons 110 wide, 20 buttons (content 2200).
    struct Case {
        double x, offset;
        std::optional<double> target;
    };
    const Case cases[] = {
        {200, 500, 500 + 200 - 188}, // right zone: the left edge lands at 375 - 1.7 x 110 = 188
        {50, 500, 500 - 27},         // left zone: the left edge lands at 0.7 x 110 = 77
        {120, 500, std::nullopt},    // between the zones
        {188, 500, std::nullopt},    // exactly on the right zone's edge
        {77, 500, std::nullopt},     // exactly on the left zone's edge
        {300, 1800, 1825},           // the right end: at most 2200 - 375
        {10, 30, 0},                 // the left end: at least 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(SCBStripSlide::targetOffset(c.x, 110, 375, c.offset, 2200, 375), c.target)
            << "x " << c.x << ", offset " << c.offset;
    // Content narrower than the strip: the right zone never gives a negative offset.
    EXPECT_EQ(SCBStripSlide::targetOffset(300, 110, 375, 0, 220, 375), 0.0);
}

class SlidePanel : public ui::View {
public:
    std::shared_ptr<ui::ScrollView> strip = ui::ScrollView::create();
    std::vector<std::shared_ptr<ui::Button>> buttons;
    panels_testing::CallLog log;

    void build() {
        addSubview(strip);
        for (int i = 0; i < 12; ++i) {
            auto button = ui::Button::create(ui::ButtonType::Custom, {110.0 * i, 0, 110, 115});
            button->setTag(i);
            button->addAction(ui::ControlEvents::TouchUpInside,
                              [this](ui::Control& sender, const ui::Event*) {
                                  log.record("tapped", std::to_string(sender.tag()),
                                             panels_testing::describe(strip->contentOffset().x));
                                  SCBStripSlide::slide(*strip, sender, *this);
                              });
            strip->addSubview(button);
            buttons.push_back(button);
        }
        strip->setContentSize({110.0 * 12, 115});
    }
    void layoutSubviews() override { strip->setFrame(bounds()); }
};

TEST(StripSlide, TappedButtonsSlideIntoViewOnThePanelHost) {
    panels_testing::PanelHost host;
    auto panel = std::make_shared<SlidePanel>();
    panel->build();
    host.show(panel);
    panel->strip->setContentOffset({20, 0});

    // Button 2 stands at 200 in the panel, button 0 at -20, button 1 at 90.
    host.tap(*panel->buttons[2]);
    host.advance(SCBStripSlide::kDuration);
    EXPECT_EQ(panel->strip->contentOffset(), (gfx::Point{32, 0}));
    host.tap(*panel->buttons[1]); // at 78 now: between the zones
    host.advance(SCBStripSlide::kDuration);
    host.tap(*panel->buttons[0]); // at -32: back to the start
    host.advance(SCBStripSlide::kDuration);
    EXPECT_EQ(panel->strip->contentOffset(), (gfx::Point{0, 0}));
    EXPECT_EQ(panel->log.calls, (Calls{{"tapped", "2", "20"}, {"tapped", "1", "32"}, {"tapped", "0", "32"}}));
    host.screenshot("panels-strip-slide");
}

// Every strip of buttons in the panels scrolls under a drag that begins on a button pressed a moment
// before the pointer moves, as a mouse's press usually is, and the button is not chosen; a click
// on it still chooses it.
TEST(PanelStrips, ADragThatBeginsOnAHeldButtonScrollsTheStripAndChoosesNothing) {
    panels_testing::PanelHost host;
    registerModelArchiveClasses();
    auto history = SCBTextStylesHistoryView::create();
    auto watermarks = SCBWatermarkSettingsView::create();
    auto colors = SCBColorSettingsView::create(true, true);
    auto shadows = std::make_shared<SCBShadowSettingsView>();
    auto fonts = SCBFontOptionsView::create();
    struct Row {
        std::string name;
        ui::ViewPtr panel;
        ui::ScrollView* strip;
        std::function<void()> fill = [] {};
        gfx::Size size = panels_testing::PanelHost::kPanelSize;
    };
    const Row rows[] = {
        {"colours", colors, colors->colorButtonsScrollView.get()},
        {"shadow colours", shadows, shadows->colorButtonsScrollView.get()},
        {"watermark fonts", fonts, fonts->fontsScrollView.get()},
        {"history", history, history->styleItemsScrollView.get(),
         [&] {
             for (int i = 0; i < 8; ++i) {
                 auto item = std::make_shared<SCBSlabText>();
                 item->snapshotImage = imageFromColor(gfx::Color(0.1 * i, 0.2, 0.6), {60, 40});
                 history->addNewStyleItem(item);
             }
         }},
        {"watermarks",
         watermarks,
         watermarks->watermarksListScrollView.get(),
         [&] {
             for (const char* text : {"First", "Second", "Third"}) {
                 auto watermark = std::make_shared<SCBWatermark>();
                 watermark->text = text;
                 watermark->image = gfx::solidColorImage({120, 40}, gfx::Color(0.9, 0.5, 0.2)).value();
                 watermark->listingImage =
                     gfx::solidColorImage({200, 100}, gfx::Color(0.2, 0.6, 0.9)).value();
                 SCBWatermarksManager::addWatermark(watermark);
             }
             watermarks->setMode(3);
             watermarks->reloadDataRecreatingButtons(true);
         },
         {375, 150}},
    };
    int chosen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.show(row.panel, row.size);
        row.fill();
        host.advance(1);
        ui::ScrollView& strip = *row.strip;
        strip.setContentOffset({0, 0});
        ASSERT_GT(strip.maximumContentOffset().x, 150) << "the strip is wider than the panel";
        // The button 250 points from the strip's left end.
        ui::View* hit = strip.hitTest({250, strip.bounds().midY()});
        while (hit && !dynamic_cast<ui::Button*>(hit))
            hit = hit->superview();
        ASSERT_TRUE(hit);
        ui::Button& button = static_cast<ui::Button&>(*hit);
        chosen = 0;
        button.addAction(ui::ControlEvents::TouchUpInside,
                         [&chosen](ui::Control&, const ui::Event*) { ++chosen; });
        const auto centre = [&] { return host.onScreen(button, button.bounds().center()); };

        // Pressed for a third of a second, then dragged 150 points to the left.
        testing_support::heldMouseDrag(host.screen(), centre(), {-150, 0});
        host.advance(1);
        EXPECT_GT(strip.contentOffset().x, 100);
        EXPECT_EQ(chosen, 0) << "the drag chose the button";

        // A click chooses it.
        testing_support::mouseClick(host.screen(), centre());
        host.advance(0.01);
        EXPECT_EQ(chosen, 1);
        host.advance(1);
        row.panel->removeFromSuperview();
    }
}

} // namespace
