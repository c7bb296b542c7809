#include "editor/SCBWatermarkPlacement.h"
#include "model/SCBWatermark.h"
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

using namespace watermark_placement;

namespace {

TEST(WatermarkPlacement, ReanchorsByTheQuarterOfTheOldLayer) {
    struct Case {
        gfx::Point position;
        gfx::Rect parent, layer;
        gfx::Point expected;
    };
    const gfx::Rect old{0, 0, 300, 200}, wider{0, 40, 400, 300};
    const Case cases[] = {
        {{50, 20}, old, wider, {50, 20}},              // left edge; top edge
        {{100, 60}, old, wider, {150, 110}},           // centre from the left
        {{160, 110}, old, wider, {210, 160}},          // centre from the right
        {{250, 180}, old, wider, {350, 280}},          // right edge; bottom edge
        {{75, 50}, old, wider, {125, 100}},            // exactly a quarter belongs to the centre
        {{330, 230}, old, wider, {370, 270}},          // beyond the edges: mirrored inside
        {{120, 90}, old, old, {120, 90}},              // the same layer: unchanged
        {{120, 90}, {0, 0, 0, 200}, wider, {120, 90}}, // no parent width
        {{120, 90}, {0, 0, 300, 0}, wider, {120, 90}}, // no parent height
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        const auto moved = reanchoredPosition(c.position, c.parent, c.layer);
        EXPECT_DOUBLE_EQ(moved.x, c.expected.x);
        EXPECT_DOUBLE_EQ(moved.y, c.expected.y);
    }
}

TEST(WatermarkPlacement, LogosAreStoredWithinFiveHundredPoints) {
    EXPECT_EQ(storedLogoSize({2000, 1000}), (gfx::Size{500, 250}));
    EXPECT_EQ(storedLogoSize({1000, 3000}), (gfx::Size{167, 500}));
    EXPECT_EQ(storedLogoSize({400, 300}), (gfx::Size{400, 300}));
    EXPECT_EQ(storedLogoSize({500, 500}), (gfx::Size{500, 500}));

    auto large = storedLogoImage(gfx::Image::create(2000, 1000).value());
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), (gfx::Size{500, 250}));
    EXPECT_EQ(storedLogoImage(nullptr), nullptr);
}

// A photo that says it is turned (EXIF 6) is stored upright: the left quarter of the stored pixels
// becomes the top band (drawn as it is, or fitted into 500 x 500).
TEST(WatermarkPlacement, ATurnedLogoIsStoredUpright) {
    for (int side : {4, 800}) {
        SCOPED_TRACE(side);
        auto turned = gfx::Image::create(side, side / 2, 1, gfx::ImageOrientation::Right).value();
        for (int y = 0; y < side / 2; ++y)
            for (int x = 0; x < side; ++x)
                turned->setPixel(x, y, x < side / 4 ? 0xFFFF0000u : 0xFF0000FFu);
        turned->markDirty();
        auto stored = storedLogoImage(turned);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->orientation(), gfx::ImageOrientation::Up);
        EXPECT_LT(stored->size().width, stored->size().height);
        EXPECT_EQ(stored->pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(stored->pixel(stored->pixelWidth() - 1, 0), 0xFFFF0000u);
        EXPECT_EQ(stored->pixel(0, stored->pixelHeight() - 1), 0xFF0000FFu);
    }
}

// A frame wider or taller than the layer less 10 points a side shrinks to fit, keeping its
// proportions; one that fits, and a layer not laid out yet, leave it as it is.
TEST(WatermarkPlacement, ElementFramesFitTheLayer) {
    const struct {
        gfx::Rect frame;
        gfx::Size layer;
        gfx::Rect fitted;
    } cases[] = {
        {{0, 0, 300, 60}, {375, 250}, {0, 0, 300, 60}},  {{0, 0, 355, 60}, {375, 250}, {0, 0, 355, 60}},
        {{0, 0, 710, 120}, {375, 250}, {0, 0, 355, 60}}, {{0, 0, 200, 400}, {375, 250}, {0, 0, 115, 230}},
        {{0, 0, 710, 120}, {0, 0}, {0, 0, 710, 120}},    {{0, 0, 0, 0}, {375, 250}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const gfx::Rect fitted = fittedElementFrame(c.frame, c.layer);
        SCOPED_TRACE(std::to_string(c.frame.width()) + " x " + std::to_string(c.frame.height()));
        EXPECT_EQ(fitted.origin, c.fitted.origin);
        EXPECT_NEAR(fitted.width(), c.fitted.width(), 1e-9);
        EXPECT_NEAR(fitted.height(), c.fitted.height(), 1e-9);
    }
}

// On a 375-point canvas a 100 x 50 logo first gets a 75-point element for its listing picture,
// then its placed element of its size (100 wide) and 10 points on every side.
TEST(WatermarkPlacement, LogoElementSizes) {
    EXPECT_EQ(newLogoElementSize(375, {500, 250}), (gfx::Size{75, 37.5}));
    SCBWatermark logo;
    logo.image = gfx::Image::create(500, 250).value();
    EXPECT_EQ(placedElementFrame(logo.size()), (gfx::Rect{0, 0, 120, 70}));
}

TEST(WatermarkPlacement, TabItemsPerKind) {
    const auto titles = [](const std::vector<SCBSubMenuBarItemPtr>& items) {
        std::vector<std::pair<std::string, bool>> shown;
        for (const auto& item : items)
            shown.emplace_back(item->title, !item->hidden);
        return shown;
    };
    using Shown = std::vector<std::pair<std::string, bool>>;
    SCBWatermark text;
    text.text = "Mine";
    SCBWatermark logo;
    logo.image = gfx::Image::create(10, 10).value();
    EXPECT_EQ(titles(subMenuBarItems(&text)),
              (Shown{{"MY WATERMARKS", true}, {"COLOR", true}, {"FONT", true}}));
    const Shown withoutFont{{"MY WATERMARKS", true}, {"OPACITY", true}, {"FONT", false}};
    EXPECT_EQ(titles(subMenuBarItems(&logo)), withoutFont);
    EXPECT_EQ(titles(subMenuBarItems(nullptr)), withoutFont);
    EXPECT_EQ(titles(subMenuBarItemsWithoutWatermarks()),
              (Shown{{"MY WATERMARKS", true}, {"COLOR", false}, {"FONT", false}}));
}

} // namespace
