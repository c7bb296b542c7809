/*
 * Tests SCBTextStylesManager, which is built for a month number and then serves the ordered preset
 * table, name lookup with a fallback, and the shared badge, ribbon, side-item and font records.
 * Months 12 and 1 add a seasonal preset to getTextStyles, while allPresets holds 54 whatever the
 * month. The last tests check every preset against the limits the slab engine draws from, and
 * spot-check single values and odd combinations the engine must handle.
 */
#include "textstyles/SCBTextStylesManager.h"

#include "platform/core/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

std::vector<std::string> names(const std::vector<SCBSlabTextStylePtr>& styles) {
    std::vector<std::string> out;
    for (const auto& s : styles)
        out.push_back(s->name);
    return out;
}

TEST(TextStylesManager, SeasonalStyleIsInsertedAtIndexTwoInDecemberAndJanuaryOnly) {
    const struct {
        int month;
        std::size_t count;
        const char* third;
    } cases[] = {
        {11, 53, "Stripes"}, {12, 54, "MerryChristmas"}, {1, 54, "MerryChristmas"}, {2, 53, "Stripes"}};
    for (const auto& c : cases) {
        SCBTextStylesManager manager(c.month);
        const auto& styles = manager.getTextStyles();
        ASSERT_EQ(styles.size(), c.count) << c.month;
        EXPECT_EQ(styles[0]->name, "The Northern People") << c.month;
        EXPECT_EQ(styles[1]->name, "The Old Northern People") << c.month;
        EXPECT_EQ(styles[2]->name, c.third) << c.month;
        // getTextStyles returns the same stored vector on every call, so the reference taken above
        // stays valid.
        EXPECT_EQ(&manager.getTextStyles(), &styles);
    }
}

TEST(TextStylesManager, DisplayOrderIsTheTableOrder) {
    SCBTextStylesManager manager(6);
    const std::vector<std::string> expected = {"The Northern People",
                                               "The Old Northern People",
                                               "Stripes",
                                               "GreatForPosters",
                                               "SimpleYetEffective",
                                               "Dubtronic",
                                               "StylishHandwriting",
                                               "ImpactLabel",
                                               "InkPoster",
                                               "Slanted",
                                               "SlantAction",
                                               "Halloween",
                                               "Summer Travel",
                                               "Slick Label",
                                               "MoreBlocks",
                                               "RainyDays",
                                               "Cutesy",
                                               "FastRunner",
                                               "BuildingBlocksOftheUniverse",
                                               "PermanentMarker",
                                               "WeBecomeWhatWeThinkAbout",
                                               "Love You More than Anything",
                                               "PaintBrush",
                                               "One Last Smile",
                                               "Summer Time",
                                               "Comic",
                                               "Modern Ornate",
                                               "RibbonsScriptsBlocks",
                                               "18th Century",
                                               "Beautiful Handwriting",
                                               "Windsong",
                                               "Badges",
                                               "Charcuterie",
                                               "Horror",
                                               "SkyScraper",
                                               "SkyScraperBolder",
                                               "QuickSand",
                                               "SerifWriting",
                                               "TheanoDidot",
                                               "Rusty Sans",
                                               "States",
                                               "Brushed",
                                               "Bonjour",
                                               "Captured",
                                               "Scrabble",
                                               "DistantGalaxy",
                                               "HandDrawn",
                                               "FaithAndGlory",
                                               "WordStack",
                                               "Western Farm",
                                               "Random Font Blocks",
                                               "RetroStamps",
                                               "Chalkboard"};
    // At month 6 the list holds the 53 table styles, with MerryChristmas absent.
    EXPECT_EQ(names(manager.getTextStyles()), expected);
}

TEST(TextStylesManager, NameLookupFallsBackToTheFirstStyle) {
    SCBTextStylesManager outOfSeason(3);
    SCBTextStylesManager inSeason(12);
    // Matching is exact: wrong case, a missing space, an empty name and the seasonal style out of
    // season all fall back to the first style.
    for (const char* name : {"MerryChristmas", "No such style", "the northern people", "SlickLabel", ""})
        EXPECT_EQ(outOfSeason.getTextStyleWithName(name)->name, "The Northern People") << name;
    // A null name is accepted and falls back in the same way.
    EXPECT_EQ(outOfSeason.getTextStyleWithName(nullptr)->name, "The Northern People");
    EXPECT_EQ(outOfSeason.getTextStyleWithName("Slick Label")->name, "Slick Label");
    EXPECT_EQ(inSeason.getTextStyleWithName("MerryChristmas")->name, "MerryChristmas");
}

