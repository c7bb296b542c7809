// The line view with real fonts: its size is its ink, the ink fills it, the ribbon's knock-out, and
// the relayout that sets the text again for an export size.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextMeasuring.h"

#include <gtest/gtest.h>

#include <cmath>

using viewpixels::alpha;
using viewpixels::render;

namespace {

const char* const kFont = "LeagueGothic-Regular";

txt::TextAttributes attributes(double size, double kerning = 0, gfx::Color color = gfx::Color::black(),
                               const char* font = kFont) {
    txt::TextAttributes made;
    made.font = fontForPostScriptName(font, size);
    made.kern = kerning;
    made.foregroundColor = color;
    return made;
}

SCBSlabTextLineViewPtr lineView(const std::string& text, const txt::TextAttributes& attrs, bool aligns = true,
                                SCBSlabRibbonPtr ribbon = nullptr) {
    return std::make_shared<SCBSlabTextLineView>(gfx::Point{0, 0}, text, attrs, std::move(ribbon), aligns);
}

gfx::Size canvasFor(const ui::View& view, double margin) {
    return {std::ceil(view.bounds().width()) + 2 * margin, std::ceil(view.bounds().height()) + 2 * margin};
}

TEST(SlabTextLineView, AlignedLineIsItsInkAndTheInkTouchesTopLeftAndBottom) {
    constexpr double kScale = 4, kMargin = 2;
    for (const char* text : {"HELLO", "jumping gypsy", "ÅNGSTRÖM", "1, 2 & 3!"}) {
        const auto attrs = attributes(60, 1.5, gfx::Color::black(), kFont);
        auto view = lineView(text, attrs);
        const gfx::Rect ink = txt::inkBounds(*attrs.font, txt::toUtf16(text), 1.5);
        EXPECT_EQ(view->textBoundingRect(), ink) << text;
        EXPECT_EQ(view->frame().size, ink.size) << text;
        EXPECT_EQ(view->letterKerning(), 1.5);

        auto image = render(*view, kScale, canvasFor(*view, kMargin), {kMargin, kMargin});
        const auto box = viewpixels::inkBox(*image);
        const double left = kMargin * kScale, top = kMargin * kScale;
        EXPECT_NEAR(box.left, left, 1) << text;
        EXPECT_NEAR(box.top, top, 1) << text;
        EXPECT_NEAR(box.bottom + 1, top + ink.height() * kScale, 1) << text;
        EXPECT_NEAR(box.right + 1, left + ink.width() * kScale, 1) << text;
    }
}

TEST(SlabTextLineView, UnalignedLineHoldsTheTypographicLineFromItsTop) {
    constexpr double kScale = 2;
    const auto attrs = attributes(80);
    auto view = lineView("Gypsy", attrs, false);
    const txt::FontMetrics& metrics = attrs.font->metrics();
    EXPECT_DOUBLE_EQ(view->frame().height(), metrics.ascender - metrics.descender);
    EXPECT_DOUBLE_EQ(view->frame().width(), view->textBoundingRect().width());

    auto image = render(*view, kScale, canvasFor(*view, 0));
    const auto box = viewpixels::inkBox(*image);
    const gfx::Rect& ink = view->textBoundingRect();
    // The baseline lies the ascender below the top.
    EXPECT_NEAR(box.top, (metrics.ascender - ink.y() - ink.height()) * kScale, 1);
    EXPECT_NEAR(box.bottom + 1, (metrics.ascender - ink.y()) * kScale, 1);
    EXPECT_NEAR(box.left, 0, 1);
}

// A ribbon that fills its picture, so that every pixel outside the letters is the ribbon's.
SCBSlabRibbonPtr fullRibbon(double multiplier) {
    return SCBSlabRibbon::ribbonWithImageName("ribbon5", multiplier);
}

// Whole points of the view only: the canvas's last partly covered row and column would read as holes.
gfx::Size insideOf(const ui::View& view) {
    return {std::floor(view.bounds().width()), std::floor(view.bounds().height())};
}

bool isHole(uint32_t pixel) {
    return (pixel >> 24) < 128;
}

TEST(SlabTextLineView, RibbonShowsTheHalfSizeTextAsHolesAtTheMultipliersHeight) {
    constexpr double kScale = 4;
    const gfx::Color red(1, 0, 0, 1);
    struct Case {
        double multiplier;
    } cases[] = {{0}, {0.12}, {-0.08}};
    for (const Case& c : cases) {
        auto view = lineView("RIBBON", attributes(80, 0, red), true, fullRibbon(c.multiplier));
        auto image = render(*view, kScale, insideOf(*view));
        const double h = view->textBoundingRect().height() * kScale;
        const double w = view->textBoundingRect().width() * kScale;
        const auto holes = viewpixels::boxOf(*image, isHole);
        ASSERT_FALSE(holes.empty()) << c.multiplier;
        EXPECT_NEAR(holes.top, (0.25 + c.multiplier) * h, 2) << c.multiplier;
        EXPECT_NEAR(holes.bottom + 1, (0.75 + c.multiplier) * h, 2) << c.multiplier;
        // The half-size line starts a quarter of the width in, its ink after half the bearing.
        const double bearing = 0.5 * view->textBoundingRect().x() * kScale;
        EXPECT_NEAR(holes.left, 0.25 * w + bearing, 2);
        EXPECT_NEAR(holes.right + 1, 0.75 * w + bearing, 2);

        // Inside the letters nothing is left; everywhere else is the ribbon, in the line's colour.
        int clear = 0, notRed = 0;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const uint32_t p = image->pixel(x, y);
                clear += (p >> 24) == 0;
                notRed += (p & 0xffff) != 0 || ((p >> 16) & 255) != (p >> 24);
            }
        EXPECT_GT(clear, 0);
        EXPECT_EQ(notRed, 0);
        EXPECT_EQ(image->pixel(1, 1), 0xffff0000u);
    }
}

