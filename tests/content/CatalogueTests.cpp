/*
 * Checks the fixed catalogues SCBContentManager builds in code: the overlay table, blend-mode
 * parsing from file names, the background palette, the colour lists and the fonts. The overlay
 * loader answers later on the main thread, so that test binds the main run loop, waits for the
 * worker pool and then drains the loop. The colour and font getters return at once or call back
 * before returning. Each test checks counts, chosen rows and derived sets against expected tables,
 * so any reordering or edit of a table shows up here.
 */
#include "content/SCBContentManager.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

TEST(OverlayCatalogue, CompletesAfterReturnWithTheFullTable) {
    // Binding the main loop to the test thread lets the completion be posted here, and lets
    // isMainThread hold inside the block.
    core::RunLoop::main().bindToCurrentThread();
    std::vector<SCBOverlayPtr> overlays;
    bool called = false;
    SCBContentManager::getOverlaysWithCompletionBlock(
        [&](std::vector<SCBOverlayPtr> list, std::optional<core::Error> error) {
            EXPECT_TRUE(core::isMainThread());
            EXPECT_FALSE(error);
            overlays = std::move(list);
            called = true;
        });
    // The block must not run during the call itself, only after the worker finishes and the main
    // loop is drained.
    EXPECT_FALSE(called);
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(called);
    ASSERT_EQ(overlays.size(), 99u);

    // Counting by pack checks the whole table at once: the ten pack counts add to
    // 6+14+6+16+12+4+15+12+8+6 = 99.
    std::map<std::string, int> packs;
    for (const auto& overlay : overlays)
        ++packs[overlay->overlayPackName];
    EXPECT_EQ(packs, (std::map<std::string, int>{{"Introduction", 6},
                                                 {"LightBokeh", 14},
                                                 {"HeartBokeh", 6},
                                                 {"BlowingGlitter", 16},
                                                 {"SmokeEffect", 12},
                                                 {"Flare", 4},
                                                 {"Light Leak", 15},
                                                 {"Sparkling Dust", 12},
                                                 {"Vintage", 8},
                                                 {"Vintage Inv.", 6}}));

    // The two entries that come ready have no file name and blend mode 0.
    EXPECT_EQ(overlays[0]->identifier, "BrokenGlass1");
    EXPECT_EQ(overlays[0]->name, "Broken Glass");
    EXPECT_EQ(overlays[1]->identifier, "Snow1");
    for (int i : {0, 1}) {
        EXPECT_FALSE(overlays[i]->fileName);
        EXPECT_EQ(overlays[i]->blendMode, 0);
    }
    struct Row {
        size_t index;
        const char* identifier;
        const char* name;
        int blendMode;
        const char* pack;
    };
    // Indices follow from the pack sizes. Introduction fills 0–5 and LightBokeh 6–19, so 25 is the
    // last HeartBokeh and 26 the first BlowingGlitter. The counts up to Sparkling Dust total 85,
    // so Vintage starts at 85.
    const Row rows[] = {
        {2, "Bokeh_1", "Bokeh 1", 1, "Introduction"},
        {4, "Heart_1", "Heart 1", 1, "Introduction"},
        {6, "Bokeh_3", "Bokeh 3", 1, "LightBokeh"},
        {26, "Blowing_Glitter_1", "Glitter 1", 3, "BlowingGlitter"},
        {25, "Heart_8", "Heart 8", 1, "HeartBokeh"},
        {85, "Vintage_Grain_Textures_1", "Vintage 1", 2, "Vintage"},
        {98, "Vintage_Grain_Textures_Inverted_6", "Vintage Inv. 6", 1, "Vintage Inv."},
    };
    for (const Row& row : rows) {
        const auto& overlay = *overlays[row.index];
        EXPECT_EQ(overlay.identifier, row.identifier);
        EXPECT_EQ(overlay.name, row.name);
        EXPECT_EQ(overlay.blendMode, row.blendMode) << row.identifier;
        EXPECT_EQ(overlay.overlayPackName, row.pack);
        // A file-backed entry's file name is its identifier with .jpg appended.
        EXPECT_EQ(overlay.fileName, std::string(row.identifier) + ".jpg");
        EXPECT_FALSE(overlay.overlayItem) << "made only when the user picks it";
    }
    // Two lists never share records.
    std::vector<SCBOverlayPtr> second;
    SCBContentManager::getOverlaysWithCompletionBlock(
        [&](std::vector<SCBOverlayPtr> list, std::optional<core::Error>) { second = std::move(list); });
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    ASSERT_EQ(second.size(), 99u);
    // A second load builds fresh objects, so editing a record from one list leaves the other
    // untouched.
    EXPECT_NE(second[5].get(), overlays[5].get());
}

