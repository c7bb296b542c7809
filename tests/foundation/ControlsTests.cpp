// The themed controls: button and label defaults, the colour swatch's bands and the scroll view
// whose buttons give way to drags.

#include "foundation/SCBButton.h"
#include "foundation/SCBColorButton.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"

#include <gtest/gtest.h>

namespace {

// The theme defaults are checked before any title is set: a zero text width, white title and text,
// a 16-point font and 10-point side insets on the button's title.
TEST(Controls, ButtonAndLabelCarryTheTheme) {
    auto button = SCBButton::create({0, 0, 200, 40});
    EXPECT_EQ(button->textWidth(), 0); // no title
    EXPECT_EQ(button->titleColorForState(ui::ControlState::Normal), gfx::Color::white());
    ASSERT_NE(button->titleLabel()->font(), nullptr);
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 16);
    EXPECT_EQ(button->titleEdgeInsets(), (gfx::EdgeInsets{0, 10, 0, 10}));
    button->setTitle("SAVE");
    double save = button->textWidth();
    button->setTitle("SAVE AND SHARE");
    EXPECT_GT(save, 0);
    // "More than twice" rather than an exact ratio keeps the check independent of the font the
    // theme resolves to.
    EXPECT_GT(button->textWidth(), 2 * save);

    auto label = SCBLabel::create({0, 0, 60, 20});
    EXPECT_EQ(label->textWidth(), 0);
    EXPECT_EQ(label->textColor(), gfx::Color::white());
    EXPECT_EQ(label->font()->pointSize(), 16);
    label->setText("A TEXT WIDER THAN SIXTY POINTS");
    // textWidth measures the text itself, so it can exceed the 60-point frame while the label is
    // scaled down to fit.
    EXPECT_GT(label->textWidth(), 60);
    // It shrinks to its width instead of cutting the text off.
    EXPECT_LT(label->currentScaleFactor(), 1);
    EXPECT_EQ(label->visibleLines().size(), 1u);
}

// For each case, the subviews with a visible background are collected in order as the bands. The
// bands split the 30-point height evenly: 30 / 3 = 10 each for three colours, all 30 for one
// colour, and none for an empty list.
TEST(Controls, ColorButtonBands) {
    const gfx::Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    struct Case {
        std::vector<gfx::Color> colors;
        std::vector<gfx::Rect> bands;
    };
    const Case cases[] = {
        {{}, {}},
        {{red}, {{0, 0, 40, 30}}},
        {{red, green, blue}, {{0, 0, 40, 10}, {0, 10, 40, 10}, {0, 20, 40, 10}}},
    };
    for (const auto& c : cases) {
        // The swatch sits at (5, 5), but the band frames are relative to the swatch, so they start
        // at 0.
        auto swatch = SCBColorButton::create({5, 5, 40, 30}, c.colors);
        std::vector<gfx::Rect> bands;
        for (const auto& sub : swatch->subviews())
            if (sub->backgroundColor().alpha > 0) {
                bands.push_back(sub->frame());
                // Bands that ignore touches let a hit test fall through to the swatch.
                EXPECT_FALSE(sub->isUserInteractionEnabled());
                // bands.size() - 1 is the index of the band just added.
                EXPECT_EQ(sub->backgroundColor(), c.colors[bands.size() - 1]);
            }
        EXPECT_EQ(bands, c.bands);
        // A touch on a band reaches the swatch itself.
        if (!c.colors.empty()) EXPECT_EQ(swatch->hitTest({20, 25}), swatch.get());
    }
}

// The scroll view sits at y = 100 and the button at (10, 10) inside it. The button therefore
// covers x 10..90 and y 110..170 in the window, which contains both (50, 140) and (60, 140).
// Content 1000 points wide gives the scroll view room to move sideways.
TEST(Controls, ScrollViewButtonsReactAtOnceAndGiveWayToDrags) {
    // The manual clock means time only moves through the advance calls below.
    core::ManualClockScope clock;
    auto window = ui::Window::create({0, 0, 375, 812});
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto router = ui::TouchRouter::create(window);
    ui::TouchSynthesizer fingers{router};

    auto scroll = SCBCustomScrollView::create({0, 100, 375, 80});
    scroll->setContentSize({1000, 80});
    root->view()->addSubview(scroll);
    auto button = SCBButton::create({10, 10, 80, 60});
    scroll->addSubview(button);
    int pressed = 0;
    button->addAction(ui::ControlEvents::TouchUpInside, [&](ui::Control&, const ui::Event*) { ++pressed; });
    // Without the delay the button can highlight as soon as the finger lands, which the next step
    // depends on.
    EXPECT_FALSE(scroll->delaysContentTouches());

    // A finger down on the button highlights it at once.
    router->touchDown(1, {50, 140});
    EXPECT_TRUE(button->isHighlighted());
    router->touchUp(1, {50, 140});
    clock.advance(0.1);
    EXPECT_EQ(pressed, 1);

    // A drag that begins on the button scrolls and presses nothing.
    fingers.drag({60, 140}, {-140, 140});
    clock.advance(1);
    // The check only requires that more than half of the 200-point drag became scrolling.
    EXPECT_GT(scroll->contentOffset().x, 100);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(button->isHighlighted());
    // Detaching the root and cancelling timers leaves nothing from this test to fire during a
    // later one.
    window->setRootViewController(nullptr);
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
