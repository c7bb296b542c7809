/*
 * Checks that text-style objects survive a trip through the keyed archiver and unarchiver, and
 * that decoding repairs or refuses damaged archives. Most tests build an object with the fakes
 * installed, archive it, decode it with roundTrip and compare the two field by field through
 * expectSameLine or expectSameLines. The later tests start from a kept project fixture and rewrite
 * it with ArchiveEditor, turning line objects into dictionaries or replacing members and keys,
 * then require that both line forms decode alike. The fixture registers the archive classes before
 * every test.
 */
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include "Fakes.h"

#include "content/SCBContentArchiving.h"
#include "model/SCBProject.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/ArchiveEditor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace {

class Archiving : public ::testing::Test {
protected:
    // Each test archives model, text-style or content objects, so all three registrations run
    // before any test body.
    void SetUp() override {
        registerModelArchiveClasses();
        registerTextStyleArchiveClasses();
        registerContentArchiveClasses();
    }

    // Uses EXPECT rather than ASSERT because a helper returning a value cannot use ASSERT; on a
    // failed archive or decode the failure is already recorded and null is returned.
    template <typename T> std::shared_ptr<T> roundTrip(const std::shared_ptr<const T>& object) {
        auto data = core::KeyedArchiver::archivedData(object);
        EXPECT_TRUE(data.ok());
        auto decoded = core::KeyedUnarchiver::unarchiveObjectOfClass<T>(*data);
        EXPECT_TRUE(decoded.ok());
        return decoded.ok() ? *decoded : nullptr;
    }
};

TEST_F(Archiving, DecorationRecordsRoundTripInSinglePrecision) {
    const auto floral = roundTrip(SCBSlabBadge::badgeWithImageName("Floral2.png", true, 0.82));
    EXPECT_EQ(floral->imageName, "Floral2.png");
    EXPECT_TRUE(floral->emptyCircle);
    // The scale is written in single precision, so 0.82 comes back as the nearest float,
    // 0.8199999928474426, rather than the double the badge was built with.
    EXPECT_EQ(floral->textAreaScale, 0.8199999928474426);
    EXPECT_EQ(roundTrip(SCBSlabBadge::badgeWithImageName("NewRound1.png", false, 0.8))->textAreaScale,
              0.800000011920929);
    const auto ribbon = roundTrip(SCBSlabRibbon::ribbonWithImageName("ribbon1", -0.08));
    EXPECT_EQ(ribbon->imageName, "ribbon1");
    // The ribbon multiplier is also single precision: -0.08 reads back as -0.07999999821186066.
    EXPECT_EQ(ribbon->multiplier, -0.07999999821186066);
    const auto item = roundTrip(SCBSlabLeftRightItem::leftRightItemWithImageName("Lines", 0));
    EXPECT_EQ(item->imageName, "Lines");
    EXPECT_EQ(item->contentMode, 0);
}

TEST_F(Archiving, AStyleIsArchivedByItsNameAlone) {
    SCBTextStylesManager manager(6);
    // Only the name is written, so the decoded style has no fonts, no header ornaments and a zero
    // chance.
    const auto decoded = roundTrip(manager.getTextStyleWithName("Charcuterie"));
    EXPECT_EQ(decoded->name, "Charcuterie");
    EXPECT_TRUE(decoded->fonts.empty());
    EXPECT_TRUE(decoded->headerOrnamentImages.empty());
    EXPECT_EQ(decoded->chanceToShowHeaderOrnaments, 0);
}

// Font and ribbon are compared by their names and flags, not by pointer, because decoding builds
// new objects. The ASSERT on font presence ends this helper early when only one side has a font,
// and the caller's loop goes on with the next line.
void expectSameLine(const SCBSlabLineData& a, const SCBSlabLineData& b) {
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.text, b.text);
    ASSERT_EQ(a.font != nullptr, b.font != nullptr);
    if (a.font && b.font) {
        EXPECT_EQ(a.font->postScriptName, b.font->postScriptName);
        EXPECT_EQ(a.font->alwaysUpperCase, b.font->alwaysUpperCase);
    }
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.placesLeftRightItems, b.placesLeftRightItems);
    EXPECT_EQ(a.leftRightItemIndex, b.leftRightItemIndex);
    EXPECT_EQ(a.placesSeparatorLine, b.placesSeparatorLine);
    EXPECT_EQ(a.separatorLineIndex, b.separatorLineIndex);
    EXPECT_EQ(a.ribbon != nullptr, b.ribbon != nullptr);
    if (a.ribbon && b.ribbon) {
        EXPECT_EQ(a.ribbon->imageName, b.ribbon->imageName);
    }
    EXPECT_EQ(a.phrases, b.phrases);
    EXPECT_EQ(a.twoLinesOnLeft, b.twoLinesOnLeft);
    EXPECT_EQ(a.multilineBlockedText, b.multilineBlockedText);
    EXPECT_EQ(a.multilineOrnamentedText, b.multilineOrnamentedText);
    EXPECT_EQ(a.ornamentOnLeftSide, b.ornamentOnLeftSide);
    EXPECT_EQ(a.blockedLineOrnamentImageName, b.blockedLineOrnamentImageName);
    EXPECT_EQ(a.skewingAngle, b.skewingAngle);
    EXPECT_EQ(a.letterRotationAngles, b.letterRotationAngles);
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.lineWidth, b.lineWidth);
    EXPECT_EQ(a.lineHeight, b.lineHeight);
}

