#include <gtest/gtest.h>

#include <limits>

#include "platform/gfx/Image.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/ShapedText.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"

using namespace txt;

namespace {

FontPtr workSans(double size) {
    return FontRegistry::shared().fontWithName("WorkSans-Regular", size);
}

AttributedString plain(std::u16string_view text, double size = 20,
                       LineBreakMode mode = LineBreakMode::WordWrapping) {
    TextAttributes attributes;
    attributes.font = workSans(size);
    attributes.paragraphStyle.lineBreakMode = mode;
    return AttributedString(text, attributes);
}

std::vector<std::u16string> lineTexts(const AttributedString& text, double width) {
    std::vector<std::u16string> lines;
    TextLayout layout(text, width);
    for (const LayoutLine& line : layout.lines())
        lines.push_back(text.string().substr(line.start, line.end - line.start));
    return lines;
}

double widthOf(std::u16string_view text) {
    return measureLine(*workSans(20), text).width;
}

} // namespace

TEST(Layout, WrapsWordsWithinTheWidth) {
    const double lineHeight = workSans(20)->metrics().lineHeight;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::u16string text;
        double width;
        LineBreakMode mode;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"Hello world again",
         widthOf(u"Hello world"),
         LineBreakMode::WordWrapping,
         {u"Hello world ", u"again"}},
        {u"Hello world again",
         widthOf(u"Hello world") - 0.01,
         LineBreakMode::WordWrapping,
         {u"Hello ", u"world ", u"again"}},
        {u"Hello world again", inf, LineBreakMode::WordWrapping, {u"Hello world again"}},
        {u"Hello world again", 0, LineBreakMode::WordWrapping, {u"Hello world again"}},
        {u"Hello world", widthOf(u"Hello w"), LineBreakMode::CharWrapping, {u"Hello w", u"orld"}},
        {u"Hello world again", widthOf(u"Hello"), LineBreakMode::TruncatingTail, {u"Hello world again"}},
        {u"Hello world again", widthOf(u"Hello"), LineBreakMode::Clipping, {u"Hello world again"}},
        // Paragraph separators end lines; empty paragraphs are lines too.
        {u"one\ntwo\r\n\nthree\u2029",
         inf,
         LineBreakMode::WordWrapping,
         {u"one", u"two", u"", u"three", u""}},
        // Trailing spaces stay on their line; a hyphen is a break opportunity.
        {u"well-known   fact",
         widthOf(u"well-known"),
         LineBreakMode::WordWrapping,
         {u"well-known   ", u"fact"}},
        {u"x", 0.5, LineBreakMode::WordWrapping, {u"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<char16_t>(c.text.begin(), c.text.end())));
        AttributedString text = plain(c.text, 20, c.mode);
        EXPECT_EQ(lineTexts(text, c.width), c.lines);
        gfx::Rect rect = boundingRect(text, gfx::Size{c.width, 1000});
        EXPECT_EQ(rect.origin.x, 0);
        EXPECT_EQ(rect.origin.y, 0);
        EXPECT_NEAR(rect.size.height, lineHeight * double(c.lines.size()), 1e-9);
        double widest = 0;
        for (const auto& line : c.lines)
            widest = std::max(widest, measureLine(*workSans(20), trimWhitespace(line)).width);
        if (c.mode == LineBreakMode::TruncatingTail) widest = std::min(widest, c.width);
        EXPECT_NEAR(rect.size.width, widest, 1e-9);
    }
}

