#include "platform/core/Clock.h"
#include "platform/ui/View.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include <cmath>

namespace {

using gfx::Point;
using gfx::Rect;

void expectNear(Point a, Point b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

TEST(View, FrameBoundsCentreAndTransform) {
    auto view = ui::View::create({10, 20, 40, 20});
    EXPECT_EQ(view->center(), (Point{30, 30}));
    EXPECT_EQ(view->bounds(), (Rect{0, 0, 40, 20}));
    // The transform turns about the centre; the frame is the box around the result.
    view->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    Rect f = view->frame();
    EXPECT_NEAR(f.x(), 20, 1e-9);
    EXPECT_NEAR(f.y(), 10, 1e-9);
    EXPECT_NEAR(f.width(), 20, 1e-9);
    EXPECT_NEAR(f.height(), 40, 1e-9);
    // A frame of the same size under a transform only moves the view.
    view->setFrame({0, 0, 20, 40});
    EXPECT_EQ(view->bounds().size, (gfx::Size{40, 20}));
    expectNear(view->center(), {10, 20});
    // Bounds origin shifts what the subviews show, not the view.
    view->setTransform({});
    view->setBounds({5, 5, 40, 20});
    expectNear(view->center(), {10, 20});
}

TEST(View, HierarchyOrderAndTags) {
    auto root = ui::View::create({0, 0, 100, 100});
    auto a = ui::View::create(), b = ui::View::create(), c = ui::View::create();
    a->setTag(1);
    b->setTag(2);
    c->setTag(3);
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews(), (std::vector<ui::ViewPtr>{c, a, b}));
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(root->subviews(), (std::vector<ui::ViewPtr>{a, b, c}));
    root->insertSubviewBelow(c, a.get());
    EXPECT_EQ(root->subviews(), (std::vector<ui::ViewPtr>{c, a, b}));
    // Layers follow the views.
    EXPECT_EQ(root->layer()->sublayers(), (std::vector<ui::LayerPtr>{c->layer(), a->layer(), b->layer()}));
    // Moving a view into another superview takes it out of the first.
    a->addSubview(b);
    EXPECT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(b->superview(), a.get());
    EXPECT_EQ(root->viewWithTag(2), b.get());
    EXPECT_EQ(root->viewWithTag(9), nullptr);
    // Cycles are refused.
    b->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(b->layer()->superlayer(), nullptr);
    EXPECT_TRUE(a->subviews().empty());
}

TEST(View, RemovingTheLastReferenceFromInsideIsSafe) {
    auto root = ui::View::create({0, 0, 10, 10});
    root->addSubview(ui::View::create({0, 0, 5, 5}));
    ui::View* child = root->subviews()[0].get();
    child->removeFromSuperview(); // destroys the child on return
    EXPECT_TRUE(root->subviews().empty());
}

TEST(View, ConvertsPointsThroughRotatedAndScaledViews) {
    auto root = ui::View::create({0, 0, 400, 400});
    auto outer = ui::View::create({100, 100, 100, 100}); // centre (150, 150)
    outer->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    auto inner = ui::View::create({0, 0, 20, 10}); // centre (10, 5) in outer
    inner->setTransform(gfx::AffineTransform::scale(2, 2));
    root->addSubview(outer);
    outer->addSubview(inner);
    // inner (0,0): centre offset (-10,-5) scaled -> (-20,-10), in outer at (-10,-5);
    // outer centre offset (-60,-55) turned a quarter -> (55,-60) -> root (205, 90).
    expectNear(inner->convertPointTo({0, 0}, root.get()), {205, 90});
    expectNear(inner->convertPointTo({0, 0}, nullptr), {205, 90});
    expectNear(inner->convertPointFrom({205, 90}, root.get()), {0, 0});
    expectNear(root->convertPointFrom({0, 0}, inner.get()), {205, 90});
    Rect r = inner->convertRectTo({0, 0, 20, 10}, root.get());
    EXPECT_NEAR(r.width(), 20, 1e-9); // 40 x 20 turned a quarter
    EXPECT_NEAR(r.height(), 40, 1e-9);
}

TEST(View, ConvertsThroughAPerspectiveLayer) {
    auto root = ui::View::create({0, 0, 200, 200});
    auto tilted = ui::View::create({50, 50, 100, 100});
    gfx::Transform3D p;
    p.m34 = -1.0 / 400;
    tilted->layer()->setTransform(gfx::Transform3D::rotation(0.6, 0, 1, 0).concatenating(p));
    root->addSubview(tilted);
    for (Point local : {Point{0, 0}, Point{100, 0}, Point{30, 70}}) {
        Point out = tilted->convertPointTo(local, root.get());
        expectNear(tilted->convertPointFrom(out, root.get()), local, 1e-6);
    }
}

TEST(View, HitTestingThroughTransformsAndFlags) {
    auto root = ui::View::create({0, 0, 300, 300});
    auto rotated = ui::View::create({100, 100, 100, 20}); // a bar, turned to stand upright
    rotated->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    auto scaled = ui::View::create({0, 0, 10, 10});
    scaled->setTransform(gfx::AffineTransform::scale(4, 4)); // covers -15..25
    root->addSubview(rotated);
    root->addSubview(scaled);
    struct Case {
        Point point;
        ui::View* expected;
    };
    const Case cases[] = {
        {{150, 65}, rotated.get()}, // upright bar spans y 60..160 at x 140..160
        {{180, 110}, root.get()},   // where the bar was before turning
        {{22, 22}, scaled.get()},   {{27, 5}, root.get()}, {{-5, -5}, nullptr}, // outside the root
    };
    for (const auto& c : cases)
        EXPECT_EQ(root->hitTest(c.point), c.expected) << c.point.x << "," << c.point.y;

    // Hidden, nearly transparent and non-interactive views are passed by; a non-interactive
    // parent hides its children too.
    auto check = [&](auto change, auto undo) {
        change();
        EXPECT_EQ(root->hitTest({150, 65}), root.get());
        undo();
        EXPECT_EQ(root->hitTest({150, 65}), rotated.get());
    };
    check([&] { rotated->setHidden(true); }, [&] { rotated->setHidden(false); });
    check([&] { rotated->setAlpha(0.005); }, [&] { rotated->setAlpha(1); });
    check([&] { rotated->setUserInteractionEnabled(false); },
          [&] { rotated->setUserInteractionEnabled(true); });
    root->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({150, 65}), nullptr);
}

