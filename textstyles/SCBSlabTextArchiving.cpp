// Keyed archives of the text-style engine: the decoration records by value, a style by its name,
// an instance under its 40 keys and each line's data as a dictionary.

#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include "foundation/KXStringWithFormat.h"
#include "model/SCBArchiveFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

using scb_archive::asInt32;
using scb_archive::asInteger;
using scb_archive::checked;
using scb_archive::fullPrecision;
using scb_archive::readFields;
using scb_archive::whenSet;
using scb_archive::writeFields;

namespace {

// A picture name read from an archive: kept only when it names a bundled decoration picture.
std::string checkedImageName(std::string name) {
    return SCBTextStylesManager::isDecorationImageName(name) ? name : std::string();
}

std::optional<std::string> checkedOptionalImageName(std::optional<std::string> name) {
    if (!name || !SCBTextStylesManager::isDecorationImageName(*name)) return std::nullopt;
    return name;
}

// A rejected name stays in its place as an empty name, so the lines' separator indexes still point
// at the same entries.
std::vector<std::string> checkedImageNames(std::vector<std::string> names) {
    for (auto& name : names)
        name = checkedImageName(std::move(name));
    return names;
}

// Checks the data of a decoded line against its instance: an index past the list it points into
// (0 is what is drawn for an empty list) drops that decoration. Its font size and extents are kept
// as the archive holds them (a number too large for its field reads as 0): a text whose line sizes
// cannot be drawn is not opened, and the editor says why (editor/SCBProjectLimits.h).
void checkDecodedLine(SCBSlabLineData& line, std::size_t sideItemCount, std::size_t separatorCount) {
    if (line.leftRightItemIndex >= std::max<std::size_t>(sideItemCount, 1)) {
        line.leftRightItemIndex = 0;
        line.placesLeftRightItems = false;
    }
    if (line.separatorLineIndex >= std::max<std::size_t>(separatorCount, 1)) {
        line.separatorLineIndex = 0;
        line.placesSeparatorLine = false;
    }
}

// A side flag of a blocked line: any number but 0 reads as 1.
std::optional<std::uint32_t> zeroOrOne(std::optional<std::uint32_t> flag) {
    if (flag) *flag = *flag ? 1u : 0u;
    return flag;
}

// A line's font size, at single precision. One that no single-precision number holds (1e300) is
// no size a line is set in: the archive is refused, naming it, where reading it as 0, as other
// numbers too large for their field read, would blame the line for a size of 0.
template <class T> struct AsFontSize {
    T& value;
    void write(core::KeyedArchiver& archiver, std::string_view key) const {
        scb_archive::write(archiver, key, value);
    }
    void read(core::KeyedUnarchiver& unarchiver, std::string_view key) {
        const double size = unarchiver.decodeDouble(key);
        if (std::fabs(size) > double(std::numeric_limits<float>::max())) {
            unarchiver.refuse(key, "a font size of " + KXStringWithFormat("%g", size) +
                                       ", which no line is set in");
            return;
        }
        value = float(size);
    }
};
template <class T> AsFontSize<T> asFontSize(T& value) {
    return {value};
}

// The data of one line under the keys of its dictionary; only the keys the line has are written.
// It is written as a dictionary; archives of earlier builds hold it as an object of the class
// "SCBSlabLineData" under the same keys, read the same way.
class ArchivedLineData final : public core::Archivable {
public:
    ArchivedLineData() = default;
    explicit ArchivedLineData(SCBSlabLineData line)
        : line(std::move(line)) {}

    std::string archiveClassName() const override { return "SCBSlabLineData"; }

    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields) {
        auto& line = self.line;
        fields("index", line.index);
        fields("text", line.text);
        fields("font", line.font);
        fields("color", line.color);
        fields("placesLeftRightItems", asInteger(line.placesLeftRightItems));
        fields("leftRightItemIndex", line.leftRightItemIndex);
        fields("placesSeparatorLine", asInteger(line.placesSeparatorLine));
        fields("separatorLineIndex", line.separatorLineIndex);
        fields("ribbon", whenSet(line.ribbon));
        fields("phrases", line.phrases);
        fields("phraseFonts", line.phraseFonts);
        fields("twoLinesOnLeft", checked(line.twoLinesOnLeft, zeroOrOne));
        fields("multilineBlockedText", whenSet(line.multilineBlockedText));
        fields("multilineOrnamentedText", whenSet(line.multilineOrnamentedText));
        fields("ornamentOnLeftSide", checked(line.ornamentOnLeftSide, zeroOrOne));
        fields("blockedLineOrnamentImageName",
               checked(line.blockedLineOrnamentImageName, checkedOptionalImageName));
        fields("skewingAngle", line.skewingAngle);
        fields("letterRotationAngles", line.letterRotationAngles);
        fields("fontSize", asFontSize(line.fontSize));
        fields("lineWidth", fullPrecision(line.lineWidth));
        fields("lineHeight", fullPrecision(line.lineHeight));
    }

    void encode(core::KeyedArchiver& archiver) const override { writeFields(*this, archiver); }

    void decode(core::KeyedUnarchiver& unarchiver) override {
        readFields(*this, unarchiver);
        // A blocked line needs three phrases and an ornamented one two: a damaged archive with
        // fewer makes it an ordinary line rather than one the block view cannot build.
        const std::size_t phraseCount = line.phrases ? line.phrases->size() : 0;
        if (line.multilineBlockedText && phraseCount != 3) line.multilineBlockedText = false;
        if (line.multilineOrnamentedText && phraseCount != 2) line.multilineOrnamentedText = false;
    }

    SCBSlabLineData line;
};

