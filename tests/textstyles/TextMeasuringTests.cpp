/*
 * Tests the free measuring functions against FakeEngine's measurer, which in these results gives
 * ink 0.5 wide and 0.7 high per point. The cases cover the longest-word pick, the half-point width
 * search, the whole-point height search, and their caps, fallbacks and floors.
 */
#include "textstyles/SCBTextMeasuring.h"

#include "Fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(TextMeasuring, LongestWord) {
    const struct {
        const char* text;
        std::optional<std::string> word;
    } cases[] = {{"ONE THREE TWO", "THREE"}, {"AB CD", "AB"},        {"A\nBBB", "BBB"},
                 {"", std::nullopt},         {"    ", std::nullopt}, {"ÉÉ ABC", "ABC"}};
    for (const auto& c : cases)
        EXPECT_EQ(getLongestSubString(c.text), c.word) << c.text;
}

TEST(TextMeasuring, WidthSearchFindsTheLargestFittingHalfPoint) {
    FakeEngine engine;
    for (const char* text : {"HELLO", "A LONGER LINE OF TEXT", "X"}) {
        for (double target : {100.0, 252.0, 333.3}) {
            const double v = getBestFontSizeWithKerning(text, 0, "F", target);
            // 1000 is the cap that short text reaches in a wide target, so capped results are not
            // checked against the next step.
            if (v == 1000) continue;
            EXPECT_LE(boundingRectOfText(text, "F", v, 0).width, target) << text << " " << target;
            EXPECT_GT(boundingRectOfText(text, "F", v + 0.5, 0).width, target) << text << " " << target;
            // The result is a whole number of half points.
            EXPECT_EQ(v * 2, std::floor(v * 2));
        }
    }
    // Negative kerning lets the size grow.
    EXPECT_GT(getBestFontSizeWithKerning("HELLO", -0.05, "F", 300),
              getBestFontSizeWithKerning("HELLO", 0, "F", 300));
}

// Width and height searches share the caps: 1000 for short text, 200 and 1000 as fallbacks, and
// 0.5 and 1 as floors when nothing fits.
TEST(TextMeasuring, SearchLimitsFallbacksAndFloor) {
    FakeEngine engine;
    const struct {
        const char* name;
        const char* text;
        double target;
        double width;
        double height;
    } cases[] = {
        {"short word in a wide target is capped", "ABC", 2000, 1000, 1000},
        {"blank text takes the fallback starts", "   ", 300, 200, 1000},
        {"an estimate beyond 32 bits saturates to the fallback", "ABC", 1e12, 200, 1000},
        {"an unreachable target stops at the floor", "ABC", -5, 0.5, 1},
        {"zero target", "ABC", 0, 0.5, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getBestFontSizeWithKerning(c.text, 0, "F", c.target), c.width) << c.name;
        EXPECT_EQ(getBestFontSizeOfText(c.text, 0, "F", c.target), c.height) << c.name;
    }
    // The height search fits whole points: 0.7 x s <= 70 -> 100.
    EXPECT_EQ(getBestFontSizeOfText("ABC", 0, "F", 70), 100);
    // 0.7 × 99 = 69.3 fits under 69.9, while 0.7 × 100 = 70 does not.
    EXPECT_EQ(getBestFontSizeOfText("ABC", 0, "F", 69.9), 99);
}

} // namespace
