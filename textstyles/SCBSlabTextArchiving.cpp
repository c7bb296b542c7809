// Keyed archives of the text-style engine: the decoration records by value, a style by its name,
// an instance under its 40 keys and each line's data under the keys of its dictionary.

#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

// A picture name read from an archive: kept only when it names a bundled decoration picture.
std::string checkedImageName(const std::string& name) {
    return SCBTextStylesManager::isDecorationImageName(name) ? name : std::string();
}

std::optional<std::string> checkedImageName(const std::optional<std::string>& name) {
    if (!name || !SCBTextStylesManager::isDecorationImageName(*name)) return std::nullopt;
    return name;
}

core::ArchiveColor archiveColor(const gfx::Color& c) {
    return {c.red, c.green, c.blue, c.alpha};
}
gfx::Color color(const core::ArchiveColor& c) {
    return {c.red, c.green, c.blue, c.alpha};
}

std::optional<gfx::Color> decodeOptionalColor(const core::KeyedUnarchiver& unarchiver, std::string_view key) {
    if (auto c = unarchiver.decodeColor(key)) return color(*c);
    return std::nullopt;
}

void encodeStrings(core::KeyedArchiver& archiver, const std::vector<std::string>& strings,
                   std::string_view key) {
    core::Value::Array array(strings.begin(), strings.end());
    archiver.encodeValue(core::Value(std::move(array)), key);
}

// Strings of a list; entries of another kind are left out. No value when the key is absent.
std::optional<std::vector<std::string>> decodeStrings(const core::KeyedUnarchiver& unarchiver,
                                                      std::string_view key) {
    const core::Value value = unarchiver.decodeValue(key);
    const auto* array = value.array();
    if (!array) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& entry : *array)
        if (const auto* s = entry.string()) strings.push_back(*s);
    return strings;
}

template <typename T>
std::vector<std::shared_ptr<const T>> constArray(std::vector<std::shared_ptr<T>> objects) {
    return {objects.begin(), objects.end()};
}

// The data of one line as an archived object whose keys are the keys of the line's dictionary;
// only the keys the line has are written.
class ArchivedLineData final : public core::Archivable {
public:
    ArchivedLineData() = default;
    explicit ArchivedLineData(SCBSlabLineData line)
        : line(std::move(line)) {}

    std::string archiveClassName() const override { return "SCBSlabLineData"; }

    void encode(core::KeyedArchiver& archiver) const override {
        archiver.encodeInt32(line.index, "index");
        archiver.encodeString(line.text, "text");
        archiver.encodeObject(line.font, "font");
        if (line.color) archiver.encodeColor(archiveColor(*line.color), "color");
        archiver.encodeInt64(line.placesLeftRightItems ? 1 : 0, "placesLeftRightItems");
        archiver.encodeInt64(line.leftRightItemIndex, "leftRightItemIndex");
        archiver.encodeInt64(line.placesSeparatorLine ? 1 : 0, "placesSeparatorLine");
        archiver.encodeInt64(line.separatorLineIndex, "separatorLineIndex");
        if (line.ribbon) archiver.encodeObject(line.ribbon, "ribbon");
        if (line.phrases) encodeStrings(archiver, *line.phrases, "phrases");
        if (line.twoLinesOnLeft) archiver.encodeInt64(*line.twoLinesOnLeft, "twoLinesOnLeft");
        if (line.multilineBlockedText) archiver.encodeBool(true, "multilineBlockedText");
        if (line.multilineOrnamentedText) archiver.encodeBool(true, "multilineOrnamentedText");
        if (line.ornamentOnLeftSide) archiver.encodeInt64(*line.ornamentOnLeftSide, "ornamentOnLeftSide");
        if (line.blockedLineOrnamentImageName)
            archiver.encodeString(*line.blockedLineOrnamentImageName, "blockedLineOrnamentImageName");
        if (line.skewingAngle) archiver.encodeFloat(*line.skewingAngle, "skewingAngle");
        if (line.letterRotationAngles) {
            core::Value::Array angles(line.letterRotationAngles->begin(), line.letterRotationAngles->end());
            archiver.encodeValue(core::Value(std::move(angles)), "letterRotationAngles");
        }
        archiver.encodeFloat(line.fontSize, "fontSize");
        archiver.encodeDouble(line.lineWidth, "lineWidth");
        archiver.encodeDouble(line.lineHeight, "lineHeight");
    }

