/*
 * Checks how autoresizing masks change a frame when the superview is resized, both through the
 * free function ui::autoresizedFrame and through View::setFrame on a superview. The change in size
 * is split among the flexible parts, in proportion to their lengths. Further tests show that only
 * subviews placed by frame follow the mask, that the superview can turn autoresizing off, that a
 * rotated view keeps its transform, and that frame-placed views and constraint-placed views work
 * together in one tree through layoutIfNeeded.
 */
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;
using ui::AutoresizingMask;
using ui::View;

constexpr auto kLeft = AutoresizingMask::FlexibleLeftMargin;
constexpr auto kWidth = AutoresizingMask::FlexibleWidth;
constexpr auto kRight = AutoresizingMask::FlexibleRightMargin;
constexpr auto kTop = AutoresizingMask::FlexibleTopMargin;
constexpr auto kHeight = AutoresizingMask::FlexibleHeight;
constexpr auto kBottom = AutoresizingMask::FlexibleBottomMargin;
constexpr auto kAll = AutoresizingMask(63);

// Compares each edge within 1e-9, because proportional shares produce fractions like 133.333...
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST(Autoresizing, MasksShareTheChangeAmongFlexibleParts) {
    struct Case {
        const char* name;
        AutoresizingMask mask;
        Rect frame;
        Rect expected; // in a superview going from 100 x 100 to 200 x 150
    };
    // The superview grows by 100 in width and 50 in height, and each flexible part takes a share
    // in proportion to its length. For "both margins" the left margin is 10 and the right is 40,
    // so the left gets 100*10/50 = 20 and x becomes 30. In "left margin and width", 10 and 50
    // split the 100 into 16.67 and 83.33.
    const Case cases[] = {
        {"none", AutoresizingMask::None, {10, 10, 50, 20}, {10, 10, 50, 20}},
        {"width", kWidth, {10, 10, 50, 20}, {10, 10, 150, 20}},
        {"left margin", kLeft, {10, 10, 50, 20}, {110, 10, 50, 20}},
        {"both margins", kLeft | kRight, {10, 10, 50, 20}, {30, 10, 50, 20}},
        {"left margin and width",
         kLeft | kWidth,
         {10, 10, 50, 20},
         {26.666666666666668, 10, 133.33333333333334, 20}},
        {"everything", kAll, {10, 10, 50, 20}, {20, 15, 100, 30}},
        {"left and top margins (9)", kLeft | kTop, {10, 10, 50, 20}, {110, 60, 50, 20}},
        {"height and bottom margin", kHeight | kBottom, {10, 10, 50, 20}, {10, 10, 50, 31.111111111111111}},
        {"flexible parts of no length share alike", kLeft | kRight, {0, 0, 100, 100}, {50, 0, 100, 100}},
        {"top margin and height", kTop | kHeight, {0, 0, 10, 100}, {0, 0, 10, 150}},
    };
    for (const auto& c : cases) {
        expectRect(ui::autoresizedFrame(c.frame, c.mask, {100, 100}, {200, 150}), c.expected, c.name);
        // The same through a view: the superview's new size moves its frame-placed subview.
        auto superview = View::create({0, 0, 100, 100});
        auto view = View::create(c.frame);
        view->setAutoresizingMask(c.mask);
        superview->addSubview(view);
        // Resizing the superview applies the mask to each subview that is placed by its frame.
        superview->setFrame({0, 0, 200, 150});
        expectRect(view->frame(), c.expected, std::string(c.name) + " (view)");
    }
}

