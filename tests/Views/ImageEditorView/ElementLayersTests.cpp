// The element layer and the watermark layer: tags, selection and deletion, hit tests, the steps
// around a size change, and the renders for the export on both system-version branches, which
// draw the elements as they are, never a frame of their animations.

#include "Fixtures.h"
#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBWatermarkElementsView.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace canvas_test;

namespace {

class Recorder : public SCBElementsViewDelegate, public SCBWatermarkViewDelegate {
public:
    std::vector<std::string> log;
    static std::string tagOf(SCBBaseElementView& e) { return std::to_string(e.tag()); }
    void elementsViewSelectedElementView(SCBElementsView&, SCBBaseElementView& e) override {
        log.push_back("selected " + tagOf(e));
    }
    void elementsViewElementViewDoubledTapped(SCBElementsView&, SCBBaseElementView& e) override {
        log.push_back("doubleTapped " + tagOf(e));
    }
    void elementsViewElementViewTouchesBegan(SCBElementsView&, SCBBaseElementView& e) override {
        log.push_back("began " + tagOf(e));
    }
    void elementsViewElementViewTouchesEnded(SCBElementsView&, SCBBaseElementView& e) override {
        log.push_back("ended " + tagOf(e));
    }
    void elementsViewShowMagnifyingGlassWithTouch(const ui::Touch&) override { log.push_back("showLoupe"); }
    void elementsViewMoveMagnifyingGlassWithTouch(const ui::Touch&) override { log.push_back("moveLoupe"); }
    void elementsViewRemovedElementView(SCBElementsView&) override { log.push_back("removed"); }
    void watermarkViewElementViewDoubledTapped(SCBWatermarkElementsView&, SCBBaseElementView&) override {
        log.push_back("watermark doubleTapped");
    }
    void watermarkViewElementViewTouchesBegan(SCBWatermarkElementsView&, SCBBaseElementView&) override {
        log.push_back("watermark began");
    }
    void watermarkViewElementViewTouchesEnded(SCBWatermarkElementsView&, SCBBaseElementView&) override {
        log.push_back("watermark ended");
    }
};

SCBBaseElementViewPtr element(const gfx::Rect& frame, const gfx::Color& colour = {1, 0, 0}) {
    auto e = std::make_shared<SCBBaseElementView>(frame);
    e->contentView()->setBackgroundColor(colour);
    return e;
}

class Layers : public ::testing::Test {
protected:
    Layers() {
        elements->delegate = recorder;
        watermarks->delegate = recorder;
    }
    ~Layers() override {
        core::RunLoop::main().cancelAllTimers();
        core::SystemInfo::shared().resetOverrides();
    }
    // Runs the main queue until the layer's render has called back.
    gfx::ImagePtr renderElements(gfx::Size size) {
        gfx::ImagePtr result;
        bool called = false, returned = false;
        elements->renderViewWithSize(size, [&](gfx::ImagePtr image) {
            EXPECT_TRUE(returned);
            result = image;
            called = true;
        });
        returned = true;
        EXPECT_TRUE(testing_support::runMainUntil([&] { return called; }));
        return result;
    }
    std::vector<int> tagsBottomToTop() const {
        std::vector<int> tags;
        for (const auto& view : elements->subviews())
            tags.push_back(view->tag());
        return tags;
    }

    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SCBElementsViewPtr elements = std::make_shared<SCBElementsView>(gfx::Rect{0, 0, 100, 80});
    SCBWatermarkElementsViewPtr watermarks =
        std::make_shared<SCBWatermarkElementsView>(gfx::Rect{0, 0, 100, 80});
};

TEST_F(Layers, TagsOnlyGrowAndAnAddedElementIsTheSelectedOne) {
    std::vector<SCBBaseElementViewPtr> added;
    for (int i = 0; i < 3; ++i) {
        added.push_back(element({10.0 * i, 10, 20, 20}));
        elements->addElementView(added.back());
        EXPECT_EQ(elements->selectedSlabTextElementView(), added.back());
        EXPECT_FALSE(added.back()->isSelected()); // the layer's choice, not the element's flag
    }
    EXPECT_EQ(tagsBottomToTop(), (std::vector<int>{1, 2, 3}));
    added[1]->deleteButtonTapped();
    auto fourth = element({60, 10, 20, 20});
    elements->addElementView(fourth);
    EXPECT_EQ(fourth->tag(), 4);
    EXPECT_EQ(elements->lastAddedElementViewTag, 4);

    // Removing the selected element keeps it as the selected one until another is chosen.
    elements->removeSelectedSlabTextElementView();
    EXPECT_EQ(fourth->superview(), nullptr);
    EXPECT_EQ(elements->selectedSlabTextElementView(), fourth);
}

TEST_F(Layers, DeletionSelectsTheBottomMostElementLeft) {
    auto a = element({0, 0, 20, 20}), b = element({30, 0, 20, 20}), c = element({60, 0, 20, 20});
    for (const auto& e : {a, b, c})
        elements->addElementView(e);
    c->deleteButtonTapped();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"removed", "selected 1"}));
    EXPECT_EQ(elements->selectedSlabTextElementView(), a);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(tagsBottomToTop(), (std::vector<int>{2, 1})); // brought to the front

    recorder->log.clear();
    a->deleteButtonTapped();
    b->deleteButtonTapped();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"removed", "selected 2", "removed"}));
    EXPECT_EQ(elements->selectedSlabTextElementView(), nullptr);
}

