// The background photo view: its filter chain (stages on and off, skip rules, the preset's
// intensity, the overlay square and its blend), when it renders, and crop-and-fit.

#include "Fixtures.h"

#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "model/SCBFilter.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/ImageOps.h"

#include <gtest/gtest.h>

#include <memory>

using namespace canvas_test;

namespace {

std::shared_ptr<SCBImageEditorImageView> viewWith(gfx::ImagePtr image) {
    const gfx::Size size = image->size();
    return std::make_shared<SCBImageEditorImageView>(gfx::Rect{0, 0, size.width, size.height}, image);
}

// A preset whose every stage is neutral, as the catalogue spells neutral values out.
std::shared_ptr<SCBFilter> neutralPreset() {
    auto f = std::make_shared<SCBFilter>();
    f->contrast = 1;
    f->saturation = 1;
    f->toneCurvePoint0 = {0, 0};
    f->toneCurvePoint1 = {0.25, 0.25};
    f->toneCurvePoint2 = {0.5, 0.5};
    f->toneCurvePoint3 = {0.75, 0.75};
    f->toneCurvePoint4 = {1, 1};
    return f;
}

// The photo under a preset whose gradient runs from corner to corner: lengths in photo pixels.
void showWithGradient(SCBImageEditorImageView& view, gfx::ImagePtr image) {
    const gfx::Size size = image->size();
    view.setInitialImage(std::move(image));
    auto preset = neutralPreset();
    preset->gradientOpacity = 0.6;
    preset->gradientVector2 = {size.width, size.height};
    preset->gradientColor1 = gfx::Color(1, 0.5, 0);
    preset->gradientColor2 = gfx::Color(0, 0, 1);
    view.setPresetfilter(preset);
    view.setPresetFilterIntensity(1);
}

class PhotoView : public ::testing::Test {
protected:
    ~PhotoView() override { core::RunLoop::main().cancelAllTimers(); }
    gfx::ImagePtr source = photo();
    std::shared_ptr<SCBImageEditorImageView> view = viewWith(source);
};

TEST_F(PhotoView, NeutralChainGivesTheSourceByteForByte) {
    EXPECT_EQ(maxDifference(*view->getOutputImage(), *source), 0);
    // A preset and an overlay at no strength change nothing either.
    view->setPresetfilter(neutralPreset());
    view->setPresetFilterIntensity(1);
    auto overlay = std::make_shared<SCBOverlayItem>(solid(8, 8, {1, 0, 0}), SCBBlendModeNormal);
    view->setOverlay(overlay);
    view->setOverlayIntensity(0);
    EXPECT_EQ(maxDifference(*view->getOutputImage(), *source), 0);
}

TEST_F(PhotoView, EachAdjustmentChangesThePhotoAndGoingBackRestoresIt) {
    struct Case {
        const char* name;
        void (SCBImageEditorImageView::*set)(double);
        double on, neutral;
    };
    const Case cases[] = {
        {"brightness", &SCBImageEditorImageView::setBrightness, 0.1, 0},
        {"contrast", &SCBImageEditorImageView::setContrast, 1.3, 1},
        {"saturation", &SCBImageEditorImageView::setSaturation, 0.2, 1},
        {"exposure", &SCBImageEditorImageView::setExposure, -0.7, 0},
        {"vibrancy", &SCBImageEditorImageView::setVibrancy, 0.8, 0},
        {"blur", &SCBImageEditorImageView::setBlur, 2, 0},
        {"vignette", &SCBImageEditorImageView::setVignette, 1, 0},
    };
    for (const Case& c : cases) {
        (view.get()->*c.set)(c.on);
        EXPECT_GT(maxDifference(*view->getOutputImage(), *source), 8) << c.name;
        (view.get()->*c.set)(c.neutral);
        EXPECT_EQ(maxDifference(*view->getOutputImage(), *source), 0) << c.name;
    }
}

TEST_F(PhotoView, ToneCurveRunsUnlessExactlyTheIdentity) {
    auto preset = neutralPreset();
    view->setPresetfilter(preset);
    view->setPresetFilterIntensity(1);
    EXPECT_EQ(maxDifference(*view->getOutputImage(), *source), 0);
    preset->toneCurvePoint2 = {0.5, 0.7}; // the middle point alone
    view->setPresetfilter(preset);
    EXPECT_GT(maxDifference(*view->getOutputImage(), *source), 20);
}

// The preset is weighed against the adjusted photo, never the untouched one.
TEST_F(PhotoView, PresetIntensityBlendsOverTheAdjustedPhoto) {
    // Values stay inside 0..1 all the way (no clamping), so bytes can be compared with a mean.
    auto preset = neutralPreset();
    preset->hasFadeEffect = true;
    view->setExposure(-0.5);
    const gfx::ImagePtr adjusted = view->getOutputImage();
    view->setPresetfilter(preset);
    view->setPresetFilterIntensity(1);
    const gfx::ImagePtr full = view->getOutputImage();
    view->setPresetFilterIntensity(0);
    EXPECT_EQ(maxDifference(*view->getOutputImage(), *adjusted), 0);
    view->setPresetFilterIntensity(0.5);
    const gfx::ImagePtr half = view->getOutputImage();
    for (int y = 0; y < source->pixelHeight(); y += 5)
        for (int x = 0; x < source->pixelWidth(); x += 5) {
            const RGBA a = at(*adjusted, x, y), f = at(*full, x, y), h = at(*half, x, y);
            EXPECT_NEAR(h.r, (a.r + f.r) / 2.0, 1.01) << x << "," << y;
            EXPECT_NEAR(h.g, (a.g + f.g) / 2.0, 1.01) << x << "," << y;
            EXPECT_NEAR(h.b, (a.b + f.b) / 2.0, 1.01) << x << "," << y;
        }
}

TEST_F(PhotoView, PresetHueIsInDegrees) {
    auto red = solid(4, 4, {1, 0, 0});
    view->setInitialImage(red);
    auto preset = neutralPreset();
    preset->hue = 180;
    view->setPresetfilter(preset);
    view->setPresetFilterIntensity(1);
    // Half a turn about the grey axis takes red to (-1/3, 2/3, 2/3), shown clamped.
    const RGBA p = at(*view->getOutputImage(), 1, 1);
    EXPECT_EQ(p.r, 0);
    EXPECT_NEAR(p.g, 170, 1);
    EXPECT_NEAR(p.b, 170, 1);
}

// The gradient's points have their origin at the bottom-left of the photo.
TEST_F(PhotoView, PresetGradientStartsAtTheBottomLeft) {
    view->setInitialImage(solid(40, 40, {0, 0, 0}));
    auto preset = neutralPreset();
    preset->gradientOpacity = 1;
    preset->gradientVector1 = {0, 0};
    preset->gradientVector2 = {40, 40};
    preset->gradientColor1 = gfx::Color(1, 0, 0);
    preset->gradientColor2 = gfx::Color(0, 0, 1);
    view->setPresetfilter(preset);
    view->setPresetFilterIntensity(1);
    const gfx::ImagePtr out = view->getOutputImage();
    EXPECT_GT(at(*out, 0, 39).r, 240);     // bottom-left: colour 0
    EXPECT_GT(at(*out, 39, 0).b, 240);     // top-right: colour 1
    EXPECT_NEAR(at(*out, 0, 0).r, 128, 3); // top-left: half way
}

TEST_F(PhotoView, BlurFadesTheEdges) {
    view->setInitialImage(solid(30, 30, {1, 1, 1}));
    view->setBlur(3);
    const gfx::ImagePtr out = view->getOutputImage();
    EXPECT_LT(at(*out, 0, 0).a, 128);
    EXPECT_EQ(at(*out, 15, 15).a, 255);
}

// An overlay is drawn as a square of the photo's longer side, centred, cut to the photo. Its rows
// (or columns) carry their index, so the output shows which part of the square landed where.
TEST_F(PhotoView, OverlaySquareIsCentredOnThePhoto) {
    const auto ramp = [](bool rows) {
        return imageOf(16, 16,
                       [rows](int x, int y) { return gfx::Color::fromBytes(rows ? y * 16 : x * 16, 0, 0); });
    };
    struct Case {
        int w, h;
        bool rows;
        int shift; // how far into the square the photo's first row (column) lies
    };
    for (const Case c : {Case{16, 10, true, 3}, Case{10, 16, false, 3}}) {
        view->setInitialImage(solid(c.w, c.h, {0, 0, 1}));
        view->setOverlay(std::make_shared<SCBOverlayItem>(ramp(c.rows), SCBBlendModeNormal));
        view->setOverlayIntensity(1);
        const gfx::ImagePtr out = view->getOutputImage();
        for (int i = 0; i < std::min(c.w, c.h); ++i) {
            const RGBA p = c.rows ? at(*out, 5, i) : at(*out, i, 5);
            EXPECT_EQ(p.r, (i + c.shift) * 16) << c.w << "x" << c.h << " at " << i;
            EXPECT_EQ(p.b, 0);
        }
    }
}

// Overlay and soft light lay the overlay at a quarter of its intensity; a mode from a damaged
// archive is laid like the plain one instead of losing the photo.
TEST_F(PhotoView, OverlayBlendModesAndTheirStrength) {
    view->setInitialImage(solid(8, 8, {0.2, 0.4, 0.6}));
    struct Case {
        int mode;
        RGBA expected;
    };
    const Case cases[] = {
        {SCBBlendModeNormal, {255, 255, 255, 255}},
        {SCBBlendModeScreen, {255, 255, 255, 255}},
        {SCBBlendModeMultiply, {51, 102, 153, 255}},
        // Overlay of white: 2b where the backdrop is up to a half, else 1; laid at a quarter.
        {SCBBlendModeOverlay, {64, 128, 179, 255}},
        {42, {255, 255, 255, 255}},
        {-1, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        view->setOverlay(std::make_shared<SCBOverlayItem>(solid(8, 8, {1, 1, 1}), SCBBlendMode(c.mode)));
        view->setOverlayIntensity(1);
        const RGBA p = at(*view->getOutputImage(), 4, 4);
        EXPECT_NEAR(p.r, c.expected.r, 1) << "mode " << c.mode;
        EXPECT_NEAR(p.g, c.expected.g, 1) << "mode " << c.mode;
        EXPECT_NEAR(p.b, c.expected.b, 1) << "mode " << c.mode;
        EXPECT_EQ(p.a, 255) << "mode " << c.mode;
    }
}

// A burst of setters costs one render on the next turn of the run loop; a getter right after a
// setter renders at once and sees the new value.
TEST_F(PhotoView, SettersCoalesceAndGettersSeeTheNewValue) {
    core::RunLoop::main().runUntilIdle();
    const int before = view->renderCount();
    for (int i = 1; i <= 10; ++i)
        view->setBrightness(i * 0.01);
    EXPECT_EQ(view->renderCount(), before);
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->renderCount(), before + 1);

    view->setBrightness(0);
    EXPECT_EQ(maxDifference(*view->getOutputImage(), *source), 0);
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->renderCount(), before + 2);
}

