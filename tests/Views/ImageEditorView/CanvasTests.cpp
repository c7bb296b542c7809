// The canvas: its layer stack, zoom set-up and snap, size changes, hit precedence, the layers'
// events, and the export.

#include "Fixtures.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBGridView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "Views/ImageEditorView/SCBMasksView.h"
#include "model/SCBFilter.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchRouter.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

using namespace canvas_test;

namespace {

// Logs each delegate call it hears as a short string, so a test can compare the exact sequence.
// Calls the canvas never makes leave no entry, which is how a test shows that a call is not
// forwarded.
class Recorder : public SCBImageEditorViewDelegate {
public:
    std::vector<std::string> log;
    void imageEditorViewElementViewDoubledTapped(SCBImageEditorView&, SCBBaseElementView&) override {
        log.push_back("doubleTapped");
    }
    void imageEditorViewElementViewTouchesBegan(SCBImageEditorView& v, SCBBaseElementView&) override {
        // std::to_string gives "0.700000" for 0.7, and the first three characters keep "0.7". The
        // entry therefore records that the grid was already shown when the delegate heard of the
        // touch.
        log.push_back("began grid " + std::to_string(v.gridView()->alpha()).substr(0, 3));
    }
    void imageEditorViewElementViewTouchesEnded(SCBImageEditorView&, SCBBaseElementView&) override {
        log.push_back("ended");
    }
    void imageEditorViewSelectedElementView(SCBImageEditorView&, SCBBaseElementView&) override {
        log.push_back("selected");
    }
    void imageEditorViewSlabTextElementViewRemoved(SCBImageEditorView&) override { log.push_back("removed"); }
    void imageEditorViewWatermarkElementViewTouchesEnded(SCBImageEditorView&, SCBBaseElementView&) override {
        log.push_back("watermarkEnded");
    }
    void imageEditorViewRepositionedImage(SCBImageEditorView&) override { log.push_back("repositioned"); }
    void imageEditorViewWatermarkElementViewDoubledTapped(SCBImageEditorView&, SCBBaseElementView&) override {
        log.push_back("watermarkDoubleTapped");
    }
};

// A plain element view of the given frame, red unless told otherwise, so its pixels can be told
// apart from the photo's in renders.
SCBBaseElementViewPtr element(const gfx::Rect& frame, const gfx::Color& colour = {1, 0, 0}) {
    auto e = std::make_shared<SCBBaseElementView>(frame);
    e->setBackgroundColor(colour);
    return e;
}

class Canvas : public ::testing::Test {
protected:
    // A 1600 x 1600 photo in a 375 x 500 canvas; of one colour where its content does not matter.
    void SetUp() override { place(solid(1600, 1600, {0.3, 0.5, 0.7}), {375, 500}); }
    // Pending timers (fades, animations) and overridden screen scale or system version would
    // otherwise carry over into the next test.
    ~Canvas() override {
        core::RunLoop::main().cancelAllTimers();
        core::SystemInfo::shared().resetOverrides();
    }

    // Builds a root and a canvas of the same size and runs the first layout. That layout is what
    // sets the fill zoom and centres the photo. Calling it again replaces both views, so a test
    // can start over with another photo or size.
    void place(gfx::ImagePtr image, gfx::Size size) {
        root = ui::View::create({0, 0, size.width, size.height});
        canvas = SCBImageEditorView::create(std::move(image), {}, true);
        canvas->setFrame({0, 0, size.width, size.height});
        canvas->delegate = recorder;
        root->addSubview(canvas);
        root->layoutIfNeeded();
    }
    ui::ScrollView& scroll() { return *canvas->imageScrollView(); }

    // Runs the main queue until `done` or ten seconds have passed.
    void runUntil(const std::function<bool()>& done) { testing_support::runMainUntil(done); }
    // The completion may come after getOutputImageAtResolution returns, so the main queue is run
    // until it does. If it never comes within the wait, the result stays null and the caller's
    // ASSERT catches it.
    gfx::ImagePtr exportImage(gfx::Size size) {
        gfx::ImagePtr result;
        bool called = false;
        canvas->getOutputImageAtResolution(size, true, false, [&](gfx::ImagePtr image) {
            result = image;
            called = true;
        });
        runUntil([&] { return called; });
        return result;
    }

