/*
 * Checks a button control with solid-colour images and a touch router. Titles and title colours
 * for one state fall back to the normal value. Image and title are laid out as one group under
 * each content alignment and inset, and a long title wraps beside the image. The intrinsic size is
 * content plus insets, and auto layout follows a font set on the label. The pressed and disabled
 * looks differ between custom and system buttons. Each test builds its own button, and the layout
 * test reuses one button across cases, resetting every alignment and inset on each pass.
 */
#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/gfx/ImageOps.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gfx::Rect;
using ui::ControlState;

// Dereferences the result from solidColorImage to reach the image pointer the button setters take.
gfx::ImagePtr solid(gfx::Size size, gfx::Color color) {
    return *gfx::solidColorImage(size, color);
}

TEST(ButtonTest, EachStateShowsItsOwnValueOrTheNormalOne) {
    core::ManualClockScope clock;
    auto root = ui::View::create({0, 0, 300, 300});
    auto button = ui::Button::create(ui::ButtonType::Custom, {50, 50, 200, 60});
    root->addSubview(button);
    button->setTitle("normal");
    button->setTitle("selected", ControlState::Selected);
    button->setTitle("pressed", ControlState::Highlighted);
    button->setTitleColor(gfx::Color{1, 0, 0}, ControlState::Selected);
    // Only Normal, Selected and Highlighted have titles, and only Selected has a colour. A state
    // with no value of its own, including the Selected | Highlighted combination and Disabled,
    // gets the normal value rather than either single state's value.
    const struct {
        ControlState state;
        const char* title;
        gfx::Color color;
    } cases[] = {
        {ControlState::Normal, "normal", gfx::Color::white()},
        {ControlState::Selected, "selected", {1, 0, 0}},
        {ControlState::Highlighted, "pressed", gfx::Color::white()},
        {ControlState::Selected | ControlState::Highlighted, "normal", gfx::Color::white()},
        {ControlState::Disabled, "normal", gfx::Color::white()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->titleForState(c.state), c.title);
        EXPECT_EQ(button->titleColorForState(c.state), c.color);
    }
    // The title label follows the state: pressed while the finger is down, selected after.
    auto router = ui::TouchRouter::create(root);
    // Selecting on touch-up-inside makes the label move from the pressed title to the selected one
    // once the finger lifts.
    button->addAction(ui::ControlEvents::TouchUpInside, [](ui::Control& c, auto) { c.setSelected(true); });
    // Point (100, 80) lies inside the button's frame of x 50..250, y 50..110.
    router->touchDown(1, {100, 80});
    EXPECT_EQ(button->titleLabel()->text(), "pressed");
    router->touchUp(1, {100, 80});
    EXPECT_EQ(button->titleLabel()->text(), "selected");
    EXPECT_EQ(button->titleLabel()->textColor(), (gfx::Color{1, 0, 0}));
    // Clearing the Selected title makes the still-selected button fall back to the normal title.
    button->setTitle(std::nullopt, ControlState::Selected);
    EXPECT_EQ(button->titleLabel()->text(), "normal");
}