TEST_F(Layers, ATouchSelectsTheTopmostElementUnderIt) {
    auto lower = element({10, 10, 40, 40}), upper = element({30, 30, 40, 40});
    elements->addElementView(lower);
    elements->addElementView(upper);
    // Where they overlap: the upper one only.
    EXPECT_EQ(elements->hitTest({40, 40}), upper.get());
    EXPECT_TRUE(upper->isSelected());
    EXPECT_FALSE(lower->isSelected());
    EXPECT_EQ(recorder->log.back(), "selected 2");
    // Only the lower one: the upper deselects itself on the way down.
    EXPECT_EQ(elements->hitTest({15, 15}), lower.get());
    EXPECT_TRUE(lower->isSelected());
    EXPECT_FALSE(upper->isSelected());
    // Empty canvas: none, never the layer, and nothing stays selected.
    EXPECT_EQ(elements->hitTest({95, 5}), nullptr);
    EXPECT_FALSE(lower->isSelected() || upper->isSelected());

    for (const auto& hide : std::vector<std::function<void()>>{[&] { elements->setHidden(true); },
                                                               [&] { elements->setAlpha(0); }}) {
        elements->setHidden(false);
        elements->setAlpha(1);
        hide();
        EXPECT_EQ(elements->hitTest({40, 40}), nullptr);
    }
}

TEST_F(Layers, EventsReachTheCanvas) {
    auto text = element({0, 0, 20, 20});
    elements->addElementView(text);
    auto mark = element({0, 0, 20, 20});
    watermarks->addElementView(mark);
    EXPECT_FALSE(mark->isDeletable());
    EXPECT_EQ(watermarks->watermarkElementView(), mark);

    auto reporter = [](SCBBaseElementView& e) { return e.delegate(); };
    reporter(*text)->elementViewTouchesBegan(*text);
    reporter(*text)->elementViewDoubledTapped(*text);
    reporter(*text)->elementViewTouchesEnded(*text);
    reporter(*mark)->elementViewSelected(*mark); // needs no answer
    reporter(*mark)->elementViewTouchesBegan(*mark);
    reporter(*mark)->elementViewDoubledTapped(*mark);
    reporter(*mark)->elementViewTouchesEnded(*mark);
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"began 1", "doubleTapped 1", "ended 1", "watermark began",
                                        "watermark doubleTapped", "watermark ended"}));
    mark->removeFromSuperview();
    EXPECT_EQ(watermarks->watermarkElementView(), nullptr);
}

