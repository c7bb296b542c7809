// The canvas element: handles and selection, display modes, grown hit areas, the gestures and
// their bounds, the tilt, the shadow, the gradient fill and the eraser with its undo stack.

#include "Fixtures.h"
#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/controls/Button.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

class Recorder : public SCBBaseElementViewDelegate {
public:
    std::vector<std::string> log;
    // The content layer's shadow opacity when a gesture began.
    double shadowAtBegin = -1;
    void elementViewSelected(SCBBaseElementView&) override { log.push_back("selected"); }
    void elementViewDoubledTapped(SCBBaseElementView&) override { log.push_back("doubleTapped"); }
    void elementViewTouchesEnded(SCBBaseElementView&) override { log.push_back("ended"); }
    void elementViewTouchesBegan(SCBBaseElementView& e) override {
        shadowAtBegin = e.contentView()->layer()->shadowOpacity();
        log.push_back("began");
    }
    void elementViewDeleted(SCBBaseElementView&) override { log.push_back("deleted"); }
    void elementViewShowMagnifyingGlassWithTouch(const ui::Touch&) override { log.push_back("showLoupe"); }
    void elementViewMoveMagnifyingGlassWithTouch(const ui::Touch&) override { log.push_back("moveLoupe"); }
};

// An element of 100 x 100 points centred at (150, 150) in a 400 x 400 layer, with a grey square
// drawn in it; screen scale 2, a phone, the manual clock.
class Element : public ::testing::Test {
protected:
    Element() {
        core::SystemInfo::shared().setScreenScale(2);
        core::SystemInfo::shared().setIdiom(core::Idiom::Phone);
        place({100, 100, 100, 100});
    }
    ~Element() override {
        core::RunLoop::main().cancelAllTimers();
        core::SystemInfo::shared().resetOverrides();
    }

    void place(const gfx::Rect& frame, gfx::Size layerSize = {400, 400}) {
        root = ui::View::create({{0, 0}, layerSize});
        element = std::make_shared<SCBBaseElementView>(frame);
        element->setDelegate(recorder);
        drawing = ui::View::create({0, 0, frame.width(), frame.height()});
        drawing->setBackgroundColor(gfx::Color(0.3, 0.3, 0.3));
        element->contentView()->insertSubview(drawing, 0);
        root->addSubview(element);
        router = ui::TouchRouter::create(root);
        fingers = std::make_unique<ui::TouchSynthesizer>(router);
    }

    // One erase stroke in root coordinates: down, moves to `to`, a stroke step, lift.
    void stroke(gfx::Point from, gfx::Point to) {
        router->touchDown(1, from);
        for (int i = 1; i <= 4; ++i)
            router->touchMove(1, from + (to - from) * (i / 4.0));
        clock.advance(0.1);
        router->touchUp(1, to);
    }
    // A hard blue shadow 6 points down-right, and a brush `brush` points wide that erases fully.
    void castHardBlueShadowAndEraseFully(double brush) {
        element->setShadowColor(gfx::Color(0, 0, 1));
        element->setShadowOffset({6, 6});
        element->setShadowBlurRadius(0);
        element->setShadowOpacity(1);
        element->setEraserIntesity(1);
        element->setEraserSize(brush);
    }
    // Alpha of the live mask at a point of the content.
    int maskAlpha(gfx::Point p) const {
        if (!element->highResolutionEraseMaskImage()) {
            ADD_FAILURE() << "no mask";
            return -1;
        }
        const auto& mask = *element->highResolutionEraseMaskImage();
        return viewpixels::alpha(mask, int(p.x * 4), int(p.y * 4));
    }

    core::ManualClockScope clock;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    ui::ViewPtr root;
    std::shared_ptr<SCBBaseElementView> element;
    ui::ViewPtr drawing;
    std::shared_ptr<ui::TouchRouter> router;
    std::unique_ptr<ui::TouchSynthesizer> fingers;
};

// An element that makes its erase mask on its first selection, as the slab-text element does.
class MaskOnSelection : public SCBBaseElementView {
public:
    using SCBBaseElementView::SCBBaseElementView;

protected:
    bool wantsEraseMaskOnSelection() const override { return true; }
};

double rotationOf(const gfx::AffineTransform& t) {
    return std::atan2(t.b, t.a) * 180 / kPi;
}

// --- Handles, selection, modes ----------------------------------------------------------------------

TEST_F(Element, ButtonsZoomScaleSizesBorderAndHandles) {
    struct Case {
        float zoom;
        double radius;
    };
    for (const Case c : {Case{0.1f, 1.1}, Case{2, 5}, Case{0.5f, 2.5}}) {
        element->setButtonsZoomScale(c.zoom);
        EXPECT_NEAR(element->borderView()->layer()->cornerRadius(), c.radius, 1e-6) << c.zoom;
        EXPECT_FLOAT_EQ(element->borderView()->layer()->borderWidth(), c.zoom);
        EXPECT_FLOAT_EQ(element->rotateAndScaleButton()->transform().a, c.zoom);
        EXPECT_FLOAT_EQ(element->deleteButton()->transform().d, c.zoom);
    }
}