TEST(ButtonTest, ImageAndTitleArePlacedAsOneGroupWithTheirInsets) {
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 200, 100});
    button->setImage(solid({20, 30}, {1, 0, 0}));
    button->setTitle("Title");
    const gfx::Size title = button->titleLabel()->sizeThatFits({});
    // The image and title are laid out side by side as one block, so horizontal alignment
    // positions 20 + title width, and the title starts 20 after the image.
    const double group = 20 + title.width;
    using H = ui::ContentHorizontalAlignment;
    using V = ui::ContentVerticalAlignment;
    // Insets read top, left, bottom, right. For example, content {5, 10, 0, 0} aligned left-top
    // puts the image at (10, 5) and the title at 10 + 20 = 30. A left title inset of 10 moves a
    // centred title by only 5, hence the + 25. A right image inset of -8 on a left-aligned group
    // moves neither element. A left image inset of 8 moves the image alone to x 8 while the title
    // stays at 20.
    const struct {
        const char* name;
        H horizontal;
        V vertical;
        gfx::EdgeInsets content, image, titleInsets;
        double imageX, imageY, titleX, titleY;
    } cases[] = {
        {"centred",
         H::Center,
         V::Center,
         {},
         {},
         {},
         (200 - group) / 2,
         35,
         (200 - group) / 2 + 20,
         (100 - title.height) / 2},
        {"left with content inset", H::Left, V::Top, {5, 10, 0, 0}, {}, {}, 10, 5, 30, 5},
        {"right, bottom",
         H::Right,
         V::Bottom,
         {},
         {},
         {},
         200 - group,
         70,
         200 - title.width,
         100 - title.height},
        // A centred element moves by half its inset, an edge-aligned one by all of it.
        {"centred title inset",
         H::Center,
         V::Center,
         {},
         {},
         {0, 10, 0, 0},
         (200 - group) / 2,
         35,
         (200 - group) / 2 + 25,
         (100 - title.height) / 2},
        {"left image inset", H::Left, V::Center, {}, {0, 0, 0, -8}, {}, 0, 35, 20, (100 - title.height) / 2},
        {"left image inset moves it",
         H::Left,
         V::Center,
         {},
         {0, 8, 0, 0},
         {},
         8,
         35,
         20,
         (100 - title.height) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->setContentHorizontalAlignment(c.horizontal);
        button->setContentVerticalAlignment(c.vertical);
        button->setContentEdgeInsets(c.content);
        button->setImageEdgeInsets(c.image);
        button->setTitleEdgeInsets(c.titleInsets);
        button->layoutIfNeeded();
        // The image keeps its own 20 x 30 size in every case. The vertical centre is (100 - 30) /
        // 2 = 35, and bottom alignment gives 100 - 30 = 70.
        EXPECT_EQ(button->imageView()->frame(), (Rect{c.imageX, c.imageY, 20, 30}));
        // The title position depends on measured text width and can be fractional, so it is
        // compared with a tolerance.
        EXPECT_NEAR(button->titleLabel()->frame().x(), c.titleX, 1e-9);
        EXPECT_NEAR(button->titleLabel()->frame().y(), c.titleY, 1e-9);
    }
    // Fill: the title takes the width the image leaves, the vertical fill the whole height.
    button->setContentEdgeInsets({});
    button->setImageEdgeInsets({});
    button->setTitleEdgeInsets({});
    button->setContentHorizontalAlignment(H::Fill);
    button->setContentVerticalAlignment(V::Fill);
    button->layoutIfNeeded();
    // Under fill, the image keeps its 20 width but takes the full 100 height, and the title takes
    // the remaining 180 x 100.
    EXPECT_EQ(button->titleLabel()->frame(), (Rect{20, 0, 180, 100}));
    EXPECT_EQ(button->imageView()->frame(), (Rect{0, 0, 20, 100}));
}

// A 120-wide button with a 20-wide image leaves the title at most x 20..120. Zero lines allows any
// number of lines, and character wrapping breaks inside words.
TEST(ButtonTest, LongTitleWrapsWithinTheWidthTheImageLeaves) {
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 120, 100});
    button->setImage(solid({20, 20}, {1, 0, 0}));
    button->setTitle("a title long enough to wrap");
    button->titleLabel()->setNumberOfLines(0);
    button->titleLabel()->setLineBreakMode(txt::LineBreakMode::CharWrapping);
    button->layoutIfNeeded();
    Rect title = button->titleLabel()->frame();
    EXPECT_LE(title.maxX(), 120);
    EXPECT_GE(title.x(), 20);
    EXPECT_GT(button->titleLabel()->visibleLines().size(), 1u);
}