TEST_F(Layers, RotationIsTakenOutAndPutBackWithTheScaleKept) {
    const double degrees = 30, radians = degrees * std::numbers::pi / 180;
    auto text = element({20, 20, 40, 20}), mark = element({20, 20, 40, 20});
    for (const auto& e : {text, mark}) {
        e->setTransform(gfx::AffineTransform::scale(1.5, 1.5).rotatedBy(radians));
        e->setRotationAngle(degrees);
    }
    elements->addElementView(text);
    watermarks->addElementView(mark);
    elements->resetElementViewRotationAngles();
    watermarks->resetElementViewRotationAngles();
    for (const auto& e : {text, mark}) {
        const gfx::AffineTransform t = e->transform();
        EXPECT_NEAR(t.a, 1.5, 1e-6);
        EXPECT_NEAR(t.b, 0, 1e-6);
        EXPECT_NEAR(t.c, 0, 1e-6);
    }
    elements->setElementViewRotationAnglesToOriginal();
    watermarks->setElementViewRotationAnglesToOriginal();
    for (const auto& e : {text, mark}) {
        const gfx::AffineTransform t = e->transform();
        EXPECT_NEAR(t.a, 1.5 * std::cos(radians), 1e-6);
        EXPECT_NEAR(t.b, 1.5 * std::sin(radians), 1e-6);
    }
}

// The tilt keeps its look when the canvas grows by s: perspective p becomes 0.5 + (p - 0.5) / s.
TEST_F(Layers, PerspectiveRescaledWithTheCanvas) {
    struct Case {
        double before, scale, after;
    };
    for (const Case c : {Case{0.3, 2, 0.4}, Case{0.8, 2, 0.65}, Case{0.5, 2, 0.5}, Case{0.4, 0.5, 0.3}}) {
        auto e = element({20, 20, 40, 20});
        e->setThreeDimensionRotateAngleForX(25);
        e->setThreeDimensionalPerspectiveValue(c.before);
        elements->addElementView(e);
        elements->resetElementViewCATransform3D();
        EXPECT_EQ(e->mainContentView()->layer()->transform(), gfx::Transform3D::identity());
        elements->setElementViewCATransform3DToOriginalWithScale(c.scale);
        EXPECT_NEAR(e->threeDimensionalPerspectiveValue(), c.after, 1e-12) << c.before;
        const gfx::Transform3D applied = e->mainContentView()->layer()->transform(),
                               expected = e->tilt().threeDimensionalTransform(c.after);
        EXPECT_NEAR(applied.m34, expected.m34, 1e-12) << c.before;
        EXPECT_NEAR(applied.m13, expected.m13, 1e-12) << c.before;
        // A canvas that shrank to nothing gives no factor: nothing changes.
        elements->setElementViewCATransform3DToOriginalWithScale(0);
        EXPECT_NEAR(e->threeDimensionalPerspectiveValue(), c.after, 1e-12);
        e->removeFromSuperview();
    }
}

