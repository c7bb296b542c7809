/*
 * Tests the font registry, which turns the names the application asks for into fonts. Each name
 * must open its own face from a file under the fonts prefix or the system fonts folder, rather
 * than falling back to the system font. Names that are unknown or merely close give no font. Names
 * mapped to one file share a face, and an oblique is drawn with a slant. Metrics grow linearly
 * with size, canDisplay looks only at the font's own glyphs, the prefix follows an environment
 * variable at run time, and a file that is no font fails to open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/text/FontFace.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/FontTable.h"
#include "platform/text/TextMeasure.h"
#include "tests/support/TestSupport.h"

using namespace txt;

namespace {

// Every font name the application uses: style fonts, watermark fonts and the interface fonts.
const char* const kFontNames[] = {
    "AbrilFatface-Regular",
    "Acknowledgement",
    "Againts",
    "Amadeus",
    "Amatic-Bold",
    "AmaticSC-Regular",
    "Asfalto",
    "Bammantoe",
    "Bebas",
    "Bender-Inline",
    "BioRhyme-ExtraBold",
    "BioRhyme-ExtraLight",
    "BioRhyme-Regular",
    "Boycott",
    "Broken15",
    "BrushUp",
    "BrushUpToo",
    "BubblegumSans-Regular",
    "Captureit",
    "CharcuterieBlock-Bold",
    "CharcuterieCursive",
    "CharcuterieDeco",
    "CharcuterieSans",
    "CharcuterieSerif",
    "ChunkFive-Roman",
    "Clutchee",
    "ComicZineOT",
    "DJBLetterGameTiles3",
    "DistantGalaxy",
    "DubtronicInline",
    "Edo",
    "Everlong",
    "FaithAndGloryOne",
    "FaithAndGloryTwo",
    "FancyPants",
    "Flavors-Regular",
    "Forum",
    "Gagalin",
    "GartonMedium",
    "GondolaSD",
    "GreatVibes-Regular",
    "HVDComicSerifPro",
    "HVDPoster",
    "Helvetica-Bold",
    "HennyPenny-Regular",
    "Homestead-Display",
    "ImpactLabel",
    "KomikaAxis",
    "KomikaHand-Italic",
    "Komoda-Regular",
    "Kristi",
    "LastParadise",
    "LeagueGothic-Italic",
    "LeagueGothic-Regular",
    "LeagueSpartan-Bold",
    "Lobster1.4",
    "Matiz",
    "NexaRustSans-Black03",
    "NexaRustScriptH-02",
    "NexaRustSlab-BlackShadow03",
    "OstrichSansRounded-Medium",
    "PermanentMarker",
    "Pincoyablack-Black",
    "PlayfairDisplay-Italic",
    "PlayfairDisplaySC-Regular",
    "PorterSansBlock",
    "Quicksand-Bold",
    "Quicksand-Light",
    "Quicksand-Regular",
    "QuicksandDash-Regular",
    "QuorvelAlternateGotNo3D",
    "SFToontime-Bold",
    "SedgwickCo",
    "SpicyRice-Regular",
    "Stars-&Stripes",
    "SwistblnkMonthoers",
    "TheanoDidot-Regular",
    "ThirstyScriptMedium",
    "Tinet",
    "TrashHand",
    "UniSansHeavyCAPS",
    "UnitedStates",
    "WCManoNegraBta",
    "WCManoNegraBta-Bold",
    "Wellfleet-Regular",
    "Windsong",
    "WorkSans-Black",
    "WorkSans-ExtraLight",
    "WorkSans-Hairline",
    "WorkSans-Light",
    "WorkSans-Regular",
    "WorkSans-Thin",
};

// Purely lexical, with no symlinks resolved: /a/b/c.ttf under /a gives b/c.ttf and counts, while
// /x.ttf gives ../x.ttf and does not; lexically_relative returns an empty path when the two cannot
// be related, such as one absolute and one relative.
bool isUnder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

TEST(FontRegistry, EveryApplicationFontOpensItsOwnFace) {
    // Pins the list length, so any name added to or removed from the table shows up here as a
    // failure.
    ASSERT_EQ(std::size(kFontNames), 92u);
    auto& registry = FontRegistry::shared();
    // A font that opens the system font's file counts as a fallback, not as the requested font.
    auto system = registry.systemFont(20);
    ASSERT_TRUE(system);
    std::vector<std::string> fallingBack;
    for (const char* name : kFontNames) {
        auto font = registry.fontWithName(name, 20);
        // A name is real only if it keeps the requested PostScript name, opens another file than
        // the system font, that file lies under the fonts prefix or the system fonts folder, it
        // covers the sample letters and digits, and "H" leaves ink.
        bool real = font && font->postScriptName() == name &&
                    &font->face().file() != &system->face().file() &&
                    (isUnder(font->face().file().path(), fontsPrefix()) ||
                     isUnder(font->face().file().path(), "/usr/share/fonts")) &&
                    font->canDisplay(u"Hamburgefonstiv 0123456789") && inkBounds(*font, u"H").size.width > 0;
        if (!real) fallingBack.push_back(name);
    }
    // Comparing with an empty vector prints every failing name at once.
    EXPECT_EQ(fallingBack, std::vector<std::string>{});
}

TEST(FontRegistry, UnknownNamesGiveNoFont) {
    auto& registry = FontRegistry::shared();
    // Matching is exact: an empty name, another case, a trailing space or a path part all give no
    // font.
    for (const char* name :
         {"", "NoSuchFont-Regular", "quicksand-bold", "Quicksand-Bold ", "../Quicksand-Bold"})
        EXPECT_EQ(registry.fontWithName(name, 12), nullptr) << name;
    // Names outside the table resolve among installed fonts by their exact PostScript name.
    auto installed = registry.fontWithName("DejaVuSans", 12);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->face().file().postScriptName(), "DejaVuSans");
}

TEST(FontRegistry, NamesSharingAFileShareOneFace) {
    auto& registry = FontRegistry::shared();
    auto one = registry.fontWithName("FaithAndGloryTwo", 10);
    auto two = registry.fontWithName("SwistblnkMonthoers", 30);
    ASSERT_TRUE(one && two);
    // Two names on one file share one face object, yet each font keeps the name it was asked for.
    EXPECT_EQ(&one->face(), &two->face());
    EXPECT_EQ(one->postScriptName(), "FaithAndGloryTwo");

    auto upright = registry.fontWithName("LeagueGothic-Regular", 40);
    auto oblique = registry.fontWithName("LeagueGothic-Italic", 40);
    ASSERT_TRUE(upright && oblique);
    // Same file, but the oblique face carries a slant above 0.2 while the upright has none.
    EXPECT_EQ(&upright->face().file(), &oblique->face().file());
    EXPECT_EQ(upright->face().slant(), 0);
    EXPECT_GT(oblique->face().slant(), 0.2);
    // The oblique leans right: same advance, the top of an "l" moves right by slant * height.
    gfx::Rect a = inkBounds(*upright, u"l"), b = inkBounds(*oblique, u"l");
    EXPECT_DOUBLE_EQ(measureLine(*upright, u"l").width, measureLine(*oblique, u"l").width);
    // For example, a slant of 0.25 on an ink height of 20 widens the ink by 5, within 0.05.
    EXPECT_NEAR(b.size.width - a.size.width, oblique->face().slant() * a.size.height, 0.05);
}

TEST(FontRegistry, MetricsScaleWithTheSize) {
    auto& registry = FontRegistry::shared();
    for (const char* name : {"Quicksand-Bold", "WorkSans-Regular", "Helvetica-Bold", "Kristi"}) {
        SCOPED_TRACE(name);
        auto small = registry.fontWithName(name, 10), big = registry.fontWithName(name, 100);
        ASSERT_TRUE(small && big);
        const FontMetrics& m = big->metrics();
        EXPECT_GT(m.ascender, 0);
        EXPECT_LT(m.descender, 0);
        EXPECT_GE(m.leading, 0);
        // The descender is negative, so subtracting it adds the depth below the baseline.
        EXPECT_DOUBLE_EQ(m.lineHeight, m.ascender - m.descender + m.leading);
        EXPECT_GT(m.capHeight, m.xHeight);
        EXPECT_GT(m.xHeight, 0);
        EXPECT_LE(m.capHeight, m.ascender);
        // Size 100 against size 10 gives a factor of 10 for every metric.
        EXPECT_NEAR(m.ascender, small->metrics().ascender * 10, 1e-9);
        EXPECT_NEAR(m.xHeight, small->metrics().xHeight * 10, 1e-9);
        // Resizing the size-10 font must give the same metrics as making the size-100 font
        // directly.
        auto resized = small->withSize(100);
        EXPECT_DOUBLE_EQ(resized->metrics().lineHeight, m.lineHeight);
        EXPECT_EQ(resized->postScriptName(), name);
    }
    auto system = registry.systemFont(17), bold = registry.boldSystemFont(17);
    ASSERT_TRUE(system && bold);
    // The bold system font uses a face of its own and sets the same text wider.
    EXPECT_NE(&system->face(), &bold->face());
    EXPECT_GT(measureLine(*bold, u"Scriblo").width, measureLine(*system, u"Scriblo").width);
}

TEST(FontRegistry, CanDisplayLooksAtTheFontItselfOnly) {
    auto& registry = FontRegistry::shared();
    auto kristi = registry.fontWithName("Kristi", 20);                  // lacks the euro sign
    auto oswald = registry.fontWithName("QuorvelAlternateGotNo3D", 20); // Latin Extended in a second file
    auto creepster = registry.fontWithName("Againts", 20);              // Latin subset only
    ASSERT_TRUE(kristi && oswald && creepster);
    struct Case {
        const Font& font;
        std::u16string text;
        bool expected;
    } cases[] = {
        {*kristi, u"", true},     {*kristi, u"Crème brûlée", true}, {*kristi, u"5 €", false},
        {*oswald, u"Łódź", true}, {*creepster, u"Łódź", false},     {*creepster, u"\U0001F600", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.font.canDisplay(c.text), c.expected) << c.font.postScriptName();
}

TEST(FontRegistry, ThePrefixCanBeChangedAtRunTime) {
    testing_support::TempDir dir;
    testing_support::ScopedEnv env("SCRIBLO_FONTS_PREFIX", dir.path().string());
    // fontsPrefix follows the variable as set now, even after the registry may have been used
    // earlier in the run.
    EXPECT_EQ(fontsPrefix(), dir.path());
    const FontTableEntry& npm = fontTable()[0];
    // The first table entry is expected to come from the npm source, so its path must lie under
    // node_modules/@fontsource inside the prefix.
    ASSERT_EQ(npm.source, FontSource::Npm);
    EXPECT_TRUE(isUnder(fontFilePath(npm), dir.path() / "node_modules" / "@fontsource"));
}

TEST(FontRegistry, AFileThatIsNoFontIsAnError) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir.path() / "broken.ttf", "not a font at all");
    // A file holding plain text is no font, so opening it fails, as does a path that does not
    // exist.
    auto opened = FontRegistry::shared().faceForFile(dir.path() / "broken.ttf");
    EXPECT_FALSE(opened);
    EXPECT_FALSE(FontRegistry::shared().faceForFile(dir.path() / "missing.otf"));
}