TEST_F(Element, HandlesShowByModeAndDeletable) {
    // The delete handle is visible until the first toggle, and a toggle in mode 0 on an element
    // that is not deletable leaves it as it was.
    EXPECT_FALSE(element->deleteButton()->isHidden());
    element->toggleButtons(true);
    EXPECT_FALSE(element->deleteButton()->isHidden());

    using Mode = SCBBaseElementView::DisplayMode;
    struct Case {
        Mode mode;
        bool deletable, show;
        bool borderHidden;
        double handleAlpha;
        bool deleteHidden;
    };
    const Case cases[] = {
        {Mode::Normal, true, true, false, 1, false}, {Mode::Normal, false, true, false, 1, true},
        {Mode::Erase, true, true, false, 0, true},   {Mode::ThreeDimension, true, true, false, 0, true},
        {Mode::Normal, true, false, true, 0, true},  {Mode::ThreeDimension, true, false, true, 0, true},
    };
    for (const Case& c : cases) {
        element->setDisplayMode(c.mode);
        element->setDeletable(c.deletable);
        element->toggleButtons(c.show);
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(c.mode) << " deletable " << c.deletable << " show " << c.show);
        EXPECT_EQ(element->borderView()->isHidden(), c.borderHidden);
        EXPECT_EQ(element->rotateAndScaleButton()->alpha(), c.handleAlpha);
        EXPECT_EQ(element->deleteButton()->isHidden(), c.deleteHidden);
    }
}

TEST_F(Element, DisplayModeSwitchesRecognisersAndIgnoresOtherValues) {
    using Mode = SCBBaseElementView::DisplayMode;
    struct Case {
        Mode mode;
        bool pan, others;
    };
    for (const Case c : {Case{Mode::Erase, false, false}, Case{Mode::Normal, true, true},
                         Case{Mode::ThreeDimension, true, false}}) {
        element->setDisplayMode(c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        EXPECT_EQ(element->getDisplayMode(), c.mode);
        EXPECT_EQ(element->panRecognizer()->isEnabled(), c.pan);
        EXPECT_EQ(element->pinchRecognizer()->isEnabled(), c.others);
        EXPECT_EQ(element->rotateRecognizer()->isEnabled(), c.others);
        EXPECT_EQ(element->doubleTapGestureRecognizer()->isEnabled(), c.others);
        EXPECT_EQ(element->rotateAndScaleRecognizer()->isEnabled(), c.others);
    }
    element->setSelected(true);
    element->setDisplayMode(Mode(7));
    EXPECT_EQ(element->getDisplayMode(), Mode::ThreeDimension);
    EXPECT_TRUE(element->panRecognizer()->isEnabled());
    EXPECT_FALSE(element->pinchRecognizer()->isEnabled());
    EXPECT_FALSE(element->borderView()->isHidden()); // the handles are not touched either
}

TEST_F(Element, SelectingAgainSendsTheMessageAgain) {
    element->setSelected(true);
    element->setSelected(true);
    element->setSelected(false);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"selected", "selected"}));
}

TEST_F(Element, HitAreasGrowRightAndDownAndSelect) {
    // In element coordinates the handle's frame is (87.5, 87.5, 25, 25), the delete handle's
    // (87.5, -12.5, 25, 25) and the border's (0, 0, 100, 100).
    ui::View* const handle = element->rotateAndScaleButton().get();
    ui::View* const remove = element->deleteButton().get();
    struct Case {
        const char* what;
        bool selectedBefore;
        gfx::Point point;
        ui::View* expected;
        bool selectedAfter;
    };
    const Case cases[] = {
        {"15 right of and below the handle", true, {127.5, 127.5}, handle, true},
        {"15 left of the handle", true, {72.5, 100}, element.get(), true},
        {"15 above the handle", true, {100, 72.5}, element.get(), true},
        {"hidden handle falls through to the border", false, {100, 100}, element.get(), true},
        {"beyond the handle's grown area", true, {135, 135}, nullptr, false},
        {"on the delete handle", true, {100, -5}, remove, true},
        {"15 below the border", true, {50, 115}, element.get(), true},
        {"15 left of the border", true, {-15, 50}, nullptr, false},
    };
    element->setDeletable(true);
    for (const Case& c : cases) {
        element->setSelected(c.selectedBefore);
        EXPECT_EQ(element->hitTest(c.point), c.expected) << c.what;
        EXPECT_EQ(element->isSelected(), c.selectedAfter) << c.what;
    }
    element->setUserInteractionEnabled(false);
    EXPECT_EQ(element->hitTest({50, 50}), nullptr);
    EXPECT_TRUE(element->deleteButton()->isHidden());
}