    void decode(core::KeyedUnarchiver& unarchiver) override {
        auto index32 = [&](std::string_view key) {
            const auto value = unarchiver.decodeInt64(key);
            return value >= 0 && value <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(value) : 0u;
        };
        line.index = unarchiver.decodeInt32("index");
        line.text = unarchiver.decodeString("text");
        line.font = unarchiver.decodeObjectOfClass<SCBFont>("font");
        line.color = decodeOptionalColor(unarchiver, "color");
        line.placesLeftRightItems = unarchiver.decodeInt64("placesLeftRightItems") != 0;
        line.leftRightItemIndex = index32("leftRightItemIndex");
        line.placesSeparatorLine = unarchiver.decodeInt64("placesSeparatorLine") != 0;
        line.separatorLineIndex = index32("separatorLineIndex");
        line.ribbon = unarchiver.decodeObjectOfClass<SCBSlabRibbon>("ribbon");
        line.phrases = decodeStrings(unarchiver, "phrases");
        if (unarchiver.containsKey("twoLinesOnLeft"))
            line.twoLinesOnLeft = index32("twoLinesOnLeft") ? 1u : 0u;
        line.multilineBlockedText = unarchiver.decodeBool("multilineBlockedText");
        line.multilineOrnamentedText = unarchiver.decodeBool("multilineOrnamentedText");
        if (unarchiver.containsKey("ornamentOnLeftSide"))
            line.ornamentOnLeftSide = index32("ornamentOnLeftSide") ? 1u : 0u;
        line.blockedLineOrnamentImageName =
            checkedImageName(unarchiver.decodeStringIfPresent("blockedLineOrnamentImageName"));
        if (unarchiver.containsKey("skewingAngle"))
            line.skewingAngle = unarchiver.decodeFloat("skewingAngle");
        if (const auto angles = unarchiver.decodeValue("letterRotationAngles"); angles.array()) {
            std::vector<double> values;
            for (const auto& angle : *angles.array())
                values.push_back(angle.doubleOr(0));
            line.letterRotationAngles = std::move(values);
        }
        line.fontSize = unarchiver.decodeFloat("fontSize");
        line.lineWidth = unarchiver.decodeDouble("lineWidth");
        line.lineHeight = unarchiver.decodeDouble("lineHeight");
        // A blocked line needs three phrases and an ornamented one two: a damaged archive with
        // fewer makes it an ordinary line rather than one the block view cannot build.
        const std::size_t phraseCount = line.phrases ? line.phrases->size() : 0;
        if (line.multilineBlockedText && phraseCount != 3) line.multilineBlockedText = false;
        if (line.multilineOrnamentedText && phraseCount != 2) line.multilineOrnamentedText = false;
    }

    SCBSlabLineData line;
};

} // namespace

void SCBSlabBadge::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(imageName, "imageName");
    archiver.encodeBool(emptyCircle, "emptyCircle");
    archiver.encodeFloat(static_cast<float>(textAreaScale), "textAreaScale");
}

void SCBSlabBadge::decode(core::KeyedUnarchiver& unarchiver) {
    imageName = checkedImageName(unarchiver.decodeString("imageName"));
    emptyCircle = unarchiver.decodeBool("emptyCircle");
    textAreaScale = unarchiver.decodeFloat("textAreaScale");
}

void SCBSlabRibbon::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(imageName, "imageName");
    archiver.encodeFloat(static_cast<float>(multiplier), "multiplier");
}

void SCBSlabRibbon::decode(core::KeyedUnarchiver& unarchiver) {
    imageName = checkedImageName(unarchiver.decodeString("imageName"));
    multiplier = unarchiver.decodeFloat("multiplier");
}

void SCBSlabLeftRightItem::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(imageName, "imageName");
    archiver.encodeInt32(static_cast<std::int32_t>(contentMode), "contentMode");
}

void SCBSlabLeftRightItem::decode(core::KeyedUnarchiver& unarchiver) {
    imageName = checkedImageName(unarchiver.decodeString("imageName"));
    contentMode = unarchiver.decodeInt32("contentMode");
}

void SCBSlabTextStyle::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(name, "name");
}

void SCBSlabTextStyle::decode(core::KeyedUnarchiver& unarchiver) {
    name = unarchiver.decodeString("name");
}