// An image handed out stays as it was when the view renders again.
TEST_F(PhotoView, OutputImagesHandedOutAreNotOverwritten) {
    const gfx::ImagePtr first = view->getOutputImage();
    view->setExposure(1);
    (void)view->getOutputImage();
    view->setExposure(-1);
    (void)view->getOutputImage();
    EXPECT_EQ(maxDifference(*first, *source), 0);
}

TEST_F(PhotoView, PhotosAreUsedAtOnePixelPerPointAndCappedInSize) {
    // A scale-2 photo is taken at its pixel size and renders (no layout and redraw loop).
    auto retina = imageOf(
        20, 10, [](int, int) { return gfx::Color(0, 1, 0); }, 2);
    view->setInitialImage(retina);
    EXPECT_EQ(view->frame().size, (gfx::Size{20, 10}));
    view->layoutIfNeeded();
    ASSERT_TRUE(view->getOutputImage());
    EXPECT_EQ(view->getOutputImage()->pixelWidth(), 20);

    // Too many pixels: reduced to the cap with its proportions.
    auto huge = gfx::Image::create(4200, 4100).value();
    view->setInitialImage(huge);
    const gfx::ImagePtr used = view->initialImage();
    EXPECT_LE(static_cast<long long>(used->pixelWidth()) * used->pixelHeight(),
              SCBImageEditorImageView::kMaxSourcePixels);
    EXPECT_NEAR(double(used->pixelWidth()) / used->pixelHeight(), 4200.0 / 4100, 0.01);
    EXPECT_EQ(view->frame().size, used->size());
}