TEST_F(Element, DeleteHandleRemovesTheElementThenTellsTheDelegate) {
    element->setDeletable(true);
    element->setSelected(true);
    fingers->tap({200, 100}); // the top-right corner
    EXPECT_EQ(element->superview(), nullptr);
    EXPECT_EQ(recorder->log.back(), "deleted");
}

// --- Gestures -----------------------------------------------------------------------------------------

TEST_F(Element, MoveKeepsTheCentreInsideTheLayerAndHidesTheShadowMeanwhile) {
    element->setShadowOpacity(0.5);
    fingers->drag({150, 150}, {1000, 160});
    EXPECT_EQ(element->center(), gfx::Point(400, 160));
    EXPECT_EQ(recorder->shadowAtBegin, 0);
    EXPECT_FLOAT_EQ(element->contentView()->layer()->shadowOpacity(), 0.5);
    fingers->drag({395, 160}, {300, -400});
    EXPECT_EQ(element->center(), gfx::Point(305, 0));
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"selected", "began", "ended", "selected", "began", "ended"}));
}

TEST_F(Element, TiltModeDragTiltsInsteadOfMoving) {
    place({1450, 100, 100, 100}, {2000, 400});
    element->setDisplayMode(SCBBaseElementView::DisplayMode::ThreeDimension);
    fingers->drag({1500, 150}, {300, 150}, 20);
    EXPECT_EQ(element->center(), gfx::Point(1500, 150));
    // 1,200 points to the left from X = 0: 400 degrees, reduced by 360.
    EXPECT_NEAR(element->threeDimensionRotateAngleForX(), 40, 1e-4);
    EXPECT_NEAR(element->threeDimensionRotateAngleForY(), 0, 1e-4);
    EXPECT_FALSE(element->mainContentView()->layer()->transform().isIdentity());
}

// The bounds hold for the design: on a canvas grown twice since (a larger window), they are twice
// as far, and the scale the design records stays within them.
TEST_F(Element, PinchAndHandleStopAtTheScaleBounds) {
    struct Case {
        const char* what;
        double canvasScale;
        double startScale;
        bool pinch;
        double from, to;
        double expected;
    };
    const Case cases[] = {
        {"spreading pinch at the maximum", 1, 1.5, true, 60, 120, 1.5},
        {"closing pinch at the minimum", 1, 0.425, true, 30, 15, 0.425},
        {"spreading pinch past the maximum", 1, 1, true, 40, 160, 1.5},
        {"outward handle drag at the maximum", 1, 1.5, false, 0, 60, 1.5},
        {"inward handle drag past the minimum", 1, 1, false, 0, -45, 0.425},
        {"spreading pinch at the grown maximum", 2, 3, true, 60, 120, 3},
        {"spreading pinch past the grown maximum", 2, 2, true, 40, 160, 3},
        {"closing pinch past the grown minimum", 2, 1, true, 60, 15, 0.85},
        {"inward handle drag past the grown minimum", 2, 2, false, 0, -90, 0.85},
    };
    for (const Case& c : cases) {
        place({100, 100, 100, 100});
        element->setCanvasScale(c.canvasScale);
        element->setTransform(gfx::AffineTransform::scale(c.startScale, c.startScale));
        element->setSelected(true);
        if (c.pinch) {
            fingers->pinch({150, 150}, c.from, c.to);
        } else {
            const gfx::Point handle = {150 + 50 * c.startScale, 150 + 50 * c.startScale};
            fingers->drag(handle, handle + gfx::Point(c.to, c.to), 12);
        }
        EXPECT_NEAR(element->xscale(), c.expected, 1e-5) << c.what;
        EXPECT_NEAR(element->scale(), c.expected, 1e-5) << c.what;
        EXPECT_NEAR(element->designScale(), c.expected / c.canvasScale, 1e-5) << c.what;
        EXPECT_EQ(recorder->log.back(), "ended") << c.what;
    }
}

TEST_F(Element, TwoFingerRotationSnapsNearZero) {
    struct Case {
        double degrees, expected;
    };
    for (const Case c : {Case{2.5, 0}, Case{-2.5, 0}, Case{4, 4}, Case{-4, -4}}) {
        place({100, 100, 100, 100});
        fingers->rotate({150, 150}, 80, 0, c.degrees * kPi / 180, 16);
        EXPECT_NEAR(element->rotationAngle(), c.expected, 0.01) << c.degrees;
        EXPECT_NEAR(rotationOf(element->transform()), c.expected, 0.01) << c.degrees;
    }
}

