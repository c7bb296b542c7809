// Measuring and fitting on the real text layer and the application's fonts.

#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLayerFitting, InkBoundsOfOneLine) {
    const std::string font = "LeagueGothic-Regular";
    // A string with no ink gives the empty rectangle.
    EXPECT_EQ(boundingRectOfText(" ", font, 100, 0), SCBInkRect{});
    // The descender of g reaches below the origin, so the ink starts at a negative y.
    EXPECT_LT(boundingRectOfText("g", "Quicksand-Regular", 100, 0).y, 0);
    const auto ab = boundingRectOfText("AB", font, 100, 0);
    const auto spaced = boundingRectOfText(" AB ", font, 100, 0);
    EXPECT_GT(ab.width, 0);
    // Leading and trailing spaces add no ink width.
    EXPECT_NEAR(spaced.width, ab.width, 1e-9);
    // Ink scales with the size.
    EXPECT_NEAR(boundingRectOfText("AB", font, 300, 0).width, 3 * ab.width, 1e-6);
    // Kerning widens the ink by one step per character boundary.
    EXPECT_NEAR(boundingRectOfText("AB", font, 100, 10).width, ab.width + 10, 1e-6);
}

TEST(TextLayerFitting, EveryLineFillsTheContainerWidth) {
    SCBTextStylesManager manager(6);
    const char* text = "Every morning we choose the light over the dark and walk on";
    for (const char* name : {"The Northern People", "Stripes", "WeBecomeWhatWeThinkAbout", "Chalkboard",
                             "RetroStamps", "Summer Time"}) {
        SCBSlabText slab(manager.getTextStyleWithName(name), text, 300, {gfx::Color::black()}, false);
        const double width = slab.slabTextContainerWidth();
        ASSERT_FALSE(slab.linesData().empty()) << name;
        for (const auto& line : slab.linesData()) {
            // Lines under forced equal sizes, or at the 1000 cap, are not fitted to the width, so
            // they are skipped.
            if (slab.forcesEqualFontSizes || line.fontSize >= 1000) continue;
            const std::string font = *line.font->postScriptName;
            const double size = line.fontSize;
            EXPECT_LE(line.lineWidth, width) << name << ": " << line.text;
            // Kerning is passed in points, as a percentage times the size, so the next half-point
            // step scales it too.
            const double next =
                boundingRectOfText(line.text, font, size + 0.5, slab.letterKerningPercentage * (size + 0.5))
                    .width;
            EXPECT_GT(next, width) << name << ": " << line.text;
            // Within the growth of one half-point step.
            EXPECT_GT(line.lineWidth, width - (next - line.lineWidth) - 1e-9) << name << ": " << line.text;
        }
    }
}

TEST(TextLayerFitting, NegativeKerningLetsTheSizeGrow) {
    EXPECT_GT(getBestFontSizeWithKerning("HELLO", -0.05, "LeagueGothic-Regular", 300),
              getBestFontSizeWithKerning("HELLO", 0, "LeagueGothic-Regular", 300));
    // The height search returns the largest whole size whose ink is at most 120 high, which the
    // next two checks bound from both sides.
    const double height = getBestFontSizeOfText("HELLO", 0, "LeagueGothic-Regular", 120);
    EXPECT_LE(boundingRectOfText("HELLO", "LeagueGothic-Regular", height, 0).height, 120);
    EXPECT_GT(boundingRectOfText("HELLO", "LeagueGothic-Regular", height + 1, 0).height, 120);
}

} // namespace