TEST(ButtonTest, IntrinsicSizeIsContentPlusInsets) {
    auto button = ui::Button::create();
    // A button with neither image nor title has a zero intrinsic size.
    EXPECT_EQ(button->intrinsicContentSize(), (gfx::Size{0, 0}));
    button->setImage(solid({24, 24}, {1, 0, 0}));
    EXPECT_EQ(button->intrinsicContentSize(), (gfx::Size{24, 24}));
    button->setTitle("Done");
    button->setContentEdgeInsets({1, 2, 3, 4});
    gfx::Size title = button->titleLabel()->intrinsicContentSize();
    // Insets {1, 2, 3, 4} add 2 + 4 = 6 to the width and 1 + 3 = 4 to the height. The height is
    // the taller of the 24-point image and the padded title.
    EXPECT_EQ(button->intrinsicContentSize(),
              (gfx::Size{24 + title.width + 6,
                         std::max(24.0, title.height + 2 * ui::look::kButtonTitlePadding) + 4}));
}

TEST(ButtonTest, AutoLayoutFollowsItsTitle) {
    auto root = ui::View::create({0, 0, 400, 100});
    auto button = ui::Button::create();
    // Turning the autoresizing mask off lets the two constraints rule. Only left and top are
    // pinned, so the size comes from the intrinsic content size.
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(button);
    ui::LayoutConstraint::activate({button->leftAnchor().constraintEqualTo(root->leftAnchor(), 10),
                                    button->topAnchor().constraintEqualTo(root->topAnchor(), 10)});
    button->setTitle("Share");
    root->layoutIfNeeded();
    EXPECT_EQ(button->frame().size, button->intrinsicContentSize());
    const double before = button->frame().width();
    // The font is set directly on the title label, not through the button, yet the button's size
    // must still follow it.
    button->titleLabel()->setFont(txt::FontRegistry::shared().systemFont(30)); // set on the label
    root->layoutIfNeeded();
    // The checks below are made after these two layout passes.
    root->layoutIfNeeded();
    EXPECT_GT(button->frame().width(), before * 1.5);
    EXPECT_EQ(button->frame().size, button->intrinsicContentSize());
}

TEST(ButtonTest, PressedAndDisabledLooks) {
    const gfx::Color grey{0.5, 0.5, 0.5};
    auto custom = ui::Button::create(ui::ButtonType::Custom, {0, 0, 40, 40});
    custom->setImage(solid({10, 10}, grey));
    // Reads the centre pixel of the image view's rendered contents, which is what the button
    // actually shows, not the image it was given.
    auto shown = [](const ui::Button& b) { return b.imageView()->layer()->contents()->colorAt(5, 5); };
    custom->setHighlighted(true); // a custom button darkens its image while pressed
    // Starting from 0.5 grey, a darkened image must fall below 0.4 red.
    EXPECT_LT(shown(*custom).red, 0.4);
    custom->setAdjustsImageWhenHighlighted(false);
    // With the adjustment off, the image shows undarkened even though the button is still
    // highlighted.
    EXPECT_TRUE(shown(*custom).isClose(grey, 0.01));
    custom->setHighlighted(false);
    custom->setEnabled(false);
    EXPECT_DOUBLE_EQ(custom->imageView()->alpha(), ui::look::kDisabledAlpha);

    // A system button draws in its tint, its image as a template, dimmed while pressed.
    auto system = ui::Button::create(ui::ButtonType::System, {0, 0, 40, 40});
    system->setTintColor(gfx::Color{1, 0, 0});
    system->setImage(solid({10, 10}, grey));
    system->setTitle("Go");
    // A system button draws its image as a template, so the grey image shows in the red tint.
    EXPECT_TRUE(shown(*system).isClose({1, 0, 0}));
    EXPECT_EQ(system->titleLabel()->textColor(), (gfx::Color{1, 0, 0}));
    system->setHighlighted(true);
    EXPECT_DOUBLE_EQ(system->titleLabel()->textColor().alpha, ui::look::kHighlightedAlpha);
    EXPECT_DOUBLE_EQ(system->imageView()->alpha(), ui::look::kHighlightedAlpha);
    // The tint changes while the button is highlighted. After unhighlighting, the title shows the
    // new tint at full colour.
    system->setTintColor(gfx::Color{0, 0, 1});
    system->setHighlighted(false);
    EXPECT_EQ(system->titleLabel()->textColor(), (gfx::Color{0, 0, 1}));
}

} // namespace