    // Each test gets its own empty home folder through SCRIBLO_HOME, so nothing one test writes
    // there is seen by another.
    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    ui::ViewPtr root;
    SCBImageEditorViewPtr canvas;
};

TEST_F(Canvas, LayersStackInOrder) {
    // Back to front: checkerboard, photo scroller, text elements, masks, watermark, grid.
    const std::vector<ui::View*> expected = {
        canvas->checkerBoardView().get(), canvas->imageScrollView().get(),       canvas->elementsView().get(),
        canvas->masksView().get(),        canvas->watermarkElementsView().get(), canvas->gridView().get()};
    ASSERT_EQ(canvas->subviews().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(canvas->subviews()[i].get(), expected[i]) << i;
    // Every layer but the masks is pinned to the canvas bounds. The mask layer is framed at the
    // photo's own 1600 x 1600 size.
    for (ui::View* pinned : {expected[0], expected[1], expected[2], expected[4], expected[5]})
        EXPECT_EQ(pinned->frame(), (gfx::Rect{0, 0, 375, 500}));
    EXPECT_EQ(canvas->masksView()->frame(), (gfx::Rect{0, 0, 1600, 1600}));
    // The grid stays invisible until an element is touched.
    EXPECT_EQ(canvas->gridView()->alpha(), 0);
    EXPECT_EQ(canvas->mainImageView()->bounds().size, (gfx::Size{1600, 1600}));
}

TEST_F(Canvas, PhotoFillsTheCanvasCentred) {
    // Fill takes the larger of the two ratios, so the photo covers the canvas: max(375/1600,
    // 500/1600) = 500/1600 = 0.3125. The maximum zoom is twice that.
    EXPECT_DOUBLE_EQ(canvas->fillZoomScale(), 0.3125);
    EXPECT_DOUBLE_EQ(scroll().minimumZoomScale(), 0.3125);
    EXPECT_DOUBLE_EQ(scroll().maximumZoomScale(), 0.625);
    EXPECT_DOUBLE_EQ(canvas->mainImageViewZoomScale(), 0.3125);
    // At fill the content is 1600 × 0.3125 = 500 square, wider than the 375-point canvas by 125.
    // Half of that, 62.5, is the offset that centres it.
    EXPECT_EQ(scroll().contentSize(), (gfx::Size{500, 500}));
    EXPECT_EQ(canvas->mainImageViewPositioningOffset(), (gfx::Point{62.5, 0}));

    // Another photo: the next layout fills with it.
    canvas->setImage(solid(800, 1600, {0, 0, 0}));
    root->layoutIfNeeded();
    // For 800 x 1600, max(375/800, 500/1600) = 0.46875: now the width decides.
    EXPECT_DOUBLE_EQ(canvas->fillZoomScale(), 0.46875);
    EXPECT_DOUBLE_EQ(canvas->mainImageViewZoomScale(), 0.46875);
}

// A layout pass with an unchanged size must not refit the photo. Otherwise adding an element would
// throw away the user's zoom and pan.
TEST_F(Canvas, LayoutWithoutASizeChangeKeepsZoomAndPan) {
    canvas->setMainImageViewZoomScale(0.5);
    canvas->setMainImageViewPositioningOffset({100, 120});
    canvas->addElementView(element({10, 10, 50, 20}));
    canvas->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(canvas->mainImageViewZoomScale(), 0.5);
    EXPECT_EQ(canvas->mainImageViewPositioningOffset(), (gfx::Point{100, 120}));
}

TEST_F(Canvas, ZoomSnapsToFillNearIt) {
    struct Case {
        double endZoom, expected;
    };
    // With fill 0.3125, an end at 0.32 is close enough to snap back to fill, while 0.33 and 0.6
    // are kept. An end below fill (0.3) returns to fill. Each end is reported once as
    // "repositioned".
    for (const Case c : {Case{0.32, 0.3125}, Case{0.33, 0.33}, Case{0.3, 0.3125}, Case{0.6, 0.6}}) {
        // Lowering the minimum lets the scroll view take zooms below fill, so the snap, not the
        // clamp, decides the result.
        scroll().setMinimumZoomScale(0.1);
        scroll().setZoomScale(c.endZoom);
        recorder->log.clear();
        canvas->scrollViewDidEndZooming(scroll(), canvas->mainImageView().get(), c.endZoom);
        EXPECT_DOUBLE_EQ(scroll().zoomScale(), c.expected) << c.endZoom;
        EXPECT_EQ(recorder->log, std::vector<std::string>{"repositioned"});
    }
    // Zoomed out below the canvas, the photo stays centred.
    scroll().setZoomScale(0.1);
    canvas->scrollViewDidZoom(scroll());
    EXPECT_EQ(canvas->mainImageView()->center(), (gfx::Point{187.5, 250}));
}

// Zoomed in, a change renders only the part of the photo that is shown (and a margin); that part
// equals the same part of the full render, and a scroll to a part not yet rendered renders it in
// the layout pass before the frame is drawn. The output stays the whole photo.
TEST_F(Canvas, ZoomedInTheShownPartIsRenderedAloneAndMatchesTheFullRender) {
    // Full zoom is 0.625 points a photo pixel; at two screen pixels a point that makes 1.25.
    core::SystemInfo::shared().setScreenScale(2); // zoomed in fully: 1.25 screen pixels a photo pixel
    place(photo(1600, 1600), {375, 500});
    SCBImageEditorImageView& view = *canvas->mainImageView();
    // A blur samples pixels outside the rendered part, so the part's margin must be wide enough
    // for the preview to match the full render at its edges.
    view.setBlur(3); // reads beyond the part's edges
    view.setExposure(0.2);
    canvas->setMainImageViewZoomScale(0.625);
    const gfx::IntRect all{0, 0, 1600, 1600};
    struct Shown {
        gfx::IntRect rect;
        gfx::ImagePtr preview;
    };
    std::vector<Shown> shown;
    // The photo pixels under the scroller's visible bounds, rounded outward and clipped to the
    // photo.
    auto shownNow = [&] {
        const gfx::Rect r = scroll().convertRectTo(scroll().bounds(), &view);
        return gfx::IntRect::enclosing(r).intersection(all);
    };
    for (gfx::Point offset : {gfx::Point{200, 300}, gfx::Point{600, 100}}) {
        canvas->setMainImageViewPositioningOffset(offset);
        // The first offset comes with an edit, and the queue is run until the edit is rendered.
        // The second only scrolls, and must be rendered by the layout pass alone.
        if (shown.empty()) {
            view.setBrightness(0.05);
            core::RunLoop::main().runUntilIdle();
        } else {
            root->layoutIfNeeded(); // what a frame does before it draws
        }
        const gfx::IntRect rect = shownNow(), part = view.renderedPart();
        ASSERT_EQ(part.intersection(rect), rect) << offset.x;
        // At 0.625 the canvas shows 600 x 800 photo pixels, 480000 of 2560000. Even with its
        // margin, the part must stay under half the photo.
        EXPECT_LT(double(part.width) * part.height, 0.5 * 1600 * 1600) << offset.x;
        EXPECT_FALSE(view.isPreviewReduced());
        shown.push_back({rect, view.layer()->contents()});
    }
    // Asking for the output renders the whole photo, which widens the rendered part to all of it.
    const gfx::ImagePtr full = view.getOutputImage();
    ASSERT_EQ(full->size(), (gfx::Size{1600, 1600}));
    EXPECT_EQ(view.renderedPart(), all);
    for (const Shown& s : shown) {
        // Compares each of the four 8-bit channels of every shown pixel, allowing a difference of
        // one.
        int worst = 0;
        for (int y = s.rect.y; y < s.rect.maxY(); ++y)
            for (int x = s.rect.x; x < s.rect.maxX(); ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int((s.preview->pixel(x, y) >> shift) & 0xff) -
                                                     int((full->pixel(x, y) >> shift) & 0xff)));
        EXPECT_LE(worst, 1) << s.rect.x << "," << s.rect.y;
    }
}

TEST_F(Canvas, SizeChangeKeepsTheFramingScaledByArea) {
    struct Case {
        gfx::Size to;
        double c;
    };
    // c is the square root of the change in area. 500 x 375 has the same area as 375 x 500, so c
    // is 1. 750 x 1000 has four times the area, so c is 2, and the fill for 750 x 1000 is
    // 1000/1600 = 0.625 = 2 × 0.3125.
    for (const Case k : {Case{{500, 375}, 1}, Case{{750, 1000}, 2}}) {
        place(solid(1600, 1600, {0, 0, 0}), {375, 500});
        canvas->setMainImageViewZoomScale(0.5);
        canvas->setMainImageViewPositioningOffset({40, 60});
        // The framing is saved before the frames change and restored after. Both calls surround
        // the resize in this order.
        canvas->prepareSubViewsBeforeOrientationChange();
        root->setFrame({0, 0, k.to.width, k.to.height});
        canvas->setFrame({0, 0, k.to.width, k.to.height});
        canvas->prepareSubViewsAfterOrientationChange();
        EXPECT_DOUBLE_EQ(scroll().zoomScale(), 0.5 * k.c);
        EXPECT_DOUBLE_EQ(scroll().minimumZoomScale(), 0.3125 * k.c);
        EXPECT_DOUBLE_EQ(scroll().maximumZoomScale(), 0.625 * k.c);
        EXPECT_EQ(scroll().contentOffset(), (gfx::Point{40 * k.c, 60 * k.c}));
        root->layoutIfNeeded();
        // A later layout pass must not refit the photo to the new size, which would undo the
        // restored zoom.
        EXPECT_DOUBLE_EQ(scroll().zoomScale(), 0.5 * k.c) << "a later layout pass keeps it";
    }
}

TEST_F(Canvas, HitPrecedenceWatermarkThenTextThenPhoto) {
    auto text = element({50, 50, 100, 100});
    auto watermark = element({120, 120, 100, 100}, {0, 0, 1});
    canvas->addElementView(text);
    canvas->addWatermarkElementView(watermark);
    canvas->setMode(0);
    // After mode 0, a mode of 2 leaves mode 0's behaviour in place.
    canvas->setMode(2); // changes nothing
    auto isPhoto = [&](ui::View* v) {
        return v == canvas->imageScrollView().get() || v == canvas->mainImageView().get();
    };
    // In mode 0 the watermark takes no touches, so the text below it does; a miss pans the photo.
    EXPECT_EQ(canvas->hitTest({60, 60}), text.get());
    // 130, 130 lies inside both the text (50..150) and the watermark (120..220), so this is where
    // precedence shows.
    EXPECT_EQ(canvas->hitTest({130, 130}), text.get());
    EXPECT_TRUE(isPhoto(canvas->hitTest({200, 200})));
    EXPECT_TRUE(isPhoto(canvas->hitTest({300, 400})));
    canvas->setMode(1);
    EXPECT_EQ(canvas->hitTest({130, 130}), watermark.get());
    EXPECT_TRUE(isPhoto(canvas->hitTest({60, 60})));
    // Elements added after the mode was set still take touches.
    auto later = element({250, 300, 50, 50});
    canvas->addElementView(later);
    EXPECT_EQ(canvas->hitTest({260, 310}), later.get());
    // The second element added answers to tag 2 and becomes the selected one.
    EXPECT_EQ(canvas->getElementViewWithTag(2), later.get());
    EXPECT_EQ(canvas->selectedSlabTextElementView(), later);
}

TEST_F(Canvas, TouchesOffTheElementsPanThePhoto) {
    // Drives real touches through the root, 20 ms apart, dragging 50 points left from 200 to 150.
    // The content offset must grow by more than 20, and the pan must be reported.
    auto router = ui::TouchRouter::create(root);
    const gfx::Point before = scroll().contentOffset();
    router->touchDown(1, {200, 250});
    core::RunLoop::main().runFor(0.02);
    for (int i = 1; i <= 5; ++i) {
        router->touchMove(1, {200 - 10.0 * i, 250});
        core::RunLoop::main().runFor(0.02);
    }
    router->touchUp(1, {150, 250});
    EXPECT_GT(scroll().contentOffset().x, before.x + 20);
    EXPECT_NE(std::find(recorder->log.begin(), recorder->log.end(), "repositioned"), recorder->log.end());
}

TEST_F(Canvas, LayerEventsShowTheGridAndReachTheEditor) {
    // The manual clock lets the test read the grid's fade part-way and after its end without
    // waiting.
    core::ManualClockScope clock;
    auto text = element({50, 50, 100, 100});
    auto watermark = element({120, 120, 100, 100});
    canvas->addElementView(text);
    canvas->addWatermarkElementView(watermark);
    canvas->elementsViewElementViewTouchesBegan(*canvas->elementsView(), *text);
    EXPECT_EQ(canvas->gridView()->alpha(), 0.7);
    canvas->elementsViewElementViewTouchesEnded(*canvas->elementsView(), *text);
    // The model alpha drops at once, while the layer's presentation still shows most of the 0.7.
    EXPECT_EQ(canvas->gridView()->alpha(), 0); // the model value; the layer fades over 0.2 s
    EXPECT_GT(canvas->gridView()->layer()->presentation().opacity, 0.6);
    // 0.25 s is past the 0.2 s fade, so the presentation has reached zero.
    clock.advance(0.25);
    EXPECT_EQ(canvas->gridView()->layer()->presentation().opacity, 0);

    canvas->watermarkViewElementViewTouchesBegan(*canvas->watermarkElementsView(), *watermark);
    EXPECT_EQ(canvas->gridView()->alpha(), 0.7);
    canvas->watermarkViewElementViewTouchesEnded(*canvas->watermarkElementsView(), *watermark);
    EXPECT_EQ(canvas->gridView()->layer()->presentation().opacity, 0);
    canvas->watermarkViewElementViewDoubledTapped(*canvas->watermarkElementsView(), *watermark);
    canvas->elementsViewRemovedElementView(*canvas->elementsView());
    // The watermark's touch-began and double tap leave no entry in the expected log, and the text
    // element's double tap is never sent. The watermark's touch-end and the removal are forwarded.
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"began grid 0.7", "ended", "watermarkEnded", "removed"}));

    canvas->removeWatermarkElementView();
    EXPECT_EQ(canvas->watermarkElementView(), nullptr);
    canvas->removeWatermarkElementView(); // none left: nothing happens
}

