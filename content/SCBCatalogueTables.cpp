/*
 * Holds the fixed catalogue tables: overlays, the background palette, single- and multi-colour
 * entries, and watermark fonts. Each function builds its vector on the first call as a
 * function-local static, which C++ initialises once even with concurrent callers. It returns a
 * reference that stays valid until the program exits. The overlay table is assembled in code from
 * two hand-written entries and numbered runs; the others are literal lists whose order is the
 * order callers see.
 */
#include "content/SCBCatalogueTables.h"

#include <string>

// The order is fixed: the two hand-written entries first, then each run in the listed order with
// its numbers ascending. So index 0 is BrokenGlass1, index 1 is Snow1 and index 2 is Bokeh_1.
const std::vector<SCBOverlayTableEntry>& SCBOverlayTable() {
    // The lambda runs only once, when the static is first initialised; later calls return the
    // stored vector.
    static const std::vector<SCBOverlayTableEntry> table = [] {
        std::vector<SCBOverlayTableEntry> entries;
        // The hand-written entries leave the fifth field empty and put the image file name in the
        // sixth, a png here and a jpg for Snow. Their blend modes are the entry's own mode
        // followed by Normal, which is the reverse of the slots run entries use.
        entries.push_back({"BrokenGlass1", "Broken Glass", "Introduction", "BrokenGlass_1_thumbnail.jpg", "",
                           "BrokenGlass_1.png", SCBBlendModeOverlay, SCBBlendModeNormal});
        entries.push_back({"Snow1", "Snow", "Introduction", "Snow_1_thumbnail.jpg", "", "Snow_1.jpg",
                           SCBBlendModeScreen, SCBBlendModeNormal});
        // A numbered series sharing one blend mode and pack. The name prefix ends in a space and
        // the identifier prefix in an underscore, so each number joins cleanly to both.
        struct Run {
            const char* namePrefix;
            const char* identifierPrefix;
            int first, last;
            SCBBlendMode blendMode;
            const char* pack;
        };
        // Bokeh and Heart each have two runs: numbers 1 and 2 go to the Introduction pack and the
        // higher numbers to their own packs, so no identifier repeats. The runs add
        // 2+2+14+6+16+12+4+15+12+8+6 = 97 entries, giving 99 with the hand-written two.
        const Run runs[] = {
            {"Bokeh ", "Bokeh_", 1, 2, SCBBlendModeScreen, "Introduction"},
            {"Heart ", "Heart_", 1, 2, SCBBlendModeScreen, "Introduction"},
            {"Bokeh ", "Bokeh_", 3, 16, SCBBlendModeScreen, "LightBokeh"},
            {"Heart ", "Heart_", 3, 8, SCBBlendModeScreen, "HeartBokeh"},
            {"Glitter ", "Blowing_Glitter_", 1, 16, SCBBlendModeLighten, "BlowingGlitter"},
            {"Smoke ", "Smoke_Effect_", 1, 12, SCBBlendModeScreen, "SmokeEffect"},
            {"Flare ", "Flare_", 1, 4, SCBBlendModeScreen, "Flare"},
            {"Light Leak ", "Lomo_Light_Leaks_", 1, 15, SCBBlendModeScreen, "Light Leak"},
            {"Sparkling Dust ", "Sparkling_Dust_Overlays_", 1, 12, SCBBlendModeScreen, "Sparkling Dust"},
            {"Vintage ", "Vintage_Grain_Textures_", 1, 8, SCBBlendModeOverlay, "Vintage"},
            {"Vintage Inv. ", "Vintage_Grain_Textures_Inverted_", 1, 6, SCBBlendModeScreen, "Vintage Inv."},
        };
        // Runs are expanded in array order, so reordering them changes every later index in the
        // table.
        for (const Run& run : runs) {
            // Both bounds are inclusive: 1 to 4 gives four entries, and a run with first above
            // last would add none.
            for (int n = run.first; n <= run.last; ++n) {
                // For the Flare run with n = 3, the identifier is "Flare_3" and the name "Flare
                // 3".
                const std::string identifier = run.identifierPrefix + std::to_string(n);
                // The fields come out as identifier, name, pack, "Flare_3_thumbnail.jpg",
                // "Flare_3.jpg" and an empty sixth field. Normal sits in the first blend slot and
                // the run's mode in the second.
                entries.push_back({identifier, run.namePrefix + std::to_string(n), run.pack,
                                   identifier + "_thumbnail.jpg", identifier + ".jpg", "", SCBBlendModeNormal,
                                   run.blendMode});
            }
        }
        // The finished vector initialises the static once and is never changed afterwards.
        return entries;
    }();
    return table;
}

