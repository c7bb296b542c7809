/*
 * Tests SCBSlabText against a FakeEngine whose random source records the upper bound of every draw
 * in `bounds` and hands out the values queued in `script`, and whose measurer can be told which
 * characters are missing. The helpers build bare fonts and minimal styles, and
 * expectedInstanceBounds rebuilds the sequence of draws a slab makes while it is constructed. The
 * tests compare those recorded draws, then check how lines are broken, fitted, coloured and
 * decorated, along with the static phrase-splitting and character-substitution helpers. Each test
 * creates its FakeEngine before building any slab, and reads the draws back from `engine.random`.
 */
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include "Fakes.h"

#include <gtest/gtest.h>

namespace {

using Bounds = std::vector<std::uint32_t>;
// Two colours, so each of the three colour picks in expectedInstanceBounds has the bound 2.
const std::vector<gfx::Color> kTwoColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};

// A bare font record with only a PostScript name and the uppercase flag; tests compare these
// pointers with linesData fonts, so the identity of the record matters.
SCBFontPtr font(const std::string& name, bool upper = false) {
    auto f = std::make_shared<SCBFont>();
    f->postScriptName = name;
    f->alwaysUpperCase = upper;
    return f;
}

// Every field keeps its default except the name and fonts; `configure` may change the style before
// it is returned, and lambdas with no captures convert to this function pointer.
SCBSlabTextStylePtr plainStyle(std::vector<SCBFontPtr> fonts,
                               void (*configure)(SCBSlabTextStyle&) = nullptr) {
    auto s = std::make_shared<SCBSlabTextStyle>();
    s->name = "Test";
    s->fonts.assign(fonts.begin(), fonts.end());
    if (configure) configure(*s);
    return s;
}

// The bounds of the instance draws of `s` when every draw is 0 (so a chance fires exactly when it
// is above 0), followed by the shared-font pick of an empty text.
Bounds expectedInstanceBounds(const SCBSlabTextStyle& s, std::uint32_t colorCount) {
    // A range yields length + 1 possible values, so a range of length 10 is drawn with the bound
    // 11, and a length of 0 gives the bound 1.
    auto len = [](const SCBRange& r) { return static_cast<std::uint32_t>(r.length + 1); };
    // The comparison is element by element, so this order must match the slab's order of draws
    // exactly: header and footer picks, three ranges, four chances, then the average character
    // count.
    Bounds b = {static_cast<std::uint32_t>(s.headerOrnamentImages.size()),
                static_cast<std::uint32_t>(s.footerOrnamentImages.size()),
                len(s.lineSpacingPercentageRange),
                len(s.borderPaddingPercentageRange),
                len(s.borderThicknessPercentageRange),
                100,
                100,
                100,
                100,
                len(s.averageCharacterCountPerLineRange)};
    // The alignment draw, with 3 choices, is recorded only for styles that have random alignment.
    if (s.hasRandomTextAlignment) b.push_back(3);
    b.push_back(len(s.letterKerningPercentageRange));
    // Seven more chance draws follow the kerning range.
    for (int i = 0; i < 7; ++i)
        b.push_back(100);
    // A badge pick, bounded by the badge count, is recorded only for styles whose badge chance is
    // above 0.
    if (s.chanceToShowBadge > 0) b.push_back(static_cast<std::uint32_t>(s.badges.size()));
    for (int i = 0; i < 3; ++i)
        b.push_back(colorCount);
    // The shared-font pick comes last; with empty text no line draws follow, which the test
    // confirms through the empty lines.
    b.push_back(static_cast<std::uint32_t>(s.fonts.size()));
    return b;
}

// Each style gets a fresh FakeEngine, so its bounds hold only the draws of this one slab.
TEST(SlabText, InstanceDrawOrderOfEveryStyle) {
    SCBTextStylesManager manager(12);
    for (const auto& style : manager.allPresets()) {
        FakeEngine engine;
        SCBSlabText slab(style, "", 300, kTwoColors, false);
        EXPECT_EQ(engine.random->bounds, expectedInstanceBounds(*style, 2)) << style->name;
        EXPECT_TRUE(slab.lines().empty() && slab.linesData().empty());
    }
}

