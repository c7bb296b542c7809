/*
 * Turns a text style and a text into one drawn instance. The constructor draws each per-instance
 * value from the style, or from a default style when none is given. It then calls setText, which
 * breaks the text into lines and calls setupLinesData. That builds one line-data entry per line:
 * font, case, substituted characters, colour, decorations and fitted size. Sizes are fitted in two
 * passes: the first records each font's smallest fit, and the second sets every line's size,
 * either that minimum or its own fit, and measures its ink.
 */
#include "textstyles/SCBSlabText.h"

#include "textstyles/SCBLineBreaking.h"
#include "textstyles/SCBRandomDraws.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextUtilities.h"

#include <algorithm>
#include <map>
#include <unicode/utf8.h>

using slabdraw::below;
using slabdraw::chance;

namespace {

// Characters replaced when a line's font has no glyph for them, with their plain forms.
struct Substitution {
    char32_t character;
    const char* replacement;
};
constexpr Substitution kSubstitutions[] = {
    {U'à', "a"}, {U'â', "a"}, {U'ä', "a"}, {U'á', "a"},  {U'ã', "a"},  {U'å', "a"},  {U'ā', "a"},
    {U'À', "A"}, {U'Â', "A"}, {U'Ä', "A"}, {U'Á', "A"},  {U'æ', "ae"}, {U'Æ', "AE"}, {U'ç', "c"},
    {U'ć', "c"}, {U'č', "c"}, {U'Ç', "C"}, {U'è', "e"},  {U'é', "e"},  {U'ê', "e"},  {U'ë', "e"},
    {U'ē', "e"}, {U'ė', "e"}, {U'ę', "e"}, {U'È', "E"},  {U'É', "E"},  {U'Ê', "E"},  {U'Ë', "E"},
    {U'ğ', "g"}, {U'Ğ', "G"}, {U'î', "i"}, {U'ï', "i"},  {U'í', "i"},  {U'ı', "i"},  {U'ī', "i"},
    {U'ì', "i"}, {U'Î', "I"}, {U'Ï', "I"}, {U'Í', "I"},  {U'İ', "I"},  {U'ñ', "n"},  {U'ń', "n"},
    {U'Ñ', "N"}, {U'ô', "o"}, {U'ó', "o"}, {U'ö', "o"},  {U'ò', "o"},  {U'ø', "o"},  {U'ō', "o"},
    {U'õ', "o"}, {U'Ô', "O"}, {U'Ó', "O"}, {U'Ö', "O"},  {U'œ', "oe"}, {U'Œ', "OE"}, {U'ş', "s"},
    {U'ś', "s"}, {U'š', "s"}, {U'Ş', "S"}, {U'ß', "Ss"}, {U'ù', "u"},  {U'û', "u"},  {U'ü', "u"},
    {U'ú', "u"}, {U'ū', "u"}, {U'Ù', "U"}, {U'Û', "U"},  {U'Ü', "U"},  {U'Ú', "U"},  {U'ÿ', "y"},
    {U'ž', "z"}, {U'ż', "z"}, {U'ź', "z"}, {U'¿', "?"},  {U'¡', "!"},
};
// Pins the table at 75 entries, so adding or dropping an entry fails to compile until the count is
// updated.
static_assert(std::size(kSubstitutions) == 75);

// Encodes one code point as up to four UTF-8 bytes with ICU's U8_APPEND; a value it cannot encode
// yields an empty string.
std::string utf8(char32_t c) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
    return std::string(buffer, error ? 0 : length);
}

// For example, a location of 10 and a draw of 3 give 13.0.
double rangeValueUnsigned(const SCBRange& range) {
    // Formed as an unsigned 32-bit sum, then kept as a real.
    const auto sum = static_cast<std::uint32_t>(range.location) + slabdraw::rangeDraw(range.length);
    return static_cast<double>(sum);
}

} // namespace

