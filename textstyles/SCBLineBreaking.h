#pragma once
// Breaking the text of a slab into lines.
//
// Manual: the text's own line feeds are the lines (trimmed, blank ones dropped, no draw).
// Automatic: each paragraph is broken greedily into lines close to a target length (the drawn
// average count plus the paragraph's longest word), and a lone last word is usually (70 draws in
// 100) pulled up onto the paragraph's previous line. Lengths are UTF-16 units.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> createLinesFromTextWithManualLineBreaks(std::string_view text);

// The automatic lines of the whole text; paragraphs are separated by line feeds, blank ones add
// nothing. Makes at most one draw per paragraph, in text order.
std::vector<std::string> createLinesFromText(std::string_view text, std::int64_t averageCharacterCountPerLine,
                                             bool forcesUppercase);

// The automatic lines of one paragraph (a text without line feeds).
std::vector<std::string> linesFromText(std::string_view paragraph, std::int64_t averageCharacterCountPerLine,
                                       bool forcesUppercase);
