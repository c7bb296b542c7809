/*
 * Checks the text layer's Unicode helpers against fixed expected outputs: UTF-8 and UTF-16
 * conversion and counting, full case mapping that ignores locale, splitting on plain spaces,
 * trimming Unicode white space, grapheme cluster boundaries and NFC normalisation. Each test
 * stands alone and shares no state.
 */
#include <gtest/gtest.h>

#include "platform/text/TextUtilities.h"

using namespace txt;

TEST(TextUtilities, CountsUtf16CodeUnits) {
    // Worked counts: é is one unit, e with a combining acute two, 😀 a surrogate pair (2), thumbs
    // up with a skin tone two pairs (4), and the lone byte 0xff one unit because it decodes to a
    // single U+FFFD.
    struct Case {
        std::string utf8;
        size_t units;
    } cases[] = {{"", 0},  {"abc", 3},      {"é", 1},    {"e\u0301", 2},
                 {"😀", 2}, {"👍🏽", 4}, {"漢字", 2}, {"\xff", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(utf16Length(c.utf8), c.units) << c.utf8;
        // Conversion must yield exactly the counted length, so counting and converting cannot
        // drift apart.
        EXPECT_EQ(toUtf16(c.utf8).size(), c.units);
    }
    EXPECT_EQ(toUtf8(u"Straße 😀"), "Straße 😀");
    EXPECT_EQ(toUtf16("\xff"), u"\uFFFD");
}

TEST(TextUtilities, CaseMappingIsFullAndLocaleIndependent) {
    // Full mapping can lengthen the text: ß becomes SS here and the fi ligature becomes FI on the
    // next line.
    EXPECT_EQ(uppercase(u"straße"), u"STRASSE");
    EXPECT_EQ(uppercase(u"ﬁne"), u"FINE");
    EXPECT_EQ(uppercase(u"istanbul"), u"ISTANBUL"); // no Turkish dotted capital
    // The last Σ of the word lowers to final ς and the others to σ, so lowering looks at where a
    // letter stands in its word.
    EXPECT_EQ(lowercase(u"ÀÉÎ ΣΑΣ"), u"àéî σας");
    EXPECT_EQ(uppercase(u""), u"");
}

TEST(TextUtilities, SplitsOnSpacesAndTrims) {
    using Parts = std::vector<std::u16string>;
    EXPECT_EQ(splitOnSpaces(u"one two"), (Parts{u"one", u"two"}));
    // Only U+0020 separates, and every space makes a cut, so leading, doubled and trailing spaces
    // leave empty parts; the no-break space below does not cut.
    EXPECT_EQ(splitOnSpaces(u" a  b "), (Parts{u"", u"a", u"", u"b", u""}));
    EXPECT_EQ(splitOnSpaces(u""), (Parts{u""}));
    EXPECT_EQ(splitOnSpaces(u"no\u00A0break"), (Parts{u"no\u00A0break"}));

    // Tabs, newlines, no-break, line, paragraph, next-line and ideographic spaces are all trimmed
    // from both ends, while the double space inside stays.
    EXPECT_EQ(trimWhitespace(u" \t\n\u00A0\u2028\u0085 word  x\u3000\u2029\r"), u"word  x");
    EXPECT_EQ(trimWhitespace(u" \u200B "), u"\u200B"); // zero-width space is not white space
    EXPECT_EQ(trimWhitespace(u"   "), u"");
}

TEST(TextUtilities, GraphemeBoundariesNeverSplitWhatReadsAsOneCharacter) {
    const struct {
        std::u16string text;
        std::vector<size_t> boundaries;
    } cases[] = {
        {u"", {0}},
        {u"ab", {0, 1, 2}},
        {u"e\u0301x", {0, 2, 3}},                                // a combining accent stays with its letter
        {u"\U0001F44D\U0001F3FDa", {0, 4, 5}},                   // an emoji with a skin-tone modifier
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", {0, 8}}, // a joined family
        {u"\r\n.", {0, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txt::graphemeBoundaries(c.text), c.boundaries);
}

TEST(TextUtilities, NormalisesToComposedForm) {
    EXPECT_EQ(txt::normalizedNFC("Caf\u0065\u0301"), "Caf\u00E9");             // decomposed é composes
    EXPECT_EQ(txt::normalizedNFC("Stra\u00DFe \u00E9"), "Stra\u00DFe \u00E9"); // already composed
    EXPECT_EQ(txt::normalizedNFC(""), "");
}
