#include "GfxTestSupport.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/ImageArchiving.h"
#include "platform/gfx/ImageOps.h"

#include <cairo.h>

#include <optional>
#include <set>
#include <utility>

using namespace gfx;
using namespace gfx_test;

namespace {

// An upright 3 x 2 picture with a different colour in every pixel.
uint32_t uprightPixel(int x, int y) {
    return argb(255, 40 + 60 * x, 30 + 100 * y, 7 * x + 11 * y);
}
constexpr int kW = 3, kH = 2;

// The pixels a camera stores for an upright picture, by EXIF's own description of each value: where
// the stored first row and first column end up when the picture is seen upright.
ImagePtr storedFor(int exif) {
    const bool swap = exif >= 5;
    const int sw = swap ? kH : kW, sh = swap ? kW : kH;
    return makeImage(sw, sh, [&](int sx, int sy) {
        switch (exif) {
        case 2:
            return uprightPixel(kW - 1 - sx, sy); // row 0 top, column 0 right
        case 3:
            return uprightPixel(kW - 1 - sx, kH - 1 - sy); // row 0 bottom, column 0 right
        case 4:
            return uprightPixel(sx, kH - 1 - sy); // row 0 bottom, column 0 left
        case 5:
            return uprightPixel(sy, sx); // row 0 left, column 0 top
        case 6:
            return uprightPixel(kW - 1 - sy, sx); // row 0 right, column 0 top
        case 7:
            return uprightPixel(kW - 1 - sy, kH - 1 - sx); // row 0 right, column 0 bottom
        case 8:
            return uprightPixel(sy, kH - 1 - sx); // row 0 left, column 0 bottom
        default:
            return uprightPixel(sx, sy);
        }
    });
}

} // namespace

TEST(ImageOrientation, EveryExifValueEndsUpright) {
    const ImagePtr upright = makeImage(kW, kH, uprightPixel);
    const ImageOrientation expected[9] = {ImageOrientation::Up,           ImageOrientation::Up,
                                          ImageOrientation::UpMirrored,   ImageOrientation::Down,
                                          ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored,
                                          ImageOrientation::Right,        ImageOrientation::RightMirrored,
                                          ImageOrientation::Left};
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE("EXIF orientation " + std::to_string(exif));
        ASSERT_EQ(orientationFromExif(exif), expected[exif]);
        ImagePtr stored = storedFor(exif)->withOrientation(orientationFromExif(exif));
        EXPECT_EQ(stored->size(), Size(kW, kH));

        auto redrawn = redrawUpright(*stored);
        ASSERT_TRUE(redrawn);
        EXPECT_EQ((*redrawn)->orientation(), ImageOrientation::Up);
        EXPECT_EQ(maxDifference(**redrawn, *upright), 0);

        // Drawing the image into a context applies the same turn.
        auto ctx = Context::create(Size(kW, kH)).value();
        ctx->setInterpolationQuality(InterpolationQuality::None);
        ctx->drawImage(*stored, Rect(0, 0, kW, kH));
        EXPECT_EQ(maxDifference(**ctx->makeImage(), *upright), 0);
    }
    EXPECT_EQ(orientationFromExif(0), ImageOrientation::Up);
    EXPECT_EQ(orientationFromExif(9), ImageOrientation::Up);
}