TEST_F(Archiving, AnInstanceRoundTripsWithoutDrawing) {
    SCBTextStylesManager manager(12);
    FakeEngine engine;
    auto style = std::make_shared<SCBSlabTextStyle>(*manager.getTextStyleWithName("Summer Travel"));
    // Every chance is set to 100 so that the scripted draws below lay out skewed, rotated lines
    // with ribbons and at least one ornamented line, as the assertions after construction require.
    style->chanceToSkewLines = 100;
    style->chanceToRandomlyPositionAndRotateLineLetters = 100;
    style->chanceToPlaceRibbonsBehindLines = 100;
    style->ribbons = manager.getTextStyleWithName("Stripes")->ribbons;
    // The scripted draws make the layout the same on every run.
    engine.random->script = {1, 3, 4, 0, 0, 0, 0, 0, 0, 6};
    auto slab =
        std::make_shared<SCBSlabText>(style, "Hello summer friends\nsee you at the sea", 271.3,
                                      std::vector<gfx::Color>{{1, 0.5, 0.25, 1}, {0, 0, 1, 0.5}}, false);
    slab->letterKerningPercentage = 0.05;
    ASSERT_GE(slab->linesData().size(), 2u);
    ASSERT_TRUE(std::any_of(slab->linesData().begin(), slab->linesData().end(),
                            [](const SCBSlabLineData& l) { return l.multilineOrnamentedText; }));

    // Clearing the record of draws before decoding lets the check after it prove that decoding
    // never draws from the random source, so a decoded instance keeps its lines instead of laying
    // them out again.
    engine.random->bounds.clear();
    const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(slab));
    EXPECT_TRUE(engine.random->bounds.empty());

    // The box width is stored as a float: 271.3 reads back as 271.29998779296875, and the kerning
    // of 0.05 as 0.05000000074505806.
    EXPECT_EQ(decoded->boxWidth, 271.29998779296875);
    EXPECT_EQ(decoded->letterKerningPercentage, 0.05000000074505806);
    // These two members hold 0 on the decoded instance, whatever the style set on the original.
    EXPECT_EQ(decoded->averageCharacterCountPerLine, 0);
    EXPECT_EQ(decoded->chanceToPutSeparatorLines, 0);
    EXPECT_EQ(decoded->textStyle->name, "Summer Travel");
    EXPECT_EQ(decoded->text(), slab->text());
    EXPECT_EQ(decoded->lines(), slab->lines());
    EXPECT_EQ(decoded->textAlignment, slab->textAlignment);
    EXPECT_EQ(decoded->lineSpacingPercentage, slab->lineSpacingPercentage);
    EXPECT_EQ(decoded->footerOrnamentImageName, slab->footerOrnamentImageName);
    // The footer ornament height is also kept in single precision, hence the comparison with the
    // original cast to float.
    EXPECT_EQ(decoded->footerOrnamentImageHeight, static_cast<float>(slab->footerOrnamentImageHeight));
    EXPECT_EQ(decoded->showsFooterOrnament, slab->showsFooterOrnament);
    EXPECT_EQ(decoded->skewsLines, slab->skewsLines);
    EXPECT_EQ(decoded->colors, slab->colors);
    EXPECT_EQ(decoded->borderColor(), slab->borderColor());
    EXPECT_EQ(decoded->headerOrnamentColor(), slab->headerOrnamentColor());
    // The decoded instance holds exactly one font, and it is checked by its PostScript name.
    ASSERT_EQ(decoded->fonts.size(), 1u);
    EXPECT_EQ(decoded->fonts[0]->postScriptName, "Amatic-Bold");
    ASSERT_EQ(decoded->linesData().size(), slab->linesData().size());
    for (std::size_t i = 0; i < slab->linesData().size(); ++i)
        expectSameLine(decoded->linesData()[i], slab->linesData()[i]);
}