// The web-safe colours less the harshest greens and pinks: the greys, then the hues round the
// wheel from red through pink, violet, blue, cyan, green and yellow to orange.
const std::vector<std::string>& SCBBackgroundPaletteHexes() {
    // Six-digit hex texts without a leading sign, all in upper case here, in the order described
    // above. Inserting one shifts the index of every colour after it.
    static const std::vector<std::string> palette = {
        "000000", "333333", "666666", "999999", "CCCCCC", "FFFFFF", "FF0033", "FF0000", "FF3333", "CC0000",
        "FF6666", "CC3333", "990000", "660000", "330000", "993333", "CC6666", "663333", "FF9999", "996666",
        "CC9999", "FFCCCC", "CC0033", "FF3366", "990033", "CC3366", "FF6699", "FF0066", "CC0066", "660033",
        "993366", "CC6699", "FF0099", "990066", "CC3399", "FF66CC", "CC0099", "FF33CC", "FF00FF", "CC00CC",
        "990099", "660066", "330033", "FF33FF", "CC33CC", "993399", "FF66FF", "CC66CC", "663366", "FF99FF",
        "996699", "CC99CC", "FFCCFF", "CC00FF", "9900CC", "CC33FF", "660099", "9933CC", "CC66FF", "9900FF",
        "6600CC", "330066", "9933FF", "663399", "9966CC", "CC99FF", "6600FF", "330099", "6633CC", "9966FF",
        "3300CC", "6633FF", "3300FF", "0000FF", "0000CC", "000099", "000066", "000033", "3333FF", "3333CC",
        "333399", "6666FF", "6666CC", "333366", "9999FF", "666699", "9999CC", "CCCCFF", "0033FF", "0033CC",
        "3366FF", "003399", "3366CC", "6699FF", "0066FF", "0066CC", "003366", "3399FF", "336699", "6699CC",
        "99CCFF", "0099FF", "006699", "3399CC", "66CCFF", "0099CC", "33CCFF", "00CCFF", "00FFFF", "00CCCC",
        "009999", "006666", "003333", "33FFFF", "33CCCC", "339999", "66FFFF", "66CCCC", "336666", "99FFFF",
        "669999", "99CCCC", "CCFFFF", "00FFCC", "00CC99", "33FFCC", "009966", "33CC99", "66FFCC", "00FF99",
        "00CC66", "006633", "33FF99", "339966", "66CC99", "99FFCC", "00FF66", "009933", "33CC66", "66FF99",
        "00CC33", "33FF66", "00FF33", "009900", "006600", "003300", "33CC33", "339933", "66FF66", "66CC66",
        "336633", "99FF99", "669966", "99CC99", "CCFFCC", "339900", "66CC00", "336600", "669933", "99CC66",
        "CCFF99", "99FF00", "669900", "99CC33", "CCFF66", "99CC00", "CCFF33", "CCFF00", "FFFF00", "CCCC00",
        "999900", "666600", "333300", "FFFF33", "CCCC33", "999933", "FFFF66", "CCCC66", "666633", "FFFF99",
        "999966", "CCCC99", "FFFFCC", "FFCC00", "CC9900", "FFCC33", "996600", "CC9933", "FFCC66", "FF9900",
        "CC6600", "663300", "FF9933", "996633", "CC9966", "FFCC99", "993300", "CC6633", "FF9966", "FF6600",
        "FF6633", "CC3300", "FF3300",
    };
    // A reference to the static, shared by every caller.
    return palette;
}