// While a slider moves the preview may be rendered at the resolution it is shown at: lengths in
// photo pixels (blur, gradient) shrink with it, the output stays full resolution and exact, and
// the end of the drag brings the full preview back.
TEST_F(PhotoView, LivePreviewAtTheShownResolution) {
    showWithGradient(*view, photo(96, 64));
    view->setBlur(4);
    const gfx::ImagePtr full = view->getOutputImage();

    view->beginLiveChanges(0.5);
    view->setBlur(4.01);
    view->setBlur(4);
    core::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(view->isPreviewReduced());
    const gfx::ImagePtr preview = view->layer()->contents();
    ASSERT_EQ(preview->pixelWidth(), 48);
    ASSERT_EQ(preview->pixelHeight(), 32);
    const gfx::ImagePtr expected = gfx::scaleImage(*full, 48, 32).value();
    double total = 0;
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 46; ++x) {
            const RGBA a = at(*preview, x, y), b = at(*expected, x, y);
            total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    EXPECT_LT(total / (3 * 28 * 44), 2.0);

    EXPECT_EQ(maxDifference(*view->getOutputImage(), *full), 0);
    view->setBlur(4.01);
    view->setBlur(4);
    core::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(view->isPreviewReduced());
    view->endLiveChanges();
    core::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(view->isPreviewReduced());
    EXPECT_EQ(view->layer()->contents()->pixelWidth(), 96);
}