// A text held by a project item decodes back as an SCBSlabText with its style name, lines and
// per-line data unchanged.
TEST_F(Archiving, AProjectKeepsItsInstance) {
    SCBTextStylesManager manager(6);
    FakeEngine engine;
    auto slab =
        std::make_shared<SCBSlabText>(manager.getTextStyleWithName("RetroStamps"), "Stay wild moon child",
                                      300, std::vector<gfx::Color>{{0.2, 0.4, 0.6, 1}}, false);
    auto project = std::make_shared<SCBProject>();
    project->projectID = "P1";
    project->slabTextItems.push_back(
        std::make_shared<SCBSlabTextItem>(slab, std::make_shared<SCBSlabTextElementViewDesignData>()));
    const auto decoded = roundTrip(std::shared_ptr<const SCBProject>(project));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->slabTextItems.size(), 1u);
    // dynamic_pointer_cast gives null if the item's text decoded as another class, which the next
    // assertion catches.
    const auto reopened = std::dynamic_pointer_cast<SCBSlabText>(decoded->slabTextItems[0]->slabText);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->textStyle->name, "RetroStamps");
    EXPECT_EQ(reopened->lines(), slab->lines());
    ASSERT_EQ(reopened->linesData().size(), slab->linesData().size());
    for (std::size_t i = 0; i < slab->linesData().size(); ++i)
        expectSameLine(reopened->linesData()[i], slab->linesData()[i]);
}

// Image names that are not bundled picture names are dropped on decoding. A missing optional name
// becomes empty, as the header name shows. In lists, a bad name becomes "" in its place, so the
// separator list keeps three entries and index 1 stays index 1. The badge and the ribbon
// themselves are kept with an empty name, and footer "Swash3" passes unchanged.
TEST_F(Archiving, NamesFromAnArchiveMustBeBundledPictureNames) {
    FakeEngine engine;
    auto slab = std::make_shared<SCBSlabText>();
    slab->headerOrnamentImageName = "../../../etc/passwd";
    slab->footerOrnamentImageName = "Swash3";
    slab->separatorImageNames = {"Waves1", "/tmp/evil.png", "Divider3.png"};
    slab->badge = SCBSlabBadge::badgeWithImageName("NewRound1.png/../../x", false, 0.8);
    auto ribbon = std::make_shared<SCBSlabRibbon>();
    ribbon->imageName = "%@%@%n";
    slab->ribbons = {ribbon};
    const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(slab));
    EXPECT_FALSE(decoded->headerOrnamentImageName.has_value());
    EXPECT_EQ(decoded->footerOrnamentImageName, "Swash3");
    EXPECT_EQ(decoded->separatorImageNames, (std::vector<std::string>{"Waves1", "", "Divider3.png"}));
    ASSERT_TRUE(decoded->badge);
    EXPECT_EQ(decoded->badge->imageName, "");
    ASSERT_EQ(decoded->ribbons.size(), 1u);
    EXPECT_EQ(decoded->ribbons[0]->imageName, "");
}

TEST_F(Archiving, DamagedBlockedLinesBecomeOrdinaryLines) {
    FakeEngine engine;
    // The style has only a font and chances of 100, so the two lines of the text below become a
    // blocked line and an ornamented line whose ornament name is not a bundled picture name.
    auto style = std::make_shared<SCBSlabTextStyle>();
    style->fonts = {std::make_shared<SCBFont>()};
    style->chanceToCreateMultilineBlockedText = 100;
    style->chanceToCreateOrnamentedBlockedText = 100;
    style->blockedTextOrnamentImages = {"../../secret"};
    auto slab = std::make_shared<SCBSlabText>(style, "THE BIG DOG\nBIG DOGS", 300,
                                              std::vector<gfx::Color>{{0, 0, 0, 1}}, true);
    ASSERT_TRUE(slab->linesData()[0].multilineBlockedText);
    ASSERT_TRUE(slab->linesData()[1].multilineOrnamentedText);
    // Damage the phrases as a hand-edited file could.
    auto damaged = std::make_shared<SCBSlabText>(*slab);
    // linesData() gives const access, so the copy's line is edited through const_cast; the
    // original slab stays intact.
    const_cast<SCBSlabLineData&>(damaged->linesData()[0]).phrases = std::vector<std::string>{"THE"};
    const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(damaged));
    EXPECT_FALSE(decoded->linesData()[0].multilineBlockedText);
    EXPECT_TRUE(decoded->linesData()[1].multilineOrnamentedText);
    EXPECT_FALSE(decoded->linesData()[1].blockedLineOrnamentImageName.has_value());
}