TEST_F(Element, HandleDragScalesAndTurnsAndSnapsSmallTurnsAway) {
    struct Case {
        double turn; // degrees the finger circles the centre, clockwise on screen
        bool snaps;
    };
    for (const Case c : {Case{1.5, true}, Case{25, false}}) {
        place({100, 100, 100, 100});
        element->setSelected(true);
        // From the handle (45 degrees below-right of the centre) out to 1.6 times its distance.
        const double r0 = 50 * std::sqrt(2.0), r1 = 1.6 * r0, a1 = (45 + c.turn) * kPi / 180;
        fingers->drag({200, 200}, {150 + r1 * std::cos(a1), 150 + r1 * std::sin(a1)}, 20);
        const gfx::AffineTransform t = element->transform();
        EXPECT_GT(element->xscale(), 1.15) << c.turn;
        if (c.snaps) {
            EXPECT_EQ(element->rotationAngle(), 0);
            EXPECT_EQ(t.b, 0);
            EXPECT_EQ(t.c, 0);
            EXPECT_EQ(t.a, t.d);
        } else {
            EXPECT_GT(element->rotationAngle(), 15);
            EXPECT_NEAR(rotationOf(t), element->rotationAngle(), 1e-3);
        }
        EXPECT_FLOAT_EQ(element->rotateAndScaleButton()->transform().a, float(1 / element->scale()));
    }
}

TEST_F(Element, DoubleTapReachesTheDelegate) {
    fingers->doubleTap({150, 150});
    EXPECT_EQ(recorder->log.back(), "doubleTapped");
}

// --- Tilt ---------------------------------------------------------------------------------------------

TEST_F(Element, PerspectiveValueGivesM34ByScreenAndIdiom) {
    struct Case {
        double scale;
        core::Idiom idiom;
        double perspective, m34;
    };
    const Case cases[] = {
        {2, core::Idiom::Phone, 0.5, 0},        {3, core::Idiom::Pad, 0.5, 0},
        {2, core::Idiom::Phone, 0, -0.005},     {2, core::Idiom::Phone, 1, 0.005},
        {2, core::Idiom::Pad, 0, -0.005 / 3},   {2, core::Idiom::Pad, 1, 0.005 / 3},
        {1, core::Idiom::Phone, 0, -0.5 / 200}, {1, core::Idiom::Pad, 0, -0.5 / 600},
    };
    for (const Case& c : cases) {
        core::SystemInfo::shared().setScreenScale(c.scale);
        core::SystemInfo::shared().setIdiom(c.idiom);
        EXPECT_NEAR(element->calculateM34Value(c.perspective), c.m34, 1e-12)
            << c.scale << " " << c.perspective;
    }
}

TEST_F(Element, TiltAppliesWithThePerspectiveAndCornersFollowTheProjection) {
    element->setThreeDimensionRotateAngleForX(30);
    EXPECT_TRUE(element->mainContentView()->layer()->transform().isIdentity());
    EXPECT_TRUE(element->hasThreeDimension());
    element->setThreeDimensionRotateAngleForY(-20);
    element->setThreeDimensionalPerspectiveValue(0.2);

    // Each corner (x, y) of the 100 x 100 content: about the centre, turn by the Y angle about the
    // horizontal axis, then by the X angle about the vertical axis, then divide by w = 1 + m34 z.
    const double alpha = 30 * kPi / 180, beta = -20 * kPi / 180, m = element->calculateM34Value(0.2);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (gfx::Point corner :
         {gfx::Point{0, 0}, gfx::Point{100, 0}, gfx::Point{100, 100}, gfx::Point{0, 100}}) {
        const double ux = corner.x - 50, uy = corner.y - 50;
        const double y1 = uy * std::cos(beta), z1 = uy * std::sin(beta);
        const double x2 = ux * std::cos(alpha) + z1 * std::sin(alpha),
                     z2 = -ux * std::sin(alpha) + z1 * std::cos(alpha);
        const double w = 1 + m * z2;
        const gfx::Point expected{50 + x2 / w, 50 + y1 / w};
        const auto projected =
            element->mainContentView()->layer()->convertPoint(corner, element->layer().get());
        ASSERT_TRUE(projected);
        EXPECT_NEAR(projected->x, expected.x, 1e-9) << corner.x << "," << corner.y;
        EXPECT_NEAR(projected->y, expected.y, 1e-9) << corner.x << "," << corner.y;
        minX = std::min(minX, expected.x), maxX = std::max(maxX, expected.x);
        minY = std::min(minY, expected.y), maxY = std::max(maxY, expected.y);
    }
    // The border boxes the projected corners and the handles sit on its right corners.
    const gfx::Rect border = element->borderView()->frame();
    EXPECT_NEAR(border.minX(), minX, 1e-9);
    EXPECT_NEAR(border.maxY(), maxY, 1e-9);
    EXPECT_NEAR(border.width(), maxX - minX, 1e-9);
    EXPECT_EQ(element->rotateAndScaleButton()->center(), gfx::Point(border.maxX(), border.maxY()));
    EXPECT_EQ(element->deleteButton()->center(), gfx::Point(border.maxX(), border.minY()));

    // Flat again: the border keeps at least 50 points a side however thin the content looks.
    element->setThreeDimensionRotateAngleForX(89.9);
    element->setThreeDimensionRotateAngleForY(0);
    element->setThreeDimensionalPerspectiveValue(0.5);
    EXPECT_EQ(element->borderView()->frame().width(), 50);
    EXPECT_NEAR(element->borderView()->center().x, 50, 1e-9);
}

