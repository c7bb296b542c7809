#pragma once
// One drawn instance of a text style for a text, a box width and colours. Making it draws every
// per-instance value of the style from the process's random source, breaks the text into lines and
// builds one SCBSlabLineData per line (font, case, substitutions, colour, decorations, fitted size).
// The instance draws nothing on screen: the element view does, from these values. A reopened
// (decoded) instance keeps its archived values and is never drawn or broken again.
//
// Archived under 40 keys; the chances, the average count and the thumbnail are not archived. Names
// of pictures read from an archive are kept only when they are names of the bundled decoration
// pictures, since they become file look-ups.

#include "platform/core/Archivable.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "textstyles/SCBSlabLineData.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SCBSlabText : public core::Archivable {
public:
    // A plain instance: every value 0, false or empty (decoding starts from this).
    SCBSlabText() = default;
    SCBSlabText(SCBSlabTextStylePtr style, std::string text, double boxWidth, std::vector<gfx::Color> colors,
                bool forcesManualLineBreaks);

    std::string archiveClassName() const override { return "SCBSlabText"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

    // Stores the text, breaks it into lines (manually or automatically) and rebuilds the line data.
    void setText(std::string text);
    const std::string& text() const { return m_text; }

    // The width the lines are fitted to, recomputed from the stored percentages on every read.
    double slabTextContainerWidth() const;

    const std::vector<std::string>& lines() const { return m_lines; }
    const std::vector<SCBSlabLineData>& linesData() const { return m_linesData; }
    const std::optional<gfx::Color>& headerOrnamentColor() const { return m_headerOrnamentColor; }
    const std::optional<gfx::Color>& footerOrnamentColor() const { return m_footerOrnamentColor; }
    const std::optional<gfx::Color>& borderColor() const { return m_borderColor; }

    // Rebuilds the line data from `lines` and the drawn values (setText calls it).
    void setupLinesData();
    // Keeps the fonts the block of line `line` drew for its phrases (SCBSlabLineData::phraseFonts).
    void keepPhraseFonts(std::size_t line, std::vector<std::string> postScriptNames);

    // Per-line helpers, public for the element view and tests.
    static bool checkIfFontWithName(const std::string& postScriptName, char32_t character);
    static std::vector<std::string> arrayWith3PhrasesFromText(const std::string& text);
    static std::vector<std::string> arrayWith2PhrasesFromText(const std::string& text);
    static bool blockedTextEligibilityOfPhrases(const std::vector<std::string>& phrases,
                                                std::int32_t minWordLength, std::int32_t maxWordLength);
    // The line with every table character the font lacks replaced by its plain form.
    static std::string substitutingMissingCharacters(const std::string& line,
                                                     const std::string& postScriptName);

    // Not archived: 0 in a reopened instance.
    double chanceToPutSeparatorLines = 0;
    double chanceToPutLeftRightLineItems = 0;
    double chanceToPlaceRibbonsBehindLines = 0;
    std::int64_t averageCharacterCountPerLine = 0;

    SCBSlabTextStylePtr textStyle;
    std::int32_t lineSpacingMode = 0;
    std::int64_t textAlignment = 0; // 0 left, 1 centre, 2 right
    double boxWidth = 0;
    std::vector<SCBConstFontPtr> fonts;
    SCBSlabBadgePtr badge; // the element shows a badge exactly when this is set
    std::vector<SCBSlabRibbonPtr> ribbons;
    std::optional<std::string> headerOrnamentImageName;
    std::optional<std::string> footerOrnamentImageName;
    std::vector<std::string> separatorImageNames;
    std::vector<SCBSlabLeftRightItemPtr> leftRightItems;
    std::vector<gfx::Color> colors;
    double lineSpacingPercentage = 0;
    double widthBasedLineSpacingPercentage = 0;
    double borderPaddingPercentage = 0;
    double borderThicknessPercentage = 0;
    double headerOrnamentImageHeight = 0; // fraction of the box width
    double footerOrnamentImageHeight = 0;
    double letterKerningPercentage = 0; // fraction of the font size
    bool drawsBorderAroundWholeText = false;
    bool showsHeaderOrnament = false;
    bool showsFooterOrnament = false;
    bool showsBadge = false; // archived, but `badge` decides
    bool curvesBorderCorners = false;
    bool useSameFontForAllLines = false;
    bool forcesUppercase = false;
    bool curvesFirstAndLastLines = false;
    bool skewsLines = false;
    bool slantsLines = false;
    bool randomlyPositionsLetters = false;
    bool colorsBackground = false;
    bool forcesEqualFontSizes = false;
    bool forcesManualLineBreaks = false;
    // The thumbnail of the rendered element, set by the editor; not archived.
    std::shared_ptr<gfx::Image> snapshotImage;

private:
    std::string m_text;
    std::vector<std::string> m_lines;
    std::vector<SCBSlabLineData> m_linesData;
    std::optional<gfx::Color> m_headerOrnamentColor;
    std::optional<gfx::Color> m_footerOrnamentColor;
    std::optional<gfx::Color> m_borderColor;
};