TEST(Autoresizing, OnlyFramePlacedSubviewsOfAnAutoresizingView) {
    auto superview = View::create({0, 0, 100, 100});
    auto framed = View::create({10, 10, 50, 50});
    auto constrained = View::create({10, 10, 50, 50});
    for (auto& v : {framed, constrained}) {
        v->setAutoresizingMask(kAll);
        superview->addSubview(v);
    }
    constrained->setTranslatesAutoresizingMaskIntoConstraints(false);
    superview->setFrame({0, 0, 200, 200});
    // Every part is flexible and the superview doubles, so each part doubles too: 10,10,50,50
    // becomes 20,20,100,100.
    EXPECT_EQ(framed->frame(), (Rect{20, 20, 100, 100}));
    EXPECT_EQ(constrained->frame(), (Rect{10, 10, 50, 50}));
    // With autoresizing turned off, the shrink to 50 leaves the subviews as they are.
    superview->setAutoresizesSubviews(false);
    superview->setFrame({0, 0, 50, 50});
    EXPECT_EQ(framed->frame(), (Rect{20, 20, 100, 100}));
    // A rotated view keeps its transform and is resized about its centre.
    auto turned = View::create({10, 10, 50, 50});
    turned->setAutoresizingMask(kAll);
    turned->setTransform(gfx::AffineTransform::rotation(0.5));
    superview->setAutoresizesSubviews(true);
    superview->addSubview(turned);
    // The superview goes from 50 to 100, so the centre 35 doubles to 70 and the size 50 to 100,
    // while the rotation is unchanged.
    superview->setFrame({0, 0, 100, 100});
    EXPECT_EQ(turned->bounds().size, (gfx::Size{100, 100}));
    EXPECT_EQ(turned->center(), (gfx::Point{70, 70}));
    EXPECT_EQ(turned->transform(), gfx::AffineTransform::rotation(0.5));
}

// Views placed by frame and by constraints in one tree: a frame-placed bar follows the window by
// its mask, a constrained label sits under the bar's right end, and a frame-placed canvas inside a
// constrained area follows the area.
TEST(Autoresizing, MixesWithConstraints) {
    auto window = View::create({0, 0, 375, 812});
    auto bar = View::create({0, 0, 375, 44});
    bar->setAutoresizingMask(kWidth);
    window->addSubview(bar);
    auto label = View::create();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(label);
    auto area = View::create();
    area->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(area);
    ui::LayoutConstraint::activate({
        label->topAnchor().constraintEqualTo(bar->bottomAnchor(), 8),
        label->rightAnchor().constraintEqualTo(bar->rightAnchor(), -8),
        label->widthAnchor().constraintEqualTo(100),
        label->heightAnchor().constraintEqualTo(20),
        area->topAnchor().constraintEqualTo(label->bottomAnchor()),
        area->leftAnchor().constraintEqualTo(window->leftAnchor()),
        area->rightAnchor().constraintEqualTo(window->rightAnchor()),
        area->bottomAnchor().constraintEqualTo(window->bottomAnchor()),
    });
    window->layoutIfNeeded();
    // The label's top is the bar's bottom 44 plus 8, which is 52, and its right edge is 375 - 8 =
    // 367, so x = 267.
    EXPECT_EQ(label->frame(), (Rect{267, 52, 100, 20}));
    EXPECT_EQ(area->frame(), (Rect{0, 72, 375, 740}));
    // The canvas is placed once the area has its size, in its middle.
    auto canvas = View::create({37.5, 220, 300, 300});
    // Only the margins are flexible, so the size stays 300 and any growth is split between the two
    // margins on each axis.
    canvas->setAutoresizingMask(kLeft | kRight | kTop | kBottom);
    area->addSubview(canvas);

    window->setFrame({0, 0, 768, 1024});
    window->layoutIfNeeded();
    EXPECT_EQ(bar->frame(), (Rect{0, 0, 768, 44}));
    EXPECT_EQ(label->frame(), (Rect{660, 52, 100, 20}));
    EXPECT_EQ(area->frame(), (Rect{0, 72, 768, 952}));
    // The area grows by 393 in width and 212 in height, and the equal margins share them, so x =
    // 37.5 + 196.5 and y = 220 + 106.
    EXPECT_EQ(canvas->frame(), (Rect{234, 326, 300, 300})); // still in the middle

    // Moved by code, the bar takes the label along at the next pass.
    bar->setFrame({0, 20, 700, 44});
    window->layoutIfNeeded();
    // The bar's new bottom at 64 puts the label at 72, and its right end at 700 puts the label at
    // 692 - 100 = 592.
    EXPECT_EQ(label->frame(), (Rect{592, 72, 100, 20}));
}

} // namespace
