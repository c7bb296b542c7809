/*
 * Breaks slab text into lines. createLinesFromText splits the text at line feeds and hands each
 * non-empty paragraph to linesFromText. linesFromText grows a window of words until one more word
 * would pass the target length, then cuts at whichever of the two lengths lies closer. Manual
 * breaking only trims the pieces between line feeds.
 */
#include "textstyles/SCBLineBreaking.h"

#include "textstyles/SCBRandomDraws.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextUtilities.h"

using slabtext::joined;
using slabtext::trimmed;
using slabtext::utf16Length;

std::vector<std::string> createLinesFromTextWithManualLineBreaks(std::string_view text) {
    std::vector<std::string> lines;
    for (const auto& piece : slabtext::split(text, "\n")) {
        auto line = trimmed(piece);
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> createLinesFromText(std::string_view text, std::int64_t averageCharacterCountPerLine,
                                             bool forcesUppercase) {
    std::vector<std::string> lines;
    for (const auto& paragraph : slabtext::split(text, "\n")) {
        if (paragraph.empty()) continue;
        auto paragraphLines = linesFromText(paragraph, averageCharacterCountPerLine, forcesUppercase);
        lines.insert(lines.end(), paragraphLines.begin(), paragraphLines.end());
    }
    return lines;
}

std::vector<std::string> linesFromText(std::string_view paragraphText,
                                       std::int64_t averageCharacterCountPerLine, bool forcesUppercase) {
    const std::string paragraph =
        forcesUppercase ? slabtext::uppercased(paragraphText) : std::string(paragraphText);
    const auto words = slabtext::split(paragraph, " ");
    const auto longest = getLongestSubString(paragraph);
    // With no longest substring the target is the average count alone.
    const auto target =
        averageCharacterCountPerLine + static_cast<std::int64_t>(longest ? utf16Length(*longest) : 0);
    const std::size_t count = words.size();

    std::vector<std::string> lines;
    std::size_t e = 0;
    std::size_t n = 1;
    while (e < count) {
        if (e + n < count) {
            const auto f = joined(words, e, e + n, " ");
            const auto g = joined(words, e, e + n + 1, " ");
            const auto lengthF = static_cast<std::int64_t>(utf16Length(f));
            const auto lengthG = static_cast<std::int64_t>(utf16Length(g));
            // Example with target 10 and the words "ab cdefg hij": at n=1, "ab" (2) and "ab cdefg"
            // (8) both fit, so n grows. At n=2, "ab cdefg" (8) fits and "ab cdefg hij" (12) does
            // not. Since 12-10 is not below 10-8, f is kept and e moves to 2.
            if (lengthF <= target && target < lengthG) {
                // A tie keeps the shorter line f.
                const bool takeG = lengthG - target < target - lengthF;
                auto line = trimmed(takeG ? g : f);
                if (!line.empty()) lines.push_back(std::move(line));
                // A window that trims to nothing (a run of spaces) is passed over like a line, so
                // the walk always moves on.
                e += takeG ? n + 1 : n;
                n = 1;
            } else {
                // If f already passes the target, the window keeps growing to the end and the
                // whole rest becomes one line.
                ++n;
            }
        } else {
            const auto rest = trimmed(joined(words, e, count, " "));
            if (!rest.empty()) {
                if (slabtext::split(rest, " ").size() == 1) {
                    // The draw is made before checking whether there is a previous line, so a
                    // lone-word paragraph still uses one draw. Draws 0 to 69 are the 70 in 100
                    // that pull the word up.
                    const std::uint32_t draw = slabdraw::below(100);
                    if (draw <= 69 && !lines.empty()) {
                        lines.back() = lines.back() + " " + rest;
                    } else {
                        lines.push_back(rest);
                    }
                } else {
                    lines.push_back(rest);
                }
            }
            break;
        }
    }
    return lines;
}