// --- Export ------------------------------------------------------------------------------------------

class Export : public Canvas {
protected:
    // A 200 x 160 photo fills a 100 x 80 canvas at zoom 0.5, so each canvas point is two photo
    // pixels.
    void SetUp() override { place(photo(200, 160), {100, 80}); }
    // The disclaimer flag is set together with the quality in every case.
    void setQuality(int q) {
        core::UserDefaults::standard().setInteger(q, "user_selected_quality");
        core::UserDefaults::standard().setBool(true, "quality_disclaimer_accepted");
    }
};

TEST_F(Export, SizeByQualityAndCompletionAfterReturn) {
    core::SystemInfo::shared().setScreenScale(3);
    struct Case {
        int quality;
        int width, height;
    };
    // The fractions are dropped: 200.7 x 160.2 gives 200 x 160 points. Quality 5 draws one pixel a
    // point. Quality 6 draws at the screen's scale of 3, giving 600 x 480.
    for (const Case c : {Case{5, 200, 160}, Case{6, 600, 480}}) {
        setQuality(c.quality);
        int calls = 0;
        bool returned = false;
        // The check on returned proves the completion comes only after the call has returned.
        canvas->getOutputImageAtResolution({200.7, 160.2}, true, true, [&](gfx::ImagePtr image) {
            EXPECT_TRUE(returned);
            ++calls;
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixelWidth(), c.width);
            EXPECT_EQ(image->pixelHeight(), c.height);
            EXPECT_EQ(image->size(), (gfx::Size{200, 160}));
        });
        returned = true;
        runUntil([&] { return calls > 0; });
        // The extra wait would catch a second call of the completion.
        core::RunLoop::main().runFor(0.05);
        EXPECT_EQ(calls, 1) << "quality " << c.quality;
    }
}