SCBSlabText::SCBSlabText(SCBSlabTextStylePtr style, std::string text, double boxWidth_,
                         std::vector<gfx::Color> colors_, bool forcesManualLineBreaks_)
    : textStyle(std::move(style))
    , boxWidth(boxWidth_)
    , colors(std::move(colors_))
    , forcesManualLineBreaks(forcesManualLineBreaks_) {
    // A null style reads as a default-constructed one, so every value below is still drawn without
    // dereferencing null.
    static const SCBSlabTextStyle kEmptyStyle;
    const SCBSlabTextStyle& s = textStyle ? *textStyle : kEmptyStyle;

    fonts = s.fonts;
    ribbons = s.ribbons;
    headerOrnamentImageName = slabdraw::pick(s.headerOrnamentImages);
    footerOrnamentImageName = slabdraw::pick(s.footerOrnamentImages);
    separatorImageNames = s.separatorImageNames;
    leftRightItems = s.leftRightItems;
    lineSpacingPercentage = rangeValueUnsigned(s.lineSpacingPercentageRange);
    widthBasedLineSpacingPercentage = s.widthBasedLineSpacingPercentage;
    borderPaddingPercentage = rangeValueUnsigned(s.borderPaddingPercentageRange);
    borderThicknessPercentage = rangeValueUnsigned(s.borderThicknessPercentageRange);
    chanceToPutLeftRightLineItems = s.chanceToPutLeftRightLineItems;
    chanceToPutSeparatorLines = s.chanceToPutSeparatorLines;
    drawsBorderAroundWholeText = chance(s.chanceToDrawBorderAroundWholeText);
    showsHeaderOrnament = chance(s.chanceToShowHeaderOrnaments);
    showsFooterOrnament = chance(s.chanceToShowFooterOrnaments);
    chanceToPlaceRibbonsBehindLines = s.chanceToPlaceRibbonsBehindLines;
    showsBadge = chance(s.chanceToShowBadge);
    // Percentages become fractions, e.g. 12 becomes 0.12.
    headerOrnamentImageHeight = s.headerOrnamentImageHeightPercentage / 100;
    footerOrnamentImageHeight = s.footerOrnamentImageHeightPercentage / 100;
    averageCharacterCountPerLine = s.averageCharacterCountPerLineRange.location +
                                   slabdraw::rangeDraw(s.averageCharacterCountPerLineRange.length);
    // Without random alignment the text is always centred (1).
    textAlignment = s.hasRandomTextAlignment ? below(3) : 1;
    // Summed as signed 32-bit values so a negative location gives negative kerning, e.g. -5 plus a
    // draw of 2 gives -3, stored as -0.03.
    const auto kerning =
        static_cast<std::int32_t>(s.letterKerningPercentageRange.location) +
        static_cast<std::int32_t>(slabdraw::rangeDraw(s.letterKerningPercentageRange.length));
    letterKerningPercentage = kerning / 100.0;
    forcesUppercase = s.forcesUppercase;
    skewsLines = chance(s.chanceToSkewLines);
    slantsLines = chance(s.chanceToSlantLines);
    curvesFirstAndLastLines = chance(s.chanceToCurveFirstLine);
    useSameFontForAllLines = s.useSameFontForAllLines;
    curvesBorderCorners = s.borderCornersAreCurved;
    colorsBackground = chance(s.chanceToColorBackground);
    lineSpacingMode = s.lineSpacingMode;
    randomlyPositionsLetters = chance(s.chanceToRandomlyPositionAndRotateLineLetters);
    forcesEqualFontSizes = chance(s.chanceToForceEqualFontSizes);
    // A second draw, separate from the one that set showsBadge, so badge may be set while
    // showsBadge is false, or the reverse.
    if (chance(s.chanceToShowBadge)) {
        if (auto picked = slabdraw::pick(s.badges)) badge = *picked;
    }
    // Each colour is picked separately, so two of them may be the same.
    m_headerOrnamentColor = slabdraw::pick(colors);
    m_footerOrnamentColor = slabdraw::pick(colors);
    m_borderColor = slabdraw::pick(colors);
    // Must come last: breaking and line data read fonts, averageCharacterCountPerLine,
    // forcesUppercase and the percentages set above.
    setText(std::move(text));
}

void SCBSlabText::setText(std::string text) {
    m_text = std::move(text);
    m_lines = forcesManualLineBreaks
                  ? createLinesFromTextWithManualLineBreaks(m_text)
                  : createLinesFromText(m_text, averageCharacterCountPerLine, forcesUppercase);
    setupLinesData();
}

// Box width minus twice the spacing, padding and thickness, each a percentage of the box width:
// box 400, spacing 5, padding 2, thickness 1 gives 400 - 40 - 24 = 336.
double SCBSlabText::slabTextContainerWidth() const {
    return boxWidth - 2 * (widthBasedLineSpacingPercentage * boxWidth / 100) -
           2 * (borderPaddingPercentage * boxWidth / 100 + borderThicknessPercentage * boxWidth / 100);
}