TEST(ImageOps, CropScaleAndPixels) {
    ImagePtr image = makeImage(
        10, 8, [](int x, int y) { return argb(255, x * 20, y * 30, 0); }, 2);
    EXPECT_EQ(image->size(), Size(5, 4));
    EXPECT_TRUE(image->colorAt(5, 3).isClose(Color::fromBytes(100, 90, 0)));

    auto crop = cropImage(*image, {6, 4, 10, 10}); // clipped to the image
    ASSERT_TRUE(crop);
    EXPECT_EQ((*crop)->pixelWidth(), 4);
    EXPECT_EQ((*crop)->pixelHeight(), 4);
    EXPECT_EQ((*crop)->pixel(0, 0), image->pixel(6, 4));
    EXPECT_EQ((*crop)->scale(), 2);
    EXPECT_FALSE(cropImage(*image, {20, 20, 5, 5}));

    // Shrinking a fine checkerboard averages it to grey instead of picking one colour.
    ImagePtr checker = makeImage(
        64, 64, [](int x, int y) { return (x + y) % 2 ? argb(255, 255, 255, 255) : argb(255, 0, 0, 0); });
    auto small = scaleImage(*checker, 8, 8);
    ASSERT_TRUE(small);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_NEAR(channel((*small)->pixel(x, y), 8), 128, 3);
    auto big = scaleImage(*image, 20, 16);
    ASSERT_TRUE(big);
    EXPECT_EQ((*big)->pixel(0, 0), image->pixel(0, 0)); // edges do not fade
    EXPECT_FALSE(scaleImage(*image, 0, 5));
}

TEST(ImageOps, TintKeepsAntialiasedAlpha) {
    auto ctx = Context::create(Size(20, 20)).value();
    ctx->setFillColor(Color(0.1, 0.9, 0.3));
    ctx->fillEllipse(Rect(2, 2, 15, 15));
    ImagePtr shape = *ctx->makeImage();
    auto tinted = tintImage(*shape, Color(1, 0, 0));
    ASSERT_TRUE(tinted);
    int partial = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint32_t before = shape->pixel(x, y), after = (*tinted)->pixel(x, y);
            int a = channel(before, 24);
            EXPECT_EQ(channel(after, 24), a);
            EXPECT_NEAR(channel(after, 16), a, 1); // red at the pixel's own coverage
            EXPECT_EQ(channel(after, 8), 0);
            if (a > 0 && a < 255) ++partial;
        }
    EXPECT_GT(partial, 10); // the edge really was anti-aliased
}

TEST(ImageOps, SolidBlankAndAverageColour) {
    auto solid = solidColorImage(Size(3, 2), Color(1, 0.5, 0, 0.5), 2);
    ASSERT_TRUE(solid);
    EXPECT_EQ((*solid)->pixelWidth(), 6);
    EXPECT_EQ((*solid)->pixel(5, 3), Color(1, 0.5, 0, 0.5).premultipliedARGB());
    EXPECT_TRUE(averageColor(**solid).isClose(Color(1, 0.5, 0, 0.5), 2.0 / 255));

    auto blank = blankImage(Size(2.5, 1), 1);
    ASSERT_TRUE(blank);
    EXPECT_EQ((*blank)->pixelWidth(), 3);
    EXPECT_EQ(averageColor(**blank), Color::clear());
    EXPECT_FALSE(blankImage(Size(0, 5)));
    EXPECT_FALSE(solidColorImage(Size(1e9, 1e9), Color::black()));

    // Half opaque blue, half transparent: the colour is blue, the alpha half.
    ImagePtr half = makeImage(4, 1, [](int x, int) { return x < 2 ? argb(255, 0, 0, 255) : 0u; });
    EXPECT_TRUE(averageColor(*half).isClose(Color(0, 0, 1, 0.5)));
}

TEST(Image, CreateRejectsImpossibleSizes) {
    EXPECT_FALSE(Image::create(0, 10));
    EXPECT_FALSE(Image::create(10, -1));
    EXPECT_FALSE(Image::create(kMaxImageDimension + 1, 1));
    EXPECT_FALSE(Image::create(10, 10, 0));
    ImagePtr image = *Image::create(2, 3);
    EXPECT_EQ(image->pixel(1, 2), 0u);
    EXPECT_FALSE(image->isOpaque());
    auto copy = image->copy();
    ASSERT_TRUE(copy);
    (*copy)->setPixel(0, 0, 0xffffffffu);
    EXPECT_EQ(image->pixel(0, 0), 0u); // deep copy
}