// The cases show the parsing rule. The blend name may follow zero, one or two hyphen-separated
// prefixes but not three. It must match case exactly and name a known mode, and the extension is
// optional. Anything else gives 0.
TEST(OverlayCatalogue, BlendModeFromFileName) {
    const std::pair<const char*, int> cases[] = {
        {"x-y-SCBBlendModeScreen.png", 1},
        {"SCBBlendModeMultiply.jpg", 6},
        {"a-SCBBlendModeLighten.jpg", 3},
        {"a-b-c-SCBBlendModeScreen.png", 0},
        {"x-y-SCBBlendModeDivide.png", 0},
        {"x-y-scbblendmodescreen.png", 0},
        {"plain.png", 0},
        {"", 0},
        {"x-y-SCBBlendModeOverlay", 2},
    };
    for (const auto& [name, mode] : cases)
        EXPECT_EQ(SCBContentManager::blendModeForOverlayFileName(name), mode) << name;
}

// Turns colours into six-digit uppercase hex strings, so whole lists compare readably.
std::vector<std::string> hexes(const std::vector<gfx::Color>& colors) {
    std::vector<std::string> out;
    for (const auto& color : colors)
        out.push_back(color.hexString());
    return out;
}

TEST(ColourCatalogue, PaletteIsTheWebSafeColoursLessThirteen) {
    std::vector<std::string> palette;
    bool called = false;
    SCBContentManager::getBackgroundsColorsWithCompletionBlock(
        [&](std::vector<gfx::Color> colors, std::optional<core::Error> error) {
            EXPECT_FALSE(error);
            palette = hexes(colors);
            called = true;
        });
    ASSERT_TRUE(called) << "answers before returning";
    // The 6×6×6 = 216 web-safe colours, less the 13 excluded below, leave 203, and the set check
    // confirms none repeats.
    ASSERT_EQ(palette.size(), 203u);
    EXPECT_EQ(std::vector(palette.begin(), palette.begin() + 12),
              (std::vector<std::string>{"000000", "333333", "666666", "999999", "CCCCCC", "FFFFFF", "FF0033",
                                        "FF0000", "FF3333", "CC0000", "FF6666", "CC3333"}));
    EXPECT_EQ(std::vector(palette.end() - 4, palette.end()),
              (std::vector<std::string>{"FF6600", "FF6633", "CC3300", "FF3300"}));
    const std::set<std::string> distinct(palette.begin(), palette.end());
    EXPECT_EQ(distinct.size(), 203u);
    for (const std::string& hex : palette) {
        // Steps over the three channel pairs at 0, 2 and 4. Both digits of a pair must match and
        // be one of 0, 3, 6, 9, C or F.
        for (size_t i = 0; i < 6; i += 2) {
            EXPECT_NE(std::string("0369CF").find(hex[i]), std::string::npos) << hex;
            EXPECT_EQ(hex[i], hex[i + 1]) << hex;
        }
    }
    for (const char* excluded : {"00CC00", "00FF00", "33CC00", "33FF00", "33FF33", "66CC33", "66FF00",
                                 "66FF33", "99FF33", "99FF66", "FF00CC", "FF3399", "FF99CC"})
        EXPECT_EQ(distinct.count(excluded), 0u) << excluded;
}