TEST(View, SubviewsOutsideTheBoundsAreNotHitAndZPositionGoesFirst) {
    auto root = ui::View::create({0, 0, 100, 100});
    auto parent = ui::View::create({0, 0, 50, 50});
    auto outside = ui::View::create({60, 0, 20, 20});
    parent->addSubview(outside);
    root->addSubview(parent);
    EXPECT_EQ(root->hitTest({70, 10}), root.get());

    auto low = ui::View::create({0, 0, 50, 50});
    auto high = ui::View::create({0, 0, 50, 50});
    parent->addSubview(high);
    parent->addSubview(low);
    EXPECT_EQ(root->hitTest({10, 10}), low.get());
    high->layer()->setZPosition(2);
    EXPECT_EQ(root->hitTest({10, 10}), high.get());
}

TEST(View, LayoutRunsOnRealTriggersOnly) {
    struct Counting : ui::View {
        using View::View;
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto view = std::make_shared<Counting>(Rect{0, 0, 100, 100});
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1); // new views need layout
    view->layoutIfNeeded();
    view->setCenter({10, 10}); // a move is not a trigger
    view->setAlpha(0.5);
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    view->setFrame({0, 0, 100, 120}); // a size change is
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
    view->addSubview(ui::View::create()); // so is a new subview
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 3);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 4);
}

// The layout pass walks only the branches that hold a view needing layout, and still reaches every
// such view: one deep in the tree, one that joined it, one that another's layout marks (in a branch
// walked before or after it), and one marked while it was outside any tree.
TEST(View, LayoutPassReachesEveryMarkedViewDeepInATree) {
    struct Counting : ui::View {
        using View::View;
        int layouts = 0;
        std::function<void()> onLayout;
        void layoutSubviews() override {
            ++layouts;
            if (onLayout) std::exchange(onLayout, nullptr)();
        }
    };
    auto root = ui::View::create({0, 0, 100, 100});
    std::vector<std::shared_ptr<Counting>> leaves;
    for (int branch = 0; branch < 3; ++branch) {
        ui::ViewPtr parent = root;
        for (int depth = 0; depth < 4; ++depth) {
            auto next = ui::View::create({0, 0, 100, 100});
            parent->addSubview(next);
            parent = next;
        }
        leaves.push_back(std::make_shared<Counting>(Rect{0, 0, 10, 10}));
        parent->addSubview(leaves.back());
    }
    root->layoutIfNeeded();
    for (const auto& leaf : leaves)
        EXPECT_EQ(leaf->layouts, 1);

    leaves[1]->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(leaves[0]->layouts, 1);
    EXPECT_EQ(leaves[1]->layouts, 2);

    // Marked by a layout in a later branch / an earlier one: this pass or the next reaches it.
    leaves[0]->setNeedsLayout();
    leaves[0]->onLayout = [&] { leaves[2]->setNeedsLayout(); };
    leaves[2]->onLayout = [&] { leaves[0]->setNeedsLayout(); };
    root->layoutIfNeeded();
    EXPECT_EQ(leaves[2]->layouts, 2);
    root->layoutIfNeeded();
    EXPECT_EQ(leaves[0]->layouts, 3);

    // Marked while detached, then put back deep in the tree.
    ui::ViewPtr holder = leaves[1]->superview()->shared_from_this();
    leaves[1]->removeFromSuperview();
    root->layoutIfNeeded();
    const int before = leaves[1]->layouts;
    leaves[1]->setNeedsLayout();
    holder->addSubview(leaves[1]);
    root->layoutIfNeeded();
    EXPECT_EQ(leaves[1]->layouts, before + 1);
}

} // namespace