TEST(SlabTextLineView, RibbonKeepsItsKnockOutThroughAColourChange) {
    auto view = lineView("KNOCKOUT", attributes(70, 0, gfx::Color(1, 0, 0, 1)), true, fullRibbon(0));
    auto before = render(*view, 2, canvasFor(*view, 0));
    view->setColor(gfx::Color(0, 0, 1, 1));
    EXPECT_TRUE(view->layer()->needsDisplay());
    auto after = render(*view, 2, canvasFor(*view, 0));
    int moved = 0, notBlue = 0;
    for (int y = 0; y < after->pixelHeight(); ++y)
        for (int x = 0; x < after->pixelWidth(); ++x) {
            moved += alpha(*after, x, y) != alpha(*before, x, y);
            notBlue += (after->pixel(x, y) & 0xffff00u) != 0;
        }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(notBlue, 0);
}

// The ribbon picture is resampled ahead to the pixels it covers: drawn again at another scale (a
// window, then an export) it must look as a line drawn only at that scale does.
TEST(SlabTextLineView, RibbonDrawnAtAnotherScaleLooksLikeAFreshDrawing) {
    const auto attrs = attributes(50, 0, gfx::Color(0, 0.5, 0, 1));
    // A ribbon with notched ends, whose edges show the resolution it was resampled at.
    const auto notched = SCBSlabRibbon::ribbonWithImageName("ribbon3", 0.05);
    auto reused = lineView("SCALES", attrs, true, notched);
    render(*reused, 1, canvasFor(*reused, 0));
    for (double scale : {3.0, 0.5}) {
        auto fresh = lineView("SCALES", attrs, true, notched);
        auto expected = render(*fresh, scale, canvasFor(*fresh, 0));
        auto drawn = render(*reused, scale, canvasFor(*reused, 0));
        EXPECT_EQ(viewpixels::maxDifference(*expected, *drawn), 0) << scale;
    }
}