// What the canvas shows is what the export holds: a tilted element and the photo at the canvas's
// framing, at quality 5 and 6.
TEST_F(Export, MatchesTheCanvasWithATiltedElement) {
    core::SystemInfo::shared().setScreenScale(2);
    auto tilted = element({20, 15, 50, 40}, {0.9, 0.2, 0.1});
    gfx::Transform3D tilt;
    // m34 adds perspective, and the rotation of 0.6 radians about the vertical axis turns the
    // element so one side recedes.
    tilt.m34 = -1.0 / 120;
    tilted->layer()->setTransform(tilt.rotatedBy(0.6, 0, 1, 0));
    canvas->addElementView(tilted);
    // At scale 2 the 100 x 80 canvas gives 200 x 160 pixels, the export's grid at quality 5. At
    // quality 6, s doubles the export coordinates to match.
    const gfx::ImagePtr screen = ui::Renderer::snapshot(*canvas->layer(), 2).value();
    for (int quality : {5, 6}) {
        setQuality(quality);
        const gfx::ImagePtr exported = exportImage({200, 160});
        ASSERT_TRUE(exported);
        const double s = quality <= 5 ? 1 : 2;
        ASSERT_EQ(exported->pixelWidth(), int(200 * s));
        double total = 0;
        int count = 0;
        for (int y = 0; y < 160; y += 3)
            for (int x = 0; x < 200; x += 3) {
                const RGBA a = at(*screen, x, y), b = at(*exported, int(x * s), int(y * s));
                total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                ++count;
            }
        // The mean per-channel difference over every third pixel must stay under 3 levels.
        EXPECT_LT(total / (3 * count), 3.0) << "quality " << quality;
        // The tilt narrows the far edge: the element's colour at its centre, the photo beyond
        // the narrowed side.
        const RGBA centre = at(*exported, int(90 * s), int(70 * s));
        EXPECT_NEAR(centre.r, 230, 3);
    }
}

