#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using ui::ControlEvents;
using ui::TouchPhase;

class ValueControlTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create(Rect{0, 0, 400, 400});
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    ui::TouchSynthesizer fingers{router};

    ~ValueControlTest() override { core::RunLoop::main().cancelAllTimers(); }

    // Each value-changed event as the phase of its touch (or "code" without an event).
    template <typename C> std::shared_ptr<std::vector<std::string>> record(C& control) {
        auto log = std::make_shared<std::vector<std::string>>();
        control.addAction(ControlEvents::ValueChanged, [log](ui::Control&, const ui::Event* event) {
            if (!event || event->allTouches().empty()) {
                log->push_back("code");
                return;
            }
            switch (event->allTouches().front()->phase()) {
            case TouchPhase::Moved:
                log->push_back("moved");
                break;
            case TouchPhase::Ended:
                log->push_back("ended");
                break;
            default:
                log->push_back("other");
                break;
            }
        });
        return log;
    }
};

TEST_F(ValueControlTest, SliderReportsMovesThenTheLiftAndNothingFromCode) {
    auto slider = std::make_shared<ui::Slider>(Rect{0, 0, 200, 31});
    root->addSubview(slider);
    root->layoutIfNeeded();
    auto log = record(*slider);
    // The default thumb is 28 wide: value 0 puts its centre at 14, value 1 at 186.
    EXPECT_EQ(slider->subviews().back()->frame(), (Rect{0, 1.5, 28, 28}));
    fingers.drag({16, 15}, {102, 15}, 4); // grabbed 2 points right of the centre
    EXPECT_EQ(*log, (std::vector<std::string>{"moved", "moved", "moved", "moved", "ended"}));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);

    log->clear();
    slider->setValue(0.9f);
    slider->setValue(7); // clamped
    slider->setMaximumValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_TRUE(log->empty());

    // The track outside the thumb (now at the right end) does not move it.
    root->layoutIfNeeded();
    fingers.drag({60, 15}, {20, 15}, 4);
    EXPECT_TRUE(log->empty());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);

    // Not continuous: one report, on the lift, when the value changed.
    slider->setMaximumValue(1);
    slider->setContinuous(false);
    root->layoutIfNeeded();
    fingers.drag({100, 15}, {300, 15}, 4); // from the middle past the end: clamped at 1
    EXPECT_EQ(*log, (std::vector<std::string>{"ended"}));
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    fingers.tap({186, 15});
    EXPECT_EQ(log->size(), 1u);
}

TEST_F(ValueControlTest, SliderTakesTheSharedAppearanceAndItsThumbImage) {
    auto knob = *gfx::solidColorImage({20, 20}, {1, 0, 0});
    ui::Slider::appearance().thumbImage = knob;
    ui::Slider::appearance().minimumTrackTintColor = gfx::Color{0, 1, 0};
    auto slider = std::make_shared<ui::Slider>(Rect{0, 0, 120, 31});
    ui::Slider::appearance() = {};
    EXPECT_EQ(slider->currentThumbImage(), knob);
    EXPECT_EQ(slider->minimumTrackTintColor(), (gfx::Color{0, 1, 0}));
    slider->setValue(1);
    slider->layoutIfNeeded();
    EXPECT_EQ(slider->subviews().back()->frame(), (Rect{100, 5.5, 20, 20}));
    EXPECT_EQ(slider->intrinsicContentSize().height, 31);
    EXPECT_EQ(std::make_shared<ui::Slider>()->currentThumbImage(), nullptr);
}

TEST_F(ValueControlTest, SwitchTogglesOnTapFollowsADragAndAnimates) {
    auto control = std::make_shared<ui::Switch>(Rect{100, 100, 300, 300});
    root->addSubview(control);
    EXPECT_EQ(control->frame(), (Rect{100, 100, 51, 31})); // a fixed size
    auto log = record(*control);
    ui::View& thumb = *control->subviews().back();
    const double offX = 2, onX = 51 - 2 - 27;

    fingers.tap({110, 115});
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(*log, (std::vector<std::string>{"ended"}));
    // The thumb slides over while the model already says "on".
    EXPECT_EQ(thumb.frame().x(), onX);
    EXPECT_LT(thumb.layer()->presentation().frame().x(), onX);
    fingers.wait(0.3);
    EXPECT_NEAR(thumb.layer()->presentation().frame().x(), onX, 1e-9);

    // A drag decides by where the finger lifts, not by toggling.
    log->clear();
    fingers.drag({140, 115}, {150, 115}, 3); // stays on the "on" side
    EXPECT_TRUE(control->isOn());
    fingers.drag({140, 115}, {105, 115}, 3);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(*log, (std::vector<std::string>{"ended"}));
    fingers.wait(0.3);
    EXPECT_EQ(thumb.frame().x(), offX);

    // From code: no report; a cancelled touch leaves the value.
    log->clear();
    control->setOn(true, true);
    router->touchDown(1, {110, 115});
    router->touchCancel(1);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(log->empty());
}

TEST_F(ValueControlTest, SegmentedControlSelectsWhereTheFingerLifts) {
    auto control = std::make_shared<ui::SegmentedControl>(
        std::vector<std::string>{"Privacy Policy", "Terms of Use"}, Rect{0, 0, 300, 28});
    root->addSubview(control);
    auto log = record(*control);
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    control->setSelectedSegmentIndex(0);
    control->setSelectedSegmentIndex(5); // out of range: ignored
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_TRUE(log->empty());

    fingers.drag({50, 14}, {250, 14}, 4); // pressed on the first, lifted on the second
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    fingers.tap({250, 14});               // already selected: no report
    fingers.drag({50, 14}, {50, 200}, 4); // lifted outside
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(*log, (std::vector<std::string>{"ended"}));

    control->insertSegment("First", 0);
    EXPECT_EQ(control->selectedSegmentIndex(), 2); // stays on its segment
    control->removeSegment(2);
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    EXPECT_EQ(control->intrinsicContentSize().height, 28);
}

} // namespace