// Shown well below its own resolution, the preview is rendered at the shown one; the output stays
// full. Zooming out keeps the finer preview until the next change; zooming in renders it again.
TEST_F(PhotoView, PreviewAtTheShownResolution) {
    view->setInitialImage(photo(96, 64));
    const gfx::ImagePtr full = view->getOutputImage();
    view->setShownScale(0.5);
    view->setBrightness(0.1);
    core::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(view->isPreviewReduced());
    EXPECT_EQ(view->layer()->contents()->pixelWidth(), 48);

    const int renders = view->renderCount();
    view->setShownScale(0.25);
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->renderCount(), renders);
    view->setShownScale(1);
    core::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(view->isPreviewReduced());
    EXPECT_EQ(view->layer()->contents()->pixelWidth(), 96);

    view->setShownScale(0.5);
    view->setBrightness(0);
    EXPECT_EQ(maxDifference(*view->getOutputImage(), *full), 0);
}

TEST_F(PhotoView, InvalidatedViewRendersNothing) {
    view->invalidate();
    view->setBrightness(0.3);
    EXPECT_EQ(view->getOutputImage(), nullptr);
}

// --- Crop and fit -------------------------------------------------------------------------------------

TEST(CropAndFit, FitTable) {
    struct Case {
        double cw, ch, W, H;
        gfx::Rect drawn;
    };
    const Case cases[] = {
        {1600, 1000, 2048, 1280, {0, 0, 2048, 1280}},
        {1600, 1200, 2048, 1280, {0, -128, 2048, 1536}}, // height 1200 is not above 1280: overflows
        {1600, 1400, 2048, 1280, {293, 0, 1462, 1280}},
        {1000, 1000, 2048, 1280, {384, 0, 1280, 1280}},
        {1000, 1000, 1280, 1280, {0, 0, 1280, 1280}},
        {1600, 1000, 1280, 1280, {0, 240, 1280, 800}},
        {1000, 1600, 1280, 2048, {0, 0, 1280, 2048}},
        {1000, 1600, 1200, 2048, {-40, 0, 1280, 2048}}, // not wider than W: by height, overflows
        {1300, 1600, 1200, 2048, {0, 286, 1200, 1476}}, // wider than W: by width
        {1600, 1000, 1280, 2048, {0, 624, 1280, 800}},
        {1400, 1600, 1280, 2048, {0, 293, 1280, 1462}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SCBImageEditorImageView::fittedRect(c.cw, c.ch, c.W, c.H), c.drawn)
            << c.cw << "x" << c.ch << " into " << c.W << "x" << c.H;
}

TEST(CropAndFit, UncoveredPartsAreWhiteOrTransparent) {
    const auto red = solid(10, 10, {1, 0, 0});
    for (bool transparent : {true, false}) {
        const gfx::ImagePtr out =
            SCBImageEditorImageView::cropImage(red, {0, 0, 10, 10}, {40.7, 20.2}, transparent);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), 40);
        EXPECT_EQ(out->pixelHeight(), 20);
        EXPECT_EQ(out->scale(), 1);
        const RGBA band = at(*out, 2, 10), middle = at(*out, 20, 10);
        EXPECT_EQ(band.a, transparent ? 0 : 255);
        if (!transparent) {
            EXPECT_EQ(band.r + band.g + band.b, 3 * 255);
        }
        EXPECT_EQ(middle.r, 255);
        EXPECT_EQ(middle.g, 0);
    }
    // A see-through photo filling the whole output: white beneath it unless transparent.
    const auto clear = solid(40, 20, gfx::Color::clear());
    for (bool transparent : {true, false})
        EXPECT_EQ(
            at(*SCBImageEditorImageView::cropImage(clear, {0, 0, 40, 20}, {20, 10}, transparent), 5, 5).a,
            transparent ? 0 : 255);
}