TEST_F(Element, SmallYAngleCountsAsTilted) {
    element->setThreeDimensionRotateAngleForY(-0.5);
    EXPECT_TRUE(element->hasThreeDimension());
    element->setThreeDimensionRotateAngleForY(0);
    EXPECT_FALSE(element->hasThreeDimension());
}

// --- Shadow -------------------------------------------------------------------------------------------

TEST_F(Element, ShadowHidesWithoutForgettingAndFadesInFromNothing) {
    const ui::LayerPtr& content = element->contentView()->layer();
    element->setShadowOpacity(0.4);
    element->showShadow(false);
    EXPECT_EQ(content->shadowOpacity(), 0);
    EXPECT_DOUBLE_EQ(element->shadowOpacity(), 0.4);
    EXPECT_TRUE(element->hasShadow());
    element->showShadow(true);
    EXPECT_FLOAT_EQ(content->shadowOpacity(), 0.4);

    element->showShadow(false);
    element->setShadowOpacity(0.6);
    EXPECT_FLOAT_EQ(content->shadowOpacity(), 0.6);

    element->setShadowOpacity(0.5, 0.4);
    EXPECT_NEAR(content->presentation().shadowOpacity, 0, 1e-6);
    clock.advance(0.2);
    EXPECT_NEAR(content->presentation().shadowOpacity, 0.25, 1e-3);
    clock.advance(0.3);
    EXPECT_FLOAT_EQ(content->presentation().shadowOpacity, 0.5);
}

// A dark square inside a 40 x 40 element casts a hard blue shadow 6 points down-right; a band
// erased through the square takes the square's shadow with it there.
TEST_F(Element, ErasedAreaCastsNoShadow) {
    place({0, 0, 40, 40});
    drawing->setFrame({8, 8, 20, 20});
    drawing->setBackgroundColor(gfx::Color::black());
    castHardBlueShadowAndEraseFully(6);
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    stroke({18, 0}, {18, 40});
    element->setSelected(false); // the border's wash would cover the erased band
    const gfx::ImagePtr image = viewpixels::render(*element, 1, {40, 40});
    const auto pixel = [&](int x, int y) { return canvas_test::at(*image, x, y); };
    EXPECT_EQ(pixel(18, 18).a, 0);   // the square, erased
    EXPECT_EQ(pixel(18, 30).a, 0);   // its shadow, erased too
    EXPECT_EQ(pixel(10, 10).a, 255); // the square beside the band
    EXPECT_GT(pixel(30, 30).b, 200); // its shadow beside the band
    EXPECT_EQ(pixel(30, 30).a, 255);
}

// A mask hides everything outside its frame, the shadow too; one that erases nothing is therefore
// not installed, and the shadow past the element's edge stays: after the touch that made the fresh
// mask, after an undo back to it, and with a stored mask that erases nothing (a reopened design).
TEST_F(Element, AMaskThatErasesNothingLeavesTheShadowPastTheEdge) {
    place({0, 0, 40, 40});
    element->removeFromSuperview();
    element = std::make_shared<MaskOnSelection>(gfx::Rect{100, 100, 40, 40});
    root->addSubview(element);
    auto square = ui::View::create({20, 20, 20, 20});
    square->setBackgroundColor(gfx::Color::black());
    square->setUserInteractionEnabled(false);
    element->contentView()->addSubview(square);
    castHardBlueShadowAndEraseFully(4);
    const ui::Layer& content = *element->contentView()->layer();
    const auto shadowPastTheEdge = [&] {
        element->setSelected(false); // the border's wash would cover it
        return canvas_test::at(*viewpixels::render(*element, 1, {60, 60}), 43, 43).b;
    };

    fingers->tap({120, 120});
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 1u);
    EXPECT_FALSE(content.mask());
    EXPECT_GT(shadowPastTheEdge(), 200);

    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    stroke({104, 114}, {104, 126});
    EXPECT_TRUE(content.mask());
    element->undoLastErase();
    EXPECT_FALSE(content.mask());
    EXPECT_GT(shadowPastTheEdge(), 200);

    element->setHighResolutionEraseMaskImage(canvas_test::solid(160, 160, gfx::Color(1, 1, 1))->withScale(4));
    EXPECT_FALSE(content.mask());
    EXPECT_GT(shadowPastTheEdge(), 200);
}

