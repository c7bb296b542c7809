// The decoration pictures: halved levels, the level a shown size needs, the memory budget, missing
// names, and a piece's picture tinted at the pixels it covers.

#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Drawn by the build: 1600 x 320 pixels.
const std::string kRibbon = "ribbon1";

gfx::Size pixelsOf(const gfx::ImagePtr& image) {
    return image ? gfx::Size{double(image->pixelWidth()), double(image->pixelHeight())} : gfx::Size{};
}

TEST(DecorationPictures, LevelsHalveThePictureAndTheShownSizePicksTheSmallestThatCovers) {
    auto& pictures = SCBDecorationPictures::shared();
    ASSERT_EQ(pixelsOf(pictures.picture(kRibbon)), (gfx::Size{1600, 320}));
    EXPECT_EQ(pictures.picture(kRibbon, 2), pictures.picture(kRibbon, 2)); // kept, not made again
    EXPECT_EQ(pixelsOf(pictures.picture(kRibbon, 2)), (gfx::Size{400, 80}));

    const struct {
        gfx::Size shown;
        gfx::Size level;
    } cases[] = {
        {{400, 80}, {400, 80}},     // exactly a level
        {{390, 20}, {400, 80}},     // the longer side decides
        {{401, 10}, {800, 160}},    // a pixel more than a level
        {{3000, 600}, {1600, 320}}, // shown larger than the picture
        {{0.5, 0.5}, {2, 1}},       // the deepest level kept at least a pixel
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelsOf(pictures.pictureCovering(kRibbon, c.shown)), c.level)
            << c.shown.width << " x " << c.shown.height;
}

TEST(DecorationPictures, AMissingPictureGivesNothingAnywhere) {
    auto& pictures = SCBDecorationPictures::shared();
    for (const std::string name : {"NoSuchDecoration", ""}) {
        EXPECT_FALSE(pictures.picture(name));
        EXPECT_FALSE(pictures.pictureCovering(name, {10, 10}));
        EXPECT_FALSE(pictures.pictureSize(name));
        SCBTintedPicture picture(name);
        EXPECT_FALSE(picture.at({10, 10}, gfx::Color::black()));
        SCBSlabPictureView view({0, 0, 20, 20}, name, ui::ContentMode::ScaleAspectFit, std::nullopt);
        EXPECT_FALSE(view.hasPicture());
        auto context = gfx::Context::create({20, 20}, 1);
        view.drawRect(**context, view.bounds()); // draws nothing, and does not fail
    }
}

TEST(DecorationPictures, TheBudgetKeepsTheMostRecentlyUsed) {
    auto& pictures = SCBDecorationPictures::shared();
    pictures.clear();
    const size_t level3 = 200 * 40 * 4, level2 = 400 * 80 * 4;
    pictures.setBudget(level3 + level2);
    const gfx::ImagePtr small = pictures.picture(kRibbon, 3);
    pictures.picture(kRibbon, 2);
    EXPECT_EQ(pictures.bytesUsed(), level3 + level2);
    pictures.picture(kRibbon, 3); // used again: the level-2 copy is now the oldest
    pictures.picture("ribbon2", 3);
    EXPECT_EQ(pictures.bytesUsed(), 2 * level3);
    EXPECT_EQ(pictures.picture(kRibbon, 3), small);
    // One picture above the whole budget is still kept while it is the newest.
    pictures.picture(kRibbon, 0);
    EXPECT_EQ(pictures.bytesUsed(), size_t(1600 * 320 * 4));
    pictures.setBudget(64u << 20);
}

TEST(DecorationPictures, ThreadsShareTheCache) {
    auto& pictures = SCBDecorationPictures::shared();
    pictures.clear();
    std::vector<std::thread> threads;
    std::vector<gfx::Size> made(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t] { made[t] = pixelsOf(pictures.picture(t % 2 ? "ribbon3" : "ribbon4", t % 4)); });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(made[t], (gfx::Size{double(1600 >> (t % 4)), double(320 >> (t % 4))}));
}

TEST(DecorationPictures, ATintedPictureHasTheShownPixelsTheColourAndTheShape) {
    SCBTintedPicture picture(kRibbon);
    const gfx::Color red(1, 0, 0, 1);
    const gfx::ImagePtr tinted = picture.at({300.4, 60}, red);
    ASSERT_EQ(pixelsOf(tinted), (gfx::Size{301, 60}));
    EXPECT_EQ(picture.at({300.4, 60}, red), tinted); // made once per size and colour
    const gfx::ImagePtr own = picture.at({300.4, 60}, std::nullopt);
    ASSERT_NE(own, tinted);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 301; ++x) {
            const uint32_t p = tinted->pixel(x, y);
            ASSERT_EQ(p >> 24, own->pixel(x, y) >> 24); // the shape kept
            if ((p >> 24) != 255) continue;
            ++inked;
            ASSERT_EQ(p, 0xffff0000u);
        }
    EXPECT_GT(inked, 1000);
    // A count a hair past a whole number (a transform's rounding, a value kept at single precision)
    // is that number, so the same piece drawn again gets the same picture; a real part of a pixel
    // still counts.
    const struct {
        double asked;
        double made;
    } counts[] = {{105, 105}, {105.0000016, 105}, {104.9999984, 105}, {105.01, 106}, {105.5, 106}};
    for (const auto& count : counts)
        EXPECT_EQ(pixelsOf(picture.at({count.asked, count.asked / 5}, red)).width, count.made) << count.asked;
    // Never more pixels than the picture has.
    EXPECT_EQ(pixelsOf(picture.at({5000, 1000}, red)), (gfx::Size{1600, 320}));

    // Mirrored, the same pixels the other way round.
    SCBTintedPicture mirrored(kRibbon, gfx::ImageOrientation::UpMirrored);
    const gfx::ImagePtr flipped = mirrored.at({300.4, 60}, red);
    ASSERT_EQ(pixelsOf(flipped), (gfx::Size{301, 60}));
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 301; ++x)
            differing += std::abs(int(flipped->pixel(x, y) >> 24) - int(tinted->pixel(300 - x, y) >> 24)) > 2;
    EXPECT_EQ(differing, 0);
}

TEST(DecorationPictures, AViewDrawsItsPictureFittedAtTheTargetsResolution) {
    // A 1600 x 320 picture fitted into 100 x 100 points: 100 x 20, centred, at the target's scale.
    SCBSlabPictureView view({0, 0, 100, 100}, kRibbon, ui::ContentMode::ScaleAspectFit,
                            gfx::Color(0, 0, 1, 1));
    for (const double scale : {1.0, 3.0}) {
        auto context = gfx::Context::create({100, 100}, scale);
        view.drawRect(**context, view.bounds());
        const gfx::Image& image = *(*context)->target();
        int top = -1, bottom = -1;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if (image.pixel(x, y) >> 24) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        EXPECT_GE(top, int(40 * scale) - 1) << scale;
        EXPECT_LE(bottom, int(60 * scale)) << scale;
        view.setColor(gfx::Color(0, 1, 0, 1));
    }
}

} // namespace
