/*
 * Builds the text-style table: the decoration records, the style fonts and the presets, all held
 * by one process-wide manager. The Records helper makes every badge, ribbon, side item and font.
 * presetValues then looks up each name a preset asks for in Records; a name that matches nothing
 * is dropped and noted. The constructor turns those notes into m_tableErrors and log lines. It
 * wraps each preset as a const shared style, keeps all of them, and lists all but "MerryChristmas"
 * for display unless the month it was given is seasonal. sharedManager builds that manager on
 * first use with the local month, and the name and decoration queries read its lists.
 */
#include "textstyles/SCBTextStylesManager.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <ctime>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

// "Swash", 1, 6 -> Swash1 ... Swash6 (each with `suffix`).
std::vector<std::string> seq(const std::string& prefix, int first, int last, const std::string& suffix = "") {
    std::vector<std::string> names;
    // The bounds are inclusive and the names come out in ascending order, so seq("NewRound", 1,
    // 17, ".png") gives 17 names, NewRound1.png to NewRound17.png. When first is greater than last
    // the loop never runs and the list is empty.
    for (int i = first; i <= last; ++i)
        names.push_back(prefix + std::to_string(i) + suffix);
    return names;
}

// Concatenates the parts in the order given and keeps duplicates; join({{"Chalk2.png"},
// seq("Chalk", 5, 7, ".png")}) gives Chalk2.png, Chalk5.png, Chalk6.png, Chalk7.png, the
// Chalkboard separators.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// "Divider3.png", "Divider5.png" to "Divider9.png": used by four styles.
std::vector<std::string> dividers() {
    // Gives six names, Divider3.png and then Divider5.png to Divider9.png, with no Divider4.
    // MerryChristmas and Summer Travel take them as footer ornaments; Love You More than Anything
    // and RetroStamps take them as separators.
    return join({{"Divider3.png"}, seq("Divider", 5, 9, ".png")});
}

// One set of font flags together with the PostScript names that share it. The Records constructor
// copies the five flags onto every SCBFont made from these names. The designated initializers in
// fontGroups must name the flags in this declaration order, or they fail to compile.
struct FontGroup {
    bool curvable = false;
    bool ribbonable = false;
    bool leftRightItemable = false;
    // No group in fontGroups sets both alwaysUpperCase and alwaysLowerCase.
    bool alwaysUpperCase = false;
    bool alwaysLowerCase = false;
    // These must be the exact names the presets pass to records.fonts. The lookup compares whole
    // strings, case and punctuation included, so "Stars-&Stripes" or "Lobster1.4" must be spelled
    // the same in both places.
    std::vector<std::string> names;
};

// The style fonts by flag set; a flag not named is off.
const std::vector<FontGroup>& fontGroups() {
    // Built on the first call and kept for the rest of the process; as a function-local static it
    // is initialized once even when first calls race. It holds eleven groups. The order of the
    // groups, and of the names within each group, becomes the order of the manager's font list.
    static const std::vector<FontGroup> groups = {
        {.leftRightItemable = true,
         .names = {"AmaticSC-Regular",
                   "SwistblnkMonthoers",
                   "OstrichSansRounded-Medium",
                   "Quicksand-Light",
                   "QuicksandDash-Regular",
                   "AbrilFatface-Regular",
                   "PlayfairDisplaySC-Regular",
                   "PlayfairDisplay-Italic",
                   "Windsong",
                   "Homestead-Display",
                   "Bender-Inline",
                   "PorterSansBlock",
                   "ThirstyScriptMedium",
                   "Lobster1.4",
                   "BrushUp",
                   "BrushUpToo",
                   "Asfalto",
                   "Captureit",
                   "GreatVibes-Regular",
                   "Boycott",
                   "Broken15",
                   "Againts",
                   "WCManoNegraBta",
                   "WCManoNegraBta-Bold",
                   "DistantGalaxy",
                   "SpicyRice-Regular",
                   "BubblegumSans-Regular",
                   "Kristi",
                   "HVDPoster",
                   "LeagueSpartan-Bold",
                   "ImpactLabel"}},
        {.names = {"HennyPenny-Regular",
                   "Pincoyablack-Black",
                   "Stars-&Stripes",
                   "FaithAndGloryOne",
                   "FaithAndGloryTwo",
                   "Matiz",
                   "TheanoDidot-Regular",
                   "Edo",
                   "Tinet",
                   "PermanentMarker",
                   "SFToontime-Bold",
                   "KomikaHand-Italic",
                   "KomikaAxis",
                   "NexaRustSlab-BlackShadow03",
                   "Amatic-Bold",
                   "CharcuterieCursive",
                   "SedgwickCo",
                   "DubtronicInline",
                   "Clutchee",
                   "Bammantoe"}},
        {.leftRightItemable = true,
         .alwaysUpperCase = true,
         .names = {"CharcuterieSerif", "Forum", "LeagueGothic-Italic", "DJBLetterGameTiles3",
                   "BioRhyme-Regular", "BioRhyme-ExtraBold", "BioRhyme-ExtraLight", "WorkSans-Thin",
                   "WorkSans-Light"}},
        {.curvable = true,
         .ribbonable = true,
         .leftRightItemable = true,
         .names = {"Bebas", "CharcuterieBlock-Bold", "CharcuterieDeco", "UniSansHeavyCAPS"}},
        {.ribbonable = true,
         .leftRightItemable = true,
         .names = {"UnitedStates", "Quicksand-Regular", "TrashHand"}},
        {.ribbonable = true, .names = {"Gagalin", "NexaRustSans-Black03"}},
        {.ribbonable = true,
         .leftRightItemable = true,
         .alwaysUpperCase = true,
         .names = {"Quicksand-Bold", "ChunkFive-Roman"}},
        {.curvable = true,
         .ribbonable = true,
         .leftRightItemable = true,
         .alwaysUpperCase = true,
         .names = {"LeagueGothic-Regular", "Everlong"}},
        {.curvable = true, .names = {"Acknowledgement"}},
        {.ribbonable = true, .alwaysLowerCase = true, .names = {"NexaRustScriptH-02"}},
        {.curvable = true,
         .ribbonable = true,
         .leftRightItemable = true,
         .alwaysLowerCase = true,
         .names = {"Helvetica-Bold"}},
    };
    // The vector is static, so the returned reference stays valid after the function returns.
    return groups;
}