TEST(SlabText, WorkedExampleOfTheNorthernPeople) {
    SCBTextStylesManager manager(6);
    FakeEngine engine;
    // Draw 10 (the average count) gives 0; the lone word PEOPLE stays on its own line (99).
    engine.random->script = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99};
    SCBSlabText slab(manager.getTextStyleWithName("The Northern People"), "The Northern People", 300,
                     kTwoColors, false);
    // This style makes no alignment or badge draw, so there are 21 entries; 21 is a kerning range
    // of length 20.
    const Bounds instance = {0,   0,   11,  6,   4,   100, 100, 100, 100, 11, 21,
                             100, 100, 100, 100, 100, 100, 100, 2,   2,   2};
    const Bounds breaking = {100};
    // Each line makes 8 draws: a pick between 2 fonts, chances, and two picks from empty lists,
    // which are still drawn with the bound 0.
    const Bounds line = {2, 100, 0, 100, 0, 100, 100, 100};
    Bounds expected = instance;
    expected.insert(expected.end(), breaking.begin(), breaking.end());
    expected.push_back(2); // shared font
    // Two lines, so the per-line block appears twice.
    expected.insert(expected.end(), line.begin(), line.end());
    expected.insert(expected.end(), line.begin(), line.end());
    EXPECT_EQ(engine.random->bounds, expected);
    EXPECT_EQ(slab.lines(), (std::vector<std::string>{"THE NORTHERN", "PEOPLE"}));
    ASSERT_EQ(slab.linesData().size(), 2u);
    EXPECT_EQ(slab.linesData()[0].index, 10);
    EXPECT_EQ(slab.linesData()[1].index, 11);
    EXPECT_EQ(slab.linesData()[0].font->postScriptName, "UniSansHeavyCAPS");
    EXPECT_EQ(slab.linesData()[1].font, slab.linesData()[0].font);
    EXPECT_EQ(slab.textAlignment, 1);
    // With every draw at 0 a range gives its location: kerning -5 percent becomes -0.05, and line
    // spacing becomes 15.
    EXPECT_DOUBLE_EQ(slab.letterKerningPercentage, -0.05);
    EXPECT_EQ(slab.lineSpacingPercentage, 15);
    EXPECT_TRUE(slab.linesData()[0].placesSeparatorLine); // 25 > 0
    EXPECT_FALSE(slab.linesData()[0].ribbon);
    // Every line fills the container width within half a point (the search's step).
    for (const auto& data : slab.linesData()) {
        EXPECT_LE(data.lineWidth, slab.slabTextContainerWidth());
        // Under the fake measurer a line is 0.5 width units per character per point, so one
        // half-point step adds 0.25 per character; for PEOPLE that is 1.5.
        EXPECT_GT(data.lineWidth, slab.slabTextContainerWidth() - 0.5 * 0.5 * data.text.size() - 1e-9);
    }
}

