// The HISTORY panel: numbered thumbnails of the last 15 instances, the strip brought to the
// newest, and a tap reporting the instance under the thumbnail.

#include "foundation/UIImageExtension.h"
#include "panels/SCBTextStylesHistoryView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

namespace {

using panels_testing::Calls;

// Logs the item's text with the panel's item count at the call. A row thus shows which instance a
// tap handed over and that the history was left unchanged.
class Recorder : public SCBTextStylesHistoryViewDelegate {
public:
    panels_testing::CallLog log;
    void textStylesHistoryViewSelectedStyleItem(SCBTextStylesHistoryView& view,
                                                const std::shared_ptr<SCBSlabText>& item) override {
        log.record("textStylesHistoryView:selectedStyleItem:", item->text(),
                   std::to_string(view.slabTextItemsArray.size()) + " items");
    }
};

// Builds a numbered item with a 60 x 40 snapshot. number % 10 keeps the red channel between 0 and
// 0.9.
std::shared_ptr<SCBSlabText> item(int number) {
    auto text = std::make_shared<SCBSlabText>();
    text->setText("item " + std::to_string(number));
    text->snapshotImage = imageFromColor(gfx::Color(0.1 * (number % 10), 0.2, 0.6), {60, 40});
    return text;
}

// Collects the number badges: every label on an item button except the button's own title label,
// in button order from left to right.
std::vector<std::string> badges(const SCBTextStylesHistoryView& panel) {
    std::vector<std::string> texts;
    for (const auto& button : panel.itemButtons())
        for (const auto& sub : button->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && sub != button->titleLabel())
                texts.push_back(label->text());
    return texts;
}

TEST(TextStylesHistory, KeepsTheLastFifteenNumberedAndShowsTheNewest) {
    panels_testing::PanelHost host;
    auto panel = SCBTextStylesHistoryView::create();
    auto recorder = std::make_shared<Recorder>();
    panel->delegate = recorder;
    host.show(panel);
    auto& strip = *panel->styleItemsScrollView;

    // A null item is ignored, and no button is made for it.
    panel->addNewStyleItem(nullptr);
    EXPECT_TRUE(panel->itemButtons().empty());
    struct Step {
        int items;
        double contentWidth, offset;
    };
    // 3 items fit (content 280): offset 0; 5 do not (content 460): 5 points past the end.
    const Step steps[] = {{3, 280, 0}, {5, 460, 90}, {15, 1360, 990}};
    int added = 0;
    // The content is 10 + 90 points per item. Once it overflows the 375-point strip, the offset is
    // content - 375 + 5, e.g. 1360 - 375 + 5 = 990. The 0.3 s advance lets the scroll to the
    // newest item finish.
    for (const auto& step : steps) {
        while (added < step.items)
            panel->addNewStyleItem(item(++added));
        host.advance(0.3);
        EXPECT_EQ(strip.contentSize().width, step.contentWidth);
        EXPECT_EQ(strip.contentOffset(), (gfx::Point{step.offset, 0})) << step.items << " items";
        // The newest button sits at x = 10 + 90 x (n - 1), 5 points below the top, 80 points
        // square.
        EXPECT_EQ(panel->itemButtons().back()->frame(), (gfx::Rect{10 + 90.0 * (step.items - 1), 5, 80, 80}));
    }
    host.screenshot("panels-style-history");
    // After another null, the sixteenth item pushes out item 1. The front is now item 2, and the
    // badges are renumbered 1 to 15 by position, not by item.
    panel->addNewStyleItem(nullptr);
    panel->addNewStyleItem(item(16));
    host.advance(0.3);
    ASSERT_EQ(panel->slabTextItemsArray.size(), 15u);
    EXPECT_EQ(panel->slabTextItemsArray.front()->text(), "item 2");
    EXPECT_EQ(panel->slabTextItemsArray.back()->text(), "item 16");
    std::vector<std::string> numbers;
    for (int i = 1; i <= 15; ++i)
        numbers.push_back(std::to_string(i));
    EXPECT_EQ(badges(*panel), numbers);
    EXPECT_EQ(panel->itemButtons().size(), 15u);
    EXPECT_EQ(strip.contentOffset(), (gfx::Point{990, 0}));

    // Thumbnail number 4 (the fourth from the left) reports index 3; the history stays.
    strip.setContentOffset({0, 0});
    // Index 3, counted from item 2, is item 5. The offset reset above brings that button on screen
    // where the tap lands.
    host.tap(*panel->itemButtons()[3]);
    EXPECT_EQ(recorder->log.calls,
              (Calls{{"textStylesHistoryView:selectedStyleItem:", "item 5", "15 items"}}));
}

TEST(TextStylesHistory, ThumbnailWithoutSnapshotStillWorks) {
    panels_testing::PanelHost host;
    auto panel = SCBTextStylesHistoryView::create();
    auto recorder = std::make_shared<Recorder>();
    panel->delegate = recorder;
    host.show(panel);
    auto bare = std::make_shared<SCBSlabText>();
    bare->setText("bare");
    panel->addNewStyleItem(bare);
    panel->addNewStyleItem(bare); // the same instance may stand twice
    // A tap on the second button still reports the item, although no snapshot was set.
    host.tap(*panel->itemButtons()[1]);
    EXPECT_EQ(recorder->log.calls, (Calls{{"textStylesHistoryView:selectedStyleItem:", "bare", "2 items"}}));
}

} // namespace