// The records the presets refer to by name: badges, ribbons, side items and style fonts, in making
// order. A name that matches no record is a mistake in the table itself: it is left out of the
// preset and kept in `unknownNames`, which the manager reports.
class Records {
public:
    // Makes every record in a fixed order: 17 filled round badges, 8 ring badges, 7 ribbons, 13
    // side items, then the fonts of fontGroups. That order becomes the order of the manager's
    // badge, ribbon, item and font lists. Every record is a fresh object, so two Records instances
    // never share one.
    Records() {
        // Filled badges (emptyCircle false). The text block gets textAreaScale of the badge's
        // width: at 0.8, a badge drawn 200 points wide leaves 160 points for the text. NewRound13
        // is the single entry at 0.65, which would leave 130.
        const std::pair<const char*, double> roundBadges[] = {
            {"NewRound1.png", 0.8},   {"NewRound2.png", 0.8},  {"NewRound3.png", 0.8},
            {"NewRound4.png", 0.8},   {"NewRound5.png", 0.8},  {"NewRound6.png", 0.8},
            {"NewRound7.png", 0.8},   {"NewRound8.png", 0.8},  {"NewRound9.png", 0.8},
            {"NewRound10.png", 0.8},  {"NewRound11.png", 0.8}, {"NewRound12.png", 0.8},
            {"NewRound13.png", 0.65}, {"NewRound14.png", 0.8}, {"NewRound15.png", 0.8},
            {"NewRound16.png", 0.8},  {"NewRound17.png", 0.8}};
        // Badges are keyed by imageName with its ".png" extension, so a preset must ask for
        // "NewRound1.png". A request for "NewRound1" would miss, be left out of the preset and
        // land in unknownNames.
        for (const auto& [name, scale] : roundBadges)
            add(badgeList, badgeByName, SCBSlabBadge::badgeWithImageName(name, false, scale));
        // Ring badges (emptyCircle true), whose empty middle holds the text. The Floral rings are
        // the badges of 18th Century; the two NewCircle rings are those of Captured.
        const std::pair<const char*, double> rings[] = {
            {"NewCircle1.png", 0.75}, {"NewCircle2.png", 0.6}, {"Floral1.png", 0.85}, {"Floral2.png", 0.82},
            {"Floral3.png", 0.85},    {"Floral4.png", 0.85},   {"Floral5.png", 0.85}, {"Floral6.png", 0.82}};
        for (const auto& [name, scale] : rings)
            add(badgeList, badgeByName, SCBSlabBadge::badgeWithImageName(name, true, scale));

        // Ribbon names carry no extension. The multiplier moves the knocked-out text by that share
        // of its ink height. With 50 points of ink, ribbon1 (-0.08) raises the text by 4 points
        // and ribbon4 (0.12) lowers it by 6; the other five leave it in place.
        const std::pair<const char*, double> ribbons[] = {
            {"ribbon1", -0.08}, {"ribbon2", 0},      {"ribbon3", 0},     {"ribbon4", 0.12},
            {"ribbon5", 0},     {"ChalkRibbon1", 0}, {"ChalkRibbon2", 0}};
        for (const auto& [name, multiplier] : ribbons)
            add(ribbonList, ribbonByName, SCBSlabRibbon::ribbonWithImageName(name, multiplier));

        // Side items: mode 1 fits the picture keeping its aspect ratio, and mode 0 stretches it to
        // its frame. "Lines" is the only item set to 0. The pair's int is widened to the record's
        // std::int64_t when the item is made.
        const std::pair<const char*, int> items[] = {
            {"dash", 1},      {"Lines", 0},  {"HalfRibbon", 1}, {"threexes", 1},    {"handdrawnArrow", 1},
            {"Curl", 1},      {"Hearts", 1}, {"ChalkExes", 1},  {"Chalkdashes", 1}, {"ChalkArrows", 1},
            {"ChalkDots", 1}, {"Star2", 1},  {"3Stars", 1}};
        for (const auto& [name, mode] : items)
            add(itemList, itemByName, SCBSlabLeftRightItem::leftRightItemWithImageName(name, mode));

        // Fonts come last: one SCBFont per listed name, each taking its group's five flags
        // unchanged.
        for (const auto& group : fontGroups()) {
            for (const auto& name : group.names) {
                auto font = std::make_shared<SCBFont>();
                font->postScriptName = name;
                font->curvable = group.curvable;
                font->ribbonable = group.ribbonable;
                font->leftRightItemable = group.leftRightItemable;
                font->alwaysUpperCase = group.alwaysUpperCase;
                font->alwaysLowerCase = group.alwaysLowerCase;
                // fontList keeps every font made, in group order, and becomes the manager's font
                // list.
                fontList.push_back(font);
                // A name repeated across groups would keep both fonts in fontList. fontByName, and
                // so every preset lookup, would return only the one from the later group.
                fontByName[name] = font;
            }
        }
    }

    // Each of the four lookups returns records in the order the names were asked for, and a
    // repeated name gives a repeated entry. A name it cannot find is left out after being noted in
    // unknownNames; for example, fonts({"Bebas", "Bebas2"}) returns the Bebas font alone and adds
    // "Bebas2".
    std::vector<SCBConstFontPtr> fonts(const std::vector<std::string>& names) {
        return lookUp(fontByName, names);
    }
    // Badge names must include ".png" to match the keys made in the constructor.
    std::vector<SCBSlabBadgePtr> badges(const std::vector<std::string>& names) {
        return lookUp(badgeByName, names);
    }
    // Ribbon keys have no extension, so seq("ribbon", 1, 4) matches ribbon1 to ribbon4 and
    // seq("ribbon", 1, 5) also takes ribbon5.
    std::vector<SCBSlabRibbonPtr> ribbons(const std::vector<std::string>& names) {
        return lookUp(ribbonByName, names);
    }
    // Side-item keys are the bare names from the items table, case included: "Hearts" is an item,
    // while "Heart" appears only as a header ornament name and would miss here.
    std::vector<SCBSlabLeftRightItemPtr> leftRightItems(const std::vector<std::string>& names) {
        return lookUp(itemByName, names);
    }