TEST(Layout, AWordWiderThanTheLineIsSplitBetweenCharacters) {
    // A monospaced font makes the split points plain.
    TextAttributes mono{FontRegistry::shared().fontWithName("ImpactLabel", 20)};
    ASSERT_TRUE(mono.font);
    const double four = measureLine(*mono.font, u"abcd").width;
    EXPECT_EQ(lineTexts(AttributedString(u"abcdefghij k", mono), four + 0.1),
              (std::vector<std::u16string>{u"abcd", u"efgh", u"ij k"}));
    // The lines that end inside the word say so (a label shrinks its text before it allows that);
    // wrapping by characters splits words by design and says nothing.
    auto splits = [&](LineBreakMode mode) {
        TextAttributes attributes = mono;
        attributes.paragraphStyle.lineBreakMode = mode;
        const TextLayout layout(AttributedString(u"abcdefghij k", attributes), four + 0.1);
        std::vector<bool> out;
        for (const auto& line : layout.lines())
            out.push_back(line.splitsWord);
        return out;
    };
    EXPECT_EQ(splits(LineBreakMode::WordWrapping), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(splits(LineBreakMode::CharWrapping), (std::vector<bool>{false, false, false}));
    // Never less than one character (a grapheme) a line, however narrow.
    EXPECT_EQ(lineTexts(AttributedString(u"éx", mono), 1), (std::vector<std::u16string>{u"é", u"x"}));
}

// Laying out a paragraph costs about what it holds, however long its runs: a run with no break
// opportunity (a long file name) is broken by characters, measured by what a line takes rather
// than the whole rest of the run at every line, and a line of opportunities that all fit (zero
// width spaces between marks) is not measured at each of them. The work is the UTF-16 units
// shaped. Before, four times the text took fourteen to sixteen times the work.
TEST(Layout, ALongParagraphCostsWorkInProportionToItsLength) {
    TextAttributes mono{FontRegistry::shared().fontWithName("ImpactLabel", 13)};
    ASSERT_TRUE(mono.font);
    const double width = 238;
    // Letters that do not repeat line after line (the shaping cache would answer for them), a
    // slash every `slash` of them, or zero width spaces, each followed by a combining mark.
    auto made = [](size_t length, size_t slash, bool spaces) {
        std::u16string text;
        uint32_t seed = 12345;
        while (text.size() < length) {
            seed = seed * 1103515245u + 12345u;
            text += spaces                              ? (text.size() % 2 ? u'\u0301' : u'\u200B')
                    : slash && text.size() % slash == 0 ? u'/'
                                                        : char16_t(u'a' + (seed >> 16) % 26);
        }
        return text;
    };
    const struct {
        const char* name;
        size_t slash;
        bool spaces;
    } cases[] = {{"one run", 0, false}, {"a path", 8, false}, {"zero width spaces", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto work = [&](size_t length) {
            clearShapingCache();
            const size_t before = shapedTextUnits();
            TextLayout layout(AttributedString(made(length, c.slash, c.spaces), mono), width);
            return shapedTextUnits() - before;
        };
        const size_t small = work(5000), large = work(20000);
        EXPECT_LT(large, 5 * small) << "four times the text, " << double(large) / double(small)
                                    << " times the work";
        EXPECT_LT(large, 100 * 20000u) << large << " units shaped";
    }
    // Every line of the run is still the longest that fits; the spaces make one line.
    const std::u16string letters = made(8000, 0, false);
    const TextLayout run(AttributedString(letters, mono), width);
    ASSERT_GT(run.lines().size(), 1u);
    const std::u16string_view all(letters);
    size_t notLongest = 0;
    for (const LayoutLine& line : run.lines()) {
        const auto widthTo = [&](size_t end) {
            return measureLine(*mono.font, all.substr(line.start, end - line.start)).width;
        };
        notLongest += widthTo(line.end) > width || (line.end < all.size() && widthTo(line.end + 1) <= width);
    }
    EXPECT_EQ(notLongest, 0u);
    EXPECT_EQ(TextLayout(AttributedString(made(8000, 0, true), mono), width).lines().size(), 1u);
}

TEST(Layout, EmptyTextHasNoSize) {
    gfx::Rect rect = boundingRect(AttributedString(), gfx::Size{100, 100});
    EXPECT_EQ(rect.size.width, 0);
    EXPECT_EQ(rect.size.height, 0);
}

TEST(Layout, MixedRunsTakeTheLargestFontAndAddTheirKern) {
    auto small = workSans(10), big = FontRegistry::shared().fontWithName("Lobster1.4", 40);
    ASSERT_TRUE(small && big);
    TextAttributes a{small}, b{big};
    b.kern = 2;
    AttributedString text;
    text.append(u"tiny ", a);
    text.append(u"Big", b);
    gfx::Rect rect = boundingRect(text, gfx::Size{1000, 1000});
    EXPECT_NEAR(rect.size.width,
                measureLine(*small, u"tiny ").width + measureLine(*big, u"Big").width + 3 * 2, 1e-9);
    const FontMetrics& m = big->metrics();
    EXPECT_NEAR(rect.size.height,
                std::max(m.ascender, small->metrics().ascender) -
                    std::min(m.descender, small->metrics().descender) +
                    std::max(m.leading, small->metrics().leading),
                1e-9);
    EXPECT_EQ(text.attributesAt(0).font, small);
    EXPECT_EQ(text.attributesAt(5).font, big);
    EXPECT_EQ(text.attributesAt(99).font, big);
}

TEST(Layout, DrawingPlacesTheBaselineAtTheTopPlusTheAscent) {
    auto f = workSans(40);
    TextAttributes attributes{f, gfx::Color{1, 1, 1, 1}};
    attributes.backgroundColor = gfx::Color{0, 0, 1, 1};
    AttributedString text(u"H", attributes);
    auto context = gfx::Context::create(gfx::Size(100, 100));
    ASSERT_TRUE(context);
    drawAttributedString(**context, text, gfx::Point{10, 10});
    auto image = (*context)->makeImage();
    ASSERT_TRUE(image);
    auto pixel = [&](int x, int y) { return (*image)->row(y)[x]; };
    // The background covers the line; the "H" is white within it, its top at the cap height.
    const double baseline = 10 + f->metrics().ascender;
    gfx::Rect ink = inkBounds(*f, u"H");
    const int inkTop = int(baseline - ink.origin.y - ink.size.height) + 1;
    const int middleX = int(10 + ink.origin.x + 1);
    EXPECT_EQ(pixel(12, 12), 0xFF0000FFu);
    EXPECT_EQ(pixel(middleX, inkTop), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(middleX, (inkTop - 2)), 0xFF0000FFu);
    EXPECT_EQ(pixel(12, int(10 + f->metrics().lineHeight + 2)), 0u);
}