const std::vector<SCBColorEntryHexes>& SCBSingleColorEntries() {
    // Each brace holds one six-digit hex text, written in lower case here, unlike the palette
    // above. Whatever reads these lists therefore meets both cases of digit.
    static const std::vector<SCBColorEntryHexes> entries = {
        {"000000"}, {"ffffff"}, {"cccccc"}, {"999999"}, {"424055"}, {"c92a2e"}, {"f44336"}, {"e91e63"},
        {"9c27b0"}, {"673ab7"}, {"3f51b5"}, {"2196f3"}, {"03a9f4"}, {"00bcd4"}, {"009688"}, {"4caf50"},
        {"8bc34a"}, {"cddc39"}, {"ffeb3b"}, {"ffc107"}, {"ff9800"}, {"ff5722"}, {"795548"}, {"607d8b"},
        {"1abc9c"}, {"2ecc71"}, {"3498db"}, {"9b59b6"}, {"34495e"}, {"f1c40f"}, {"e67e22"}, {"e74c3c"},
        {"ecf0f1"}, {"95a5a6"}, {"f8b195"}, {"f67280"}, {"c06c84"}, {"6c5b7b"}, {"355c7d"}, {"264653"},
        {"2a9d8f"}, {"e9c46a"}, {"f4a261"}, {"e76f51"}, {"ffcdb2"}, {"ffb4a2"}, {"e5989b"}, {"b5838d"},
        {"6d6875"}, {"0b132b"}, {"1c2541"}, {"3a506b"}, {"5bc0be"}, {"6fffe9"}, {"ffd6a5"}, {"fdffb6"},
        {"caffbf"}, {"9bf6ff"}, {"a0c4ff"}, {"bdb2ff"}, {"ffc6ff"}, {"d4a373"}, {"ccd5ae"}, {"e9edc9"},
        {"ca1d30"}, {"803f43"}, {"ffde99"},
    };
    // Shared in the same way as the palette, in the order listed.
    return entries;
}

const std::vector<SCBColorEntryHexes>& SCBMultipleColorEntries() {
    // The first fifteen entries list two colours and the rest list three. Some texts use
    // upper-case digits, for example "348AA7".
    static const std::vector<SCBColorEntryHexes> entries = {
        {"fff334", "348fff"},           {"ff6b6b", "4ecdc4"},           {"f7b733", "fc4a1a"},
        {"00b4db", "0083b0"},           {"ee9ca7", "ffdde1"},           {"42275a", "734b6d"},
        {"1d976c", "93f9b9"},           {"ff512f", "dd2476"},           {"141e30", "243b55"},
        {"ffe259", "ffa751"},           {"8e2de2", "4a00e0"},           {"00c9ff", "92fe9d"},
        {"f953c6", "b91d73"},           {"c9d6ff", "e2e2e2"},           {"3a1c71", "ffaf7b"},
        {"c334ff", "bcad90", "f0d20b"}, {"264653", "2a9d8f", "e9c46a"}, {"f8b195", "f67280", "6c5b7b"},
        {"0b132b", "3a506b", "5bc0be"}, {"ffcdb2", "e5989b", "6d6875"}, {"d8e2dc", "ffe5d9", "ffcad4"},
        {"22223b", "4a4e69", "9a8c98"}, {"e63946", "f1faee", "457b9d"}, {"335c67", "fff3b0", "e09f3e"},
        {"540b0e", "9e2a2b", "fff3b0"}, {"003049", "d62828", "f77f00"}, {"606c38", "283618", "fefae0"},
        {"348AA7", "525174", "513B56"}, {"348AA7", "525174", "513B56"}, {"ef476f", "ffd166", "06d6a0"},
        {"118ab2", "073b4c", "ffd166"}, {"7400b8", "5e60ce", "48bfe3"}, {"ff99c8", "fcf6bd", "d0f4de"},
        {"590d22", "c9184a", "ff8fa3"}, {"2b2d42", "8d99ae", "edf2f4"}, {"ff7b00", "ffb700", "ffea00"},
        {"10002b", "5a189a", "e0aaff"}, {"0081a7", "00afb9", "fdfcdc"}, {"f07167", "fed9b7", "00afb9"},
        {"b3b3b3", "1f1a4f", "c82027"},
    };
    // Returned by reference, like the other colour tables.
    return entries;
}