    // These lists are public so that the manager constructor can move them out. After that move
    // they are in a moved-from state and must not be read from this Records object again.
    std::vector<SCBSlabBadgePtr> badgeList;
    std::vector<SCBSlabRibbonPtr> ribbonList;
    std::vector<SCBSlabLeftRightItemPtr> itemList;
    std::vector<SCBConstFontPtr> fontList;
    // Filled by lookUp while presetValues runs, with one entry per miss in table order, so a name
    // missed by two presets appears twice. It is complete only after every preset has been built,
    // which is why the manager reads it after presetValues returns.
    std::vector<std::string> unknownNames;

private:
    // The map is keyed by the record's imageName. A second record with the same image name would
    // replace the first in the map while both stay in the list, and presets could then reach only
    // the later one.
    template <typename P> static void add(std::vector<P>& list, std::map<std::string, P>& byName, P record) {
        byName[record->imageName] = record;
        list.push_back(std::move(record));
    }
    // Not static, because every miss is written to the member unknownNames. Each name costs one
    // ordered-map search, and the result keeps the requested order.
    template <typename P>
    std::vector<P> lookUp(const std::map<std::string, P>& map, const std::vector<std::string>& names) {
        std::vector<P> records;
        for (const auto& name : names) {
            if (auto it = map.find(name); it != map.end())
                records.push_back(it->second);
            else
                unknownNames.push_back(name);
        }
        return records;
    }

    // Name-to-record indexes, read only by lookUp while the presets are built. They are destroyed
    // with the Records object when the manager constructor returns.
    std::map<std::string, SCBSlabBadgePtr> badgeByName;
    std::map<std::string, SCBSlabRibbonPtr> ribbonByName;
    std::map<std::string, SCBSlabLeftRightItemPtr> itemByName;
    std::map<std::string, SCBConstFontPtr> fontByName;
};