void SCBSlabText::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeObject(textStyle, "textStyle");
    encodeStrings(archiver, m_lines, "lines");
    std::vector<std::shared_ptr<ArchivedLineData>> lines;
    for (const auto& line : m_linesData)
        lines.push_back(std::make_shared<ArchivedLineData>(line));
    archiver.encodeArray(lines, "linesData");
    archiver.encodeInt32(lineSpacingMode, "lineSpacingMode");
    archiver.encodeFloat(static_cast<float>(slabTextContainerWidth()), "slabTextContainerWidth");
    archiver.encodeString(m_text, "text");
    archiver.encodeInt32(static_cast<std::int32_t>(textAlignment), "textAlignment");
    archiver.encodeFloat(static_cast<float>(boxWidth), "boxWidth");
    archiver.encodeArray(fonts, "fonts");
    archiver.encodeObject(badge, "badge");
    archiver.encodeArray(ribbons, "ribbons");
    if (headerOrnamentImageName) archiver.encodeString(*headerOrnamentImageName, "headerOrnamentImageName");
    if (footerOrnamentImageName) archiver.encodeString(*footerOrnamentImageName, "footerOrnamentImageName");
    encodeStrings(archiver, separatorImageNames, "separatorImageNames");
    archiver.encodeArray(leftRightItems, "leftRightItems");
    std::vector<core::ArchiveColor> archivedColors;
    for (const auto& c : colors)
        archivedColors.push_back(archiveColor(c));
    archiver.encodeColors(archivedColors, "colors");
    archiver.encodeFloat(static_cast<float>(lineSpacingPercentage), "lineSpacingPercentage");
    archiver.encodeFloat(static_cast<float>(widthBasedLineSpacingPercentage),
                         "widthBasedLineSpacingPercentage");
    archiver.encodeFloat(static_cast<float>(borderPaddingPercentage), "borderPaddingPercentage");
    archiver.encodeFloat(static_cast<float>(borderThicknessPercentage), "borderThicknessPercentage");
    archiver.encodeFloat(static_cast<float>(headerOrnamentImageHeight), "headerOrnamentImageHeight");
    archiver.encodeFloat(static_cast<float>(footerOrnamentImageHeight), "footerOrnamentImageHeight");
    archiver.encodeFloat(static_cast<float>(letterKerningPercentage), "letterKerningPercentage");
    archiver.encodeBool(curvesBorderCorners, "curvesBorderCorners");
    archiver.encodeBool(drawsBorderAroundWholeText, "drawsBorderAroundWholeText");
    archiver.encodeBool(showsHeaderOrnament, "showsHeaderOrnament");
    archiver.encodeBool(showsFooterOrnament, "showsFooterOrnament");
    archiver.encodeBool(showsBadge, "showsBadge");
    archiver.encodeBool(useSameFontForAllLines, "useSameFontForAllLines");
    archiver.encodeBool(forcesUppercase, "forcesUppercase");
    archiver.encodeBool(curvesFirstAndLastLines, "curvesFirstAndLastLines");
    archiver.encodeBool(skewsLines, "skewsLines");
    archiver.encodeBool(slantsLines, "slantsLines");
    archiver.encodeBool(randomlyPositionsLetters, "randomlyPositionsLetters");
    archiver.encodeBool(colorsBackground, "colorsBackground");
    archiver.encodeBool(forcesEqualFontSizes, "forcesEqualFontSizes");
    archiver.encodeBool(forcesManualLineBreaks, "forcesManualLineBreaks");
    if (m_headerOrnamentColor)
        archiver.encodeColor(archiveColor(*m_headerOrnamentColor), "headerOrnamentColor");
    if (m_footerOrnamentColor)
        archiver.encodeColor(archiveColor(*m_footerOrnamentColor), "footerOrnamentColor");
    if (m_borderColor) archiver.encodeColor(archiveColor(*m_borderColor), "borderColor");
}

