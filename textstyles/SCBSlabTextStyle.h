#pragma once
// The records of the text-style table: a style preset (a family of looks: lists to pick from,
// whole-number ranges to draw from, chances in percent, fixed values and flags) and the three
// decoration records it refers to. The table builds them once and nothing changes them afterwards,
// so they are shared as pointers to const. Styles have identity only; two styles are the same style
// when they are the same object.

#include "content/SCBFont.h"
#include "platform/core/Archivable.h"
#include "textstyles/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A badge laid behind the whole text. `textAreaScale` is the share of the badge's width given to
// the block of text; a ring (`emptyCircle`) leaves its middle empty for the text.
struct SCBSlabBadge : core::Archivable {
    std::string archiveClassName() const override { return "SCBSlabBadge"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

    std::string imageName; // with its ".png" extension
    bool emptyCircle = false;
    double textAreaScale = 0;

    static SCBSlabBadgePtr badgeWithImageName(std::string imageName, bool emptyCircle, double textAreaScale);
};

// A ribbon laid behind one line. `multiplier` shifts the knocked-out text vertically by that
// fraction of its ink height (negative raises it).
struct SCBSlabRibbon : core::Archivable {
    std::string archiveClassName() const override { return "SCBSlabRibbon"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

    std::string imageName;
    double multiplier = 0;

    static SCBSlabRibbonPtr ribbonWithImageName(std::string imageName, double multiplier);
};

// An item flanking one line on the left and, mirrored, on the right. `contentMode` 0 stretches the
// picture to its frame, 1 fits it keeping its aspect ratio.
struct SCBSlabLeftRightItem : core::Archivable {
    std::string archiveClassName() const override { return "SCBSlabLeftRightItem"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

    std::string imageName;
    std::int64_t contentMode = 0;

    static SCBSlabLeftRightItemPtr leftRightItemWithImageName(std::string imageName,
                                                              std::int64_t contentMode);
};

// A whole-number range: an instance draws `location` plus a uniform whole number from 0 to
// `length` inclusive.
struct SCBRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const SCBRange&) const = default;
};

// The values of one preset. Chances are percentages (0 never, 100 always); percentages of the box
// width or of the first line's font size are plain numbers. Every list starts empty, every range
// (0, 0), every number 0 and every flag false; the table sets the rest by name.
struct SCBSlabTextStyleValues {
    std::string name;
    std::string imageName; // the style's thumbnail in the style list
    bool isNew = false;
    std::vector<SCBConstFontPtr> fonts;
    std::vector<SCBSlabBadgePtr> badges;
    std::vector<SCBSlabRibbonPtr> ribbons;
    std::vector<std::string> headerOrnamentImages;
    std::vector<std::string> footerOrnamentImages;
    std::vector<SCBSlabLeftRightItemPtr> leftRightItems;
    std::vector<std::string> separatorImageNames;
    std::vector<std::string> blockedTextOrnamentImages;
    SCBRange lineSpacingPercentageRange;
    double widthBasedLineSpacingPercentage = 0;
    SCBRange borderPaddingPercentageRange;
    SCBRange borderThicknessPercentageRange;
    double chanceToForceEqualFontSizes = 0;
    double chanceToPutSeparatorLines = 0;
    double chanceToPutLeftRightLineItems = 0;
    double chanceToDrawBorderAroundWholeText = 0;
    double chanceToShowHeaderOrnaments = 0;
    double chanceToShowFooterOrnaments = 0;
    double chanceToCurveFirstLine = 0;
    double chanceToPlaceRibbonsBehindLines = 0;
    double chanceToShowBadge = 0;
    double chanceToSkewLines = 0;
    double chanceToSlantLines = 0;
    double chanceToRandomlyPositionAndRotateLineLetters = 0;
    SCBRange averageCharacterCountPerLineRange;
    double chanceToColorBackground = 0;
    std::int32_t lineSpacingMode = 0;
    double headerOrnamentImageHeightPercentage = 0;
    double footerOrnamentImageHeightPercentage = 0;
    bool borderCornersAreCurved = false;
    bool forcesUppercase = false;
    bool hasRandomTextAlignment = false;
    bool useSameFontForAllLines = false;
    SCBRange letterKerningPercentageRange;
    double chanceToCreateMultilineBlockedText = 0;
    double chanceToCreateOrnamentedBlockedText = 0;
};

// One preset of the table. It is archived by its name alone: a decoded style is a stub with its
// name, resolved through the table when a new instance is drawn.
struct SCBSlabTextStyle : core::Archivable, SCBSlabTextStyleValues {
    SCBSlabTextStyle() = default;
    explicit SCBSlabTextStyle(SCBSlabTextStyleValues values)
        : SCBSlabTextStyleValues(std::move(values)) {}

    std::string archiveClassName() const override { return "SCBSlabTextStyle"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};

// Registers the archivable classes of the text-style engine with core::ArchiveRegistry; called at
// start-up and by tests.
void registerTextStyleArchiveClasses();
