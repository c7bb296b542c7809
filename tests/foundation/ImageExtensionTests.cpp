/*
 * Exercises the image and colour helpers: checkerboard and solid images, the resizers, mask
 * tinting, decoding data into an upright picture, colour inversion and two geometry helpers. Two
 * local helpers support the tests. `image` builds a plain filled picture to resize or encode.
 * `pixelSize` turns a null result into (-1, -1), so a missing image fails a size comparison
 * instead of being dereferenced. Images are built by writing premultiplied ARGB pixels and then
 * calling markDirty once, and that order is followed wherever a test writes pixels.
 */
#include "foundation/UIImageExtension.h"
#include "platform/gfx/ImageEncoder.h"

#include <gtest/gtest.h>

namespace {

const gfx::Color kWhite = gfx::Color::white();
// The checkerboard grey laid over white.
const gfx::Color kGreyOverWhite(0.7 + 0.3 * 0.329, 0.7 + 0.3 * 0.36, 0.7 + 0.3 * 0.368, 1);

// Every pixel gets the same premultiplied value. value() unwraps the result of create, so the
// helper assumes creation succeeds.
gfx::ImagePtr image(int width, int height, gfx::Color fill = gfx::Color::black()) {
    auto result = gfx::Image::create(width, height).value();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result->setPixel(x, y, fill.premultipliedARGB());
    result->markDirty();
    return result;
}

// The (-1, -1) can never equal an expected size, so a null image shows up as an ordinary mismatch.
gfx::Size pixelSize(const gfx::ImagePtr& image) {
    return image ? gfx::Size(image->pixelWidth(), image->pixelHeight()) : gfx::Size(-1, -1);
}

} // namespace

// The tile size is only a wish. For 100 x 60 with 40 x 40 tiles, 100 / 40 gives 2 whole columns
// and 60 / 40 gives 1 whole row, and the tiles are then stretched to 100 / 2 = 50 by 60 / 1 = 60.
// The 2/255 tolerance allows the blended grey to be rounded to bytes.
TEST(ImageExtension, Checkerboard) {
    auto board = createCheckerBoardImageWith({100, 60}, {40, 40});
    ASSERT_TRUE(board);
    EXPECT_EQ(pixelSize(board), gfx::Size(100, 60));
    // One row of two 50 x 60 tiles: grey on the left, white on the right.
    for (auto [x, y] : {std::pair{0, 0}, {49, 59}, {25, 30}})
        EXPECT_TRUE(board->colorAt(x, y).isClose(kGreyOverWhite, 2.0 / 255)) << x;
    for (auto [x, y] : {std::pair{50, 0}, {99, 59}, {75, 30}})
        EXPECT_TRUE(board->colorAt(x, y).isClose(kWhite)) << x;

    // 2 x 2 tiles of 30 x 30: grey where row + column is even.
    auto square = createCheckerBoardImageWith({60, 60}, {30, 30});
    // 60 / 30 gives 2 x 2 tiles. Pixel (10, 10) is in row 0, column 0, sum 0, so it is grey; (40,
    // 10) is in column 1, sum 1, so it is white; (40, 40) has sum 2, so it is grey.
    EXPECT_TRUE(square->colorAt(10, 10).isClose(kGreyOverWhite, 2.0 / 255));
    EXPECT_TRUE(square->colorAt(40, 10).isClose(kWhite));
    EXPECT_TRUE(square->colorAt(10, 40).isClose(kWhite));
    EXPECT_TRUE(square->colorAt(40, 40).isClose(kGreyOverWhite, 2.0 / 255));

    // No whole row, or no whole column, of tiles: plain white (and no division by zero columns).
    for (gfx::Size tile : {gfx::Size(40, 80), gfx::Size(120, 40), gfx::Size(0, 0)}) {
        // A 40 x 80 tile gives 60 / 80 = 0 rows, 120 x 40 gives 100 / 120 = 0 columns, and 0 x 0
        // has no tile size at all. Each of them must still give a white image of the full size.
        auto white = createCheckerBoardImageWith({100, 60}, tile);
        ASSERT_TRUE(white);
        for (auto [x, y] : {std::pair{0, 0}, {99, 59}})
            EXPECT_TRUE(white->colorAt(x, y).isClose(kWhite)) << tile.width;
    }
    // An image of zero width cannot be made, so the helper returns null.
    EXPECT_EQ(createCheckerBoardImageWith({0, 60}, {40, 40}), nullptr);
}