// --- Gradient fill ------------------------------------------------------------------------------------

TEST_F(Element, GradientFillsOnlyTheShapeOfTheDrawing) {
    place({0, 0, 40, 40});
    drawing->setFrame({10, 10, 20, 20});
    drawing->setBackgroundColor(gfx::Color::black());
    element->setColors({gfx::Color(0, 1, 0)});
    element->setGradientPoints({{0, 0}, {1, 0}});
    element->setGradientFillOpacity(1);
    element->setupGradientWithView(*drawing);
    // No colours of its own: a flat fill in the element's first colour.
    ASSERT_TRUE(element->gradientLayer());
    EXPECT_EQ(element->gradientLayer()->colors(), (std::vector<gfx::Color>{{0, 1, 0}, {0, 1, 0}}));
    gfx::ImagePtr image = viewpixels::render(*element, 2, {40, 40});
    auto at = [&](double x, double y) { return canvas_test::at(*image, int(x * 2), int(y * 2)); };
    EXPECT_EQ(at(20, 20).g, 255);
    EXPECT_EQ(at(20, 20).r, 0);
    EXPECT_EQ(at(5, 5).a, 0);

    // Colours set later reach the layer; left to right from red to blue.
    element->setGradientStartColor(gfx::Color(1, 0, 0));
    element->setGradientEndColor(gfx::Color(0, 0, 1));
    EXPECT_EQ(element->gradientLayer()->colors(), (std::vector<gfx::Color>{{1, 0, 0}, {0, 0, 1}}));
    image = viewpixels::render(*element, 2, {40, 40});
    EXPECT_GT(at(11, 20).r, 200);
    EXPECT_GT(at(29, 20).b, 200);
    EXPECT_EQ(at(35, 20).a, 0);

    // Opacity 0 hides the fill and keeps the layer.
    element->setGradientFillOpacity(0);
    EXPECT_FALSE(element->hasGradient());
    EXPECT_EQ(element->gradientLayer()->superlayer(), element->gradientView()->layer().get());
    image = viewpixels::render(*element, 2, {40, 40});
    EXPECT_EQ(at(20, 20).r, 0);
    EXPECT_EQ(at(20, 20).g, 0);
}

TEST_F(Element, GradientColoursSetEarlyAreUsedAndNoColourDrawsNothing) {
    element->setGradientStartColor(gfx::Color(1, 1, 0));
    EXPECT_EQ(element->gradientLayer(), nullptr);
    element->setupGradientWithView(*drawing);
    // The end colour is missing: the first colour would be used, and there is none either.
    EXPECT_TRUE(element->gradientLayer()->colors().empty());
    element->setGradientEndColor(gfx::Color(0, 1, 1));
    element->setupGradientWithView(*drawing);
    EXPECT_EQ(element->gradientLayer()->colors(), (std::vector<gfx::Color>{{1, 1, 0}, {0, 1, 1}}));
    EXPECT_EQ(element->gradientView()->layer()->sublayers().size(), 1u);
}

// --- Eraser -------------------------------------------------------------------------------------------

TEST_F(Element, BrushStrengthSetsTheAlphaUnderIt) {
    struct Case {
        const char* what;
        std::vector<double> strengths; // one stroke each over the same place
        int alpha;
    };
    const Case cases[] = {
        {"0.3 once", {0.3}, 179},
        {"0.3 three times", {0.3, 0.3, 0.3}, 179},
        {"full strength", {1}, 0},
        {"strength 0 over an erased area", {1, 0}, 255},
    };
    for (const Case& c : cases) {
        place({100, 100, 100, 100});
        element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
        for (double strength : c.strengths) {
            element->setEraserIntesity(strength);
            stroke({120, 150}, {180, 150});
        }
        EXPECT_NEAR(maskAlpha({50, 50}), c.alpha, 1) << c.what;
        EXPECT_EQ(maskAlpha({50, 20}), 255) << c.what; // away from the brush
    }
}