// Flags: curvable, ribbonable, leftRightItemable, alwaysUpperCase, alwaysLowerCase.
const std::vector<SCBFontTableEntry>& SCBWatermarkFontTable() {
    // Each row gives a name, a PostScript name and the five flags in the order of the comment
    // above. For example, the Helvetica row gives Helvetica-Bold as curvable, ribbonable and
    // leftRightItemable, not always upper case, and always lower case. The first 23 rows have a
    // name; every row after them has a null first field, so code that reads this field must allow
    // for null.
    static const std::vector<SCBFontTableEntry> table = {
        {"Amatic", "AmaticSC-Regular", false, false, true, false, false},
        {"Bebas", "Bebas", true, true, true, false, false},
        {"BioRhyme", "BioRhyme-Regular", false, false, true, true, false},
        {"Chunkfive", "ChunkFive-Roman", false, true, true, true, false},
        {"Edo", "Edo", false, false, false, false, false},
        {"Faith&Glory 1", "FaithAndGloryOne", false, false, false, false, false},
        {"Faith&Glory 2", "FaithAndGloryTwo", false, false, false, false, false},
        {"Gagalin", "Gagalin", false, true, false, false, false},
        {"Helvetica", "Helvetica-Bold", true, true, true, false, true},
        {"Komika", "KomikaAxis", false, false, false, false, false},
        {"Kristi", "Kristi", false, false, true, false, false},
        {"Last Paradise", "LastParadise", false, false, false, false, false},
        {"Lobster", "Lobster1.4", false, false, true, false, false},
        {"Marker", "PermanentMarker", false, false, false, false, false},
        {"Matiz", "Matiz", false, false, false, false, false},
        {"Pincoya", "Pincoyablack-Black", false, false, false, false, false},
        {"Quicksand", "Quicksand-Bold", false, true, true, true, false},
        {"States", "UnitedStates", false, true, true, false, false},
        {"Theano Didot", "TheanoDidot-Regular", false, false, false, false, false},
        {"Thirsty", "ThirstyScriptMedium", false, false, true, false, false},
        {"Tinet", "Tinet", false, false, false, false, false},
        {"UniSans", "UniSansHeavyCAPS", true, true, true, false, false},
        {"WorkSans", "WorkSans-Regular", false, false, true, true, false},
        {nullptr, "HennyPenny-Regular", false, false, false, false, false},
        {nullptr, "Stars-&Stripes", false, false, false, false, false},
        {nullptr, "SFToontime-Bold", false, false, false, false, false},
        {nullptr, "KomikaHand-Italic", false, false, false, false, false},
        {nullptr, "ComicZineOT", false, false, false, false, false},
        {nullptr, "HVDComicSerifPro", false, false, false, false, false},
        {nullptr, "Acknowledgement", true, false, false, false, false},
        {nullptr, "NexaRustSlab-BlackShadow03", false, false, false, false, false},
        {nullptr, "NexaRustSans-Black03", false, true, false, false, false},
        {nullptr, "NexaRustScriptH-02", false, true, false, false, true},
        {nullptr, "Amatic-Bold", false, false, false, false, false},
        {nullptr, "SwistblnkMonthoers", false, false, true, false, false},
        {nullptr, "OstrichSansRounded-Medium", false, false, true, false, false},
        {nullptr, "CharcuterieBlock-Bold", true, true, true, false, false},
        {nullptr, "CharcuterieSans", true, true, true, false, false},
        {nullptr, "CharcuterieSerif", false, false, true, true, false},
        {nullptr, "CharcuterieDeco", true, true, true, false, false},
        {nullptr, "CharcuterieCursive", false, false, true, false, false},
        {nullptr, "Quicksand-Regular", false, true, true, false, false},
        {nullptr, "Quicksand-Light", false, false, true, false, false},
        {nullptr, "QuicksandDash-Regular", false, false, true, false, false},
        {nullptr, "AbrilFatface-Regular", false, false, true, false, false},
        {nullptr, "PlayfairDisplaySC-Regular", false, false, true, false, false},
        {nullptr, "PlayfairDisplay-Italic", false, false, true, false, false},
        {nullptr, "Windsong", false, false, true, false, false},
        {nullptr, "Homestead-Display", false, false, true, false, false},
        {nullptr, "Bender-Inline", false, false, true, false, false},
        {nullptr, "PorterSansBlock", false, false, true, false, false},
        {nullptr, "SedgwickCo", false, false, false, false, false},
        {nullptr, "BrushUp", false, false, true, false, false},
        {nullptr, "BrushUpToo", false, false, true, false, false},
        {nullptr, "Asfalto", false, false, true, false, false},
        {nullptr, "Komoda-Regular", false, false, true, false, false},
        {nullptr, "Captureit", false, false, true, false, false},
        {nullptr, "GreatVibes-Regular", false, false, true, false, false},
        {nullptr, "Boycott", false, false, true, false, false},
        {nullptr, "Broken15", false, false, true, false, false},
        {nullptr, "TrashHand", false, true, true, false, false},
        {nullptr, "Forum", false, false, true, true, false},
        {nullptr, "Againts", false, false, true, false, false},
        {nullptr, "LeagueGothic-Regular", true, true, true, true, false},
        {nullptr, "LeagueGothic-Italic", false, false, true, true, false},
        {nullptr, "Everlong", true, true, true, true, false},
        {nullptr, "DJBLetterGameTiles3", false, false, true, true, false},
        {nullptr, "WCManoNegraBta", false, false, true, false, false},
        {nullptr, "WCManoNegraBta-Bold", false, false, true, false, false},
        {nullptr, "DistantGalaxy", false, false, true, false, false},
        {nullptr, "FancyPants", false, false, true, false, false},
        {nullptr, "SpicyRice-Regular", false, false, true, false, false},
        {nullptr, "Wellfleet-Regular", false, false, true, false, false},
        {nullptr, "Amadeus", false, false, true, false, false},
        {nullptr, "BubblegumSans-Regular", false, false, true, false, false},
        {nullptr, "Flavors-Regular", false, false, true, false, false},
        {nullptr, "GondolaSD", false, false, true, false, false},
        {nullptr, "GartonMedium", false, false, true, false, false},
        {nullptr, "HVDPoster", false, false, true, false, false},
        {nullptr, "BioRhyme-ExtraBold", false, false, true, true, false},
        {nullptr, "BioRhyme-ExtraLight", false, false, true, true, false},
        {nullptr, "WorkSans-Black", false, false, true, true, false},
        {nullptr, "WorkSans-ExtraLight", false, false, true, true, false},
        {nullptr, "WorkSans-Hairline", false, false, true, true, false},
        {nullptr, "WorkSans-Thin", false, false, true, true, false},
        {nullptr, "WorkSans-Light", false, false, true, true, false},
    };
    // Every caller shares this one table, in the listed order.
    return table;
}