// A blank image is fully transparent. qrv_imageFromColor without a size gives a single pixel, and
// rectangleImageWithSize takes its pixel size from the size given.
TEST(ImageExtension, GeneratedImages) {
    auto blank = createBlankImageWithSize({3, 2});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->colorAt(1, 1).alpha, 0);
    auto red = imageFromColor({1, 0, 0, 1}, {3, 2});
    EXPECT_TRUE(red->colorAt(2, 1).isClose({1, 0, 0, 1}));
    EXPECT_EQ(pixelSize(qrv_imageFromColor({0, 0, 1, 1})), gfx::Size(1, 1));
    EXPECT_EQ(pixelSize(QRVImageRendering::rectangleImageWithSize({4, 5}, {0, 1, 0, 1})), gfx::Size(4, 5));
}

// The expected sizes are rounded to whole pixels. Fit scales the longer side, 400 to 160: 0.4 x
// 300 = 120. Cover scales the shorter side, 300 to 160: 400 x 160 / 300 = 213.3, so 213. Width:
// 150 / 600 x 401 = 100.25, so 100. Height: 100 / 401 x 600 = 149.6, so 150. Scale fits 400 x 300
// into 200 x 200 points as 200 x 150, which is 400 x 300 pixels at scale 2. Bounds ignores the
// aspect ratio.
TEST(ImageExtension, Resizers) {
    struct Case {
        const char* name;
        gfx::ImagePtr result;
        gfx::Size expected;
    };
    const auto photo = image(400, 300);
    // The 401 makes both derived sides fractional, so the rounding is exercised in both
    // directions.
    const auto tall = image(600, 401);
    const Case cases[] = {
        {"fit", qrv_imageWithNewSizeRespectToLongerSide(photo, {160, 160}, true), {160, 120}},
        {"cover", qrv_imageWithNewSizeRespectToLongerSide(photo, {160, 160}, false), {213, 160}},
        {"width", qrv_imageWithNewSizeWithRespectToWidth(tall, 150), {150, 100}},
        {"height", qrv_imageWithNewSizeWithRespectToHeight(tall, 100), {150, 100}},
        {"scale", qrv_imageWithNewSizeScale(photo, {200, 200}, 2), {400, 300}},
        {"bounds", drawImageInBounds(photo, {0, 0, 7, 5}), {7, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelSize(c.result), c.expected) << c.name;
    // The point size is the pixel size divided by the scale of 2.
    EXPECT_EQ(qrv_imageWithNewSizeScale(photo, {200, 200}, 2)->size(), gfx::Size(200, 150));

    // No picture (a failed decode) gives no picture instead of dividing by its zero size.
    const gfx::ImagePtr none;
    EXPECT_EQ(qrv_imageWithNewSizeRespectToLongerSide(none, {160, 160}, true), nullptr);
    EXPECT_EQ(qrv_imageWithNewSizeWithRespectToWidth(none, 150), nullptr);
    EXPECT_EQ(qrv_imageWithNewSizeWithRespectToHeight(none, 150), nullptr);
    EXPECT_EQ(qrv_imageWithNewSizeScale(none, {1, 1}, 1), nullptr);
    EXPECT_EQ(qrv_maskWithColor(none, {1, 0, 0, 1}), nullptr);
}

// The three pixels have alpha 1, 0.5 and 0, and the tint must keep each alpha rather than
// thresholding it. withScale(3) checks that the scale survives the tint.
TEST(ImageExtension, MaskKeepsPartialAlpha) {
    auto glyph = gfx::Image::create(3, 1).value();
    glyph->setPixel(0, 0, gfx::Color(0, 0, 0, 1).premultipliedARGB());
    glyph->setPixel(1, 0, gfx::Color(0, 0, 0, 0.5).premultipliedARGB());
    glyph->setPixel(2, 0, gfx::Color(0, 0, 0, 0).premultipliedARGB());
    glyph->markDirty();
    auto tinted = qrv_maskWithColor(glyph->withScale(3), {1, 0, 0, 1});
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->scale(), 3);
    EXPECT_TRUE(tinted->colorAt(0, 0).isClose({1, 0, 0, 1}));
    EXPECT_TRUE(tinted->colorAt(1, 0).isClose({1, 0, 0, 0.5}, 2.0 / 255));
    EXPECT_EQ(tinted->colorAt(2, 0).alpha, 0);
}

TEST(ImageExtension, PhotoDataEndsUpright) {
    // A 4 x 3 picture whose only red pixel is its stored top-left corner.
    auto stored = image(4, 3, {0, 0, 1, 1});
    stored->setPixel(0, 0, gfx::Color(1, 0, 0, 1).premultipliedARGB());
    // Going through an encoded PNG makes the test use the decode path that takes an orientation.
    const auto png = gfx::encodePNG(*stored).value();
    struct Case {
        int orientation;
        int width, height; // upright
        int redX, redY;    // where the stored corner is seen
    };
    // Each row gives the upright size and the place where the stored corner ends up. With
    // orientation 1 the red moves to (3, 2), the opposite corner of a 4 x 3 picture. With
    // orientations 2, 3, 6 and 7 the sides swap to 3 x 4.
    const Case cases[] = {{0, 4, 3, 0, 0}, {1, 4, 3, 3, 2}, {2, 3, 4, 0, 3}, {3, 3, 4, 2, 0},
                          {4, 4, 3, 3, 0}, {5, 4, 3, 0, 2}, {6, 3, 4, 0, 0}, {7, 3, 4, 2, 3}};
    for (const auto& c : cases) {
        auto upright = QRVImageRendering::qrv_createImageFromData(png, c.orientation);
        ASSERT_TRUE(upright) << c.orientation;
        EXPECT_EQ(upright->orientation(), gfx::ImageOrientation::Up);
        ASSERT_EQ(pixelSize(upright), gfx::Size(c.width, c.height)) << c.orientation;
        EXPECT_TRUE(upright->colorAt(c.redX, c.redY).isClose({1, 0, 0, 1})) << c.orientation;
    }
    // Three bytes are not a decodable image, so the result is null rather than an empty picture.
    EXPECT_EQ(QRVImageRendering::qrv_createImageFromData(core::Data{1, 2, 3}, 0), nullptr);
    // An image that is already upright comes back as the same pointer.
    EXPECT_EQ(QRVImageRendering::qrv_fixOrientation(stored), stored);
}

TEST(ColorExtension, InverseAndFixedColours) {
    // Each colour channel becomes 1 minus itself and alpha is kept: 0.2 gives 0.8, 0.4 gives 0.6
    // and 0.6 gives 0.4.
    EXPECT_TRUE(inverseColor({0.2, 0.4, 0.6, 0.5}).isClose({0.8, 0.6, 0.4, 0.5}, 1e-12));
    EXPECT_EQ(inverseColorWithBlackWhiteThreshold(gfx::Color::white(), 1.5), gfx::Color::black());
    EXPECT_EQ(inverseColorWithBlackWhiteThreshold(gfx::Color::black(), 1.5), gfx::Color::white());
    EXPECT_TRUE(kx_lightTextColor().isClose({149.0 / 255, 149.0 / 255, 149.0 / 255, 1}, 1e-12));
    EXPECT_TRUE(kx_buttonActiveColor().isClose(gfx::Color::fromBytes(19, 106, 251), 1e-12));
}

TEST(Geometry, DistanceAndAngle) {
    // The 3-4-5 triangle gives an exact distance, and lines along the x and y axes meet at 90
    // degrees.
    EXPECT_EQ(QRVGeometry::qrv_distanceBetweenPoint({0, 0}, {3, 4}), 5);
    EXPECT_NEAR(QRVGeometry::qrv_angleBetweenLinesInDegreesBeginLineA({0, 0}, {1, 0}, {0, 0}, {0, 1}), 90,
                1e-9);
}