TEST_F(Export, ZoomedCanvasExportsTheVisiblePartOnly) {
    setQuality(5);
    // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    place(imageOf(200, 160,
                  [](int x, int y) {
                      if (y < 80) return x < 100 ? gfx::Color(1, 0, 0) : gfx::Color(0, 1, 0);
                      return x < 100 ? gfx::Color(0, 0, 1) : gfx::Color(1, 1, 1);
                  }),
          {100, 80});
    // At zoom 1 and offset 0 the 100 x 80 canvas shows only the photo's red top-left quadrant. The
    // export must scale that part up to 200 x 160, so corners and middle are all red.
    canvas->setMainImageViewZoomScale(1);
    canvas->setMainImageViewPositioningOffset({0, 0});
    const gfx::ImagePtr out = exportImage({200, 160});
    for (gfx::Point p : {gfx::Point{1, 1}, gfx::Point{198, 158}, gfx::Point{100, 80}}) {
        const RGBA c = at(*out, int(p.x), int(p.y));
        EXPECT_EQ(c.r, 255) << p.x;
        EXPECT_EQ(c.g + c.b, 0) << p.x;
    }
}

TEST_F(Export, TransparentPhotoAndFlagsAndABounce) {
    setQuality(5);
    place(solid(200, 160, gfx::Color::clear()), {100, 80});
    canvas->addElementView(element({10, 10, 20, 20}));
    gfx::ImagePtr a, b;
    // The two flags swapped between the two calls must give identical pixels. The photo stays
    // clear where no element covers it.
    canvas->getOutputImageAtResolution({200, 160}, false, true, [&](gfx::ImagePtr i) { a = i; });
    canvas->getOutputImageAtResolution({200, 160}, true, false, [&](gfx::ImagePtr i) { b = i; });
    runUntil([&] { return a && b; });
    ASSERT_TRUE(a && b);
    EXPECT_EQ(maxDifference(*a, *b), 0);
    EXPECT_EQ(at(*a, 150, 120).a, 0);
    // The element at 10..30 points covers pixels 20..60, so pixel 40, 40 is opaque.
    EXPECT_EQ(at(*a, 40, 40).a, 255);

    // Taken while the photo is pulled past its edge (a bounce): exported as at rest.
    place(photo(200, 160), {100, 80});
    const gfx::ImagePtr rest = exportImage({200, 160});
    // A negative offset pulls the photo past its edge. The export must draw it as at rest and
    // leave the offset back at 0, 0.
    scroll().setContentOffset({-30, -20});
    const gfx::ImagePtr bouncing = exportImage({200, 160});
    EXPECT_EQ(maxDifference(*rest, *bouncing), 0);
    EXPECT_EQ(scroll().contentOffset(), (gfx::Point{0, 0}));
}