TEST(ColourCatalogue, SingleMultipleTextAndShadowEntries) {
    const auto singles = SCBContentManager::getSingleColors();
    // There are 67 single colours, each wrapped in a one-element list, and no hex value appears
    // twice.
    ASSERT_EQ(singles.size(), 67u);
    std::set<std::string> seen;
    for (const auto& entry : singles) {
        ASSERT_EQ(entry.size(), 1u);
        EXPECT_TRUE(seen.insert(entry[0].hexString()).second) << entry[0].hexString() << " repeats";
    }
    EXPECT_EQ(singles[0][0].hexString(), "000000");
    EXPECT_EQ(singles[5][0].hexString(), "C92A2E");
    EXPECT_EQ(singles[64][0].hexString(), "CA1D30");
    EXPECT_EQ(singles[66][0].hexString(), "FFDE99");

    const auto multiples = SCBContentManager::getMultipleColors();
    ASSERT_EQ(multiples.size(), 40u);
    // The first 15 combinations hold two colours and the remaining 25 hold three.
    for (size_t i = 0; i < multiples.size(); ++i)
        EXPECT_EQ(multiples[i].size(), i < 15 ? 2u : 3u) << i;
    EXPECT_EQ(hexes(multiples[0]), (std::vector<std::string>{"FFF334", "348FFF"}));
    EXPECT_EQ(hexes(multiples[15]), (std::vector<std::string>{"C334FF", "BCAD90", "F0D20B"}));
    EXPECT_EQ(hexes(multiples[27]), (std::vector<std::string>{"348AA7", "525174", "513B56"}));
    // Entries 27 and 28 are identical, which the text-colour union below relies on.
    EXPECT_EQ(multiples[28], multiples[27]);
    EXPECT_EQ(hexes(multiples[39]), (std::vector<std::string>{"B3B3B3", "1F1A4F", "C82027"}));

    // The text colours are the set union: the repeated entry counts once.
    const auto text = SCBContentManager::getTextColors();
    // 67 singles plus 40 combinations make 107, and the duplicate combination is counted once,
    // leaving 106.
    EXPECT_EQ(text.size(), 106u);
    EXPECT_EQ(std::count(text.begin(), text.end(), multiples[27]), 1);
    // The shadow and watermark-text lists are exactly the single colours, in the same order.
    EXPECT_EQ(SCBContentManager::getShadowColors(), singles);
    EXPECT_EQ(SCBContentManager::getWatermarkTextColors(), singles);
}

TEST(FontCatalogue, NamedFontsComeFirstInTableOrder) {
    const auto fonts = SCBContentManager::getFonts();
    // Of the 86 fonts, the 23 named ones come first in table order, each with listing size 20 and
    // not usable in watermarks. The rest have no display name, only a PostScript name.
    ASSERT_EQ(fonts.size(), 86u);
    const std::vector<std::string> named = {
        "Amatic",        "Bebas",   "BioRhyme",  "Chunkfive", "Edo",       "Faith&Glory 1",
        "Faith&Glory 2", "Gagalin", "Helvetica", "Komika",    "Kristi",    "Last Paradise",
        "Lobster",       "Marker",  "Matiz",     "Pincoya",   "Quicksand", "States",
        "Theano Didot",  "Thirsty", "Tinet",     "UniSans",   "WorkSans"};
    for (size_t i = 0; i < named.size(); ++i) {
        ASSERT_TRUE(fonts[i]->name);
        EXPECT_EQ(*fonts[i]->name, named[i]);
        EXPECT_EQ(fonts[i]->defaultListingSize, 20);
        EXPECT_FALSE(fonts[i]->canBeUsedInWatermarks);
    }
    for (size_t i = named.size(); i < fonts.size(); ++i)
        EXPECT_FALSE(fonts[i]->name);
    EXPECT_EQ(*fonts[named.size()]->postScriptName, "HennyPenny-Regular");

    const auto helvetica = SCBContentManager::getFontWithName("Helvetica");
    ASSERT_TRUE(helvetica);
    EXPECT_EQ(*helvetica->postScriptName, "Helvetica-Bold");
    EXPECT_TRUE(helvetica->curvable && helvetica->ribbonable && helvetica->leftRightItemable &&
                helvetica->alwaysLowerCase);
    EXPECT_FALSE(helvetica->alwaysUpperCase);
    const auto edo = SCBContentManager::getFontWithName("Edo");
    ASSERT_TRUE(edo);
    EXPECT_FALSE(edo->leftRightItemable) << "a font listed with no flags has none";
    // Name lookup is exact and case-sensitive, and an empty name finds nothing.
    EXPECT_FALSE(SCBContentManager::getFontWithName("helvetica"));
    EXPECT_FALSE(SCBContentManager::getFontWithName(""));
    // Each lookup builds a new record, so two calls for the same name give different objects.
    EXPECT_NE(SCBContentManager::getFontWithName("Bebas").get(),
              SCBContentManager::getFontWithName("Bebas").get());
}

} // namespace