TEST(TextStylesManager, RecordsAndFontFlags) {
    SCBTextStylesManager manager(6);
    ASSERT_EQ(manager.badges().size(), 25u);
    ASSERT_EQ(manager.ribbons().size(), 7u);
    ASSERT_EQ(manager.leftRightItems().size(), 13u);
    ASSERT_EQ(manager.styleFonts().size(), 76u);
    // allPresets holds 54 even at month 6, so it includes the seasonal preset that getTextStyles
    // leaves out.
    ASSERT_EQ(manager.allPresets().size(), 54u);
    EXPECT_EQ(manager.badges()[12]->imageName, "NewRound13.png");
    EXPECT_DOUBLE_EQ(manager.badges()[12]->textAreaScale, 0.65);
    EXPECT_TRUE(manager.badges()[17]->emptyCircle);
    EXPECT_DOUBLE_EQ(manager.badges()[20]->textAreaScale, 0.82);
    EXPECT_DOUBLE_EQ(manager.ribbons()[0]->multiplier, -0.08);
    EXPECT_DOUBLE_EQ(manager.ribbons()[3]->multiplier, 0.12);
    EXPECT_EQ(manager.leftRightItems()[1]->imageName, "Lines");
    EXPECT_EQ(manager.leftRightItems()[1]->contentMode, 0);
    EXPECT_EQ(manager.leftRightItems()[12]->imageName, "3Stars");

    // Font records by flag set (curvable, ribbonable, side items, upper, lower).
    std::map<std::string, int> groups;
    std::set<std::string> psNames;
    for (const auto& f : manager.styleFonts()) {
        std::string key;
        // The key has one digit per flag in this order, so "00100" means only leftRightItemable is
        // set; the group counts add up to 76.
        for (bool flag :
             {f->curvable, f->ribbonable, f->leftRightItemable, f->alwaysUpperCase, f->alwaysLowerCase})
            key += flag ? '1' : '0';
        ++groups[key];
        // Every record has its own PostScript name, since 76 distinct names are found.
        psNames.insert(f->postScriptName.value_or(""));
        EXPECT_FALSE(f->name.has_value());
        EXPECT_EQ(f->defaultListingSize, 20);
    }
    EXPECT_EQ(psNames.size(), 76u);
    const std::map<std::string, int> expected = {{"00100", 31}, {"00000", 20}, {"00110", 9}, {"11100", 4},
                                                 {"01100", 3},  {"01000", 2},  {"01110", 2}, {"11110", 2},
                                                 {"10000", 1},  {"01001", 1},  {"11101", 1}};
    EXPECT_EQ(groups, expected);

    // Every font is used, every style has a font, styles share the records.
    std::set<const SCBFont*> used;
    // Pointers are collected, so a record shared by several styles is counted once.
    for (const auto& s : manager.allPresets()) {
        EXPECT_FALSE(s->fonts.empty()) << s->name;
        for (const auto& f : s->fonts)
            used.insert(f.get());
    }
    // Together the presets use every one of the 76 records.
    EXPECT_EQ(used.size(), 76u);
    // Two styles hold the very same record, not equal copies.
    EXPECT_EQ(manager.getTextStyleWithName("The Northern People")->fonts[0],
              manager.getTextStyleWithName("SlantAction")->fonts[0]);
}