TEST_F(Element, StrokesUndoBackToTheFreshMask) {
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setEraserIntesity(1);
    stroke({110, 130}, {190, 130});
    EXPECT_TRUE(element->hasErasing());
    stroke({110, 170}, {190, 170});
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 3u);
    element->setSelected(false);
    const gfx::ImagePtr erased = viewpixels::render(*element, 1, {100, 100});
    EXPECT_EQ(viewpixels::alpha(*erased, 50, 30), 0);

    element->undoLastErase();
    EXPECT_EQ(maskAlpha({50, 30}), 0);
    EXPECT_EQ(maskAlpha({50, 70}), 255);
    element->undoLastErase();
    EXPECT_FALSE(element->hasErasing());
    EXPECT_EQ(element->eraseMaskImage(), element->highResolutionEraseMaskImage());
    const gfx::ImagePtr fresh = element->eraser().eraseMaskImageAt(0);
    EXPECT_EQ(viewpixels::maxDifference(*element->highResolutionEraseMaskImage(), *fresh), 0);
    EXPECT_EQ(viewpixels::alpha(*viewpixels::render(*element, 1, {100, 100}), 50, 30), 255);
    element->undoLastErase(); // one mask left: nothing to undo
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 1u);
    EXPECT_EQ(element->highResolutionEraseMaskImage(), element->eraseMaskImage());
}

TEST_F(Element, UndoStackKeepsTheLast26Masks) {
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setEraserIntesity(1);
    element->setEraserSize(2);
    // Stroke k (1 to 30) erases a short vertical line at x = 3k in the element.
    for (int k = 1; k <= 30; ++k)
        stroke({100.0 + 3 * k, 110}, {100.0 + 3 * k, 130});
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 26u);
    for (int i = 0; i < 25; ++i)
        element->undoLastErase();
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 1u);
    // Back to the mask after stroke 5: the fresh mask and the first four are gone.
    EXPECT_EQ(maskAlpha({3, 20}), 0);
    EXPECT_EQ(maskAlpha({15, 20}), 0);
    EXPECT_EQ(maskAlpha({18, 20}), 255);
    element->undoLastErase();
    EXPECT_EQ(maskAlpha({15, 20}), 0);
}

TEST_F(Element, LiveMaskHandedOutMidStrokeIsNotDrawnIntoLater) {
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setEraserIntesity(1);
    router->touchDown(1, {110, 150});
    router->touchMove(1, {130, 150});
    clock.advance(0.1);
    router->touchMove(1, {150, 150});
    clock.advance(0.1); // the second step draws into the mask the first one made
    const gfx::ImagePtr handedOut = element->highResolutionEraseMaskImage();
    const gfx::ImagePtr before = handedOut->copy().value();
    router->touchMove(1, {150, 190});
    clock.advance(0.1);
    router->touchUp(1, {150, 190});
    EXPECT_EQ(viewpixels::maxDifference(*handedOut, *before), 0);
    EXPECT_GT(viewpixels::maxDifference(*element->highResolutionEraseMaskImage(), *before), 200);
}

TEST_F(Element, BrushKeepsItsSizeOnScreenAtScale2) {
    element->setTransform(gfx::AffineTransform::scale(2, 2));
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setEraserIntesity(1);
    EXPECT_DOUBLE_EQ(element->getScaledEreaserSize(), 12.5);
    router->touchDown(1, {150, 100});
    router->touchMove(1, {150, 150});
    EXPECT_DOUBLE_EQ(element->eraserPointer()->frame().width(), 12.5);
    EXPECT_EQ(element->eraserPointer()->alpha(), 1);
    clock.advance(0.1);
    router->touchUp(1, {150, 150});
    EXPECT_EQ(element->eraserPointer()->alpha(), 0);
    // Across the stroke (x = 50 in the element) the erased band is 12.5 points wide.
    int erased = 0;
    const auto& mask = *element->highResolutionEraseMaskImage();
    for (int x = 0; x < mask.pixelWidth(); ++x)
        erased += viewpixels::alpha(mask, x, 40 * 4) < 128;
    EXPECT_NEAR(erased / 4.0, 12.5, 0.5);
}

TEST_F(Element, MasksSetFromOutsideLeaveTheStackAlone) {
    // The mask is made at the first selection, not at a deselection: an element built and drawn
    // without being chosen (a design opened again, an export) holds none.
    auto fresh = std::make_shared<MaskOnSelection>(gfx::Rect{0, 0, 100, 100});
    fresh->setSelected(false);
    EXPECT_FALSE(fresh->eraseMaskImage());
    fresh->setSelected(true);
    EXPECT_EQ(fresh->eraser().eraseMaskImagesCount(), 1u);
    // Its copy on the undo stack is the fresh mask's, fully opaque.
    const gfx::ImagePtr first = fresh->eraser().eraseMaskImageAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelWidth(), 400);
    EXPECT_EQ(viewpixels::alpha(*first, 399, 399), 255);

    element->removeFromSuperview();
    element = std::make_shared<MaskOnSelection>(gfx::Rect{100, 100, 100, 100});
    root->addSubview(element);
    const gfx::ImagePtr stored = canvas_test::solid(400, 400, gfx::Color(1, 0, 0, 0.5))->withScale(4);
    element->setHighResolutionEraseMaskImage(stored);
    element->setEraseMaskImage(stored);
    element->setSelected(true);
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 0u);
    EXPECT_EQ(element->contentView()->layer()->mask()->contents(), stored);

    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    stroke({110, 150}, {190, 150});
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 1u);
    EXPECT_FALSE(element->hasErasing());
    const gfx::ImagePtr afterFirst = element->highResolutionEraseMaskImage();
    element->undoLastErase();
    EXPECT_EQ(element->highResolutionEraseMaskImage(), afterFirst);
    stroke({110, 170}, {190, 170});
    EXPECT_TRUE(element->hasErasing());
}