// The presets in display order ("MerryChristmas" is left out of the list outside the seasonal
// months). Each preset names only what differs from an empty style.
std::vector<SCBSlabTextStyleValues> presetValues(Records& records) {
    // Designated initializers must follow the member order of SCBSlabTextStyleValues: a field set
    // out of order fails to compile, and omitted fields keep their empty defaults. Braced-list
    // elements are evaluated left to right, so the records lookups run in table order. A range {a,
    // b} draws a plus a whole number from 0 to b, so lineSpacingPercentageRange {15, 10} gives 15
    // to 25. The name is what getTextStyleWithName matches and what the manager filters
    // "MerryChristmas" on; imageName is a separate thumbnail name, e.g. "Ink-Poster" for
    // InkPoster.
    return {
        {.name = "The Northern People",
         .imageName = "TheNorthernPeople",
         .fonts = records.fonts({"UniSansHeavyCAPS", "LeagueGothic-Regular"}),
         .lineSpacingPercentageRange = {15, 10},
         .borderPaddingPercentageRange = {3, 5},
         .borderThicknessPercentageRange = {2, 3},
         .chanceToPutSeparatorLines = 25,
         .chanceToDrawBorderAroundWholeText = 30,
         .averageCharacterCountPerLineRange = {0, 10},
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 20}},
        {.name = "The Old Northern People",
         .imageName = "TheOldNorthernPeople",
         .fonts = records.fonts({"Matiz"}),
         .lineSpacingPercentageRange = {1, 60},
         .borderPaddingPercentageRange = {5, 5},
         .borderThicknessPercentageRange = {2, 3},
         .averageCharacterCountPerLineRange = {0, 10},
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 0}},
        {.name = "MerryChristmas",
         .imageName = "MerryChristmas",
         .fonts = records.fonts({"FaithAndGloryOne", "FaithAndGloryTwo"}),
         .footerOrnamentImages = dividers(),
         .blockedTextOrnamentImages = join({seq("ChristmasIcon", 1, 12), seq("ChristmasIcon", 15, 23)}),
         .lineSpacingPercentageRange = {1, 0},
         .borderPaddingPercentageRange = {10, 0},
         .chanceToShowFooterOrnaments = 50,
         .averageCharacterCountPerLineRange = {5, 15},
         .footerOrnamentImageHeightPercentage = 10,
         .chanceToCreateOrnamentedBlockedText = 80},
        {.name = "Stripes",
         .imageName = "Stripes",
         .fonts = records.fonts({"LeagueGothic-Regular"}),
         .ribbons = records.ribbons({"ribbon5"}),
         .widthBasedLineSpacingPercentage = 2,
         .borderPaddingPercentageRange = {2, 0},
         .borderThicknessPercentageRange = {2, 0},
         .chanceToDrawBorderAroundWholeText = 50,
         .chanceToPlaceRibbonsBehindLines = 100,
         .averageCharacterCountPerLineRange = {5, 5},
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "GreatForPosters",
         .imageName = "GreatForPosters",
         .fonts = records.fonts({"Gagalin"}),
         .lineSpacingPercentageRange = {1, 50},
         .borderPaddingPercentageRange = {6, 2},
         .chanceToForceEqualFontSizes = 50,
         .chanceToSlantLines = 100,
         .averageCharacterCountPerLineRange = {0, 10},
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-3, 0}},
        {.name = "SimpleYetEffective",
         .imageName = "SimpleYetEffective",
         .isNew = true,
         .fonts = records.fonts({"LeagueSpartan-Bold"}),
         .lineSpacingPercentageRange = {80, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {15, 20},
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "Dubtronic",
         .imageName = "Dubtronic",
         .isNew = true,
         .fonts = records.fonts({"DubtronicInline", "Clutchee"}),
         .lineSpacingPercentageRange = {15, 0},
         .borderPaddingPercentageRange = {10, 0},
         .chanceToForceEqualFontSizes = 50,
         .chanceToSlantLines = 50,
         .averageCharacterCountPerLineRange = {0, 5},
         .forcesUppercase = true,
         .useSameFontForAllLines = true},
        {.name = "StylishHandwriting",
         .imageName = "StylishHandwriting",
         .isNew = true,
         .fonts = records.fonts({"Bammantoe"}),
         .footerOrnamentImages = seq("Swash", 1, 6),
         .lineSpacingPercentageRange = {12, 0},
         .borderPaddingPercentageRange = {10, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToShowFooterOrnaments = 100,
         .averageCharacterCountPerLineRange = {0, 5},
         .footerOrnamentImageHeightPercentage = 12,
         .useSameFontForAllLines = true},
        {.name = "ImpactLabel",
         .imageName = "ImpactLabel",
         .isNew = true,
         .fonts = records.fonts({"ImpactLabel"}),
         .lineSpacingPercentageRange = {15, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {5, 10},
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "InkPoster",
         .imageName = "Ink-Poster",
         .fonts = records.fonts({"Pincoyablack-Black"}),
         .lineSpacingPercentageRange = {5, 0},
         .borderPaddingPercentageRange = {5, 0},
         .averageCharacterCountPerLineRange = {5, 0},
         .useSameFontForAllLines = true},
        {.name = "Slanted",
         .imageName = "SlantedHandwriting",
         .fonts = records.fonts({"Kristi"}),
         .lineSpacingPercentageRange = {20, 25},
         .borderPaddingPercentageRange = {5, 0},
         .borderThicknessPercentageRange = {2, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToSlantLines = 100,
         .averageCharacterCountPerLineRange = {0, 5},
         .lineSpacingMode = 1,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "SlantAction",
         .imageName = "SlantAction",
         .fonts = records.fonts({"UniSansHeavyCAPS"}),
         .headerOrnamentImages = {"LinesHeader", "SingleLineHeader"},
         .footerOrnamentImages = {"LinesHeader", "SingleLineHeader"},
         .lineSpacingPercentageRange = {25, 0},
         .borderPaddingPercentageRange = {3, 0},
         .borderThicknessPercentageRange = {2, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .chanceToSlantLines = 100,
         .averageCharacterCountPerLineRange = {0, 5},
         .lineSpacingMode = 1,
         .headerOrnamentImageHeightPercentage = 5,
         .footerOrnamentImageHeightPercentage = 10,
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 20}},
        {.name = "Halloween",
         .imageName = "Halloween",
         .fonts = records.fonts({"HennyPenny-Regular"}),
         .headerOrnamentImages = seq("HalloweenIcon", 1, 15),
         .lineSpacingPercentageRange = {25, 25},
         .borderPaddingPercentageRange = {10, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToShowHeaderOrnaments = 100,
         .averageCharacterCountPerLineRange = {10, 5},
         .headerOrnamentImageHeightPercentage = 20,
         .footerOrnamentImageHeightPercentage = 20,
         .forcesUppercase = true,
         .useSameFontForAllLines = true},
        {.name = "Summer Travel",
         .imageName = "SummerTravel",
         .fonts = records.fonts({"Amatic-Bold"}),
         .footerOrnamentImages = dividers(),
         .blockedTextOrnamentImages = join({seq("TravelDoodleIcon", 1, 25), seq("TravelDoodleIcon", 27, 34)}),
         .lineSpacingPercentageRange = {20, 20},
         .borderPaddingPercentageRange = {10, 0},
         .chanceToShowFooterOrnaments = 50,
         .averageCharacterCountPerLineRange = {5, 15},
         .footerOrnamentImageHeightPercentage = 8,
         .chanceToCreateOrnamentedBlockedText = 80},
        {.name = "Slick Label",
         .imageName = "SlickLabel",
         .fonts = records.fonts({"WorkSans-Light"}),
         .lineSpacingPercentageRange = {50, 15},
         .borderPaddingPercentageRange = {5, 5},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {13, 8},
         .chanceToColorBackground = 100,
         .forcesUppercase = true,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {0, 50}},
        {.name = "MoreBlocks",
         .imageName = "MoreBlocks",
         .fonts = records.fonts({"HVDPoster"}),
         .lineSpacingPercentageRange = {10, 0},
         .borderPaddingPercentageRange = {3, 0},
         .chanceToForceEqualFontSizes = 50,
         .averageCharacterCountPerLineRange = {0, 15},
         .hasRandomTextAlignment = true,
         .chanceToCreateMultilineBlockedText = 100},
        {.name = "RainyDays",
         .imageName = "RainyDays",
         .fonts = records.fonts({"Tinet"}),
         .lineSpacingPercentageRange = {25, 25},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 20},
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "Cutesy",
         .imageName = "Cutesy",
         .fonts = records.fonts({"TrashHand", "BubblegumSans-Regular", "SpicyRice-Regular"}),
         .headerOrnamentImages = seq("CuteOrnate", 1, 9),
         .leftRightItems = records.leftRightItems({"threexes", "handdrawnArrow", "Curl", "Hearts"}),
         .lineSpacingPercentageRange = {15, 15},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 50,
         .chanceToPutLeftRightLineItems = 20,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .averageCharacterCountPerLineRange = {10, 10},
         .headerOrnamentImageHeightPercentage = 10,
         .footerOrnamentImageHeightPercentage = 10,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {0, 5}},
        {.name = "FastRunner",
         .imageName = "FastRunner",
         .fonts = records.fonts({"LeagueGothic-Italic"}),
         .lineSpacingPercentageRange = {25, 20},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 15},
         .lineSpacingMode = 1,
         .forcesUppercase = true,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-6, 6}},
        {.name = "BuildingBlocksOftheUniverse",
         .imageName = "FourBuildingBlocks",
         .fonts = records.fonts({"UniSansHeavyCAPS", "LeagueGothic-Regular"}),
         .ribbons = records.ribbons({"ribbon3", "ribbon5"}),
         .lineSpacingPercentageRange = {10, 30},
         .borderPaddingPercentageRange = {10, 0},
         .chanceToForceEqualFontSizes = 50,
         .chanceToPlaceRibbonsBehindLines = 20,
         .averageCharacterCountPerLineRange = {0, 15},
         .hasRandomTextAlignment = true,
         .chanceToCreateMultilineBlockedText = 100},
        {.name = "PermanentMarker",
         .imageName = "PermanentMarker",
         .fonts = records.fonts({"PermanentMarker"}),
         .lineSpacingPercentageRange = {25, 35},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 20},
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "WeBecomeWhatWeThinkAbout",
         .imageName = "WeBecomWhatWeThinkAbout",
         .fonts = records.fonts({"BioRhyme-ExtraBold", "BioRhyme-Regular", "BioRhyme-ExtraLight",
                                 "WorkSans-Thin", "PlayfairDisplay-Italic", "LeagueGothic-Italic"}),
         .lineSpacingPercentageRange = {30, 20},
         .borderPaddingPercentageRange = {10, 0},
         .averageCharacterCountPerLineRange = {0, 8},
         .chanceToColorBackground = 50},
        {.name = "Love You More than Anything",
         .imageName = "LoveYouMorethanAnything",
         .fonts = records.fonts({"Amatic-Bold", "CharcuterieDeco", "Everlong"}),
         .headerOrnamentImages = {"Heart", "Star", "FloralHeader5", "FloralHeader6"},
         .footerOrnamentImages = join({seq("FloralFooter", 1, 6), {"ArrowsFooter1"}}),
         .leftRightItems = records.leftRightItems({"threexes", "handdrawnArrow", "Curl", "Hearts"}),
         .separatorImageNames = dividers(),
         .lineSpacingPercentageRange = {20, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToPutSeparatorLines = 100,
         .chanceToPutLeftRightLineItems = 40,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .averageCharacterCountPerLineRange = {0, 20},
         .headerOrnamentImageHeightPercentage = 15,
         .footerOrnamentImageHeightPercentage = 15,
         .forcesUppercase = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "PaintBrush",
         .imageName = "PaintBrush",
         .fonts = records.fonts({"Edo"}),
         .lineSpacingPercentageRange = {10, 0},
         .borderPaddingPercentageRange = {10, 10},
         .chanceToForceEqualFontSizes = 50,
         .averageCharacterCountPerLineRange = {0, 15},
         .forcesUppercase = true,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {0, 10}},
        {.name = "One Last Smile",
         .imageName = "OneLastSmile",
         .fonts = records.fonts({"Helvetica-Bold"}),
         .lineSpacingPercentageRange = {20, 40},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToDrawBorderAroundWholeText = 100,
         .averageCharacterCountPerLineRange = {0, 20},
         .chanceToColorBackground = 50,
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 0}},
        {.name = "Summer Time",
         .imageName = "SummerTime",
         .fonts =
             records.fonts({"ChunkFive-Roman", "Lobster1.4", "LeagueGothic-Regular", "UniSansHeavyCAPS"}),
         .ribbons = records.ribbons(seq("ribbon", 1, 4)),
         .headerOrnamentImages = {"Starfish", "Anchor2", "Crab", "Wheel", "Sun", "Ship", "Fish"},
         .leftRightItems = records.leftRightItems({"HalfRibbon", "Lines"}),
         .separatorImageNames = {"Waves1", "Waves2"},
         .lineSpacingPercentageRange = {20, 10},
         .borderPaddingPercentageRange = {5, 10},
         .borderThicknessPercentageRange = {2, 2},
         .chanceToPutSeparatorLines = 20,
         .chanceToPutLeftRightLineItems = 15,
         .chanceToDrawBorderAroundWholeText = 50,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToCurveFirstLine = 100,
         .chanceToPlaceRibbonsBehindLines = 10,
         .averageCharacterCountPerLineRange = {0, 15},
         .headerOrnamentImageHeightPercentage = 20,
         .borderCornersAreCurved = true},
        {.name = "Comic",
         .imageName = "Comic",
         .fonts = records.fonts({"KomikaAxis", "KomikaHand-Italic", "SFToontime-Bold"}),
         .lineSpacingPercentageRange = {20, 20},
         .borderPaddingPercentageRange = {10, 0},
         .borderThicknessPercentageRange = {2, 2},
         .chanceToForceEqualFontSizes = 50,
         .chanceToDrawBorderAroundWholeText = 100,
         .averageCharacterCountPerLineRange = {0, 15},
         .borderCornersAreCurved = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-3, 0}},
        {.name = "Modern Ornate",
         .imageName = "Ornate",
         .fonts = records.fonts({"UniSansHeavyCAPS", "LeagueGothic-Regular"}),
         .headerOrnamentImages = seq("NewOrnate", 1, 5),
         .lineSpacingPercentageRange = {15, 10},
         .borderPaddingPercentageRange = {10, 0},
         .borderThicknessPercentageRange = {5, 10},
         .chanceToForceEqualFontSizes = 50,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .averageCharacterCountPerLineRange = {0, 25},
         .headerOrnamentImageHeightPercentage = 15,
         .footerOrnamentImageHeightPercentage = 15,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 5}},
        {.name = "RibbonsScriptsBlocks",
         .imageName = "RibbonsScriptsAndBlocks",
         .fonts = records.fonts({"UniSansHeavyCAPS", "ThirstyScriptMedium", "Bebas", "Homestead-Display",
                                 "AbrilFatface-Regular", "Bender-Inline", "SedgwickCo"}),
         .ribbons = records.ribbons(seq("ribbon", 1, 4)),
         .lineSpacingPercentageRange = {15, 10},
         .borderPaddingPercentageRange = {5, 10},
         .borderThicknessPercentageRange = {2, 1},
         .chanceToPutSeparatorLines = 15,
         .chanceToDrawBorderAroundWholeText = 40,
         .chanceToPlaceRibbonsBehindLines = 25,
         .averageCharacterCountPerLineRange = {0, 5}},
        {.name = "18th Century",
         .imageName = "EighteenthCentury",
         .fonts = records.fonts({"PlayfairDisplaySC-Regular", "Forum"}),
         .badges = records.badges(seq("Floral", 1, 6, ".png")),
         .headerOrnamentImages = seq("FloralHeader", 1, 4),
         .separatorImageNames = {"Divider1"},
         .lineSpacingPercentageRange = {40, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .chanceToShowBadge = 60,
         .averageCharacterCountPerLineRange = {0, 25},
         .headerOrnamentImageHeightPercentage = 15,
         .footerOrnamentImageHeightPercentage = 15,
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-3, 6}},
        {.name = "Beautiful Handwriting",
         .imageName = "BeautifulHandwriting",
         .fonts = records.fonts({"GreatVibes-Regular"}),
         .lineSpacingPercentageRange = {65, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 25},
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "Windsong",
         .imageName = "Windsong",
         .fonts = records.fonts({"Windsong"}),
         .lineSpacingPercentageRange = {60, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 10},
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "Badges",
         .imageName = "Badges",
         .fonts = records.fonts({"LeagueGothic-Regular", "UniSansHeavyCAPS"}),
         .badges = records.badges(seq("NewRound", 1, 17, ".png")),
         .headerOrnamentImages = {"Heart", "Anchor", "Star", "Fire", "Crown", "Leaf"},
         .lineSpacingPercentageRange = {25, 25},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToShowHeaderOrnaments = 40,
         .chanceToCurveFirstLine = 100,
         .chanceToShowBadge = 100,
         .averageCharacterCountPerLineRange = {0, 25},
         .headerOrnamentImageHeightPercentage = 10,
         .useSameFontForAllLines = true},
        {.name = "Charcuterie",
         .imageName = "Charcuterie",
         .fonts = records.fonts(
             {"CharcuterieBlock-Bold", "CharcuterieSerif", "CharcuterieDeco", "CharcuterieCursive"}),
         .ribbons = records.ribbons(seq("ribbon", 1, 4)),
         .headerOrnamentImages = {"Branches", "King", "Shine", "Star", "Heart"},
         .footerOrnamentImages = {"CharcuterieFooter1", "CharcuterieFooter2"},
         .leftRightItems = records.leftRightItems({"handdrawnArrow"}),
         .lineSpacingPercentageRange = {20, 10},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToPutLeftRightLineItems = 15,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .chanceToCurveFirstLine = 100,
         .chanceToPlaceRibbonsBehindLines = 20,
         .averageCharacterCountPerLineRange = {5, 5},
         .headerOrnamentImageHeightPercentage = 15,
         .footerOrnamentImageHeightPercentage = 5.5},
        {.name = "Horror",
         .imageName = "Horror",
         .fonts = records.fonts({"Againts"}),
         .lineSpacingPercentageRange = {0, 1},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 50,
         .averageCharacterCountPerLineRange = {0, 25},
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true},
        {.name = "SkyScraper",
         .imageName = "SkyScraper",
         .fonts = records.fonts({"OstrichSansRounded-Medium"}),
         .lineSpacingPercentageRange = {20, 10},
         .borderPaddingPercentageRange = {10, 0},
         .borderThicknessPercentageRange = {1, 0},
         .chanceToPutSeparatorLines = 25,
         .chanceToPutLeftRightLineItems = 20,
         .chanceToDrawBorderAroundWholeText = 30,
         .averageCharacterCountPerLineRange = {0, 25},
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 15}},
        {.name = "SkyScraperBolder",
         .imageName = "SkyScraperBolder",
         .fonts = records.fonts({"LeagueGothic-Regular"}),
         .leftRightItems = records.leftRightItems({"Lines"}),
         .lineSpacingPercentageRange = {20, 10},
         .borderPaddingPercentageRange = {10, 0},
         .borderThicknessPercentageRange = {2, 1},
         .chanceToPutSeparatorLines = 25,
         .chanceToPutLeftRightLineItems = 20,
         .chanceToDrawBorderAroundWholeText = 30,
         .averageCharacterCountPerLineRange = {0, 25},
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "QuickSand",
         .imageName = "QuickSand",
         .fonts = records.fonts(
             {"Quicksand-Regular", "Quicksand-Bold", "QuicksandDash-Regular", "Quicksand-Light"}),
         .lineSpacingPercentageRange = {20, 20},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 50,
         .averageCharacterCountPerLineRange = {0, 20},
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "SerifWriting",
         .imageName = "SerifWriting",
         .fonts = records.fonts({"PlayfairDisplaySC-Regular", "Forum", "AbrilFatface-Regular"}),
         .lineSpacingPercentageRange = {40, 25},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 25},
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "TheanoDidot",
         .imageName = "TheanoDidot",
         .fonts = records.fonts({"TheanoDidot-Regular"}),
         .lineSpacingPercentageRange = {70, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 25},
         .lineSpacingMode = 1,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "Rusty Sans",
         .imageName = "RustySans",
         .fonts = records.fonts({"NexaRustSans-Black03"}),
         .lineSpacingPercentageRange = {15, 10},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 50,
         .averageCharacterCountPerLineRange = {5, 10}},
        {.name = "States",
         .imageName = "GodBlessAmerica",
         .fonts = records.fonts({"UnitedStates", "Stars-&Stripes", "PorterSansBlock"}),
         .ribbons = records.ribbons({"ribbon3", "ribbon5"}),
         .headerOrnamentImages = seq("Americano", 1, 4),
         .leftRightItems = records.leftRightItems({"3Stars", "Lines"}),
         .lineSpacingPercentageRange = {10, 5},
         .borderPaddingPercentageRange = {4, 0},
         .borderThicknessPercentageRange = {3, 0},
         .chanceToPutSeparatorLines = 20,
         .chanceToPutLeftRightLineItems = 40,
         .chanceToDrawBorderAroundWholeText = 50,
         .chanceToShowHeaderOrnaments = 50,
         .chanceToPlaceRibbonsBehindLines = 20,
         .averageCharacterCountPerLineRange = {0, 2},
         .headerOrnamentImageHeightPercentage = 40},
        {.name = "Brushed",
         .imageName = "Brushed",
         .fonts = records.fonts({"BrushUp", "BrushUpToo"}),
         .lineSpacingPercentageRange = {2, 3},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToSkewLines = 30,
         .averageCharacterCountPerLineRange = {0, 15},
         .forcesUppercase = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "Bonjour",
         .imageName = "Bonjour",
         .fonts = records.fonts({"WCManoNegraBta", "WCManoNegraBta-Bold"}),
         .lineSpacingPercentageRange = {0, 2},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 20},
         .useSameFontForAllLines = true},
        {.name = "Captured",
         .imageName = "Captured",
         .fonts = records.fonts({"Captureit", "Boycott", "Broken15"}),
         .badges = records.badges({"NewCircle1.png", "NewCircle2.png"}),
         .lineSpacingPercentageRange = {2, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToShowBadge = 50,
         .averageCharacterCountPerLineRange = {0, 10},
         .useSameFontForAllLines = true},
        {.name = "Scrabble",
         .imageName = "Scrabble",
         .fonts = records.fonts({"DJBLetterGameTiles3"}),
         .lineSpacingPercentageRange = {25, 25},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .averageCharacterCountPerLineRange = {0, 10},
         .hasRandomTextAlignment = true},
        {.name = "DistantGalaxy",
         .imageName = "DistantGalaxy",
         .fonts = records.fonts({"DistantGalaxy"}),
         .lineSpacingPercentageRange = {10, 10},
         .borderPaddingPercentageRange = {10, 0},
         .borderThicknessPercentageRange = {3, 3},
         .chanceToDrawBorderAroundWholeText = 50,
         .averageCharacterCountPerLineRange = {0, 15},
         .borderCornersAreCurved = true,
         .letterKerningPercentageRange = {-3, 0}},
        {.name = "HandDrawn",
         .imageName = "HandDrawn",
         .fonts = records.fonts({"AmaticSC-Regular", "Amatic-Bold"}),
         .lineSpacingPercentageRange = {10, 10},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 50,
         .averageCharacterCountPerLineRange = {0, 25},
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10}},
        {.name = "FaithAndGlory",
         .imageName = "FaithAndGlory",
         .fonts = records.fonts({"FaithAndGloryOne", "FaithAndGloryTwo"}),
         .lineSpacingPercentageRange = {10, 5},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 50,
         .chanceToCurveFirstLine = 30,
         .averageCharacterCountPerLineRange = {5, 10}},
        {.name = "WordStack",
         .imageName = "WordStack",
         .fonts = records.fonts({"LeagueGothic-Regular"}),
         .lineSpacingPercentageRange = {1, 1},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToForceEqualFontSizes = 100,
         .chanceToSkewLines = 100,
         .averageCharacterCountPerLineRange = {0, 10},
         .forcesUppercase = true,
         .hasRandomTextAlignment = true,
         .useSameFontForAllLines = true,
         .letterKerningPercentageRange = {-5, 10},
         .chanceToCreateMultilineBlockedText = 100},
        {.name = "Western Farm",
         .imageName = "DistillingCo",
         .fonts = records.fonts({"LeagueGothic-Regular", "AbrilFatface-Regular", "Acknowledgement",
                                 "TheanoDidot-Regular", "SedgwickCo", "ChunkFive-Roman"}),
         .headerOrnamentImages = {"SingleLineHeader", "LinesHeader", "StarLineHeader"},
         .footerOrnamentImages = {"SingleLineHeader", "LinesHeader"},
         .leftRightItems = records.leftRightItems({"Star2"}),
         .lineSpacingPercentageRange = {20, 25},
         .borderPaddingPercentageRange = {5, 0},
         .borderThicknessPercentageRange = {2, 1},
         .chanceToPutSeparatorLines = 15,
         .chanceToPutLeftRightLineItems = 10,
         .chanceToShowHeaderOrnaments = 100,
         .chanceToShowFooterOrnaments = 100,
         .averageCharacterCountPerLineRange = {0, 10},
         .headerOrnamentImageHeightPercentage = 15,
         .footerOrnamentImageHeightPercentage = 15},
        {.name = "Random Font Blocks",
         .imageName = "RandomFontBlocks",
         .fonts = records.fonts({"ChunkFive-Roman", "SedgwickCo", "LeagueGothic-Regular", "Bender-Inline"}),
         .ribbons = records.ribbons({"ribbon3", "ribbon5"}),
         .lineSpacingPercentageRange = {30, 0},
         .borderPaddingPercentageRange = {5, 5},
         .borderThicknessPercentageRange = {2, 2},
         .chanceToDrawBorderAroundWholeText = 25,
         .chanceToPlaceRibbonsBehindLines = 25,
         .averageCharacterCountPerLineRange = {10, 5},
         .forcesUppercase = true,
         .chanceToCreateMultilineBlockedText = 100},
        {.name = "RetroStamps",
         .imageName = "RetroStamps",
         .fonts = records.fonts({"SwistblnkMonthoers", "NexaRustSans-Black03", "SedgwickCo",
                                 "Acknowledgement", "ThirstyScriptMedium", "Bebas", "Quicksand-Bold"}),
         .ribbons = records.ribbons(join({seq("ribbon", 1, 5), {"ChalkRibbon1", "ChalkRibbon2"}})),
         .headerOrnamentImages = {"LinesHeader", "StarsHeader", "StarLineHeader"},
         .footerOrnamentImages = {"LinesHeader"},
         .leftRightItems = records.leftRightItems(
             {"Lines", "ChalkDots", "dash", "handdrawnArrow", "threexes", "HalfRibbon"}),
         .separatorImageNames = dividers(),
         .lineSpacingPercentageRange = {10, 5},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToPutSeparatorLines = 60,
         .chanceToPutLeftRightLineItems = 50,
         .chanceToShowHeaderOrnaments = 50,
         .chanceToShowFooterOrnaments = 50,
         .chanceToPlaceRibbonsBehindLines = 30,
         .averageCharacterCountPerLineRange = {0, 13},
         .headerOrnamentImageHeightPercentage = 10,
         .footerOrnamentImageHeightPercentage = 10,
         .letterKerningPercentageRange = {-5, 5}},
        {.name = "Chalkboard",
         .imageName = "Chalkboard",
         .fonts = records.fonts(
             {"Asfalto", "NexaRustSlab-BlackShadow03", "NexaRustSans-Black03", "NexaRustScriptH-02"}),
         .ribbons = records.ribbons({"ChalkRibbon1", "ChalkRibbon2"}),
         .headerOrnamentImages = {"Chalk1.png", "Chalk3.png"},
         .leftRightItems = records.leftRightItems({"Chalkdashes", "ChalkExes", "ChalkArrows", "ChalkDots"}),
         .separatorImageNames = join({{"Chalk2.png"}, seq("Chalk", 5, 7, ".png")}),
         .lineSpacingPercentageRange = {20, 0},
         .borderPaddingPercentageRange = {5, 0},
         .chanceToPutSeparatorLines = 50,
         .chanceToPutLeftRightLineItems = 50,
         .chanceToShowHeaderOrnaments = 50,
         .chanceToPlaceRibbonsBehindLines = 30,
         .averageCharacterCountPerLineRange = {0, 10},
         .headerOrnamentImageHeightPercentage = 10},
    };
}