TEST_F(Layers, ElementRenderSizeByBranchAndTilt) {
    core::SystemInfo::shared().setScreenScale(2);
    struct Case {
        const char* version;
        int quality;
        bool tilted;
        gfx::Size size;
        int width, height;
    };
    // From 13: the layer's bounds at the quality's pixels per point, or at fewer when the export
    // holds fewer over them (a thumbnail), or the export's size with a tilted element. Before 13:
    // the export's size over the screen's scale. The screen's scale is 2: from quality 6 up the
    // export has two pixels per point, and no layer is snapshotted at fewer.
    const Case cases[] = {
        {"13.0", 5, false, {600.6, 480}, 500, 400}, {"13.0", 10, false, {600.6, 480}, 1000, 800},
        {"13.0", 5, false, {300, 240}, 300, 240},   {"13.0", 10, false, {300, 240}, 600, 480},
        {"13.0", 10, false, {150, 60}, 300, 240},   {"13.0", 10, false, {50, 40}, 200, 160},
        {"13.0", 5, true, {300.6, 240}, 300, 240},  {"12.0", 5, false, {300.6, 240}, 150, 120},
        {"12.0", 10, true, {300.6, 240}, 150, 120},
    };
    for (const Case& c : cases) {
        core::SystemInfo::shared().setSystemVersion(c.version);
        setRenderQuality(c.quality);
        auto e = element({20, 20, 40, 20});
        if (c.tilted) {
            e->setThreeDimensionRotateAngleForX(20);
            e->setThreeDimensionalPerspectiveValue(0.3);
        }
        elements->addElementView(e);
        e->setSelected(true);
        const gfx::Rect frame = e->frame();
        const gfx::ImagePtr image = renderElements(c.size);
        ASSERT_TRUE(image) << c.version;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.version << " " << c.tilted;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.version << " " << c.tilted;
        EXPECT_FALSE(e->isSelected());
        EXPECT_EQ(e->frame(), frame);
        EXPECT_EQ(elements->frame(), (gfx::Rect{0, 0, 100, 80}));
        // The element's colour at its centre, in the image's proportions.
        const RGBA centre = at(*image, c.width * 40 / 100, c.height * 30 / 80);
        EXPECT_EQ(centre.r, 255) << c.version << " " << c.tilted;
        e->removeFromSuperview();
    }
    // With no elements: still the pause, and a transparent picture.
    const gfx::ImagePtr empty = renderElements({300, 240});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(viewpixels::inkBox(*empty).empty());
}

// A save or an export right after a style was tapped or a text added, while the pieces still grow
// in from twice their size and fade in, draws the design as it is: the save's thumbnail showed the
// text faint and twice its size. On every branch: the layer's snapshot, and its tree drawn over
// the export's size (a tilted element, an older system).
TEST_F(Layers, AnExportDrawsElementsAsTheyAreNotAFrameOfTheirAnimation) {
    core::ManualClockScope clock;
    struct Case {
        const char* version;
        bool tilted;
    };
    for (const Case& c : {Case{"13.0", false}, Case{"13.0", true}, Case{"12.0", false}}) {
        SCOPED_TRACE(std::string(c.version) + (c.tilted ? " tilted" : ""));
        core::SystemInfo::shared().setSystemVersion(c.version);
        auto e = element({20, 20, 40, 20});
        if (c.tilted) {
            e->setThreeDimensionRotateAngleForX(20);
            e->setThreeDimensionalPerspectiveValue(0.3);
        }
        elements->addElementView(e);
        auto exported = [&] {
            gfx::ImagePtr image;
            elements->renderViewWithSize({200, 160}, [&](gfx::ImagePtr made) { image = made; });
            clock.advance(0.02); // the layer's render waits a moment on the main queue
            core::RunLoop::main().runUntilIdle();
            return image;
        };
        const gfx::ImagePtr still = exported();
        ASSERT_TRUE(still);
        e->contentView()->setAlpha(0);
        SCBSlabTextElementView::fadeIn(e->contentView(), 1, 0, {});
        const gfx::ImagePtr fading = exported();
        ASSERT_TRUE(fading);
        EXPECT_EQ(viewpixels::maxDifference(*still, *fading), 0);
        clock.advance(2);
        core::RunLoop::main().runUntilIdle();
        e->removeFromSuperview();
    }
}