TEST(Image, ChangesSayWhereThePixelsChanged) {
    ImagePtr image = *Image::create(40, 30);
    ImagePtr sameScale2 = image->withScale(2); // over the same pixels: one history
    const uint64_t start = image->version();
    EXPECT_EQ(image->changedSince(start), IntRect{});

    image->markDirty({2, 3, 4, 5});
    sameScale2->markDirty({30, 20, 20, 20}); // clipped to the image
    EXPECT_EQ(image->changedSince(start), (IntRect{2, 3, 38, 27}));
    EXPECT_EQ(image->changedSince(start + 1), (IntRect{30, 20, 10, 10}));

    // A context confined to a region draws nothing outside it and reports only the region.
    const uint64_t before = image->version();
    {
        auto context = Context::forImage(image, {10, 10, 5, 5});
        context->setFillColor(Color(1, 0, 0));
        context->fillRect({0, 0, 40, 30});
    }
    EXPECT_EQ(image->changedSince(before), (IntRect{10, 10, 5, 5}));
    EXPECT_EQ(image->pixel(12, 12), 0xffff0000u);
    EXPECT_EQ(image->pixel(9, 12), 0u);
    EXPECT_EQ(image->pixel(15, 12), 0u);

    // An unconfined change is everywhere; a history longer than is kept is unknown.
    const uint64_t beforeWhole = image->version();
    Context::forImage(image)->fillRect({0, 0, 1, 1});
    EXPECT_EQ(image->changedSince(beforeWhole), (IntRect{0, 0, 40, 30}));
    const uint64_t old = image->version();
    for (int i = 0; i < 40; ++i)
        image->markDirty({0, 0, 1, 1});
    EXPECT_EQ(image->changedSince(old), std::nullopt);
    EXPECT_EQ(image->changedSince(image->version() + 1), std::nullopt);
}

// A picture's stamp in an archive that only tells whether it changed: the same pixels in the same
// state give the same stamp; a change of them, another scale, or other pixels (also ones made where
// freed ones were, as the allocator readily gives the same address again) give another.
TEST(Image, StampsNameThePixelsAsTheyAreNow) {
    using Codec = core::ArchiveImageCodec<Image>;
    ImagePtr image = *Image::create(40, 30);
    const core::Data first = Codec::stamp(*image);
    EXPECT_EQ(Codec::stamp(*image), first);
    EXPECT_NE(Codec::stamp(*image->withScale(2)), first);
    Context::forImage(image, {1, 1, 2, 2})->fillRect({0, 0, 40, 30});
    const core::Data drawn = Codec::stamp(*image);
    EXPECT_NE(drawn, first);

    std::set<core::Data> stamps{first, drawn};
    for (int i = 0; i < 20; ++i) {
        image.reset();
        image = *Image::create(40, 30);
        Context::forImage(image, {1, 1, 2, 2})->fillRect({0, 0, 40, 30});
        EXPECT_TRUE(stamps.insert(Codec::stamp(*image)).second) << i;
    }
}

TEST(ImageOps, ARegionScaledAgainMatchesAWholeNewCopy) {
    uint32_t seed = 7;
    auto noise = [&](int, int) {
        seed = seed * 1664525u + 1013904223u;
        const int a = int(seed >> 24);
        return argb(a, (seed >> 16 & 255) * a / 255, (seed >> 8 & 255) * a / 255, (seed & 255) * a / 255);
    };
    // Shrinking by an uneven factor and enlarging; changes at an edge and inside, each redone
    // over the regions redone before.
    for (auto [w, h] : {std::pair{97, 61}, std::pair{410, 290}}) {
        ImagePtr image = makeImage(300, 200, noise);
        ImagePtr scaled = *scaleImage(*image, w, h);
        for (IntRect changed : {IntRect{0, 0, 7, 9}, IntRect{120, 80, 31, 17}, IntRect{299, 150, 1, 1}}) {
            for (int y = changed.y; y < changed.maxY(); ++y)
                for (int x = changed.x; x < changed.maxX(); ++x)
                    image->setPixel(x, y, noise(x, y));
            image->markDirty(changed);
            rescaleRegion(*image, *scaled, scaledRegion(*image, changed, w, h));
            EXPECT_LE(maxDifference(*scaled, **scaleImage(*image, w, h)), 2)
                << w << " x " << h << ", change at " << changed.x << ", " << changed.y;
        }
    }
}

