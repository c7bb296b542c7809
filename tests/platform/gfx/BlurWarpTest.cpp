#include "GfxTestSupport.h"

#include "platform/gfx/Blur.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/Warp.h"

#include <hwy/targets.h>
#include <pixman.h>

#include <cmath>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

using namespace gfx;
using namespace gfx_test;

namespace {

uint64_t alphaSum(const Image& image) {
    uint64_t sum = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            sum += image.pixel(x, y) >> 24;
    return sum;
}

// The true Gaussian blur of a 0/1 span [from, to), sampled at t.
double blurredSpan(double t, double from, double to, double sigma) {
    auto cdf = [&](double u) { return 0.5 * std::erfc(-u / (sigma * std::sqrt(2.0))); };
    return cdf(t - from) - cdf(t - to);
}

// A picture of `size` turned about its centre by `angle` radians about the axis (ax, ay, 0) under
// the perspective m34, its centre then put at `centre`: the map from its pixels to the target's.
Homography turned(Size size, double angle, double ax, double ay, double m34, Point centre) {
    Transform3D perspective;
    perspective.m34 = m34;
    return Transform3D::translation(-size.width / 2, -size.height / 2, 0)
        .concatenating(Transform3D::rotation(angle, ax, ay, 0))
        .concatenating(perspective)
        .concatenating(Transform3D::translation(centre.x, centre.y, 0))
        .homography();
}

} // namespace

TEST(Blur, KeepsTotalAlphaAndFollowsTheGaussian) {
    for (double sigma : {0.8, 1.5, 3.0, 8.0, 20.0}) {
        SCOPED_TRACE("sigma " + std::to_string(sigma));
        const int pad = int(std::ceil(4 * sigma)) + 2;
        const int n = 40 + 2 * pad;
        // An opaque square with a translucent orange inside, well clear of the edges.
        ImagePtr image = makeImage(n, n, [&](int x, int y) {
            bool inside = x >= pad && x < pad + 40 && y >= pad && y < pad + 40;
            return inside ? argb(200, 180, 100, 0) : 0u;
        });
        const uint64_t before = alphaSum(*image);
        gaussianBlur(*image, sigma);
        EXPECT_NEAR(double(alphaSum(*image)), double(before), before * 0.01);

        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                uint32_t p = image->pixel(x, y);
                ASSERT_LE(channel(p, 16), channel(p, 24)); // still premultiplied
            }
        // The middle row follows the true Gaussian blur of the square.
        const int row = pad + 20;
        double worst = 0;
        for (int x = 0; x < n; ++x) {
            double expected = 200 * blurredSpan(x + 0.5, pad, pad + 40, sigma) *
                              blurredSpan(row + 0.5, pad, pad + 40, sigma);
            worst = std::max(worst, std::abs(channel(image->pixel(x, row), 24) - expected));
        }
        EXPECT_LT(worst, 200 * 0.03);
    }
}

TEST(Blur, AlphaOnlyBuffersAndNoOps) {
    std::vector<uint8_t> a8(64 * 20, 0);
    const int stride = 64;
    for (int y = 8; y < 12; ++y)
        for (int x = 20; x < 40; ++x)
            a8[y * stride + x] = 255;
    const long before = std::accumulate(a8.begin(), a8.end(), 0L);
    gaussianBlur(a8.data(), 60, 20, stride, PixelLayout::A8, 2.5);
    EXPECT_NEAR(double(std::accumulate(a8.begin(), a8.end(), 0L)), double(before), before * 0.02);
    EXPECT_NEAR(a8[10 * stride + 30], 255 * blurredSpan(10.5, 8, 12, 2.5), 4);
    EXPECT_GT(a8[3 * stride + 30], 0); // spread vertically
    for (int y = 0; y < 20; ++y)
        for (int x = 60; x < 64; ++x)
            EXPECT_EQ(a8[y * stride + x], 0); // stride padding untouched

    ImagePtr image = makeImage(5, 5, photoPixel);
    ImagePtr copy = *image->copy();
    gaussianBlur(*image, 0);
    EXPECT_EQ(maxDifference(*image, *copy), 0);
    gaussianBlur(*image, std::nan(""));
    EXPECT_EQ(maxDifference(*image, *copy), 0);
    gaussianBlur(*image, 1e9); // huge radius: flat, no crash, no huge allocation
}