TEST_F(Element, TapOrCancelledTouchInEraseMode) {
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setShadowOpacity(0.3);
    fingers->tap({150, 150});
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 1u); // the fresh mask only
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"selected", "showLoupe", "ended"}));

    // The system cancels a stroke: it ends as a lift would, and its timer stops.
    router->touchDown(1, {120, 150});
    router->touchMove(1, {150, 150});
    clock.advance(0.1);
    router->touchCancel(1);
    EXPECT_EQ(element->eraser().eraseMaskImagesCount(), 2u);
    EXPECT_EQ(element->eraserPointer()->alpha(), 0);
    EXPECT_FLOAT_EQ(element->contentView()->layer()->shadowOpacity(), 0.3);
    const gfx::ImagePtr mask = element->highResolutionEraseMaskImage();
    clock.advance(1);
    EXPECT_EQ(element->highResolutionEraseMaskImage(), mask);
}

TEST_F(Element, TiltedElementErasesUnderTheFinger) {
    element->setThreeDimensionRotateAngleForY(40);
    element->setThreeDimensionalPerspectiveValue(0.1);
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setEraserIntesity(1);
    element->setEraserSize(4);
    const gfx::Point finger{150, 125};
    const gfx::Point local = element->contentView()->convertPointFrom(finger, root.get());
    // The tilt moves the point far from where a flat element would have it (y = 25).
    ASSERT_GT(std::abs(local.y - 25), 3);
    stroke(finger - gfx::Point(20, 0), finger + gfx::Point(20, 0));
    EXPECT_EQ(maskAlpha({50, local.y}), 0);
    EXPECT_EQ(maskAlpha({50, 25}), 255);
}

// The element as the canvas shows it: a word, selected, tilted, with a shadow and a gradient fill,
// its right half erased. Written out as a PNG when SCRIBLO_SCREENSHOTS names a folder.
TEST_F(Element, Screenshot) {
    place({60, 100, 260, 120}, {380, 320});
    root->setBackgroundColor(gfx::Color(0.2, 0.45, 0.6));
    // Letters drawn as blocks, so the picture needs no font: three bars and a ring.
    drawing->setBackgroundColor(gfx::Color::clear());
    auto letters = ui::View::create({20, 20, 220, 80});
    for (int i = 0; i < 4; ++i) {
        auto bar = ui::View::create({i * 58.0, 0, 40, 80});
        bar->setBackgroundColor(gfx::Color::white());
        bar->layer()->setCornerRadius(i == 3 ? 20 : 6);
        letters->addSubview(bar);
    }
    drawing->addSubview(letters);
    element->setColors({gfx::Color::white()});
    element->setShadowColor(gfx::Color::black());
    element->setShadowOffset({4, 6});
    element->setShadowBlurRadius(4);
    element->setShadowOpacity(0.6);
    element->setGradientStartColor(gfx::Color(1, 0.8, 0.1));
    element->setGradientEndColor(gfx::Color(0.9, 0.1, 0.5));
    element->setGradientPoints({{0, 0}, {1, 1}});
    element->setGradientFillOpacity(1);
    element->setupGradientWithView(*letters);
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    element->setEraserIntesity(1);
    element->setEraserSize(40);
    for (int y = 110; y <= 210; y += 25)
        stroke({200, double(y)}, {320, double(y)});
    element->setDisplayMode(SCBBaseElementView::DisplayMode::Normal);
    element->setThreeDimensionRotateAngleForX(-25);
    element->setThreeDimensionRotateAngleForY(10);
    element->setThreeDimensionalPerspectiveValue(0.2);
    element->setDeletable(true);
    element->setSelected(true);
    clock.advance(1);
    root->layoutIfNeeded(); // the handles place their pictures
    const gfx::ImagePtr shot = viewpixels::render(*root, 2, {380, 320});
    // The erased right half shows the backdrop; the left half the gradient.
    const auto left = canvas_test::at(*shot, 2 * 110, 2 * 160),
               right = canvas_test::at(*shot, 2 * 285, 2 * 160);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(right.r, 100);
    testing_support::saveScreenshot(*shot, "element-tilted-shadow-gradient-erased");
}

} // namespace