TEST(SlabText, ContainerWidthAccentColoursAndAlignment) {
    FakeEngine engine;
    SCBSlabText slab;
    slab.boxWidth = 300;
    slab.widthBasedLineSpacingPercentage = 2;
    slab.borderPaddingPercentage = 5;
    slab.borderThicknessPercentage = 1;
    // 252 is 300 less 48, which is 16 percent, twice the sum of 2 + 5 + 1.
    EXPECT_DOUBLE_EQ(slab.slabTextContainerWidth(), 252);

    const gfx::Color green{0, 1, 0, 1};
    // With a single colour, header, footer and border all take it.
    SCBSlabText single(plainStyle({font("A")}), "x", 300, {green}, false);
    EXPECT_EQ(single.headerOrnamentColor(), green);
    EXPECT_EQ(single.footerOrnamentColor(), green);
    EXPECT_EQ(single.borderColor(), green);

    // An empty colour list draws and leaves the colours unset.
    SCBSlabText none(plainStyle({font("A")}), "x", 300, {}, false);
    EXPECT_FALSE(none.borderColor().has_value());
    ASSERT_EQ(none.linesData().size(), 1u);
    EXPECT_FALSE(none.linesData()[0].color.has_value());

    // The plain style has no badge and its ranges have length 0, so draw 11 is the alignment draw,
    // and its value 2 becomes textAlignment 2.
    engine.random->script = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    SCBSlabText right(plainStyle({font("A")}, [](SCBSlabTextStyle& s) { s.hasRandomTextAlignment = true; }),
                      "", 300, {}, false);
    EXPECT_EQ(right.textAlignment, 2);

    // With the script empty every draw is 0, so the kerning range {-6, 0} (bound 1) gives its
    // location: -6 percent, which is -0.06.
    engine.random->script.clear();
    SCBSlabText kerning(plainStyle({font("A")},
                                   [](SCBSlabTextStyle& s) {
                                       s.letterKerningPercentageRange = {-6, 0};
                                   }),
                        "", 300, {}, false);
    EXPECT_DOUBLE_EQ(kerning.letterKerningPercentage, -0.06);
}

TEST(SlabText, BadgeFlagAndBadgeComeFromIndependentDraws) {
    SCBTextStylesManager manager(6);
    const auto captured = manager.getTextStyleWithName("Captured");
    FakeEngine engine;
    // Draw 9 (showsBadge) is the 9th draw; draw 19 (the badge) comes after 7 more chances.
    engine.random->script = {0, 0, 0, 0, 0, 0, 0, 0, /*9*/ 0, 0, 0, 0, 0, 0, 0, 0, 0, /*19*/ 99};
    // A draw of 0 fires the badge chance and 99 does not, so the flag can be set while no badge is
    // chosen.
    SCBSlabText shownWithout(captured, "", 300, kTwoColors, false);
    EXPECT_TRUE(shownWithout.showsBadge);
    EXPECT_FALSE(shownWithout.badge);

    // Reversed: the flag draw misses while the badge draw fires, and the following pick chooses
    // the record.
    engine.random->script = {0, 0, 0, 0, 0, 0, 0, 0, /*9*/ 99, 0, 0, 0, 0, 0, 0, 0, 0, /*19*/ 0, /*pick*/ 1};
    SCBSlabText hiddenWith(captured, "", 300, kTwoColors, false);
    EXPECT_FALSE(hiddenWith.showsBadge);
    ASSERT_TRUE(hiddenWith.badge);
    EXPECT_EQ(hiddenWith.badge->imageName, "NewCircle2.png");
}

TEST(SlabText, FontsAlternateAndIndexesRunAcrossParagraphs) {
    FakeEngine engine;
    const auto a = font("A"), b = font("B");
    // The blank paragraph gives no line, so six pieces become five lines; fonts alternate a, b,
    // and indexes keep counting 10 to 14 across the gap.
    SCBSlabText two(plainStyle({a, b}), "one\ntwo\n\nthree\nfour\nfive", 300, kTwoColors, true);
    ASSERT_EQ(two.linesData().size(), 5u);
    const SCBFontPtr expected[] = {a, b, a, b, a};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(two.linesData()[i].font, expected[i]) << i;
        EXPECT_EQ(two.linesData()[i].index, 10 + i);
    }

    // With one font, the second line still receives it.
    SCBSlabText single(plainStyle({a}), "one\ntwo", 300, kTwoColors, true);
    EXPECT_EQ(single.linesData()[1].font, a);

    // A list holding the same record twice falls back to the whole list instead of an empty pick.
    SCBSlabText twice(plainStyle({a, a}), "one\ntwo", 300, kTwoColors, true);
    EXPECT_EQ(twice.linesData()[1].font, a);
}