// Older systems drew elements from rasterised pictures, except on a slow device those with a
// shadow or a gradient.
TEST_F(Layers, OlderSystemsRasteriseTheContent) {
    core::SystemInfo::shared().setSystemVersion("12.0");
    auto plain = element({0, 0, 20, 20}), shadowed = element({30, 0, 20, 20});
    shadowed->setShadowOpacity(0.5);
    elements->addElementView(plain);
    elements->addElementView(shadowed);
    struct Case {
        const char* machine;
        bool plain, shadowed;
    };
    for (const Case c : {Case{"x86_64", true, true}, Case{"iPhone4,1", true, false}}) {
        core::SystemInfo::shared().setMachineIdentifier(c.machine);
        renderElements({200, 160});
        EXPECT_EQ(plain->contentView()->layer()->shouldRasterize(), c.plain) << c.machine;
        EXPECT_EQ(shadowed->contentView()->layer()->shouldRasterize(), c.shadowed) << c.machine;
    }
}

TEST_F(Layers, WatermarkRenderSizeByBranchWithoutItsBorder) {
    core::SystemInfo::shared().setScreenScale(2);
    setRenderQuality(3);
    auto mark = element({20, 20, 40, 20}, {0, 0, 1});
    watermarks->addElementView(mark);
    struct Case {
        const char* version;
        int width, height;
    };
    for (const Case c : {Case{"13.0", 200, 160}, Case{"12.0", 100, 80}}) {
        core::SystemInfo::shared().setSystemVersion(c.version);
        mark->setSelected(false);
        const gfx::ImagePtr plain = watermarks->renderViewWithSize({200, 160});
        mark->setSelected(true);
        const gfx::ImagePtr selected = watermarks->renderViewWithSize({200, 160});
        ASSERT_TRUE(plain && selected);
        EXPECT_EQ(selected->pixelWidth(), c.width) << c.version;
        EXPECT_EQ(selected->pixelHeight(), c.height) << c.version;
        // A selected watermark exports as an unselected one: no border, no handles.
        EXPECT_EQ(viewpixels::maxDifference(*plain, *selected), 0) << c.version;
        EXPECT_FALSE(mark->isSelected());
    }
}

} // namespace

// A slab-text element in the layer: the steps around a size change reach its text views.
TEST_F(Layers, SizeChangeStepsReachSlabTextElements) {
    const SCBSlabTextStylePtr style = SCBTextStylesManager::sharedManager().getTextStyles().front();
    auto slab = std::make_shared<SCBSlabText>(style, "Double tap to edit text", 80.0,
                                              std::vector<gfx::Color>{{1, 1, 1}}, true);
    auto text = std::make_shared<SCBSlabTextElementView>(gfx::Rect{10, 10, 80, 60}, slab);
    elements->addElementView(text);
    std::vector<SCBBaseView*> lines;
    for (const auto& piece : text->slabTextContainerView()->subviews())
        if (auto* line = dynamic_cast<SCBSlabTextLineView*>(piece.get())) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    elements->storeElementViewOriginalFrameValues();
    for (SCBBaseView* line : lines)
        EXPECT_EQ(line->frameBeforeAutoResize, line->frame());
}

// The selection frame of an element tilted towards the viewer (here with a perspective past the
// slider's, as a stored design may hold) spans thousands of points past the canvas: the canvas is
// drawn for about what it covers, not for the frame's whole bitmap (hundreds of megabytes).
TEST_F(Layers, ASteeplyTiltedSelectedElementIsDrawnForWhatTheCanvasShows) {
    core::SystemInfo::shared().setScreenScale(2);
    auto canvas = std::make_shared<SCBElementsView>(gfx::Rect{0, 0, 375, 500});
    auto e = element({60, 150, 262, 190});
    canvas->addElementView(e);
    e->setThreeDimensionRotateAngleForX(5);
    e->setThreeDimensionRotateAngleForY(55);
    e->setThreeDimensionalPerspectiveValue(-1);
    e->setSelected(true);
    ASSERT_GT(e->borderView()->frame().width(), 10 * 375.0);
    const testing_support::PeakResidentGrowth growth;
    auto context = gfx::Context::create({375, 500}, 2);
    ASSERT_TRUE(context.ok());
    ui::Renderer::renderPlaced(*canvas->layer(), **context);
    EXPECT_LT(growth.grown(), std::size_t(40) << 20);
}
