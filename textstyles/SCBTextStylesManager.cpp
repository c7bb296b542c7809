#include "textstyles/SCBTextStylesManager.h"

#include "platform/core/Clock.h"

#include <ctime>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

using MutableStyle = std::shared_ptr<SCBSlabTextStyle>;

// "Swash", 1, 6 -> Swash1 ... Swash6 (each with `suffix`).
std::vector<std::string> seq(const std::string& prefix, int first, int last, const std::string& suffix = "") {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back(prefix + std::to_string(i) + suffix);
    return names;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// "Divider3.png", "Divider5.png" to "Divider9.png": used by four styles.
std::vector<std::string> dividers() {
    return join({{"Divider3.png"}, seq("Divider", 5, 9, ".png")});
}

struct FontGroup {
    bool curvable, ribbonable, leftRightItemable, alwaysUpperCase, alwaysLowerCase;
    std::vector<std::string> names;
};

// The style fonts by flag set; flags not named keep the record's defaults.
const std::vector<FontGroup>& fontGroups() {
    static const std::vector<FontGroup> groups = {
        {false,
         false,
         true,
         false,
         false,
         {"AmaticSC-Regular",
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
        {false,
         false,
         false,
         false,
         false,
         {"HennyPenny-Regular",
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
        {false,
         false,
         true,
         true,
         false,
         {"CharcuterieSerif", "Forum", "LeagueGothic-Italic", "DJBLetterGameTiles3", "BioRhyme-Regular",
          "BioRhyme-ExtraBold", "BioRhyme-ExtraLight", "WorkSans-Thin", "WorkSans-Light"}},
        {true,
         true,
         true,
         false,
         false,
         {"Bebas", "CharcuterieBlock-Bold", "CharcuterieDeco", "UniSansHeavyCAPS"}},
        {false, true, true, false, false, {"UnitedStates", "Quicksand-Regular", "TrashHand"}},
        {false, true, false, false, false, {"Gagalin", "NexaRustSans-Black03"}},
        {false, true, true, true, false, {"Quicksand-Bold", "ChunkFive-Roman"}},
        {true, true, true, true, false, {"LeagueGothic-Regular", "Everlong"}},
        {true, false, false, false, false, {"Acknowledgement"}},
        {false, true, false, false, true, {"NexaRustScriptH-02"}},
        {true, true, true, false, true, {"Helvetica-Bold"}},
    };
    return groups;
}

class TableBuilder {
public:
    TableBuilder() {
        const std::pair<const char*, double> roundBadges[] = {
            {"NewRound1.png", 0.8},   {"NewRound2.png", 0.8},  {"NewRound3.png", 0.8},
            {"NewRound4.png", 0.8},   {"NewRound5.png", 0.8},  {"NewRound6.png", 0.8},
            {"NewRound7.png", 0.8},   {"NewRound8.png", 0.8},  {"NewRound9.png", 0.8},
            {"NewRound10.png", 0.8},  {"NewRound11.png", 0.8}, {"NewRound12.png", 0.8},
            {"NewRound13.png", 0.65}, {"NewRound14.png", 0.8}, {"NewRound15.png", 0.8},
            {"NewRound16.png", 0.8},  {"NewRound17.png", 0.8}};
        for (const auto& [name, scale] : roundBadges)
            addBadge(name, false, scale);
        const std::pair<const char*, double> rings[] = {
            {"NewCircle1.png", 0.75}, {"NewCircle2.png", 0.6}, {"Floral1.png", 0.85}, {"Floral2.png", 0.82},
            {"Floral3.png", 0.85},    {"Floral4.png", 0.85},   {"Floral5.png", 0.85}, {"Floral6.png", 0.82}};
        for (const auto& [name, scale] : rings)
            addBadge(name, true, scale);

        const std::pair<const char*, double> ribbons[] = {
            {"ribbon1", -0.08}, {"ribbon2", 0},      {"ribbon3", 0},     {"ribbon4", 0.12},
            {"ribbon5", 0},     {"ChalkRibbon1", 0}, {"ChalkRibbon2", 0}};
        for (const auto& [name, multiplier] : ribbons) {
            ribbonList.push_back(SCBSlabRibbon::ribbonWithImageName(name, multiplier));
            ribbonByName[name] = ribbonList.back();
        }

        const std::pair<const char*, int> items[] = {
            {"dash", 1},      {"Lines", 0},  {"HalfRibbon", 1}, {"threexes", 1},    {"handdrawnArrow", 1},
            {"Curl", 1},      {"Hearts", 1}, {"ChalkExes", 1},  {"Chalkdashes", 1}, {"ChalkArrows", 1},
            {"ChalkDots", 1}, {"Star2", 1},  {"3Stars", 1}};
        for (const auto& [name, mode] : items) {
            itemList.push_back(SCBSlabLeftRightItem::leftRightItemWithImageName(name, mode));
            itemByName[name] = itemList.back();
        }

        for (const auto& group : fontGroups()) {
            for (const auto& name : group.names) {
                auto font = std::make_shared<SCBFont>();
                font->postScriptName = name;
                font->curvable = group.curvable;
                font->ribbonable = group.ribbonable;
                font->leftRightItemable = group.leftRightItemable;
                font->alwaysUpperCase = group.alwaysUpperCase;
                font->alwaysLowerCase = group.alwaysLowerCase;
                fontList.push_back(font);
                fontByName[name] = font;
            }
        }
    }

    MutableStyle style(std::string name, std::string imageName, std::initializer_list<const char*> fonts) {
        auto s = std::make_shared<SCBSlabTextStyle>();
        s->name = std::move(name);
        s->imageName = std::move(imageName);
        for (const char* font : fonts)
            s->fonts.push_back(at(fontByName, font));
        presets.push_back(s);
        return s;
    }

    MutableStyle named(const std::string& name) const {
        for (const auto& s : presets)
            if (s->name == name) return s;
        throw std::logic_error("text style table: no preset " + name);
    }

    std::vector<SCBSlabBadgePtr> badgesNamed(const std::vector<std::string>& names) const {
        return lookUp(badgeByName, names);
    }
    std::vector<SCBSlabRibbonPtr> ribbonsNamed(const std::vector<std::string>& names) const {
        return lookUp(ribbonByName, names);
    }
    std::vector<SCBSlabLeftRightItemPtr> itemsNamed(const std::vector<std::string>& names) const {
        return lookUp(itemByName, names);
    }

    // Sets `field` of every listed preset.
    template <typename T>
    void set(T SCBSlabTextStyle::*field, std::initializer_list<std::pair<const char*, T>> values) {
        for (const auto& [name, value] : values)
            named(name).get()->*field = value;
    }
    void setFlag(bool SCBSlabTextStyle::*field, std::initializer_list<const char*> names) {
        for (const char* name : names)
            named(name).get()->*field = true;
    }

    std::vector<SCBSlabBadgePtr> badgeList;
    std::vector<SCBSlabRibbonPtr> ribbonList;
    std::vector<SCBSlabLeftRightItemPtr> itemList;
    std::vector<SCBFontPtr> fontList;
    std::vector<MutableStyle> presets;

private:
    void addBadge(const char* name, bool emptyCircle, double scale) {
        badgeList.push_back(SCBSlabBadge::badgeWithImageName(name, emptyCircle, scale));
        badgeByName[name] = badgeList.back();
    }
    template <typename P> static P at(const std::map<std::string, P>& map, const std::string& name) {
        auto it = map.find(name);
        if (it == map.end()) throw std::logic_error("text style table: no record " + name);
        return it->second;
    }
    template <typename P>
    static std::vector<P> lookUp(const std::map<std::string, P>& map, const std::vector<std::string>& names) {
        std::vector<P> records;
        for (const auto& name : names)
            records.push_back(at(map, name));
        return records;
    }

    std::map<std::string, SCBSlabBadgePtr> badgeByName;
    std::map<std::string, SCBSlabRibbonPtr> ribbonByName;
    std::map<std::string, SCBSlabLeftRightItemPtr> itemByName;
    std::map<std::string, SCBFontPtr> fontByName;
};

void setRanges(SCBSlabTextStyle& s, SCBRange lineSpacing, SCBRange padding, SCBRange thickness,
               SCBRange average, SCBRange kerning) {
    s.lineSpacingPercentageRange = lineSpacing;
    s.borderPaddingPercentageRange = padding;
    s.borderThicknessPercentageRange = thickness;
    s.averageCharacterCountPerLineRange = average;
    s.letterKerningPercentageRange = kerning;
}

// The thirteen presets that set most fields; one call each keeps a preset's values together.
struct FullPreset {
    SCBRange lineSpacing;
    double widthBased;
    SCBRange padding, thickness;
    double equalSizes, separator, leftRight, border, header, footer, curve, ribbon, badge, skew, slant;
    SCBRange average;
    double colorBackground;
    std::int32_t lineSpacingMode;
    double headerHeight, footerHeight;
    bool curvedCorners, uppercase, randomAlignment, sameFont;
    SCBRange kerning;
    double blocked, ornamented;
};

void apply(SCBSlabTextStyle& s, const FullPreset& p) {
    setRanges(s, p.lineSpacing, p.padding, p.thickness, p.average, p.kerning);
    s.widthBasedLineSpacingPercentage = p.widthBased;
    s.chanceToForceEqualFontSizes = p.equalSizes;
    s.chanceToPutSeparatorLines = p.separator;
    s.chanceToPutLeftRightLineItems = p.leftRight;
    s.chanceToDrawBorderAroundWholeText = p.border;
    s.chanceToShowHeaderOrnaments = p.header;
    s.chanceToShowFooterOrnaments = p.footer;
    s.chanceToCurveFirstLine = p.curve;
    s.chanceToPlaceRibbonsBehindLines = p.ribbon;
    s.chanceToShowBadge = p.badge;
    s.chanceToSkewLines = p.skew;
    s.chanceToSlantLines = p.slant;
    s.chanceToColorBackground = p.colorBackground;
    s.lineSpacingMode = p.lineSpacingMode;
    s.headerOrnamentImageHeightPercentage = p.headerHeight;
    s.footerOrnamentImageHeightPercentage = p.footerHeight;
    s.borderCornersAreCurved = p.curvedCorners;
    s.forcesUppercase = p.uppercase;
    s.hasRandomTextAlignment = p.randomAlignment;
    s.useSameFontForAllLines = p.sameFont;
    s.chanceToCreateMultilineBlockedText = p.blocked;
    s.chanceToCreateOrnamentedBlockedText = p.ornamented;
}

void buildPresets(TableBuilder& t) {
    // Display order; "MerryChristmas" is taken out of the list outside the seasonal months.
    t.style("The Northern People", "TheNorthernPeople", {"UniSansHeavyCAPS", "LeagueGothic-Regular"});
    t.style("The Old Northern People", "TheOldNorthernPeople", {"Matiz"});
    t.style("MerryChristmas", "MerryChristmas", {"FaithAndGloryOne", "FaithAndGloryTwo"});
    t.style("Stripes", "Stripes", {"LeagueGothic-Regular"});
    t.style("GreatForPosters", "GreatForPosters", {"Gagalin"});
    t.style("SimpleYetEffective", "SimpleYetEffective", {"LeagueSpartan-Bold"});
    t.style("Dubtronic", "Dubtronic", {"DubtronicInline", "Clutchee"});
    t.style("StylishHandwriting", "StylishHandwriting", {"Bammantoe"});
    t.style("ImpactLabel", "ImpactLabel", {"ImpactLabel"});
    t.style("InkPoster", "Ink-Poster", {"Pincoyablack-Black"});
    t.style("Slanted", "SlantedHandwriting", {"Kristi"});
    t.style("SlantAction", "SlantAction", {"UniSansHeavyCAPS"});
    t.style("Halloween", "Halloween", {"HennyPenny-Regular"});
    t.style("Summer Travel", "SummerTravel", {"Amatic-Bold"});
    t.style("Slick Label", "SlickLabel", {"WorkSans-Light"});
    t.style("MoreBlocks", "MoreBlocks", {"HVDPoster"});
    t.style("RainyDays", "RainyDays", {"Tinet"});
    t.style("Cutesy", "Cutesy", {"TrashHand", "BubblegumSans-Regular", "SpicyRice-Regular"});
    t.style("FastRunner", "FastRunner", {"LeagueGothic-Italic"});
    t.style("BuildingBlocksOftheUniverse", "FourBuildingBlocks",
            {"UniSansHeavyCAPS", "LeagueGothic-Regular"});
    t.style("PermanentMarker", "PermanentMarker", {"PermanentMarker"});
    t.style("WeBecomeWhatWeThinkAbout", "WeBecomWhatWeThinkAbout",
            {"BioRhyme-ExtraBold", "BioRhyme-Regular", "BioRhyme-ExtraLight", "WorkSans-Thin",
             "PlayfairDisplay-Italic", "LeagueGothic-Italic"});
    t.style("Love You More than Anything", "LoveYouMorethanAnything",
            {"Amatic-Bold", "CharcuterieDeco", "Everlong"});
    t.style("PaintBrush", "PaintBrush", {"Edo"});
    t.style("One Last Smile", "OneLastSmile", {"Helvetica-Bold"});
    t.style("Summer Time", "SummerTime",
            {"ChunkFive-Roman", "Lobster1.4", "LeagueGothic-Regular", "UniSansHeavyCAPS"});
    t.style("Comic", "Comic", {"KomikaAxis", "KomikaHand-Italic", "SFToontime-Bold"});
    t.style("Modern Ornate", "Ornate", {"UniSansHeavyCAPS", "LeagueGothic-Regular"});
    t.style("RibbonsScriptsBlocks", "RibbonsScriptsAndBlocks",
            {"UniSansHeavyCAPS", "ThirstyScriptMedium", "Bebas", "Homestead-Display", "AbrilFatface-Regular",
             "Bender-Inline", "SedgwickCo"});
    t.style("18th Century", "EighteenthCentury", {"PlayfairDisplaySC-Regular", "Forum"});
    t.style("Beautiful Handwriting", "BeautifulHandwriting", {"GreatVibes-Regular"});
    t.style("Windsong", "Windsong", {"Windsong"});
    t.style("Badges", "Badges", {"LeagueGothic-Regular", "UniSansHeavyCAPS"});
    t.style("Charcuterie", "Charcuterie",
            {"CharcuterieBlock-Bold", "CharcuterieSerif", "CharcuterieDeco", "CharcuterieCursive"});
    t.style("Horror", "Horror", {"Againts"});
    t.style("SkyScraper", "SkyScraper", {"OstrichSansRounded-Medium"});
    t.style("SkyScraperBolder", "SkyScraperBolder", {"LeagueGothic-Regular"});
    t.style("QuickSand", "QuickSand",
            {"Quicksand-Regular", "Quicksand-Bold", "QuicksandDash-Regular", "Quicksand-Light"});
    t.style("SerifWriting", "SerifWriting", {"PlayfairDisplaySC-Regular", "Forum", "AbrilFatface-Regular"});
    t.style("TheanoDidot", "TheanoDidot", {"TheanoDidot-Regular"});
    t.style("Rusty Sans", "RustySans", {"NexaRustSans-Black03"});
    t.style("States", "GodBlessAmerica", {"UnitedStates", "Stars-&Stripes", "PorterSansBlock"});
    t.style("Brushed", "Brushed", {"BrushUp", "BrushUpToo"});
    t.style("Bonjour", "Bonjour", {"WCManoNegraBta", "WCManoNegraBta-Bold"});
    t.style("Captured", "Captured", {"Captureit", "Boycott", "Broken15"});
    t.style("Scrabble", "Scrabble", {"DJBLetterGameTiles3"});
    t.style("DistantGalaxy", "DistantGalaxy", {"DistantGalaxy"});
    t.style("HandDrawn", "HandDrawn", {"AmaticSC-Regular", "Amatic-Bold"});
    t.style("FaithAndGlory", "FaithAndGlory", {"FaithAndGloryOne", "FaithAndGloryTwo"});
    t.style("WordStack", "WordStack", {"LeagueGothic-Regular"});
    t.style("Western Farm", "DistillingCo",
            {"LeagueGothic-Regular", "AbrilFatface-Regular", "Acknowledgement", "TheanoDidot-Regular",
             "SedgwickCo", "ChunkFive-Roman"});
    t.style("Random Font Blocks", "RandomFontBlocks",
            {"ChunkFive-Roman", "SedgwickCo", "LeagueGothic-Regular", "Bender-Inline"});
    t.style("RetroStamps", "RetroStamps",
            {"SwistblnkMonthoers", "NexaRustSans-Black03", "SedgwickCo", "Acknowledgement",
             "ThirstyScriptMedium", "Bebas", "Quicksand-Bold"});
    t.style("Chalkboard", "Chalkboard",
            {"Asfalto", "NexaRustSlab-BlackShadow03", "NexaRustSans-Black03", "NexaRustScriptH-02"});

    // Decoration lists.
    auto s = [&t](const char* name) { return t.named(name); };
    s("MerryChristmas")->footerOrnamentImages = dividers();
    s("MerryChristmas")->blockedTextOrnamentImages =
        join({seq("ChristmasIcon", 1, 12), seq("ChristmasIcon", 15, 23)});
    s("Stripes")->ribbons = t.ribbonsNamed({"ribbon5"});
    s("StylishHandwriting")->footerOrnamentImages = seq("Swash", 1, 6);
    s("SlantAction")->headerOrnamentImages = {"LinesHeader", "SingleLineHeader"};
    s("SlantAction")->footerOrnamentImages = {"LinesHeader", "SingleLineHeader"};
    s("Halloween")->headerOrnamentImages = seq("HalloweenIcon", 1, 15);
    s("Summer Travel")->footerOrnamentImages = dividers();
    s("Summer Travel")->blockedTextOrnamentImages =
        join({seq("TravelDoodleIcon", 1, 25), seq("TravelDoodleIcon", 27, 34)});
    s("Cutesy")->headerOrnamentImages = seq("CuteOrnate", 1, 9);
    s("Cutesy")->leftRightItems = t.itemsNamed({"threexes", "handdrawnArrow", "Curl", "Hearts"});
    s("Cutesy")->separatorImageNames = {};
    s("BuildingBlocksOftheUniverse")->ribbons = t.ribbonsNamed({"ribbon3", "ribbon5"});
    s("Love You More than Anything")->headerOrnamentImages = {"Heart", "Star", "FloralHeader5",
                                                              "FloralHeader6"};
    s("Love You More than Anything")->footerOrnamentImages =
        join({seq("FloralFooter", 1, 6), {"ArrowsFooter1"}});
    s("Love You More than Anything")->leftRightItems =
        t.itemsNamed({"threexes", "handdrawnArrow", "Curl", "Hearts"});
    s("Love You More than Anything")->separatorImageNames = dividers();
    s("Summer Time")->ribbons = t.ribbonsNamed(seq("ribbon", 1, 4));
    s("Summer Time")->headerOrnamentImages = {"Starfish", "Anchor2", "Crab", "Wheel", "Sun", "Ship", "Fish"};
    s("Summer Time")->leftRightItems = t.itemsNamed({"HalfRibbon", "Lines"});
    s("Summer Time")->separatorImageNames = {"Waves1", "Waves2"};
    s("Modern Ornate")->headerOrnamentImages = seq("NewOrnate", 1, 5);
    s("RibbonsScriptsBlocks")->ribbons = t.ribbonsNamed(seq("ribbon", 1, 4));
    s("18th Century")->badges = t.badgesNamed(seq("Floral", 1, 6, ".png"));
    s("18th Century")->headerOrnamentImages = seq("FloralHeader", 1, 4);
    s("18th Century")->separatorImageNames = {"Divider1"};
    s("Badges")->badges = t.badgesNamed(seq("NewRound", 1, 17, ".png"));
    s("Badges")->headerOrnamentImages = {"Heart", "Anchor", "Star", "Fire", "Crown", "Leaf"};
    s("Charcuterie")->ribbons = t.ribbonsNamed(seq("ribbon", 1, 4));
    s("Charcuterie")->headerOrnamentImages = {"Branches", "King", "Shine", "Star", "Heart"};
    s("Charcuterie")->footerOrnamentImages = {"CharcuterieFooter1", "CharcuterieFooter2"};
    s("Charcuterie")->leftRightItems = t.itemsNamed({"handdrawnArrow"});
    s("SkyScraperBolder")->leftRightItems = t.itemsNamed({"Lines"});
    s("States")->ribbons = t.ribbonsNamed({"ribbon3", "ribbon5"});
    s("States")->headerOrnamentImages = seq("Americano", 1, 4);
    s("States")->leftRightItems = t.itemsNamed({"3Stars", "Lines"});
    s("Captured")->badges = t.badgesNamed({"NewCircle1.png", "NewCircle2.png"});
    s("Western Farm")->headerOrnamentImages = {"SingleLineHeader", "LinesHeader", "StarLineHeader"};
    s("Western Farm")->footerOrnamentImages = {"SingleLineHeader", "LinesHeader"};
    s("Western Farm")->leftRightItems = t.itemsNamed({"Star2"});
    s("Random Font Blocks")->ribbons = t.ribbonsNamed({"ribbon3", "ribbon5"});
    s("RetroStamps")->ribbons = t.ribbonsNamed(join({seq("ribbon", 1, 5), {"ChalkRibbon1", "ChalkRibbon2"}}));
    s("RetroStamps")->headerOrnamentImages = {"LinesHeader", "StarsHeader", "StarLineHeader"};
    s("RetroStamps")->footerOrnamentImages = {"LinesHeader"};
    s("RetroStamps")->leftRightItems =
        t.itemsNamed({"Lines", "ChalkDots", "dash", "handdrawnArrow", "threexes", "HalfRibbon"});
    s("RetroStamps")->separatorImageNames = dividers();
    s("Chalkboard")->ribbons = t.ribbonsNamed({"ChalkRibbon1", "ChalkRibbon2"});
    s("Chalkboard")->headerOrnamentImages = {"Chalk1.png", "Chalk3.png"};
    s("Chalkboard")->leftRightItems = t.itemsNamed({"Chalkdashes", "ChalkExes", "ChalkArrows", "ChalkDots"});
    s("Chalkboard")->separatorImageNames = join({{"Chalk2.png"}, seq("Chalk", 5, 7, ".png")});

    // The thirteen full presets. Fields: line spacing, width-based spacing, padding, thickness,
    // chances (equal sizes, separator, side items, border, header, footer, curve, ribbon, badge, skew,
    // slant), average count, colour background, line-spacing mode, header and footer heights,
    // curved corners, upper case, random alignment, same font, kerning, blocked, ornamented.
    apply(*s("The Northern People"),
          {{15, 10}, 0,       {3, 5}, {2, 3}, 0, 25, 0,     30,   0,     0,    0,        0, 0, 0,
           0,        {0, 10}, 0,      0,      0, 0,  false, true, false, true, {-5, 20}, 0, 0});
    apply(*s("MerryChristmas"),
          {{1, 0}, 0,       {10, 0}, {0, 0}, 0, 0,  0,     0,     0,     50,    0,      0, 0, 0,
           0,      {5, 15}, 0,       0,      0, 10, false, false, false, false, {0, 0}, 0, 80});
    apply(*s("Stripes"), {{0, 0}, 2,      {2, 0}, {2, 0}, 0, 0, 0,     50,   0,     0,    0,        100, 0, 0,
                          0,      {5, 5}, 0,      0,      0, 0, false, true, false, true, {-5, 10}, 0,   0});
    apply(*s("GreatForPosters"),
          {{1, 50}, 0,       {6, 2}, {0, 0}, 50, 0, 0,     0,     0,     0,    0,       0, 0, 0,
           100,     {0, 10}, 0,      0,      0,  0, false, false, false, true, {-3, 0}, 0, 0});
    apply(*s("Slick Label"),
          {{50, 15}, 0,       {5, 5}, {0, 0}, 100, 0, 0,     0,    0,    0,    0,       0, 0, 0,
           0,        {13, 8}, 100,    0,      0,   0, false, true, true, true, {0, 50}, 0, 0});
    apply(*s("One Last Smile"),
          {{20, 40}, 0,       {5, 0}, {0, 0}, 100, 0, 0,     100,   0,    0,    0,       0, 0, 0,
           0,        {0, 20}, 50,     1,      0,   0, false, false, true, true, {-5, 0}, 0, 0});
    apply(*s("Summer Time"),
          {{20, 10}, 0,       {5, 10}, {2, 2}, 0,  20, 15,   50,    100,   0,     100,    10, 0, 0,
           0,        {0, 15}, 0,       0,      20, 0,  true, false, false, false, {0, 0}, 0,  0});
    apply(*s("RibbonsScriptsBlocks"),
          {{15, 10}, 0,      {5, 10}, {2, 1}, 0, 15, 0,     40,    0,     0,     0,      25, 0, 0,
           0,        {0, 5}, 0,       0,      0, 0,  false, false, false, false, {0, 0}, 0,  0});
    apply(*s("18th Century"),
          {{40, 0}, 0,       {5, 0}, {0, 0}, 100, 0,  0,     0,    100,   100,  0,       0, 60, 0,
           0,       {0, 25}, 0,      0,      15,  15, false, true, false, true, {-3, 6}, 0, 0});
    apply(*s("Badges"),
          {{25, 25}, 0,       {5, 0}, {0, 0}, 100, 0, 0,     0,     40,    0,    100,    0, 100, 0,
           0,        {0, 25}, 0,      0,      10,  0, false, false, false, true, {0, 0}, 0, 0});
    apply(*s("Charcuterie"),
          {{20, 10}, 0,      {5, 0}, {0, 0}, 100, 0,   15,    0,     100,   100,   100,    20, 0, 0,
           0,        {5, 5}, 0,      0,      15,  5.5, false, false, false, false, {0, 0}, 0,  0});
    apply(*s("WordStack"),
          {{1, 1}, 0,       {5, 0}, {0, 0}, 100, 0, 0,     0,    0,    0,    0,        0,   0, 100,
           0,      {0, 10}, 0,      0,      0,   0, false, true, true, true, {-5, 10}, 100, 0});
    apply(*s("Chalkboard"),
          {{20, 0}, 0,       {5, 0}, {0, 0}, 0,  50, 50,    0,     50,    0,     0,      30, 0, 0,
           0,       {0, 10}, 0,      0,      10, 0,  false, false, false, false, {0, 0}, 0,  0});

    // The ranges of the other 41: line spacing, padding, thickness, average count, kerning.
    const struct {
        const char* name;
        SCBRange lineSpacing, padding, thickness, average, kerning;
    } ranges[] = {
        {"The Old Northern People", {1, 60}, {5, 5}, {2, 3}, {0, 10}, {-5, 0}},
        {"SimpleYetEffective", {80, 0}, {5, 0}, {0, 0}, {15, 20}, {0, 0}},
        {"Dubtronic", {15, 0}, {10, 0}, {0, 0}, {0, 5}, {0, 0}},
        {"StylishHandwriting", {12, 0}, {10, 0}, {0, 0}, {0, 5}, {0, 0}},
        {"ImpactLabel", {15, 0}, {5, 0}, {0, 0}, {5, 10}, {0, 0}},
        {"InkPoster", {5, 0}, {5, 0}, {0, 0}, {5, 0}, {0, 0}},
        {"Slanted", {20, 25}, {5, 0}, {2, 0}, {0, 5}, {-5, 10}},
        {"SlantAction", {25, 0}, {3, 0}, {2, 0}, {0, 5}, {-5, 20}},
        {"Halloween", {25, 25}, {10, 0}, {0, 0}, {10, 5}, {0, 0}},
        {"Summer Travel", {20, 20}, {10, 0}, {0, 0}, {5, 15}, {0, 0}},
        {"MoreBlocks", {10, 0}, {3, 0}, {0, 0}, {0, 15}, {0, 0}},
        {"RainyDays", {25, 25}, {5, 0}, {0, 0}, {0, 20}, {0, 0}},
        {"Cutesy", {15, 15}, {5, 0}, {0, 0}, {10, 10}, {0, 5}},
        {"FastRunner", {25, 20}, {5, 0}, {0, 0}, {0, 15}, {-6, 6}},
        {"BuildingBlocksOftheUniverse", {10, 30}, {10, 0}, {0, 0}, {0, 15}, {0, 0}},
        {"PermanentMarker", {25, 35}, {5, 0}, {0, 0}, {0, 20}, {0, 0}},
        {"WeBecomeWhatWeThinkAbout", {30, 20}, {10, 0}, {0, 0}, {0, 8}, {0, 0}},
        {"Love You More than Anything", {20, 0}, {5, 0}, {0, 0}, {0, 20}, {-5, 10}},
        {"PaintBrush", {10, 0}, {10, 10}, {0, 0}, {0, 15}, {0, 10}},
        {"Comic", {20, 20}, {10, 0}, {2, 2}, {0, 15}, {-3, 0}},
        {"Modern Ornate", {15, 10}, {10, 0}, {5, 10}, {0, 25}, {-5, 5}},
        {"Beautiful Handwriting", {65, 0}, {5, 0}, {0, 0}, {0, 25}, {0, 0}},
        {"Windsong", {60, 0}, {5, 0}, {0, 0}, {0, 10}, {0, 0}},
        {"Horror", {0, 1}, {5, 0}, {0, 0}, {0, 25}, {0, 0}},
        {"SkyScraper", {20, 10}, {10, 0}, {1, 0}, {0, 25}, {-5, 15}},
        {"SkyScraperBolder", {20, 10}, {10, 0}, {2, 1}, {0, 25}, {-5, 10}},
        {"QuickSand", {20, 20}, {5, 0}, {0, 0}, {0, 20}, {-5, 10}},
        {"SerifWriting", {40, 25}, {5, 0}, {0, 0}, {0, 25}, {-5, 10}},
        {"TheanoDidot", {70, 0}, {5, 0}, {0, 0}, {0, 25}, {-5, 10}},
        {"Rusty Sans", {15, 10}, {5, 0}, {0, 0}, {5, 10}, {0, 0}},
        {"States", {10, 5}, {4, 0}, {3, 0}, {0, 2}, {0, 0}},
        {"Brushed", {2, 3}, {5, 0}, {0, 0}, {0, 15}, {-5, 10}},
        {"Bonjour", {0, 2}, {5, 0}, {0, 0}, {0, 20}, {0, 0}},
        {"Captured", {2, 0}, {5, 0}, {0, 0}, {0, 10}, {0, 0}},
        {"Scrabble", {25, 25}, {5, 0}, {0, 0}, {0, 10}, {0, 0}},
        {"DistantGalaxy", {10, 10}, {10, 0}, {3, 3}, {0, 15}, {-3, 0}},
        {"HandDrawn", {10, 10}, {5, 0}, {0, 0}, {0, 25}, {-5, 10}},
        {"FaithAndGlory", {10, 5}, {5, 0}, {0, 0}, {5, 10}, {0, 0}},
        {"Western Farm", {20, 25}, {5, 0}, {2, 1}, {0, 10}, {0, 0}},
        {"Random Font Blocks", {30, 0}, {5, 5}, {2, 2}, {10, 5}, {0, 0}},
        {"RetroStamps", {10, 5}, {5, 0}, {0, 0}, {0, 13}, {-5, 5}},
    };
    for (const auto& r : ranges)
        setRanges(*s(r.name), r.lineSpacing, r.padding, r.thickness, r.average, r.kerning);

    using S = SCBSlabTextStyle;
    t.set(&S::chanceToForceEqualFontSizes, {{"SimpleYetEffective", 100.0},
                                            {"Dubtronic", 50.0},
                                            {"StylishHandwriting", 100.0},
                                            {"ImpactLabel", 100.0},
                                            {"Slanted", 100.0},
                                            {"SlantAction", 100.0},
                                            {"Halloween", 100.0},
                                            {"MoreBlocks", 50.0},
                                            {"RainyDays", 100.0},
                                            {"Cutesy", 50.0},
                                            {"FastRunner", 100.0},
                                            {"BuildingBlocksOftheUniverse", 50.0},
                                            {"PermanentMarker", 100.0},
                                            {"PaintBrush", 50.0},
                                            {"Comic", 50.0},
                                            {"Modern Ornate", 50.0},
                                            {"Beautiful Handwriting", 100.0},
                                            {"Windsong", 100.0},
                                            {"Horror", 50.0},
                                            {"QuickSand", 50.0},
                                            {"SerifWriting", 100.0},
                                            {"TheanoDidot", 100.0},
                                            {"Rusty Sans", 50.0},
                                            {"Bonjour", 100.0},
                                            {"Scrabble", 100.0},
                                            {"HandDrawn", 50.0},
                                            {"FaithAndGlory", 50.0}});
    t.set(&S::chanceToPutSeparatorLines, {{"Love You More than Anything", 100.0},
                                          {"SkyScraper", 25.0},
                                          {"SkyScraperBolder", 25.0},
                                          {"States", 20.0},
                                          {"Western Farm", 15.0},
                                          {"RetroStamps", 60.0}});
    t.set(&S::chanceToPutLeftRightLineItems, {{"Cutesy", 20.0},
                                              {"Love You More than Anything", 40.0},
                                              {"SkyScraper", 20.0},
                                              {"SkyScraperBolder", 20.0},
                                              {"States", 40.0},
                                              {"Western Farm", 10.0},
                                              {"RetroStamps", 50.0}});
    t.set(&S::chanceToDrawBorderAroundWholeText, {{"Comic", 100.0},
                                                  {"SkyScraper", 30.0},
                                                  {"SkyScraperBolder", 30.0},
                                                  {"States", 50.0},
                                                  {"DistantGalaxy", 50.0},
                                                  {"Random Font Blocks", 25.0}});
    t.set(&S::chanceToShowHeaderOrnaments, {{"SlantAction", 100.0},
                                            {"Halloween", 100.0},
                                            {"Cutesy", 100.0},
                                            {"Love You More than Anything", 100.0},
                                            {"Modern Ornate", 100.0},
                                            {"States", 50.0},
                                            {"Western Farm", 100.0},
                                            {"RetroStamps", 50.0}});
    t.set(&S::chanceToShowFooterOrnaments, {{"StylishHandwriting", 100.0},
                                            {"SlantAction", 100.0},
                                            {"Summer Travel", 50.0},
                                            {"Cutesy", 100.0},
                                            {"Love You More than Anything", 100.0},
                                            {"Modern Ornate", 100.0},
                                            {"Western Farm", 100.0},
                                            {"RetroStamps", 50.0}});
    t.set(&S::chanceToCurveFirstLine, {{"FaithAndGlory", 30.0}});
    t.set(&S::chanceToPlaceRibbonsBehindLines, {{"BuildingBlocksOftheUniverse", 20.0},
                                                {"States", 20.0},
                                                {"Random Font Blocks", 25.0},
                                                {"RetroStamps", 30.0}});
    t.set(&S::chanceToShowBadge, {{"Captured", 50.0}});
    t.set(&S::chanceToSkewLines, {{"Brushed", 30.0}});
    t.set(&S::chanceToSlantLines, {{"Dubtronic", 50.0}, {"Slanted", 100.0}, {"SlantAction", 100.0}});
    t.set(&S::chanceToColorBackground, {{"WeBecomeWhatWeThinkAbout", 50.0}});
    t.set(&S::chanceToCreateMultilineBlockedText,
          {{"MoreBlocks", 100.0}, {"BuildingBlocksOftheUniverse", 100.0}, {"Random Font Blocks", 100.0}});
    t.set(&S::chanceToCreateOrnamentedBlockedText, {{"Summer Travel", 80.0}});
    t.set(&S::headerOrnamentImageHeightPercentage, {{"SlantAction", 5.0},
                                                    {"Halloween", 20.0},
                                                    {"Cutesy", 10.0},
                                                    {"Love You More than Anything", 15.0},
                                                    {"Modern Ornate", 15.0},
                                                    {"States", 40.0},
                                                    {"Western Farm", 15.0},
                                                    {"RetroStamps", 10.0}});
    t.set(&S::footerOrnamentImageHeightPercentage, {{"StylishHandwriting", 12.0},
                                                    {"SlantAction", 10.0},
                                                    {"Halloween", 20.0},
                                                    {"Summer Travel", 8.0},
                                                    {"Cutesy", 10.0},
                                                    {"Love You More than Anything", 15.0},
                                                    {"Modern Ornate", 15.0},
                                                    {"Western Farm", 15.0},
                                                    {"RetroStamps", 10.0}});
    for (const char* name : {"SimpleYetEffective", "Slanted", "SlantAction", "FastRunner", "PermanentMarker",
                             "Beautiful Handwriting", "Windsong", "SerifWriting", "TheanoDidot"})
        s(name)->lineSpacingMode = 1;
    t.setFlag(&S::borderCornersAreCurved, {"Comic", "DistantGalaxy"});
    t.setFlag(&S::forcesUppercase, {"The Old Northern People", "Dubtronic", "SlantAction", "Halloween",
                                    "FastRunner", "Love You More than Anything", "PaintBrush",
                                    "SkyScraperBolder", "QuickSand", "Brushed", "Random Font Blocks"});
    t.setFlag(&S::hasRandomTextAlignment,
              {"SimpleYetEffective", "ImpactLabel", "MoreBlocks", "RainyDays", "FastRunner",
               "BuildingBlocksOftheUniverse", "PermanentMarker", "PaintBrush", "Beautiful Handwriting",
               "Windsong", "Horror", "SerifWriting", "TheanoDidot", "Scrabble", "HandDrawn"});
    t.setFlag(&S::useSameFontForAllLines, {"The Old Northern People",
                                           "SimpleYetEffective",
                                           "Dubtronic",
                                           "StylishHandwriting",
                                           "ImpactLabel",
                                           "InkPoster",
                                           "Slanted",
                                           "SlantAction",
                                           "Halloween",
                                           "RainyDays",
                                           "Cutesy",
                                           "FastRunner",
                                           "PermanentMarker",
                                           "PaintBrush",
                                           "Comic",
                                           "Modern Ornate",
                                           "Beautiful Handwriting",
                                           "Windsong",
                                           "Horror",
                                           "SkyScraper",
                                           "SkyScraperBolder",
                                           "QuickSand",
                                           "SerifWriting",
                                           "TheanoDidot",
                                           "Brushed",
                                           "Bonjour",
                                           "Captured",
                                           "HandDrawn"});
    t.setFlag(&S::isNew, {"SimpleYetEffective", "Dubtronic", "StylishHandwriting", "ImpactLabel"});
}

int currentLocalMonth() {
    const auto seconds = static_cast<std::time_t>(core::Clock::current().date().timeIntervalSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_mon + 1;
}

} // namespace

SCBTextStylesManager& SCBTextStylesManager::sharedManager() {
    static std::once_flag once;
    static SCBTextStylesManager* manager = nullptr;
    std::call_once(once, [] { manager = new SCBTextStylesManager(currentLocalMonth()); });
    return *manager;
}

SCBTextStylesManager::SCBTextStylesManager(int month) {
    TableBuilder table;
    buildPresets(table);
    m_badges = table.badgeList;
    m_ribbons = table.ribbonList;
    m_leftRightItems = table.itemList;
    m_fonts = table.fontList;
    const bool seasonal = isSeasonalMonth(month);
    for (const auto& preset : table.presets) {
        m_allPresets.push_back(preset);
        if (preset->name != "MerryChristmas" || seasonal) m_finalTextStylesArray.push_back(preset);
    }
}

bool SCBTextStylesManager::isDecorationImageName(const std::string& name) {
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        const auto& manager = sharedManager();
        for (const auto& badge : manager.badges())
            all.insert(badge->imageName);
        for (const auto& ribbon : manager.ribbons())
            all.insert(ribbon->imageName);
        for (const auto& item : manager.leftRightItems())
            all.insert(item->imageName);
        for (const auto& style : manager.allPresets()) {
            for (const auto* list : {&style->headerOrnamentImages, &style->footerOrnamentImages,
                                     &style->separatorImageNames, &style->blockedTextOrnamentImages})
                all.insert(list->begin(), list->end());
        }
        return all;
    }();
    return names.contains(name);
}

SCBSlabTextStylePtr SCBTextStylesManager::getTextStyleWithName(const std::string* name) const {
    // Walks the whole list; the last exact match wins (names are unique, so at most one matches).
    SCBSlabTextStylePtr result = m_finalTextStylesArray.front();
    if (!name) return result;
    for (const auto& style : m_finalTextStylesArray)
        if (style->name == *name) result = style;
    return result;
}