TEST(SlabText, EqualSizesTakeEachFontsSmallestFittedSizeCappedAt100) {
    FakeEngine engine;
    const auto x = font("X"), y = font("Y");
    auto style = plainStyle({x, y}, [](SCBSlabTextStyle& s) { s.chanceToForceEqualFontSizes = 100; });
    // Fitted alone, the lines take 120 (5 units), 150 (4 units) and 60 (10 units) in 300 points.
    SCBSlabText equal(style, "AAAAA\nBBBB\nCCCCCCCCCC", 300, kTwoColors, true);
    ASSERT_TRUE(equal.forcesEqualFontSizes);
    ASSERT_EQ(equal.linesData().size(), 3u);
    EXPECT_EQ(equal.linesData()[0].fontSize, 60);
    EXPECT_EQ(equal.linesData()[1].fontSize, 100);
    EXPECT_EQ(equal.linesData()[2].fontSize, 60);
    // The width follows the fake measurer at the equalised size: 60 × 0.5 × 5 = 150, with a height
    // of 0.7 per point.
    EXPECT_DOUBLE_EQ(equal.linesData()[0].lineWidth, 60 * 0.5 * 5);
    EXPECT_DOUBLE_EQ(equal.linesData()[0].lineHeight, 60 * 0.7);

    // Without the forced chance, each line keeps its own fitted size.
    SCBSlabText free(plainStyle({x, y}), "AAAAA\nBBBB\nCCCCCCCCCC", 300, kTwoColors, true);
    EXPECT_EQ(free.linesData()[0].fontSize, 120);
    EXPECT_EQ(free.linesData()[1].fontSize, 150);
    EXPECT_EQ(free.linesData()[2].fontSize, 60);
}

TEST(SlabText, BlockedAndOrnamentedLines) {
    FakeEngine engine;
    auto style = plainStyle({font("A")}, [](SCBSlabTextStyle& s) {
        s.chanceToCreateMultilineBlockedText = 100;
        s.chanceToCreateOrnamentedBlockedText = 100;
        s.blockedTextOrnamentImages = {"Anchor"};
    });
    // Three words can be blocked; "A BIG DOG" fails eligibility on its short word; two words can
    // only be ornamented; a single word gets no phrases.
    SCBSlabText slab(style, "THE BIG DOG\nA BIG DOG\nTWO WORDS\nWORD", 300, kTwoColors, true);
    const auto& d = slab.linesData();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_TRUE(d[0].multilineBlockedText);
    EXPECT_EQ(d[0].phrases, (std::vector<std::string>{"THE", "BIG", "DOG"}));
    EXPECT_EQ(d[0].twoLinesOnLeft, 0u);
    // Blocked fired but A is too short: the line stays plain and is not tried as ornamented.
    EXPECT_FALSE(d[1].phrases.has_value());
    EXPECT_FALSE(d[1].multilineBlockedText || d[1].multilineOrnamentedText);
    // Two words can only be ornamented.
    EXPECT_TRUE(d[2].multilineOrnamentedText);
    EXPECT_EQ(d[2].phrases, (std::vector<std::string>{"TWO", "WORDS"}));
    EXPECT_EQ(d[2].ornamentOnLeftSide, 0u);
    // The style lists one ornament image, so the ornamented line takes Anchor.
    EXPECT_EQ(d[2].blockedLineOrnamentImageName, "Anchor");
    EXPECT_FALSE(d[3].phrases.has_value());
}

TEST(SlabText, PhraseSplitsFollowTheDraws) {
    FakeEngine engine;
    // Six words: the first draw has the bound 4 and its value 2 takes three words ("a b c"); the
    // three words left give the bound 2, and its value 1 takes "d e", leaving "f".
    engine.random->script = {2, 1};
    EXPECT_EQ(SCBSlabText::arrayWith3PhrasesFromText("a b c d e f"),
              (std::vector<std::string>{"a b c", "d e", "f"}));
    EXPECT_EQ(engine.random->bounds, (Bounds{4, 2}));
    // Five words: the draw 3 puts four words in the first phrase and "e" in the second.
    engine.random->script = {3};
    EXPECT_EQ(SCBSlabText::arrayWith2PhrasesFromText("a b c d e"),
              (std::vector<std::string>{"a b c d", "e"}));
    // An empty list passes, while this list with a 13-letter phrase fails under the limits 3 and
    // 12.
    EXPECT_TRUE(SCBSlabText::blockedTextEligibilityOfPhrases({}, 3, 12));
    EXPECT_FALSE(SCBSlabText::blockedTextEligibilityOfPhrases({"abc", "abcdefghijklm"}, 3, 12));
}