// Indexes past their lists drop the decoration; sizes are kept as the archive holds them (a number
// no real holds reads as 0), for Edit to refuse those no line is drawn at.
TEST_F(Archiving, LineIndexesAreCheckedAgainstTheirInstanceAndSizesKept) {
    FakeEngine engine;
    auto style = std::make_shared<SCBSlabTextStyle>();
    style->fonts = {std::make_shared<SCBFont>()};
    auto slab =
        std::make_shared<SCBSlabText>(style, "ONE\nTWO", 300, std::vector<gfx::Color>{{0, 0, 0, 1}}, true);
    // One separator image, so index 0 is inside the list and index 1 is past it.
    slab->separatorImageNames = {"Waves1"};
    ASSERT_EQ(slab->linesData().size(), 2u);
    struct Case {
        const char* what;
        std::function<void(SCBSlabLineData&)> damage;
        std::function<void(const SCBSlabLineData&)> expect;
    };
    const Case cases[] = {
        {"side-item index with no side items",
         [](SCBSlabLineData& l) {
             l.placesLeftRightItems = true;
             // Any index is past the end here, since the style has no side items; decoding clears
             // both the flag and the index.
             l.leftRightItemIndex = 4'000'000'000u;
         },
         [](const SCBSlabLineData& l) {
             EXPECT_FALSE(l.placesLeftRightItems);
             EXPECT_EQ(l.leftRightItemIndex, 0u);
         }},
        {"separator index past the list",
         [](SCBSlabLineData& l) {
             l.placesSeparatorLine = true;
             l.separatorLineIndex = 1;
         },
         [](const SCBSlabLineData& l) {
             EXPECT_FALSE(l.placesSeparatorLine);
             EXPECT_EQ(l.separatorLineIndex, 0u);
         }},
        {"separator index inside the list",
         [](SCBSlabLineData& l) {
             l.placesSeparatorLine = true;
             l.separatorLineIndex = 0;
         },
         [](const SCBSlabLineData& l) { EXPECT_TRUE(l.placesSeparatorLine); }},
        {"enormous font size", [](SCBSlabLineData& l) { l.fontSize = 3e38f; },
         [](const SCBSlabLineData& l) { EXPECT_EQ(l.fontSize, 3e38f); }},
        {"negative font size", [](SCBSlabLineData& l) { l.fontSize = -5; },
         [](const SCBSlabLineData& l) { EXPECT_EQ(l.fontSize, -5.0f); }},
        {"infinite and negative extents",
         [](SCBSlabLineData& l) {
             // Infinity is a number no real line holds, so it reads as 0, while the negative
             // height of -3 is kept for Edit to judge, as the comment above the test says.
             l.lineWidth = std::numeric_limits<double>::infinity();
             l.lineHeight = -3;
         },
         [](const SCBSlabLineData& l) {
             EXPECT_EQ(l.lineWidth, 0);
             EXPECT_EQ(l.lineHeight, -3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the intact slab for each case, so one case's damage never carries over
        // to the next.
        auto damaged = std::make_shared<SCBSlabText>(*slab);
        c.damage(const_cast<SCBSlabLineData&>(damaged->linesData()[1]));
        const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(damaged));
        ASSERT_TRUE(decoded);
        c.expect(decoded->linesData()[1]);
        expectSameLine(decoded->linesData()[0], slab->linesData()[0]);
    }
}

// A project kept as earlier builds wrote it: its lines are objects of the class "SCBSlabLineData",
// and between them they hold every key of the line data.
const char* const kLineObjectsProject = "project-line-objects.archive";

// Decodes a project and collects its texts in item order. An item whose text is not an SCBSlabText
// gives null, which expectSameLines asserts against. A failed decode is recorded and gives an
// empty list.
std::vector<std::shared_ptr<SCBSlabText>> slabTexts(const core::Data& archive) {
    std::vector<std::shared_ptr<SCBSlabText>> slabs;
    auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(archive);
    EXPECT_TRUE(project.ok()) << project.error().description;
    if (project.ok())
        for (const auto& item : (*project)->slabTextItems)
            slabs.push_back(std::dynamic_pointer_cast<SCBSlabText>(item->slabText));
    return slabs;
}

// Compares two lists of texts pairwise by position: lists and per-line data counts must match
// exactly before the lines are compared.
void expectSameLines(const std::vector<std::shared_ptr<SCBSlabText>>& a,
                     const std::vector<std::shared_ptr<SCBSlabText>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(a[i] && b[i]);
        EXPECT_EQ(a[i]->lines(), b[i]->lines());
        ASSERT_EQ(a[i]->linesData().size(), b[i]->linesData().size()) << "text " << i;
        for (std::size_t line = 0; line < a[i]->linesData().size(); ++line) {
            SCOPED_TRACE("text " + std::to_string(i) + ", line " + std::to_string(line));
            expectSameLine(a[i]->linesData()[line], b[i]->linesData()[line]);
        }
    }
}

// The archive with its line objects rewritten as dictionaries of the same keys, as another writer
// keeps per-line data.
core::Data withDictionaryLines(const core::Data& archive) {
    // Every object of class SCBSlabLineData in the archive is rewritten as a dictionary of the
    // same keys; the rest of the archive is left as it is.
    testing_support::ArchiveEditor editor(archive);
    editor.objectsToDictionaries("SCBSlabLineData");
    return editor.data();
}

// Lines stored as dictionaries must decode like the kept line objects, and a project decoded and
// written again by this build must decode to the same lines too.
TEST_F(Archiving, DictionaryLinesReadAsTheLineObjectsOfEarlierBuilds) {
    const core::Data kept = testing_support::archiveFixture(kLineObjectsProject);
    const auto earlier = slabTexts(kept);
    ASSERT_EQ(earlier.size(), 2u);
    for (const auto& slab : earlier) {
        ASSERT_TRUE(slab);
        EXPECT_FALSE(slab->linesData().empty());
        // Each text in the fixture has one line data entry per line, so the comparisons below
        // cover every line.
        EXPECT_EQ(slab->linesData().size(), slab->lines().size());
    }
    // The same lines rewritten as dictionaries, and the project written again by this build.
    auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(kept);
    ASSERT_TRUE(project.ok());
    const auto saved = core::KeyedArchiver::archivedData(*project);
    ASSERT_TRUE(saved.ok());
    {
        SCOPED_TRACE("rewritten as dictionaries");
        expectSameLines(slabTexts(withDictionaryLines(kept)), earlier);
    }
    {
        SCOPED_TRACE("saved again");
        expectSameLines(slabTexts(*saved), earlier);
    }
}

// What a member of a written archive is: "integer", "real", "boolean", "string", or the class of
// the object it references.
std::string kindOf(const testing_support::ArchiveEditor& archive, std::uint64_t uid) {
    // Scalar plist nodes are named by their type; anything else is named by the first class in its
    // class chain, and "?" when it has no chain.
    plist_t node = archive.entry(uid);
    switch (plist_get_node_type(node)) {
    case PLIST_UINT:
        return "integer";
    case PLIST_REAL:
        return "real";
    case PLIST_BOOLEAN:
        return "boolean";
    case PLIST_STRING:
        return "string";
    default: {
        const auto chain = archive.classChain(uid);
        return chain.empty() ? "?" : chain.front();
    }
    }
}

// Decodes the kept project and writes it again, then inspects the written archive directly: no
// line is left as an SCBSlabLineData object, each text's linesData is an NSMutableArray, and each
// line is an NSMutableDictionary.
TEST_F(Archiving, LinesAreWrittenAsMutableDictionariesOfTheirKeys) {
    auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(
        testing_support::archiveFixture(kLineObjectsProject));
    ASSERT_TRUE(project.ok());
    const auto written = core::KeyedArchiver::archivedData(*project);
    ASSERT_TRUE(written.ok());
    const testing_support::ArchiveEditor archive(*written);
    ASSERT_TRUE(archive.ok());
    EXPECT_TRUE(archive.entriesOfClass("SCBSlabLineData").empty());

    // The keys in the order a line sets them, with the kind each value is written as.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"index", "integer"},
        {"text", "string"},
        {"font", "SCBFont"},
        {"color", "UIColor"},
        {"placesLeftRightItems", "integer"},
        {"leftRightItemIndex", "integer"},
        {"placesSeparatorLine", "integer"},
        {"separatorLineIndex", "integer"},
        {"ribbon", "SCBSlabRibbon"},
        {"phrases", "NSArray"},
        {"twoLinesOnLeft", "integer"},
        {"multilineBlockedText", "boolean"},
        {"multilineOrnamentedText", "boolean"},
        {"ornamentOnLeftSide", "integer"},
        {"blockedLineOrnamentImageName", "string"},
        {"skewingAngle", "real"},
        {"letterRotationAngles", "NSArray"},
        {"fontSize", "real"},
        {"lineWidth", "real"},
        {"lineHeight", "real"},
    };
    // Full class chains, from the most derived class to NSObject, that the array and each line
    // must carry.
    const std::vector<std::string> mutableArray{"NSMutableArray", "NSArray", "NSObject"};
    const std::vector<std::string> mutableDictionary{"NSMutableDictionary", "NSDictionary", "NSObject"};
    std::set<std::string> seen;
    // Set once some line's height is written with more precision than a float holds, proving that
    // lineHeight is kept as a double.
    bool doublePrecisionSeen = false;
    const auto slabs = archive.entriesOfClass("SCBSlabText");
    ASSERT_EQ(slabs.size(), 2u);
    for (std::uint64_t slab : slabs) {
        const auto array =
            testing_support::ArchiveEditor::uidOf(plist_dict_get_item(archive.entry(slab), "linesData"));
        ASSERT_TRUE(array);
        EXPECT_EQ(archive.classChain(*array), mutableArray);
        ASSERT_FALSE(archive.collectionMembers(*array).empty());
        for (std::uint64_t line : archive.collectionMembers(*array)) {
            EXPECT_EQ(archive.classChain(line), mutableDictionary);
            std::size_t order = 0;
            std::set<std::string> lineKeys;
            for (const auto& [key, member] : archive.dictionaryMembers(line)) {
                SCOPED_TRACE(key);
                // The search starts at the entry after the last key matched, so keys may be
                // skipped but never go back. For example, after "font" (entry 2), a later "text"
                // (entry 1) is not found and fails the line.
                const auto expected = std::find_if(keys.begin() + std::ptrdiff_t(order), keys.end(),
                                                   [&](const auto& entry) { return entry.first == key; });
                ASSERT_NE(expected, keys.end()) << "unknown or out of order";
                order = std::size_t(expected - keys.begin()) + 1;
                EXPECT_EQ(kindOf(archive, member), expected->second);
                seen.insert(key);
                lineKeys.insert(key);
                plist_t value = archive.entry(member);
                // A boolean key appears only when its value is true, so every boolean found must
                // read as set.
                if (expected->second == "boolean") {
                    std::uint8_t flag = 0;
                    plist_get_bool_val(value, &flag);
                    EXPECT_TRUE(flag); // written only when set
                }
                double real = 0;
                if (expected->second == "real") plist_get_real_val(value, &real);
                // Font size and skewing angle are written in single precision: each must
                // round-trip exactly through float.
                if (key == "fontSize" || key == "skewingAngle") EXPECT_EQ(double(float(real)), real);
                if (key == "lineHeight" && double(float(real)) != real) doublePrecisionSeen = true;
                // Each phrase must be written as a string and each letter rotation angle as a
                // real.
                if (key == "phrases" || key == "letterRotationAngles")
                    for (std::uint64_t entry : archive.collectionMembers(member))
                        EXPECT_EQ(kindOf(archive, entry), key == "phrases" ? "string" : "real");
            }
            // The first eight keys and the three of the second pass are in every line.
            for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 17, 18, 19})
                EXPECT_TRUE(lineKeys.contains(keys[i].first)) << keys[i].first;
        }
    }
    // Between them, the fixture's lines must write every key of the table at least once.
    EXPECT_EQ(seen.size(), keys.size());
    EXPECT_TRUE(doublePrecisionSeen);
}

