// The text-watermark and image elements, and the canvas with its watermark, grid and loupe, as
// the export and the window show them.

#include "Fixtures.h"
#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SCBImageElementView.h"
#include "Views/ImageEditorView/Elements/SCBTextElementView.h"
#include "Views/ImageEditorView/SCBGridView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "Views/ImageEditorView/SCBMagnifyingGlassView.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/controls/Button.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace canvas_test;

namespace {

txt::AttributedString watermarkText(const std::u16string& text = u"Studio", double size = 40) {
    txt::TextAttributes attributes;
    attributes.font = txt::FontRegistry::shared().fontWithName("WorkSans-Regular", size);
    attributes.foregroundColor = {1, 1, 1, 1};
    attributes.paragraphStyle.alignment = txt::TextAlignment::Center;
    return txt::AttributedString(text, attributes);
}

TEST(TextElement, LabelInsetAndColouredByTheFirstColour) {
    SCBTextElementView element({30, 40, 200, 80}, watermarkText());
    EXPECT_EQ(element.textLabel()->frame(), (gfx::Rect{10, 10, 180, 60}));
    EXPECT_EQ(element.textLabel()->superview(), element.contentView().get());
    EXPECT_DOUBLE_EQ(element.shadowBlurRadius(), 5);
    EXPECT_EQ(element.shadowOffset(), (gfx::Size{0, 0}));
    EXPECT_FALSE(element.isSelected());
    EXPECT_TRUE(element.deleteButton()->isHidden());
    EXPECT_EQ(element.minimumScale(), 0.5);
    EXPECT_EQ(element.maximumScale(), 1.5);

    element.setColors({{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}});
    EXPECT_EQ(element.textLabel()->color(), (gfx::Color{0, 1, 0, 1}));
    EXPECT_TRUE(element.colors().empty());
    element.setColors({}); // nothing to take: unchanged
    EXPECT_EQ(element.textLabel()->color(), (gfx::Color{0, 1, 0, 1}));

    // Narrower than the inset: a label of no area, and its font keeps its size.
    auto tiny = std::make_shared<SCBTextElementView>(gfx::Rect{0, 0, 12, 80}, watermarkText());
    EXPECT_EQ(tiny->textLabel()->frame(), (gfx::Rect{10, 10, 0, 60}));
    tiny->setFrame({0, 0, 200, 80});
    tiny->layoutIfNeeded();
    EXPECT_EQ(tiny->textLabel()->attributedString().attributesAt(0).font->pointSize(), 40);
}

// The watermark follows its layer: the element and its views resize, and the text is set again at
// the new size.
TEST(TextElement, FollowsItsLayersSize) {
    auto layer = std::make_shared<SCBWatermarkElementsView>(gfx::Rect{0, 0, 400, 300});
    auto element = std::make_shared<SCBTextElementView>(gfx::Rect{100, 100, 200, 80}, watermarkText());
    layer->addElementView(element);
    layer->layoutIfNeeded();
    layer->setFrame({0, 0, 800, 600});
    layer->layoutIfNeeded();
    EXPECT_EQ(element->frame(), (gfx::Rect{200, 200, 400, 160}));
    for (const auto& view : {element->borderView(), element->mainContentView(), element->contentView()})
        EXPECT_EQ(view->frame().size, (gfx::Size{400, 160}));
    const gfx::Size label = element->textLabel()->frame().size;
    EXPECT_NEAR(element->textLabel()->attributedString().attributesAt(0).font->pointSize(),
                40 * std::sqrt(label.width * label.height / (180 * 60)), 1e-9);
    // The rotate-and-scale handle stays on the bottom-right corner.
    EXPECT_EQ(element->rotateAndScaleButton()->center(), (gfx::Point{400, 160}));
}

TEST(ImageElement, WideImageLetterboxedWithinItsFrame) {
    // 4:1 in a 2:1 frame: bands above and below, nothing cut at the sides.
    SCBImageElementView element({0, 0, 100, 50}, solid(200, 50, {0, 0, 1}));
    EXPECT_EQ(element.maximumScale(), 2);
    EXPECT_EQ(element.minimumScale(), 0.5);
    EXPECT_EQ(element.imageView()->contentMode(), ui::ContentMode::ScaleAspectFit);
    element.setOpacity(1);
    const gfx::ImagePtr drawn = viewpixels::render(*element.contentView(), 1, {100, 50});
    ASSERT_TRUE(drawn);
    const viewpixels::PixelBox ink = viewpixels::inkBox(*drawn);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 99);
    EXPECT_EQ(ink.top, 12);
    EXPECT_EQ(ink.bottom, 37);
    element.setImage(solid(50, 50, {1, 0, 0}));
    EXPECT_EQ(element.imageView()->image(), element.image());
}