// The current month, 1 to 12, in the device's local time zone; in this file only sharedManager
// asks for it.
int currentLocalMonth() {
    // Whole seconds since 1970 from the platform clock; the cast to std::time_t drops any fraction
    // of a second.
    const auto seconds = static_cast<std::time_t>(core::Clock::current().date().timeIntervalSince1970);
    // Zero-initialized, so if localtime_r leaves it untouched, tm_mon stays 0 and the function
    // reports 1.
    std::tm local{};
    // localtime_r fills the caller's own struct rather than a shared static one, so concurrent
    // calls cannot overwrite each other's result.
    localtime_r(&seconds, &local);
    // tm_mon counts from 0, so December (tm_mon 11) comes out as 12.
    return local.tm_mon + 1;
}

} // namespace

// Builds the process's manager on the first call, using that moment's local month; later calls
// return the same object. A process that runs across the start of a seasonal month therefore keeps
// the display list it started with.
SCBTextStylesManager& SCBTextStylesManager::sharedManager() {
    static std::once_flag once;
    static SCBTextStylesManager* manager = nullptr;
    // call_once makes concurrent first callers wait for a single construction. The manager is
    // allocated with new and is not deleted here, so the returned reference stays valid for the
    // rest of the process, including while statics are destroyed at exit.
    std::call_once(once, [] { manager = new SCBTextStylesManager(currentLocalMonth()); });
    return *manager;
}

