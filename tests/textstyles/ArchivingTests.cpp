#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include "Fakes.h"

#include "content/SCBContentArchiving.h"
#include "model/SCBProject.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

class Archiving : public ::testing::Test {
protected:
    void SetUp() override {
        registerModelArchiveClasses();
        registerTextStyleArchiveClasses();
        registerContentArchiveClasses();
    }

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
    EXPECT_EQ(floral->textAreaScale, 0.8199999928474426);
    EXPECT_EQ(roundTrip(SCBSlabBadge::badgeWithImageName("NewRound1.png", false, 0.8))->textAreaScale,
              0.800000011920929);
    const auto ribbon = roundTrip(SCBSlabRibbon::ribbonWithImageName("ribbon1", -0.08));
    EXPECT_EQ(ribbon->imageName, "ribbon1");
    EXPECT_EQ(ribbon->multiplier, -0.07999999821186066);
    const auto item = roundTrip(SCBSlabLeftRightItem::leftRightItemWithImageName("Lines", 0));
    EXPECT_EQ(item->imageName, "Lines");
    EXPECT_EQ(item->contentMode, 0);
}

TEST_F(Archiving, AStyleIsArchivedByItsNameAlone) {
    SCBTextStylesManager manager(6);
    const auto decoded = roundTrip(manager.getTextStyleWithName("Charcuterie"));
    EXPECT_EQ(decoded->name, "Charcuterie");
    EXPECT_TRUE(decoded->fonts.empty());
    EXPECT_TRUE(decoded->headerOrnamentImages.empty());
    EXPECT_EQ(decoded->chanceToShowHeaderOrnaments, 0);
}

void expectSameLine(const SCBSlabLineData& a, const SCBSlabLineData& b) {
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.text, b.text);
    ASSERT_TRUE(a.font && b.font);
    EXPECT_EQ(a.font->postScriptName, b.font->postScriptName);
    EXPECT_EQ(a.font->alwaysUpperCase, b.font->alwaysUpperCase);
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
    style->chanceToSkewLines = 100;
    style->chanceToRandomlyPositionAndRotateLineLetters = 100;
    style->chanceToPlaceRibbonsBehindLines = 100;
    style->ribbons = manager.getTextStyleWithName("Stripes")->ribbons;
    engine.random->script = {1, 3, 4, 0, 0, 0, 0, 0, 0, 6};
    auto slab =
        std::make_shared<SCBSlabText>(style, "Hello summer friends\nsee you at the sea", 271.3,
                                      std::vector<gfx::Color>{{1, 0.5, 0.25, 1}, {0, 0, 1, 0.5}}, false);
    slab->letterKerningPercentage = 0.05;
    ASSERT_GE(slab->linesData().size(), 2u);
    ASSERT_TRUE(std::any_of(slab->linesData().begin(), slab->linesData().end(),
                            [](const SCBSlabLineData& l) { return l.multilineOrnamentedText; }));

    engine.random->bounds.clear();
    const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(slab));
    EXPECT_TRUE(engine.random->bounds.empty());

    EXPECT_EQ(decoded->boxWidth, 271.29998779296875);
    EXPECT_EQ(decoded->letterKerningPercentage, 0.05000000074505806);
    EXPECT_EQ(decoded->averageCharacterCountPerLine, 0);
    EXPECT_EQ(decoded->chanceToPutSeparatorLines, 0);
    EXPECT_EQ(decoded->textStyle->name, "Summer Travel");
    EXPECT_EQ(decoded->text(), slab->text());
    EXPECT_EQ(decoded->lines(), slab->lines());
    EXPECT_EQ(decoded->textAlignment, slab->textAlignment);
    EXPECT_EQ(decoded->lineSpacingPercentage, slab->lineSpacingPercentage);
    EXPECT_EQ(decoded->footerOrnamentImageName, slab->footerOrnamentImageName);
    EXPECT_EQ(decoded->footerOrnamentImageHeight, static_cast<float>(slab->footerOrnamentImageHeight));
    EXPECT_EQ(decoded->showsFooterOrnament, slab->showsFooterOrnament);
    EXPECT_EQ(decoded->skewsLines, slab->skewsLines);
    EXPECT_EQ(decoded->colors, slab->colors);
    EXPECT_EQ(decoded->borderColor(), slab->borderColor());
    EXPECT_EQ(decoded->headerOrnamentColor(), slab->headerOrnamentColor());
    ASSERT_EQ(decoded->fonts.size(), 1u);
    EXPECT_EQ(decoded->fonts[0]->postScriptName, "Amatic-Bold");
    ASSERT_EQ(decoded->linesData().size(), slab->linesData().size());
    for (std::size_t i = 0; i < slab->linesData().size(); ++i)
        expectSameLine(decoded->linesData()[i], slab->linesData()[i]);
}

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
    const auto reopened = std::dynamic_pointer_cast<SCBSlabText>(decoded->slabTextItems[0]->slabText);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->textStyle->name, "RetroStamps");
    EXPECT_EQ(reopened->lines(), slab->lines());
    ASSERT_EQ(reopened->linesData().size(), slab->linesData().size());
    for (std::size_t i = 0; i < slab->linesData().size(); ++i)
        expectSameLine(reopened->linesData()[i], slab->linesData()[i]);
}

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
    const_cast<SCBSlabLineData&>(damaged->linesData()[0]).phrases = std::vector<std::string>{"THE"};
    const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(damaged));
    EXPECT_FALSE(decoded->linesData()[0].multilineBlockedText);
    EXPECT_TRUE(decoded->linesData()[1].multilineOrnamentedText);
    EXPECT_FALSE(decoded->linesData()[1].blockedLineOrnamentImageName.has_value());
}

TEST_F(Archiving, LineIndexesAndSizesAreCheckedAgainstTheirInstance) {
    FakeEngine engine;
    auto style = std::make_shared<SCBSlabTextStyle>();
    style->fonts = {std::make_shared<SCBFont>()};
    auto slab =
        std::make_shared<SCBSlabText>(style, "ONE\nTWO", 300, std::vector<gfx::Color>{{0, 0, 0, 1}}, true);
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
         [](const SCBSlabLineData& l) { EXPECT_EQ(l.fontSize, 1000.0f); }},
        {"negative font size", [](SCBSlabLineData& l) { l.fontSize = -5; },
         [](const SCBSlabLineData& l) { EXPECT_EQ(l.fontSize, 0.0f); }},
        {"infinite and negative extents",
         [](SCBSlabLineData& l) {
             l.lineWidth = std::numeric_limits<double>::infinity();
             l.lineHeight = -3;
         },
         [](const SCBSlabLineData& l) {
             EXPECT_EQ(l.lineWidth, 0);
             EXPECT_EQ(l.lineHeight, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto damaged = std::make_shared<SCBSlabText>(*slab);
        c.damage(const_cast<SCBSlabLineData&>(damaged->linesData()[1]));
        const auto decoded = roundTrip(std::shared_ptr<const SCBSlabText>(damaged));
        ASSERT_TRUE(decoded);
        c.expect(decoded->linesData()[1]);
        expectSameLine(decoded->linesData()[0], slab->linesData()[0]);
    }
}

} // namespace
