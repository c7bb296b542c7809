/*
 * Checks how text is broken into lines, with the random source scripted. Automatic breaking
 * depends on the average line length, upper-casing and scripted draws. Manual breaking follows the
 * typed line breaks and never draws.
 */
#include "textstyles/SCBLineBreaking.h"

#include "Fakes.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Each case gives the text, the average characters per line, whether to upper-case it and the
// draws to return, then the lines expected and how many draws are made.
TEST(LineBreaking, AutomaticLinesWithScriptedDraws) {
    const struct {
        const char* name;
        const char* text;
        std::int64_t average;
        bool uppercase;
        std::vector<std::uint32_t> script;
        Lines lines;
        std::size_t draws;
    } cases[] = {
        {"nearest window", "THE QUICK BROWN FOX", 5, false, {}, {"THE QUICK", "BROWN FOX"}, 0},
        {"lone word joins on 69", "HELLO WORLD AGAIN", 5, false, {69}, {"HELLO WORLD AGAIN"}, 1},
        {"lone word stays on 70", "HELLO WORLD AGAIN", 5, false, {70}, {"HELLO WORLD", "AGAIN"}, 1},
        {"one-word paragraph draws", "HELLO", 5, false, {0}, {"HELLO"}, 1},
        {"a tie keeps the shorter line", "AB CDE FG", 1, false, {99}, {"AB", "CDE", "FG"}, 1},
        {"blank paragraph adds nothing, no joining across paragraphs",
         "ONE TWO\n\nTHREE",
         10,
         false,
         {0},
         {"ONE TWO", "THREE"},
         1},
        {"upper-casing lengthens", "straße x", 0, true, {99}, {"STRASSE", "X"}, 1},
        {"single space", "AB CD", 2, false, {}, {"AB CD"}, 0},
        {"double space is one unit longer", "AB  CD", 2, false, {99}, {"AB", "CD"}, 1},
        {"blank window moves on", "A          B", 0, false, {99}, {"A", "B"}, 1},
        {"empty text", "", 5, false, {}, {}, 0},
        {"white space only", "   \n  ", 5, false, {}, {}, 0},
    };
    for (const auto& c : cases) {
        FakeEngine engine;
        engine.random->script.assign(c.script.begin(), c.script.end());
        EXPECT_EQ(createLinesFromText(c.text, c.average, c.uppercase), c.lines) << c.name;
        // Every draw must ask for a bound of 100, and the number of draws must match the case, so
        // a case expecting 0 draws fails if breaking draws at all.
        EXPECT_EQ(engine.random->bounds, std::vector<std::uint32_t>(c.draws, 100)) << c.name;
    }
}

// Manual breaks trim each line, drop blank ones, keep the typed case and make no draws.
TEST(LineBreaking, ManualLinesKeepTheTypedCaseAndDrawNothing) {
    FakeEngine engine;
    EXPECT_EQ(createLinesFromTextWithManualLineBreaks("Hello there\n   \n world \n"),
              (Lines{"Hello there", "world"}));
    EXPECT_TRUE(engine.random->bounds.empty());
}

} // namespace