TEST(SlabTextLineView, RibbonWithoutItsPictureShowsThePlainLine) {
    const auto attrs = attributes(60);
    auto plain = lineView("VISIBLE", attrs);
    auto orphan = lineView("VISIBLE", attrs, true, SCBSlabRibbon::ribbonWithImageName("NoSuchRibbon", 0));
    auto expected = render(*plain, 2, canvasFor(*plain, 0));
    auto drawn = render(*orphan, 2, canvasFor(*orphan, 0));
    EXPECT_FALSE(viewpixels::inkBox(*drawn).empty());
    EXPECT_EQ(viewpixels::maxDifference(*expected, *drawn), 0);
}

TEST(SlabTextLineView, RelayoutSetsTheFontAgainForTheRecordedResize) {
    auto view = lineView("GROW", attributes(40, 2));
    view->setLetterKerningPercentage(0.05);
    const gfx::Rect frame = view->frame();

    // Nothing recorded: a resize leaves the font alone.
    view->setFrame({0, 0, frame.width() * 2, frame.height() * 2});
    view->layoutIfNeeded();
    EXPECT_EQ(view->fontSize(), 40);
    view->setFrame(frame);
    view->layoutIfNeeded();

    view->frameBeforeAutoResize = view->frame();
    view->setFrame({5, 5, frame.width() * 2, frame.height() * 2});
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->fontSize(), 80);
    EXPECT_DOUBLE_EQ(view->letterKerning(), 80 * 0.05);
    EXPECT_DOUBLE_EQ(view->font()->pointSize(), 80);
    EXPECT_EQ(view->frame(), gfx::Rect(5, 5, frame.width() * 2, frame.height() * 2));
    EXPECT_NEAR(view->textBoundingRect().width(), txt::inkBounds(*view->font(), u"GROW", 80 * 0.05).width(),
                1e-9);

    // Another layout pass after the same resize sets nothing again.
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->fontSize(), 80);

    // A line shown at half scale, recorded with its scale, then resized with it taken off: the font
    // follows the view's own size, not the scaled frame's.
    view->setTransform(gfx::AffineTransform::scale(0.5, 0.5));
    view->frameBeforeAutoResize = view->frame();
    view->setTransform({});
    view->setFrame({0, 0, frame.width() * 3, frame.height() * 3});
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->fontSize(), 120);
}

TEST(SlabTextLineView, RelayoutAtTwiceTheSizeIsAsCrispAsAFreshLine) {
    for (SCBSlabRibbonPtr ribbon : {SCBSlabRibbonPtr(), fullRibbon(0.12)}) {
        auto grown = lineView("CRISP", attributes(30, 0.6), true, ribbon);
        grown->setLetterKerningPercentage(0.02);
        const gfx::Rect frame = grown->frame();
        grown->frameBeforeAutoResize = frame;
        grown->setFrame({0, 0, frame.width() * 2, frame.height() * 2});
        grown->layoutIfNeeded();

        auto fresh = lineView("CRISP", attributes(60, 1.2), true, ribbon);
        ASSERT_EQ(fresh->frame().size, grown->frame().size);
        const gfx::Size canvas = canvasFor(*fresh, 1);
        auto expected = render(*fresh, 1, canvas, {1, 1});
        auto drawn = render(*grown, 1, canvas, {1, 1});
        EXPECT_LE(viewpixels::maxDifference(*expected, *drawn), 1) << (ribbon ? "ribbon" : "plain");
    }
}

TEST(SlabTextLineView, ShadowSizeDrivesTheLayersShadow) {
    auto view = lineView("SHADOW", attributes(20));
    EXPECT_EQ(view->shadowSize(), 0);
    EXPECT_EQ(view->layer()->shadowOpacity(), 0);
    view->setShadowSize(0.3);
    EXPECT_FLOAT_EQ(view->layer()->shadowOpacity(), 0.3f);
    EXPECT_DOUBLE_EQ(view->layer()->shadowRadius(), 3);
    EXPECT_EQ(view->layer()->shadowOffset(), gfx::Size(0, 0));
}

} // namespace