void SCBSlabText::decode(core::KeyedUnarchiver& unarchiver) {
    // Decoding makes no draw and never breaks the text again: the archived lines and line data are
    // the instance's.
    textStyle = unarchiver.decodeObjectOfClass<SCBSlabTextStyle>("textStyle");
    m_lines = decodeStrings(unarchiver, "lines").value_or(std::vector<std::string>{});
    m_linesData.clear();
    for (const auto& line : unarchiver.decodeArrayOfClass<ArchivedLineData>("linesData"))
        m_linesData.push_back(line->line);
    lineSpacingMode = unarchiver.decodeInt32("lineSpacingMode");
    m_text = unarchiver.decodeString("text");
    textAlignment = unarchiver.decodeInt32("textAlignment");
    boxWidth = unarchiver.decodeFloat("boxWidth");
    fonts = unarchiver.decodeArrayOfClass<SCBFont>("fonts");
    badge = unarchiver.decodeObjectOfClass<SCBSlabBadge>("badge");
    ribbons = constArray(unarchiver.decodeArrayOfClass<SCBSlabRibbon>("ribbons"));
    headerOrnamentImageName = checkedImageName(unarchiver.decodeStringIfPresent("headerOrnamentImageName"));
    footerOrnamentImageName = checkedImageName(unarchiver.decodeStringIfPresent("footerOrnamentImageName"));
    separatorImageNames.clear();
    // A rejected name stays in its place as an empty name, so the lines' separator indexes still
    // point at the same entries.
    for (const auto& name :
         decodeStrings(unarchiver, "separatorImageNames").value_or(std::vector<std::string>{}))
        separatorImageNames.push_back(checkedImageName(name));
    leftRightItems = constArray(unarchiver.decodeArrayOfClass<SCBSlabLeftRightItem>("leftRightItems"));
    colors.clear();
    for (const auto& c : unarchiver.decodeColors("colors"))
        colors.push_back(color(c));
    lineSpacingPercentage = unarchiver.decodeFloat("lineSpacingPercentage");
    widthBasedLineSpacingPercentage = unarchiver.decodeFloat("widthBasedLineSpacingPercentage");
    borderPaddingPercentage = unarchiver.decodeFloat("borderPaddingPercentage");
    borderThicknessPercentage = unarchiver.decodeFloat("borderThicknessPercentage");
    headerOrnamentImageHeight = unarchiver.decodeFloat("headerOrnamentImageHeight");
    footerOrnamentImageHeight = unarchiver.decodeFloat("footerOrnamentImageHeight");
    letterKerningPercentage = unarchiver.decodeFloat("letterKerningPercentage");
    curvesBorderCorners = unarchiver.decodeBool("curvesBorderCorners");
    drawsBorderAroundWholeText = unarchiver.decodeBool("drawsBorderAroundWholeText");
    showsHeaderOrnament = unarchiver.decodeBool("showsHeaderOrnament");
    showsFooterOrnament = unarchiver.decodeBool("showsFooterOrnament");
    showsBadge = unarchiver.decodeBool("showsBadge");
    useSameFontForAllLines = unarchiver.decodeBool("useSameFontForAllLines");
    forcesUppercase = unarchiver.decodeBool("forcesUppercase");
    curvesFirstAndLastLines = unarchiver.decodeBool("curvesFirstAndLastLines");
    skewsLines = unarchiver.decodeBool("skewsLines");
    slantsLines = unarchiver.decodeBool("slantsLines");
    randomlyPositionsLetters = unarchiver.decodeBool("randomlyPositionsLetters");
    colorsBackground = unarchiver.decodeBool("colorsBackground");
    forcesEqualFontSizes = unarchiver.decodeBool("forcesEqualFontSizes");
    forcesManualLineBreaks = unarchiver.decodeBool("forcesManualLineBreaks");
    m_headerOrnamentColor = decodeOptionalColor(unarchiver, "headerOrnamentColor");
    m_footerOrnamentColor = decodeOptionalColor(unarchiver, "footerOrnamentColor");
    m_borderColor = decodeOptionalColor(unarchiver, "borderColor");
}

void registerTextStyleArchiveClasses() {
    core::ArchiveRegistry::registerClass<SCBSlabText>("SCBSlabText");
    core::ArchiveRegistry::registerClass<SCBSlabTextStyle>("SCBSlabTextStyle");
    core::ArchiveRegistry::registerClass<SCBSlabBadge>("SCBSlabBadge");
    core::ArchiveRegistry::registerClass<SCBSlabRibbon>("SCBSlabRibbon");
    core::ArchiveRegistry::registerClass<SCBSlabLeftRightItem>("SCBSlabLeftRightItem");
    core::ArchiveRegistry::registerClass<ArchivedLineData>("SCBSlabLineData");
}