// The lines' data as an array of line dictionaries; an array of line-data objects, as earlier
// builds wrote it, is read too. A member that is neither is a part that cannot be read: the archive
// fails.
template <class Lines> struct AsLineDictionaries {
    Lines& lines;
    void write(core::KeyedArchiver& archiver, std::string_view key) const {
        std::vector<std::shared_ptr<ArchivedLineData>> objects;
        for (const auto& line : lines)
            objects.push_back(std::make_shared<ArchivedLineData>(line));
        archiver.encodeArrayOfDictionaries(objects, key);
    }
    void read(core::KeyedUnarchiver& unarchiver, std::string_view key) {
        lines.clear();
        // A line referenced many times is charged by the unarchiver for each reference.
        for (const auto& object : unarchiver.decodePartsOfClassOrDictionaries<ArchivedLineData>(key))
            lines.push_back(object->line);
    }
};
template <class Lines> AsLineDictionaries<Lines> asLineDictionaries(Lines& lines) {
    return {lines};
}

} // namespace

template <class Self, class Fields> void SCBSlabBadge::archiveFields(Self& self, Fields& fields) {
    fields("imageName", checked(self.imageName, checkedImageName));
    fields("emptyCircle", self.emptyCircle);
    fields("textAreaScale", self.textAreaScale);
}

void SCBSlabBadge::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSlabBadge::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

template <class Self, class Fields> void SCBSlabRibbon::archiveFields(Self& self, Fields& fields) {
    fields("imageName", checked(self.imageName, checkedImageName));
    fields("multiplier", self.multiplier);
}

void SCBSlabRibbon::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSlabRibbon::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

template <class Self, class Fields> void SCBSlabLeftRightItem::archiveFields(Self& self, Fields& fields) {
    fields("imageName", checked(self.imageName, checkedImageName));
    fields("contentMode", asInt32(self.contentMode));
}

void SCBSlabLeftRightItem::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSlabLeftRightItem::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

template <class Self, class Fields> void SCBSlabTextStyle::archiveFields(Self& self, Fields& fields) {
    fields("name", self.name);
}

void SCBSlabTextStyle::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSlabTextStyle::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

template <class Self, class Fields> void SCBSlabText::archiveFields(Self& self, Fields& fields) {
    fields("textStyle", self.textStyle);
    fields("lines", self.m_lines);
    fields("linesData", asLineDictionaries(self.m_linesData));
    fields("lineSpacingMode", self.lineSpacingMode);
    fields.derived("slabTextContainerWidth", [&] { return self.slabTextContainerWidth(); });
    fields("text", self.m_text);
    fields("textAlignment", asInt32(self.textAlignment));
    fields("boxWidth", self.boxWidth);
    fields("fonts", self.fonts);
    fields("badge", self.badge);
    fields("ribbons", self.ribbons);
    fields("headerOrnamentImageName", checked(self.headerOrnamentImageName, checkedOptionalImageName));
    fields("footerOrnamentImageName", checked(self.footerOrnamentImageName, checkedOptionalImageName));
    fields("separatorImageNames", checked(self.separatorImageNames, checkedImageNames));
    fields("leftRightItems", self.leftRightItems);
    fields("colors", self.colors);
    fields("lineSpacingPercentage", self.lineSpacingPercentage);
    fields("widthBasedLineSpacingPercentage", self.widthBasedLineSpacingPercentage);
    fields("borderPaddingPercentage", self.borderPaddingPercentage);
    fields("borderThicknessPercentage", self.borderThicknessPercentage);
    fields("headerOrnamentImageHeight", self.headerOrnamentImageHeight);
    fields("footerOrnamentImageHeight", self.footerOrnamentImageHeight);
    fields("letterKerningPercentage", self.letterKerningPercentage);
    fields("curvesBorderCorners", self.curvesBorderCorners);
    fields("drawsBorderAroundWholeText", self.drawsBorderAroundWholeText);
    fields("showsHeaderOrnament", self.showsHeaderOrnament);
    fields("showsFooterOrnament", self.showsFooterOrnament);
    fields("showsBadge", self.showsBadge);
    fields("useSameFontForAllLines", self.useSameFontForAllLines);
    fields("forcesUppercase", self.forcesUppercase);
    fields("curvesFirstAndLastLines", self.curvesFirstAndLastLines);
    fields("skewsLines", self.skewsLines);
    fields("slantsLines", self.slantsLines);
    fields("randomlyPositionsLetters", self.randomlyPositionsLetters);
    fields("colorsBackground", self.colorsBackground);
    fields("forcesEqualFontSizes", self.forcesEqualFontSizes);
    fields("forcesManualLineBreaks", self.forcesManualLineBreaks);
    fields("headerOrnamentColor", self.m_headerOrnamentColor);
    fields("footerOrnamentColor", self.m_footerOrnamentColor);
    fields("borderColor", self.m_borderColor);
}

void SCBSlabText::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

// Decoding makes no draw and never breaks the text again: the archived lines and line data are the
// instance's.
void SCBSlabText::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
    for (auto& line : m_linesData)
        checkDecodedLine(line, leftRightItems.size(), separatorImageNames.size());
}

void registerTextStyleArchiveClasses() {
    core::ArchiveRegistry::registerClass<SCBSlabText>("SCBSlabText");
    core::ArchiveRegistry::registerClass<SCBSlabTextStyle>("SCBSlabTextStyle");
    core::ArchiveRegistry::registerClass<SCBSlabBadge>("SCBSlabBadge");
    core::ArchiveRegistry::registerClass<SCBSlabRibbon>("SCBSlabRibbon");
    core::ArchiveRegistry::registerClass<SCBSlabLeftRightItem>("SCBSlabLeftRightItem");
    core::ArchiveRegistry::registerClass<ArchivedLineData>("SCBSlabLineData");
}