// Layers are drawn only where they may paint, which must take in a shadow cast beyond the
// element; and the photo view's own output, shared with the export when it is already of the
// export's size, is never drawn into.
TEST_F(Export, ShadowBeyondTheElementAndThePhotoViewLeftAlone) {
    setQuality(5);
    auto shadowed = element({10, 10, 20, 20});
    shadowed->layer()->setShadowColor({0, 0, 0});
    shadowed->layer()->setShadowOpacity(1);
    shadowed->layer()->setShadowRadius(0);
    // With radius 0 and offset 15, the shadow covers points 25..45, pixels 50..90, mostly outside
    // the element. Pixel 80, 80 must be black, so the layer's drawing area must include the
    // shadow.
    shadowed->layer()->setShadowOffset({15, 15});
    canvas->addElementView(shadowed);
    // A copy taken before the export shows whether the export drew into the photo view's own
    // output.
    const gfx::ImagePtr before = canvas->mainImageView()->getOutputImage()->copy().value();
    const gfx::ImagePtr out = exportImage({200, 160});
    ASSERT_TRUE(out);
    const RGBA shade = at(*out, 80, 80), element = at(*out, 40, 40);
    EXPECT_EQ(shade.r + shade.g + shade.b, 0);
    EXPECT_EQ(element.r, 255);
    EXPECT_EQ(maxDifference(*before, *canvas->mainImageView()->getOutputImage()), 0);
}