TEST(SlabText, MissingCharactersAreSubstituted) {
    FakeEngine engine;
    const struct {
        std::set<char32_t> missing;
        const char* line;
        const char* text;
    } cases[] = {
        {{U'É', U'è'}, "CAFÉ crème", "CAFE creme"},
        {{U'è'}, "CAFÉ crème", "CAFÉ creme"},
        {{U'ß'}, "STRAßE", "STRASsE"},
        {{}, "CAFÉ crème", "CAFÉ crème"},
        {{U'Ć', U'ø', U'¿'}, "Ćø¿", "Ćo?"}, // Ć is not in the table
    };
    // Only characters the measurer reports missing are replaced; the same line with an empty
    // missing set comes back unchanged.
    for (const auto& c : cases) {
        engine.measurer->missing = c.missing;
        EXPECT_EQ(SCBSlabText::substitutingMissingCharacters(c.line, "A"), c.text) << c.line;
    }
    // The letter angles follow the line as broken, not the lengthened text.
    engine.measurer->missing = {U'ß'};
    auto style = plainStyle(
        {font("A")}, [](SCBSlabTextStyle& s) { s.chanceToRandomlyPositionAndRotateLineLetters = 100; });
    SCBSlabText slab(style, "straße", 300, kTwoColors, true);
    EXPECT_EQ(slab.linesData()[0].text, "straSse");
    EXPECT_EQ(slab.linesData()[0].letterRotationAngles->size(), 6u);
}

TEST(SlabText, SkewingAnglesLieBetweenTwoAndSevenDegrees) {
    FakeEngine engine;
    auto style = plainStyle({font("A")}, [](SCBSlabTextStyle& s) { s.chanceToSkewLines = 100; });
    // 21 instance draws, 1 shared font, then per line 9 draws (font pick first) before the skew draws.
    Bounds prefix(21 + 1 + 9, 0);
    engine.random->script.assign(prefix.begin(), prefix.end());
    for (std::uint32_t v : {0u, 0u})
        engine.random->script.push_back(v);
    for (std::uint32_t i = 0; i < 9; ++i)
        engine.random->script.push_back(0);
    for (std::uint32_t v : {5u, 1u})
        engine.random->script.push_back(v);
    SCBSlabText slab(style, "one\ntwo", 300, {}, true);
    ASSERT_TRUE(slab.skewsLines);
    // The draws 0, 0 give -2 and the draws 5, 1 give 7: the first draw runs the degrees from 2
    // upward, and the second draw sets the sign.
    EXPECT_EQ(slab.linesData()[0].skewingAngle, -2.0f);
    EXPECT_EQ(slab.linesData()[1].skewingAngle, 7.0f);
}

TEST(SlabText, PicksBelowEmptyListsDrawAndGiveNothing) {
    SCBTextStylesManager manager(6);
    FakeEngine engine;
    // SkyScraper: side-item chance 20 and no side items; 18th Century: footer chance 100, no footers.
    SCBSlabText sky(manager.getTextStyleWithName("SkyScraper"), "ONE TWO THREE FOUR FIVE", 300, kTwoColors,
                    false);
    // A side-item chance that fires with an empty list still sets the flag and leaves the index at
    // 0.
    for (const auto& line : sky.linesData()) {
        EXPECT_TRUE(line.placesLeftRightItems);
        EXPECT_EQ(line.leftRightItemIndex, 0u);
    }
    SCBSlabText century(manager.getTextStyleWithName("18th Century"), "A TEXT", 300, kTwoColors, false);
    // The footer is shown, but the empty list gives it no image name.
    EXPECT_TRUE(century.showsFooterOrnament);
    EXPECT_FALSE(century.footerOrnamentImageName.has_value());
}

} // namespace