// What every preset must satisfy for the engine to draw from it, whatever its values.
TEST(TextStylesManager, EveryPresetIsDrawable) {
    // tableErrors gives one message per problem, and each one is reported as its own failure.
    SCBTextStylesManager manager(12);
    for (const auto& error : manager.tableErrors())
        ADD_FAILURE() << error;

    // A resource counts as a picture with no extension or as png, so both "Anchor" and
    // "NewRound13.png" can resolve.
    auto isPicture = [](const std::string& name) {
        return core::Resources::pathForResource(name, "").has_value() ||
               core::Resources::pathForResource(name, "png").has_value();
    };
    std::set<std::string> names;
    for (const auto& s : manager.allPresets()) {
        SCOPED_TRACE(s->name);
        // insert returns false in second when the name was already seen.
        EXPECT_TRUE(names.insert(s->name).second) << "a name names one preset";
        EXPECT_FALSE(s->imageName.empty());
        EXPECT_FALSE(s->fonts.empty());

        // All 15 chances are percentages between 0 and 100.
        for (double chance :
             {s->chanceToForceEqualFontSizes, s->chanceToPutSeparatorLines, s->chanceToPutLeftRightLineItems,
              s->chanceToDrawBorderAroundWholeText, s->chanceToShowHeaderOrnaments,
              s->chanceToShowFooterOrnaments, s->chanceToCurveFirstLine, s->chanceToPlaceRibbonsBehindLines,
              s->chanceToShowBadge, s->chanceToSkewLines, s->chanceToSlantLines,
              s->chanceToRandomlyPositionAndRotateLineLetters, s->chanceToColorBackground,
              s->chanceToCreateMultilineBlockedText, s->chanceToCreateOrnamentedBlockedText})
            EXPECT_TRUE(chance >= 0 && chance <= 100) << chance;
        // Ranges are drawn as location + a draw up to length; sizes and counts never go below 0.
        for (const SCBRange& range :
             {s->lineSpacingPercentageRange, s->borderPaddingPercentageRange,
              s->borderThicknessPercentageRange, s->averageCharacterCountPerLineRange})
            EXPECT_TRUE(range.location >= 0 && range.length >= 0) << range.location << " " << range.length;
        // Only the kerning length is checked, because its location may be negative; FastRunner's
        // {-6, 6} draws -6 to 0 percent.
        EXPECT_GE(s->letterKerningPercentageRange.length, 0);
        EXPECT_GE(s->widthBasedLineSpacingPercentage, 0);
        EXPECT_TRUE(s->lineSpacingMode == 0 || s->lineSpacingMode == 1);
        for (double height : {s->headerOrnamentImageHeightPercentage, s->footerOrnamentImageHeightPercentage})
            EXPECT_TRUE(height >= 0 && height < 100) << height;

        // A decoration that may be shown has something to show.
        EXPECT_TRUE(s->chanceToShowBadge == 0 || !s->badges.empty());
        EXPECT_TRUE(s->chanceToPlaceRibbonsBehindLines == 0 || !s->ribbons.empty());
        EXPECT_TRUE(s->chanceToCreateOrnamentedBlockedText == 0 || !s->blockedTextOrnamentImages.empty());

        // Every picture the preset names is drawn among the resources.
        std::vector<std::string> pictures;
        // Names come from four string lists and three record lists.
        for (const auto* list : {&s->headerOrnamentImages, &s->footerOrnamentImages, &s->separatorImageNames,
                                 &s->blockedTextOrnamentImages})
            pictures.insert(pictures.end(), list->begin(), list->end());
        for (const auto& badge : s->badges)
            pictures.push_back(badge->imageName);
        for (const auto& ribbon : s->ribbons)
            pictures.push_back(ribbon->imageName);
        for (const auto& item : s->leftRightItems)
            pictures.push_back(item->imageName);
        for (const auto& picture : pictures)
            EXPECT_TRUE(isPicture(picture)) << picture;
    }
}

TEST(TextStylesManager, SpotChecksOfTheOtherPresets) {
    SCBTextStylesManager manager(6);
    auto style = [&](const char* name) { return manager.getTextStyleWithName(name); };
    EXPECT_EQ(style("FastRunner")->letterKerningPercentageRange, (SCBRange{-6, 6}));
    EXPECT_EQ(style("Modern Ornate")->borderThicknessPercentageRange, (SCBRange{5, 10}));
    EXPECT_EQ(style("States")->headerOrnamentImageHeightPercentage, 40);
    EXPECT_EQ(style("Summer Travel")->chanceToCreateOrnamentedBlockedText, 80);
    EXPECT_TRUE(style("SimpleYetEffective")->isNew);
    EXPECT_FALSE(style("InkPoster")->isNew);
    EXPECT_TRUE(style("DistantGalaxy")->borderCornersAreCurved);
    // Quirks the engine must survive.
    EXPECT_EQ(style("SkyScraper")->chanceToPutLeftRightLineItems, 20);
    EXPECT_TRUE(style("SkyScraper")->leftRightItems.empty());
    EXPECT_EQ(style("18th Century")->chanceToShowFooterOrnaments, 100);
    EXPECT_TRUE(style("18th Century")->footerOrnamentImages.empty());
    EXPECT_TRUE(style("Cutesy")->separatorImageNames.empty());
    // These single-font styles still leave useSameFontForAllLines off.
    for (const char* name : {"Summer Travel", "MoreBlocks", "Rusty Sans", "Scrabble", "DistantGalaxy"}) {
        EXPECT_EQ(style(name)->fonts.size(), 1u) << name;
        EXPECT_FALSE(style(name)->useSameFontForAllLines) << name;
    }
    int sameFont = 0, randomAlignment = 0, uppercase = 0, mode1 = 0;
    for (const auto& s : manager.allPresets()) {
        // Each flag adds 0 or 1, giving counts over all 54 presets.
        sameFont += s->useSameFontForAllLines;
        randomAlignment += s->hasRandomTextAlignment;
        uppercase += s->forcesUppercase;
        mode1 += s->lineSpacingMode == 1;
        // No preset rotates letters, so that path is reached only with hand-built styles.
        EXPECT_EQ(s->chanceToRandomlyPositionAndRotateLineLetters, 0) << s->name;
    }
    EXPECT_EQ(sameFont, 28 + 8); // 28 among the 41, 8 among the 13 full presets
    EXPECT_EQ(randomAlignment, 15 + 3);
    EXPECT_EQ(uppercase, 11 + 5);
    EXPECT_EQ(mode1, 9 + 1);
}

} // namespace
