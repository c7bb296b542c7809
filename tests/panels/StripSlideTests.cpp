// Sliding a strip of list buttons so that a tapped button shows with part of its neighbour, and the
// panel bench itself (touches reach a panel's buttons where they are drawn, calls are logged).

#include "panels/SCBStripSlide.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

#include <optional>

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

} // namespace