// The blur's line pass, the PNG row filter and the warp's row kernel are built for several
// processor targets; each does the same integer (or single-precision) steps on every target, so
// every target gives the same bytes as the SSE2 build.
TEST(Blur, EveryProcessorTargetGivesTheSameBytes) {
    ImagePtr source = makeImage(150, 90, photoPixel);
    const Homography tilt = turned({150, 90}, 0.5, 1, 0.4, -1.0 / 200, {80.3, 50.7});
    auto run = [&] {
        ImagePtr image = *source->copy();
        gaussianBlur(*image, 1.3);
        ImagePtr wide = *source->copy();
        gaussianBlur(*wide, 6);
        return std::make_tuple(image, wide, *encodePNG(*source), *warpImage(*source, tilt, {0, 0, 160, 100}));
    };
    const auto targets = hwy::SupportedAndGeneratedTargets();
    hwy::SetSupportedTargetsForTest(HWY_STATIC_TARGET);
    const auto [narrow, wide, png, warped] = run();
    for (int64_t target : targets) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        const auto [n, w, p, t] = run();
        EXPECT_EQ(maxDifference(*n, *narrow), 0);
        EXPECT_EQ(maxDifference(*w, *wide), 0);
        EXPECT_EQ(p, png);
        EXPECT_EQ(maxDifference(*t, *warped), 0);
    }
    hwy::SetSupportedTargetsForTest(0);
}

TEST(Warp, IdentityAndWholePixelShiftsAreExact) {
    ImagePtr source = makeImage(
        37, 23, [](int x, int y) { return (x * 7 + y * 3) % 5 ? photoPixel(x, y) : argb(128, 64, 0, 32); });
    auto same = warpImage(*source, Homography::identity(), {0, 0, 37, 23});
    ASSERT_TRUE(same);
    EXPECT_EQ(maxDifference(**same, *source), 0);

    Homography shift = Homography::fromAffine(AffineTransform::translation(5, -3));
    auto moved = warpImage(*source, shift, {5, -3, 37, 23});
    ASSERT_TRUE(moved);
    EXPECT_EQ(maxDifference(**moved, *source), 0);
    EXPECT_FALSE(warpImage(*source, Homography::fromAffine(AffineTransform::scale(0, 1)), {0, 0, 4, 4}));
}

// A sub-pixel shift of a noisy picture against bilinear sampling in double precision: the 8-bit
// steps round to nearest, so they neither darken nor lighten on average.
TEST(Warp, BilinearStepsRoundWithoutBias) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(0, 255);
    ImagePtr source = makeImage(64, 64, [&](int, int) {
        const int a = level(random);
        return argb(a, a * level(random) / 255, a * level(random) / 255, a * level(random) / 255);
    });
    const double dx = 0.3, dy = 0.6;
    auto warped =
        warpImage(*source, Homography::fromAffine(AffineTransform::translation(dx, dy)), {0, 0, 64, 64});
    ASSERT_TRUE(warped);
    double bias = 0, worst = 0;
    int count = 0;
    for (int y = 1; y < 63; ++y)
        for (int x = 1; x < 63; ++x)
            for (int s = 0; s < 32; s += 8) {
                // Target (x, y) samples source (x - dx, y - dy).
                const double fx = 1 - dx, fy = 1 - dy;
                auto c = [&](int i, int j) { return double(channel(source->pixel(i, j), s)); };
                const double exact = (c(x - 1, y - 1) * (1 - fx) + c(x, y - 1) * fx) * (1 - fy) +
                                     (c(x - 1, y) * (1 - fx) + c(x, y) * fx) * fy;
                const int got = channel((*warped)->pixel(x, y), s);
                bias += got - exact;
                worst = std::max(worst, std::fabs(got - exact));
                ++count;
            }
    EXPECT_LT(std::fabs(bias / count), 0.1);
    EXPECT_LT(worst, 1.5); // two roundings and 8-bit fractions
}