TEST(ImageOps, ResamplingMatchesCairosGoodFilter) {
    // Translucent noise over gradients and hard edges: every channel and both kinds of detail.
    uint32_t seed = 11;
    ImagePtr image = makeImage(300, 200, [&](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        const int a = (x / 40 + y / 50) % 3 == 0 ? 255 : 120 + int(seed >> 25);
        const int r = x * 255 / 299, g = (y / 10) % 2 ? 230 : 20, b = int(seed >> 24);
        return argb(a, r * a / 255, g * a / 255, b * a / 255);
    });
    // Cairo drawing the same stretch: `rect` of a width x height target, over a grey ground.
    auto byCairo = [&](int width, int height, Rect rect, Rect clip) {
        ImagePtr out = makeImage(width, height, [](int, int) { return argb(255, 90, 90, 90); });
        cairo_t* cr = cairo_create(out->surface());
        cairo_rectangle(cr, clip.x(), clip.y(), clip.width(), clip.height());
        cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(image->surface());
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 300 / rect.width(), 200 / rect.height());
        cairo_matrix_translate(&m, -rect.x(), -rect.y());
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        cairo_surface_flush(out->surface());
        return out;
    };
    // Shrinking past the box's cap, by an uneven factor, along one axis only; bilinear (shrinking by
    // less than a quarter, enlarging); a part drawn over a ground from a rectangle that starts between
    // pixels. Cairo steps the bilinear filter's positions in fixed point from where each row starts,
    // so there a few pixels in a hundred thousand land 3 levels apart.
    struct Case {
        int width, height;
        Rect rect, clip;
        int most;
    };
    for (const Case& c :
         {Case{14, 9, {0, 0, 14, 9}, {0, 0, 14, 9}, 2}, Case{97, 61, {0, 0, 97, 61}, {0, 0, 97, 61}, 2},
          Case{205, 137, {0, 0, 205, 137}, {0, 0, 205, 137}, 2},
          Case{97, 180, {0, 0, 97, 180}, {0, 0, 97, 180}, 2},
          Case{250, 170, {0, 0, 250, 170}, {0, 0, 250, 170}, 3},
          Case{410, 290, {0, 0, 410, 290}, {0, 0, 410, 290}, 3},
          Case{160, 120, {-30.4, -12.7, 204.9, 136.6}, {10, 8, 130, 100}, 2}}) {
        ImagePtr ours = makeImage(c.width, c.height, [](int, int) { return argb(255, 90, 90, 90); });
        drawImageScaled(*image, *ours, c.rect, c.clip);
        EXPECT_LE(maxDifference(*ours, *byCairo(c.width, c.height, c.rect, c.clip)), c.most)
            << c.width << " x " << c.height;
    }
}

TEST(ImageOps, LayingOnePixelPerPixelOverMatchesCairo) {
    uint32_t seed = 5;
    ImagePtr layer = makeImage(90, 70, [&](int x, int) {
        seed = seed * 1664525u + 1013904223u;
        const int a = x < 30 ? 0 : x < 60 ? int(seed >> 24) : 255;
        return argb(a, (seed >> 16 & 255) * a / 255, (seed >> 8 & 255) * a / 255, (seed & 255) * a / 255);
    });
    auto ground = [] { return makeImage(90, 70, [](int x, int y) { return argb(255, x * 2, y * 3, 77); }); };
    const IntRect inside{5, 7, 80, 50};
    ImagePtr ours = ground(), theirs = ground();
    drawImageOver(*layer, *ours, inside);
    auto context = Context::forImage(theirs);
    context->clipToRect(inside.toRect());
    context->drawImage(*layer, {0, 0, 90, 70});
    EXPECT_LE(maxDifference(*ours, *theirs), 1);
    EXPECT_EQ(ours->pixel(2, 2), ground()->pixel(2, 2)); // outside the rectangle: untouched
}