// Builds the whole table for the given month, in the 1-to-12 form that currentLocalMonth returns;
// the month only decides whether MerryChristmas is displayed. Order matters: presetValues must run
// before unknownNames is read, because the lookups that fill it happen inside presetValues.
SCBTextStylesManager::SCBTextStylesManager(int month) {
    // A local object: its name maps disappear when the constructor returns, and only the lists
    // moved out below survive.
    Records records;
    auto presets = presetValues(records);
    // Moving the record lists hands the manager the same objects the presets point at. A badge in
    // m_badges and the matching badge in a preset's badges list are therefore one object, not
    // copies.
    m_badges = std::move(records.badgeList);
    m_ribbons = std::move(records.ribbonList);
    m_leftRightItems = std::move(records.itemList);
    m_fonts = std::move(records.fontList);
    // Each miss becomes one message in m_tableErrors and one log line. The table is still built,
    // just without the missing entries: a preset asking for "ribbon6" would end with one ribbon
    // fewer and one error naming "ribbon6".
    for (const auto& name : records.unknownNames) {
        m_tableErrors.push_back("a preset names \"" + name + "\", which is no record of the table");
        core::log("Text style table: ", m_tableErrors.back());
    }
    // Whether the given month counts as seasonal, evaluated once before the loop.
    const bool seasonal = isSeasonalMonth(month);
    // The preset values are moved out of the vector, which is discarded when the constructor
    // returns.
    for (auto& values : presets) {
        // The style object itself is const from creation, so it cannot be changed through any of
        // the pointers that share it.
        auto preset = std::make_shared<const SCBSlabTextStyle>(std::move(values));
        // m_allPresets keeps every preset, including MerryChristmas in any month, so
        // isDecorationImageName also knows the seasonal preset's ornament names.
        m_allPresets.push_back(preset);
        // The display list keeps table order and filters by exact name. Outside the seasonal
        // months it holds one preset fewer than m_allPresets, since the table has a single preset
        // named "MerryChristmas".
        if (preset->name != "MerryChristmas" || seasonal) m_finalTextStylesArray.push_back(preset);
    }
}