bool SCBSlabText::checkIfFontWithName(const std::string& postScriptName, char32_t character) {
    return SCBTextMeasurer::shared().fontHasGlyph(postScriptName, character);
}

std::string SCBSlabText::substitutingMissingCharacters(const std::string& line,
                                                       const std::string& postScriptName) {
    std::string text = line;
    for (const auto& substitution : kSubstitutions) {
        const std::string character = utf8(substitution.character);
        if (text.find(character) == std::string::npos) continue; // nothing to replace: skip the look-up
        // Only a glyph the font lacks is replaced; replacements run in table order and may
        // lengthen the text, as "æ" becomes "ae".
        if (!checkIfFontWithName(postScriptName, substitution.character))
            text = slabtext::replacingAll(text, character, substitution.replacement);
    }
    return text;
}

// Splits the words at two drawn points: with 5 words, a = 1 and b = 0 give words 0-1, word 2 and
// words 3-4.
std::vector<std::string> SCBSlabText::arrayWith3PhrasesFromText(const std::string& text) {
    const auto words = slabtext::split(text, " ");
    const std::size_t w = words.size();
    const std::size_t a = below(w >= 2 ? w - 2 : 0);
    const std::size_t b = below(w >= a + 2 ? w - a - 2 : 0);
    return {slabtext::joined(words, 0, a + 1, " "), slabtext::joined(words, a + 1, a + b + 2, " "),
            slabtext::joined(words, a + b + 2, w, " ")};
}

// With 4 words and a = 2, the first phrase is words 0-2 and the second word 3.
std::vector<std::string> SCBSlabText::arrayWith2PhrasesFromText(const std::string& text) {
    const auto words = slabtext::split(text, " ");
    const std::size_t w = words.size();
    const std::size_t a = below(w >= 1 ? w - 1 : 0);
    return {slabtext::joined(words, 0, a + 1, " "), slabtext::joined(words, a + 1, w, " ")};
}

// Each whole phrase is measured in UTF-16 units, e.g. "the big" is 7 and passes 3 to 12; an empty
// list passes.
bool SCBSlabText::blockedTextEligibilityOfPhrases(const std::vector<std::string>& phrases,
                                                  std::int32_t minWordLength, std::int32_t maxWordLength) {
    return std::all_of(phrases.begin(), phrases.end(), [&](const std::string& phrase) {
        const auto length = static_cast<std::int64_t>(slabtext::utf16Length(phrase));
        return length >= minWordLength && length <= maxWordLength;
    });
}

void SCBSlabText::keepPhraseFonts(std::size_t line, std::vector<std::string> postScriptNames) {
    // An index past the line data is ignored.
    if (line < m_linesData.size()) m_linesData[line].phraseFonts = std::move(postScriptNames);
}