// A cut made while the result is stale renders only the cut, with the pixels of the whole: the
// gradient keeps its origin at the photo's corner, the blur reads past the cut's edges.
TEST_F(PhotoView, ACutRenderedAloneMatchesTheWholeCut) {
    showWithGradient(*view, photo(96, 64));
    view->setOverlay(std::make_shared<SCBOverlayItem>(photo(20, 30), SCBBlendModeScreen));
    view->setOverlayIntensity(0.5);
    for (const gfx::Rect frame : {gfx::Rect{17, 9, 40, 40}, gfx::Rect{-10, 30, 60, 50}}) {
        view->setBlur(3);
        const int before = view->renderCount();
        const gfx::ImagePtr alone = view->getOutputImageCroppingWithFrame(frame, {37, 23}, false);
        EXPECT_EQ(view->renderCount(), before); // the photo view's own result was not rendered
        const gfx::ImagePtr whole =
            SCBImageEditorImageView::cropImage(view->getOutputImage(), frame, {37, 23}, false);
        ASSERT_TRUE(alone && whole);
        EXPECT_EQ(maxDifference(*alone, *whole), 0) << frame.x() << ", " << frame.y();
        view->setBlur(2);
        (void)view->getOutputImage();
    }
}

TEST_F(PhotoView, CroppingFrameIsRoundedOutward) {
    // Columns carry their index; a frame from 2.6 wide 3.2 is cut as 2..6 (4 columns).
    auto columns = imageOf(10, 4, [](int x, int) { return gfx::Color::fromBytes(x * 20, 0, 0); });
    view->setInitialImage(columns);
    const gfx::ImagePtr out = view->getOutputImageCroppingWithFrame({2.6, 0, 3.2, 4}, {4, 4}, true);
    ASSERT_TRUE(out);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(*out, x, 1).r, (x + 2) * 20) << x;
}

} // namespace