// Answers from a set built on the first call and then frozen. The set is taken from sharedManager,
// not from any other manager that a caller may have constructed with its own month.
bool SCBTextStylesManager::isDecorationImageName(const std::string& name) {
    // Lambda-initialized static: concurrent first callers wait for one build, and that build calls
    // sharedManager, which may itself construct the manager at this point.
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        const auto& manager = sharedManager();
        // Names go in exactly as stored: badge names with their ".png" extension, ribbon and
        // side-item names without. So "NewRound1.png" counts as a decoration name and "NewRound1"
        // does not.
        for (const auto& badge : manager.badges())
            all.insert(badge->imageName);
        for (const auto& ribbon : manager.ribbons())
            all.insert(ribbon->imageName);
        for (const auto& item : manager.leftRightItems())
            all.insert(item->imageName);
        // From every preset, the seasonal one included, the four ornament lists are added. Preset
        // thumbnails (imageName) and font names are not, so "StylishHandwriting" gives false while
        // its footer "Swash3" gives true.
        for (const auto& style : manager.allPresets()) {
            // The set drops duplicates, such as the six divider names shared by four presets, or
            // "LinesHeader", which several presets list.
            for (const auto* list : {&style->headerOrnamentImages, &style->footerOrnamentImages,
                                     &style->separatorImageNames, &style->blockedTextOrnamentImages})
                all.insert(list->begin(), list->end());
        }
        return all;
    }();
    // An exact, case-sensitive match against the frozen set.
    return names.contains(name);
}

// Falls back to the first displayed style, "The Northern People", when name is null or matches
// nothing in the display list. Outside the seasonal months, asking for "MerryChristmas" finds no
// match there and returns The Northern People, even though m_allPresets holds it.
SCBSlabTextStylePtr SCBTextStylesManager::getTextStyleWithName(const std::string* name) const {
    // Walks the whole list; the last exact match wins (names are unique, so at most one matches).
    SCBSlabTextStylePtr result = m_finalTextStylesArray.front();
    // A null pointer means no name was given, and the fallback is returned without walking the
    // list.
    if (!name) return result;
    // Only the display list is searched, so a preset filtered out by the month falls back to the
    // first style instead of being found.
    for (const auto& style : m_finalTextStylesArray)
        if (style->name == *name) result = style;
    return result;
}