// --- The canvas with its watermark -------------------------------------------------------------------

class WatermarkCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        root = ui::View::create({0, 0, 375, 500});
        canvas = SCBImageEditorView::create(photo(750, 1000), {}, true);
        canvas->setFrame({0, 0, 375, 500});
        root->addSubview(canvas);
        root->layoutIfNeeded();
    }
    ~WatermarkCanvas() override {
        core::RunLoop::main().cancelAllTimers();
        core::SystemInfo::shared().resetOverrides();
    }
    gfx::ImagePtr exportImage(gfx::Size size) {
        gfx::ImagePtr result;
        canvas->getOutputImageAtResolution(size, true, false, [&](gfx::ImagePtr image) { result = image; });
        testing_support::runMainUntil([&] { return result != nullptr; });
        return result;
    }
    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    ui::ViewPtr root;
    SCBImageEditorViewPtr canvas;
};

// The canvas's modes switch touches between the text elements and the watermark through the
// elements' own setter, which also deselects them and hides their handles.
TEST_F(WatermarkCanvas, ModesSwitchTouchesAndDeselect) {
    auto mark = std::make_shared<SCBTextElementView>(gfx::Rect{40, 380, 300, 80}, watermarkText());
    canvas->addWatermarkElementView(mark);
    mark->setSelected(true);
    canvas->setMode(0);
    EXPECT_FALSE(mark->isUserInteractionEnabled());
    EXPECT_FALSE(mark->isSelected());
    EXPECT_TRUE(mark->borderView()->isHidden());
    canvas->setMode(1);
    EXPECT_TRUE(mark->isUserInteractionEnabled());
    EXPECT_EQ(canvas->hitTest({100, 400}), mark.get());
}

// How many partly covered pixels lie across the left edge of the first letter on a row through
// white text over a dark photo: the edge's width in pixels, or -1 when the row meets no text.
int edgeWidth(const gfx::Image& image, int row) {
    int run = 0;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        const int red = at(image, x, row).r;
        if (red >= 230) return run;
        run = red > 25 ? run + 1 : 0;
    }
    return -1;
}

// The watermark is drawn at the export's scale: at quality 10 its text has edges as crisp as at
// quality 5 (one partly covered pixel at most across a letter's upright stroke), in an image twice
// as large; a picture scaled up would smear each edge over two pixels or more.
TEST_F(WatermarkCanvas, ExportSizesAndSharpTextAtQualityTen) {
    core::SystemInfo::shared().setScreenScale(2);
    canvas->setImage(solid(750, 1000, {0, 0, 0.5}));
    root->layoutIfNeeded();
    auto mark =
        std::make_shared<SCBTextElementView>(gfx::Rect{60, 200, 260, 100}, watermarkText(u"IIII", 60));
    mark->setOpacity(1);
    mark->setShadowOpacity(0);
    canvas->addWatermarkElementView(mark);
    struct Case {
        int quality;
        int layerWidth, exportWidth;
    };
    // The layer itself has the export's pixels: the quality's 5 or 10 pixels per point over the
    // 375-point canvas would be more than the export holds.
    for (const Case c : {Case{5, 750, 750}, Case{10, 1500, 1500}}) {
        setRenderQuality(c.quality);
        const gfx::ImagePtr layer = canvas->watermarkElementsView()->renderViewWithSize({750, 1000});
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->pixelWidth(), c.layerWidth);
        const gfx::ImagePtr out = exportImage({750, 1000});
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.exportWidth) << c.quality;
        EXPECT_EQ(out->pixelHeight(), c.exportWidth * 4 / 3) << c.quality;
        // A row through the middle of the letters.
        const int row = out->pixelHeight() * 250 / 500;
        const int edge = edgeWidth(*out, row);
        EXPECT_GE(edge, 0) << "quality " << c.quality;
        EXPECT_LE(edge, 1) << "quality " << c.quality;
    }
}