TEST(Warp, ClipsBehindTheViewer) {
    ImagePtr source = makeImage(300, 10, [](int, int) { return argb(255, 255, 255, 255); });
    // W = 1 - x / 100: source columns past 100 are behind the viewer.
    Homography h{{1, 0, 0, 0, 1, 0, -0.01, 0, 1}};
    auto warped = warpImage(*source, h, {-300, 0, 400, 10});
    ASSERT_TRUE(warped);
    for (int i = 0; i < 290; ++i)
        EXPECT_EQ((*warped)->pixel(i, 5), 0u) << "target x " << i - 300;
    EXPECT_EQ((*warped)->pixel(300 + 20, 5), 0xffffffffu);
    EXPECT_EQ(warpedBounds(300, 10, h, {-300, 0, 400, 10}), (IntRect{-300, 0, 400, 10}));
    EXPECT_EQ(warpedBounds(10, 10, Homography::identity(), {0, 0, 100, 100}), (IntRect{0, 0, 11, 11}));
    Homography behind{{1, 0, 0, 0, 1, 0, 0, 0, -1}};
    EXPECT_TRUE(warpedBounds(10, 10, behind, {0, 0, 100, 100}).isEmpty());
}

// A layer's flat picture is mostly clear margin; warping only its painted box must give what
// warping all of it gives, whatever lies outside that box.
TEST(Warp, OnlyThePaintedBoxIsRead) {
    auto painted = [](int x, int y) { return x >= 10 && x < 25 && y >= 8 && y < 20; };
    ImagePtr source = makeImage(40, 30, [&](int x, int y) { return painted(x, y) ? photoPixel(x, y) : 0; });
    const IntRect box = paintedBounds(*source);
    EXPECT_EQ(box, (IntRect{10, 8, 15, 12}));
    EXPECT_TRUE(paintedBounds(*makeImage(5, 5, [](int, int) { return 0u; })).isEmpty());
    EXPECT_EQ(paintedBounds(*makeImage(5, 5, [](int x, int y) { return x == 4 && y == 0 ? 1u : 0u; })),
              (IntRect{4, 0, 1, 1}));

    const Homography h = turned({40, 30}, 0.7, 0.3, 1, -1.0 / 60, {20.3, 15.6});
    const IntRect target{0, 0, 40, 30};
    auto whole = warpImage(*source, h, target);
    ASSERT_TRUE(whole);
    EXPECT_GT(alphaSum(**whole), 10000u);
    // Pixels outside the box read as clear, even where the source has some.
    ImagePtr stray =
        makeImage(40, 30, [&](int x, int y) { return painted(x, y) ? photoPixel(x, y) : 0xffffffffu; });
    auto part = warpImage(*stray, box, h, target);
    ASSERT_TRUE(part);
    EXPECT_EQ(maxDifference(**part, **whole), 0);
    // The warped box, one pixel wider for the bilinear edges.
    EXPECT_EQ(warpedBounds(box, Homography::identity(), {0, 0, 100, 100}), (IntRect{9, 7, 17, 14}));
}

TEST(Warp, MatchesPixmanBilinearProjective) {
    ImagePtr source = makeImage(64, 48, photoPixel);
    Homography h = turned({64, 48}, 0.6, 1, 1, -1.0 / 300, {40, 30});
    auto ours = warpImage(*source, h, {0, 0, 80, 60});
    ASSERT_TRUE(ours);

    ImagePtr reference = *Image::create(80, 60);
    Homography inv = *h.inverted();
    pixman_transform_t pt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pt.matrix[i][j] = pixman_double_to_fixed(inv.m[i * 3 + j] / inv.m[8]);
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, 64, 48, reinterpret_cast<uint32_t*>(source->data()), source->stride());
    pixman_image_t* dst = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, 80, 60, reinterpret_cast<uint32_t*>(reference->data()), reference->stride());
    pixman_image_set_transform(src, &pt);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 80, 60);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    // Inside the quad the samples agree to pixman's precision (7-bit fractions, 16.16 matrix).
    // Along the edges pixman leaves pixels whose sample straddles the border empty, where ours fade
    // them in by their coverage, so only the interior is compared.
    int worst = 0, compared = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            uint32_t a = (*ours)->pixel(x, y), b = reference->pixel(x, y);
            if ((a >> 24) != 255 || (b >> 24) != 255) continue;
            ++compared;
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(channel(a, s) - channel(b, s)));
        }
    EXPECT_GT(compared, 1000);
    EXPECT_LE(worst, 4);
    EXPECT_GT(alphaSum(**ours), 1000u);
}