// The kept project as it was written, its lines objects, or with its lines as dictionaries.
struct LineForm {
    const char* name;
    bool dictionaries;
};
// The order matters: the damage test reads index 0 as the line objects form and index 1 as the
// dictionaries form.
const LineForm kLineForms[] = {{"line objects", false}, {"line dictionaries", true}};

// A fresh copy of the fixture in the chosen form, so edits for one case never reach another.
core::Data keptProjectIn(const LineForm& form) {
    const core::Data kept = testing_support::archiveFixture(kLineObjectsProject);
    return form.dictionaries ? withDictionaryLines(kept) : kept;
}

// The first line of the first text.
std::uint64_t firstLine(const testing_support::ArchiveEditor& archive, const LineForm& form) {
    // In the dictionaries form, the first entry of class NSMutableDictionary is taken as the line.
    // When none is found, the failure is recorded and 0 is returned.
    const auto lines = archive.entriesOfClass(form.dictionaries ? "NSMutableDictionary" : "SCBSlabLineData");
    EXPECT_FALSE(lines.empty());
    return lines.empty() ? 0 : lines.front();
}

// Each damage is made to the first line in both forms, and both forms must then load alike: both
// fail, or both succeed with equal lines. The expectation is checked on the dictionaries form only
// where the damage shows; a null one checks only that the forms agree.
TEST_F(Archiving, DamagedDictionaryLinesReadAsDamagedLineObjects) {
    using testing_support::ArchiveEditor;
    struct Damage {
        const char* key;
        std::function<plist_t(ArchiveEditor&, std::uint64_t line)> value;
        std::function<void(const SCBSlabLineData&)> expect; // on the damaged line, where it shows
    };
    // These factories make the replacement member. aColour points the key at the archive's first
    // UIColor entry, a real object of the wrong class.
    const auto string = [](const char* text) {
        return [text](ArchiveEditor&, std::uint64_t) { return plist_new_string(text); };
    };
    const auto integer = [](std::uint64_t n) {
        return [n](ArchiveEditor&, std::uint64_t) { return plist_new_uint(n); };
    };
    const auto real = [](double x) {
        return [x](ArchiveEditor&, std::uint64_t) { return plist_new_real(x); };
    };
    const auto aColour = [](ArchiveEditor& archive, std::uint64_t) {
        return plist_new_uid(archive.entriesOfClass("UIColor").at(0));
    };
    // As traced in the expectations: index given as the string "10" reads as 0; text given as 7
    // reads as ""; a font given as a string or a colour reads as no font; ornamentOnLeftSide 7
    // reads as 1; lineWidth -5 is kept, while a NaN lineHeight reads as 0.
    const Damage damages[] = {
        {"index", string("10"), [](const SCBSlabLineData& l) { EXPECT_EQ(l.index, 0); }},
        {"text", integer(7), [](const SCBSlabLineData& l) { EXPECT_EQ(l.text, ""); }},
        {"font", string("Amatic-Bold"), [](const SCBSlabLineData& l) { EXPECT_FALSE(l.font); }},
        {"font", aColour, [](const SCBSlabLineData& l) { EXPECT_FALSE(l.font); }},
        {"color", real(0.5), [](const SCBSlabLineData& l) { EXPECT_FALSE(l.color); }},
        {"ribbon", string("ribbon1"), [](const SCBSlabLineData& l) { EXPECT_FALSE(l.ribbon); }},
        {"phrases", string("Hello summer"),
         [](const SCBSlabLineData& l) { EXPECT_FALSE(l.multilineOrnamentedText); }},
        {"multilineOrnamentedText", integer(1), nullptr},
        {"ornamentOnLeftSide", integer(7),
         [](const SCBSlabLineData& l) { EXPECT_EQ(l.ornamentOnLeftSide, 1u); }},
        {"blockedLineOrnamentImageName", string("../../secret"),
         [](const SCBSlabLineData& l) { EXPECT_FALSE(l.blockedLineOrnamentImageName); }},
        {"skewingAngle", string("-2"), nullptr},
        {"letterRotationAngles", aColour,
         [](const SCBSlabLineData& l) { EXPECT_FALSE(l.letterRotationAngles); }},
        {"leftRightItemIndex", integer(4'000'000'000u), nullptr},
        {"fontSize", real(1e300), nullptr},
        {"lineWidth", real(-5), [](const SCBSlabLineData& l) { EXPECT_EQ(l.lineWidth, -5); }},
        {"lineHeight", real(std::nan("")), [](const SCBSlabLineData& l) { EXPECT_EQ(l.lineHeight, 0); }},
        {"aKeyOfALaterBuild", string("?"), nullptr},
        // A line that holds itself fails the load, as any object that contains itself does.
        {"ribbon", [](ArchiveEditor&, std::uint64_t line) { return plist_new_uid(line); }, nullptr},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.key);
        std::vector<core::Result<SCBProjectPtr>> loaded;
        for (const LineForm& form : kLineForms) {
            ArchiveEditor archive(keptProjectIn(form));
            const std::uint64_t line = firstLine(archive, form);
            // The damage is set on the line entry in either form, including the key that no line
            // of this build writes.
            archive.setMember(line, damage.key, damage.value(archive, line));
            loaded.push_back(core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(archive.data()));
        }
        // The two forms must agree on failure; when both fail, such as for the line that holds
        // itself, nothing is left to compare.
        ASSERT_EQ(loaded[0].ok(), loaded[1].ok());
        if (!loaded[0].ok()) continue;
        std::vector<std::shared_ptr<SCBSlabText>> slabs[2];
        for (int form = 0; form < 2; ++form)
            for (const auto& item : (*loaded[form])->slabTextItems)
                slabs[form].push_back(std::dynamic_pointer_cast<SCBSlabText>(item->slabText));
        expectSameLines(slabs[1], slabs[0]);
        if (damage.expect) damage.expect(slabs[1].at(0)->linesData().at(0));
    }
}

// Edits the keys of the first dictionary line directly, so that its keys and members no longer
// pair one to one.
TEST_F(Archiving, DictionariesThatDoNotPairTheirKeysWithMembers) {
    using testing_support::ArchiveEditor;
    const core::Data kept = withDictionaryLines(testing_support::archiveFixture(kLineObjectsProject));
    const auto intact = slabTexts(kept);
    ASSERT_EQ(intact.size(), 2u);
    const auto& first = intact[0]->linesData();
    ASSERT_GE(first.size(), 2u);
    struct Case {
        const char* what;
        std::function<void(ArchiveEditor&, std::vector<std::uint64_t>& keys)> edit;
        std::function<void(const std::vector<SCBSlabLineData>&)> expect;
    };
    const Case cases[] = {
        // A line that cannot be read as one is a part of the text that is not there: left out, it
        // would be lost at the next save, so the archive fails.
        {"one key fewer than members: the archive fails",
         [](ArchiveEditor&, std::vector<std::uint64_t>& keys) { keys.pop_back(); }, nullptr},
        {"a key that is not a string: that member is left out",
         [](ArchiveEditor& archive, std::vector<std::uint64_t>& keys) {
             keys.front() = archive.add(plist_new_uint(1)); // was "index"
         },
         [&](const std::vector<SCBSlabLineData>& lines) {
             ASSERT_EQ(lines.size(), first.size());
             EXPECT_EQ(lines[0].index, 0);
             EXPECT_EQ(lines[0].text, first[0].text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveEditor archive(kept);
        // The keys are edited on the first NSMutableDictionary entry of the archive.
        const std::uint64_t line = archive.entriesOfClass("NSMutableDictionary").front();
        // The key list is taken out, edited by the case, then written back under "NS.keys".
        auto keys = archive.collectionMembers(line, "NS.keys");
        c.edit(archive, keys);
        archive.setCollection(line, "NS.keys", keys);
        // A case with no expectation is one whose load must fail, and the error must name the
        // "linesData" member that holds the bad line.
        if (!c.expect) {
            auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(archive.data());
            ASSERT_FALSE(project.ok());
            EXPECT_NE(project.error().description.find("\"linesData\" holds"), std::string::npos)
                << project.error().description;
            continue;
        }
        const auto slabs = slabTexts(archive.data());
        ASSERT_EQ(slabs.size(), 2u);
        c.expect(slabs[0]->linesData());
    }
}

// A line referenced again and again by a small archive would be copied once for each reference:
// every copy is charged to the load's budget, so such an archive fails instead of growing.
TEST_F(Archiving, ALineReferencedManyTimesIsChargedToTheLoadsBudget) {
    using testing_support::ArchiveEditor;
    for (const LineForm& form : kLineForms) {
        SCOPED_TRACE(form.name);
        ArchiveEditor archive(keptProjectIn(form));
        const std::uint64_t line = firstLine(archive, form);
        // One line is given a text of 1 MiB ('a' repeated 1 << 20 times), stored only once in the
        // archive.
        archive.setMember(line, "text", plist_new_string(std::string(1u << 20, 'a').c_str()));
        const auto slab = archive.entriesOfClass("SCBSlabText").front();
        const auto array = ArchiveEditor::uidOf(plist_dict_get_item(archive.entry(slab), "linesData"));
        ASSERT_TRUE(array);
        archive.setCollection(*array, "NS.objects", std::vector<std::uint64_t>(400, line));
        const core::Data data = archive.data();
        // The archive stays under 2 MiB because the long string is written once, however many
        // times it is referenced.
        ASSERT_LT(data.size(), 2u << 20);
        const auto loaded = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(data);
        ASSERT_FALSE(loaded.ok()); // 400 MiB of copies, over the budget of a 1 MiB archive
        EXPECT_NE(loaded.error().description.find("size limit"), std::string::npos)
            << loaded.error().description;
    }
}

} // namespace