TEST_F(Export, EmptyMaskLayerIsTransparent) {
    // With no masks the layer still renders, fully transparent at every sampled pixel.
    const gfx::ImagePtr masks = canvas->masksView()->renderViewWithSize({64, 32});
    ASSERT_TRUE(masks);
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 64; x += 7)
            EXPECT_EQ(at(*masks, x, y).a, 0);
}

// The canvas with a photo, a preset and an overlay, as the window shows it; written out as a PNG
// when SCRIBLO_SCREENSHOTS names a folder, to be looked at.
TEST_F(Canvas, ScreenshotWithPresetAndOverlay) {
    place(photo(800, 1000), {375, 500});
    auto preset = std::make_shared<SCBFilter>();
    preset->contrast = 1.1;
    preset->saturation = 1.3;
    preset->toneCurvePoint0 = {0, 0.05};
    preset->toneCurvePoint1 = {0.25, 0.2};
    preset->toneCurvePoint2 = {0.5, 0.5};
    preset->toneCurvePoint3 = {0.75, 0.8};
    preset->toneCurvePoint4 = {1, 0.95};
    preset->gradientOpacity = 0.35;
    preset->gradientVector2 = {1000, 1000};
    preset->gradientColor1 = gfx::Color(1, 0.4, 0);
    preset->gradientColor2 = gfx::Color(0.1, 0.2, 1);
    canvas->setFilter(preset);
    canvas->setFilterIntensity(1);
    // Light leaks: soft white discs over black, screened.
    auto leaks = imageOf(256, 256, [](int x, int y) {
        // Two discs, centred at 70, 60 and 200, 210 with radii 90 and 60, fade linearly from their
        // centres. Their sum is clamped and tinted warm by scaling green to 0.8 and blue to 0.5.
        const double d = std::hypot(x - 70.0, y - 60.0) / 90, e = std::hypot(x - 200.0, y - 210.0) / 60;
        const double v = std::max(0.0, 1 - d) + std::max(0.0, 1 - e);
        return gfx::Color(std::min(1.0, v), std::min(1.0, 0.8 * v), std::min(1.0, 0.5 * v));
    });
    canvas->setOverlay(std::make_shared<SCBOverlayItem>(leaks, SCBBlendModeScreen));
    canvas->setOverlayIntensity(1);
    canvas->mainImageView()->setBrightness(0.03);
    // Running the queue until idle lets the preset, the overlay and the brightness finish
    // rendering before the snapshot.
    core::RunLoop::main().runUntilIdle();
    const gfx::ImagePtr shot = ui::Renderer::snapshot(*root->layer(), 2).value();
    // The screened leak brightens the top-left over the photo's own colour.
    const RGBA leak = at(*shot, 120, 100), plain = at(*canvas->mainImageView()->initialImage(), 300, 250);
    EXPECT_GT(leak.r + leak.g, plain.r + plain.g);
    testing_support::saveScreenshot(*shot, "canvas-preset-overlay");
}

} // namespace