// The canvas as the window shows it: a text watermark selected, the grid shown while it is
// touched, and the loupe over an element; then an image watermark. Written out as PNGs when
// SCRIBLO_SCREENSHOTS names a folder, to be looked at.
TEST_F(WatermarkCanvas, Screenshots) {
    auto text =
        std::make_shared<SCBTextElementView>(gfx::Rect{40, 380, 300, 80}, watermarkText(u"Studio North"));
    text->setOpacity(0.9);
    text->setShadowOpacity(0.6);
    canvas->addWatermarkElementView(text);
    canvas->watermarkElementsView()->hitTest({150, 400}); // a touch on it selects it
    canvas->watermarkViewElementViewTouchesBegan(*canvas->watermarkElementsView(), *text);
    auto element = std::make_shared<SCBBaseElementView>(gfx::Rect{60, 80, 120, 60});
    element->contentView()->setBackgroundColor({1, 0.85, 0.2});
    canvas->addElementView(element);
    element->setSelected(false);
    canvas->createMagnifyingGlassAtPoint(gfx::Point{165, 125});
    root->layoutIfNeeded();
    core::RunLoop::main().runFor(0.05);
    const gfx::ImagePtr first = ui::Renderer::snapshot(*root->layer(), 2).value();
    EXPECT_TRUE(text->isSelected());
    EXPECT_DOUBLE_EQ(canvas->gridView()->alpha(), 0.7);
    EXPECT_EQ(canvas->magnifyingGlass()->superview(), root.get());
    // A grid line lightens the photo at its place.
    const RGBA line = at(*first, int(2 * 93.75) + 1, 2 * 250),
               beside = at(*first, int(2 * 93.75) + 9, 2 * 250);
    EXPECT_GT(line.r + line.g + line.b, beside.r + beside.g + beside.b + 150);
    testing_support::saveScreenshot(*first, "canvas-text-watermark-grid-loupe");

    canvas->watermarkViewElementViewTouchesEnded(*canvas->watermarkElementsView(), *text);
    canvas->elementsViewElementViewTouchesEnded(*canvas->elementsView(), *element);
    canvas->removeWatermarkElementView();
    auto picture = imageOf(240, 120, [](int x, int y) {
        const bool ring = std::abs(std::hypot(x - 60.0, y - 60.0) - 45) < 9;
        return ring ? gfx::Color(1, 1, 1) : (x > 120 ? gfx::Color(1, 0.3, 0.2, 0.85) : gfx::Color::clear());
    });
    auto image = std::make_shared<SCBImageElementView>(gfx::Rect{200, 400, 150, 75}, picture);
    image->setOpacity(1);
    image->setTransform(gfx::AffineTransform::rotation(-0.15));
    canvas->addWatermarkElementView(image);
    core::RunLoop::main().runFor(0.3);
    const gfx::ImagePtr second = ui::Renderer::snapshot(*root->layer(), 2).value();
    EXPECT_EQ(canvas->magnifyingGlass()->superview(), nullptr);
    EXPECT_EQ(canvas->gridView()->alpha(), 0);
    testing_support::saveScreenshot(*second, "canvas-image-watermark");
}

} // namespace