void SCBSlabText::setupLinesData() {
    static const SCBSlabTextStyle kEmptyStyle;
    const SCBSlabTextStyle& style = textStyle ? *textStyle : kEmptyStyle;
    const double width = slabTextContainerWidth();

    m_linesData.clear();
    // Each font name starts at 100, so a font's recorded minimum never exceeds 100; fonts without
    // a name share the empty key.
    std::map<std::string, float> minimumSizes;
    for (const auto& font : fonts)
        minimumSizes[font->postScriptName.value_or("")] = 100;
    // Drawn once before the loop, even when each line picks its own font.
    const auto sharedFont = slabdraw::pick(fonts);

    for (std::size_t p = 0; p < m_lines.size(); ++p) {
        const std::string& brokenLine = m_lines[p];
        SCBConstFontPtr font;
        if (useSameFontForAllLines) {
            font = sharedFont.value_or(nullptr);
        } else {
            auto candidates = fonts;
            // With two or more fonts, each line after the first excludes the previous line's font;
            // erase removes every copy of that pointer.
            if (p >= 1 && candidates.size() >= 2) {
                const auto& previous = m_linesData.back().font;
                std::erase(candidates, previous);
                // A list holding the previous font more than once would leave nothing to pick.
                if (candidates.empty()) candidates = fonts;
            }
            font = slabdraw::pick(candidates).value_or(nullptr);
        }

        SCBSlabLineData line;
        std::string text = brokenLine;
        if (font) {
            const std::string name = font->postScriptName.value_or("");
            // When a font sets both flags, upper case wins.
            if (font->alwaysUpperCase)
                text = slabtext::uppercased(text);
            else if (font->alwaysLowerCase)
                text = slabtext::lowercased(text);
            // This first fit measures the cased text before substitution and only feeds the
            // per-font minimum.
            const auto size =
                static_cast<float>(getBestFontSizeWithKerning(text, letterKerningPercentage, name, width));
            auto& minimum = minimumSizes[name];
            minimum = std::min(minimum, size);
            text = substitutingMissingCharacters(text, name);
        }
        // Indexes start at 10: the first line is 10 and the second 11.
        line.index = static_cast<std::int32_t>(p) + 10;
        line.text = text;
        line.font = font;
        line.color = slabdraw::pick(colors);
        line.placesLeftRightItems = chance(chanceToPutLeftRightLineItems);
        line.leftRightItemIndex = below(leftRightItems.size());
        line.placesSeparatorLine = chance(chanceToPutSeparatorLines);
        line.separatorLineIndex = below(separatorImageNames.size());
        // Reads the style's chance, not the copied chanceToPlaceRibbonsBehindLines field.
        if (chance(style.chanceToPlaceRibbonsBehindLines)) {
            if (auto ribbon = slabdraw::pick(ribbons)) line.ribbon = *ribbon;
        }

        // Words are counted in the final line text, while the phrases below are cut from the
        // unmodified broken line.
        const std::size_t wordCount = slabtext::split(line.text, " ").size();
        // Both numbers are drawn for every line, so the later draws do not depend on which branch
        // runs.
        const std::uint32_t r1 = below(100);
        const std::uint32_t r2 = below(100);
        // Passes when the draw is below the chance: a chance of 30 passes on a draw of 29 and
        // fails on 30. The ornamented branch is tried only when this test fails, not when the
        // phrases below are ineligible.
        if (style.chanceToCreateMultilineBlockedText > r1 && wordCount >= 3) {
            auto phrases = arrayWith3PhrasesFromText(brokenLine);
            // Ineligible phrases leave the line ordinary, with no ornamented attempt.
            if (blockedTextEligibilityOfPhrases(phrases, 3, 12)) {
                line.phrases = std::move(phrases);
                line.twoLinesOnLeft = below(2);
                line.multilineBlockedText = true;
            }
        } else if (style.chanceToCreateOrnamentedBlockedText > r2 && wordCount >= 2) {
            auto phrases = arrayWith2PhrasesFromText(brokenLine);
            if (blockedTextEligibilityOfPhrases(phrases, 3, 20)) {
                line.phrases = std::move(phrases);
                line.multilineOrnamentedText = true;
                line.ornamentOnLeftSide = below(2);
                line.blockedLineOrnamentImageName = slabdraw::pick(style.blockedTextOrnamentImages);
            }
        }

        if (skewsLines) {
            // Magnitude 2 plus a draw of below(6), given a random sign.
            const auto magnitude = static_cast<float>(2 + below(6));
            line.skewingAngle = below(2) == 0 ? -magnitude : magnitude;
        }
        if (randomlyPositionsLetters) {
            std::vector<double> angles;
            // One angle per UTF-16 unit of the broken line, so after substitutions such as "æ" to
            // "ae" the count can differ from the final text.
            const std::size_t units = slabtext::utf16Length(brokenLine);
            for (std::size_t i = 0; i < units; ++i) {
                const auto magnitude = static_cast<double>(below(9));
                angles.push_back(below(2) == 0 ? -magnitude : magnitude);
            }
            line.letterRotationAngles = std::move(angles);
        }
        m_linesData.push_back(std::move(line));
    }

    // The second pass sets each font size from the final, substituted text; lines without a font
    // keep their defaults.
    for (auto& line : m_linesData) {
        if (!line.font) continue;
        const std::string name = line.font->postScriptName.value_or("");
        // Equal sizes use the font's first-pass minimum, fitted before substitution; otherwise the
        // final text is fitted again.
        const float size = forcesEqualFontSizes ? minimumSizes[name]
                                                : static_cast<float>(getBestFontSizeWithKerning(
                                                      line.text, letterKerningPercentage, name, width));
        line.fontSize = size;
        // Kerning is passed in points: a fraction of 0.03 at size 40 gives 1.2.
        const auto ink = boundingRectOfText(line.text, name, size, letterKerningPercentage * size);
        line.lineWidth = ink.width;
        line.lineHeight = ink.height;
    }
}
