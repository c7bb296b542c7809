#pragma once
// String helpers of the text-style engine. Texts are UTF-8 std::strings; lengths are counted in
// UTF-16 code units, which is how the line breaker, the phrase limits and the letter angles count.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace slabtext {

std::size_t utf16Length(std::string_view text);

// The most a text holds: characters other than line breaks, and line breaks. The text entry takes
// no more, and a saved text with more is not opened.
inline constexpr std::size_t kMaximumTextLength = 350;
inline constexpr std::size_t kMaximumLineBreaks = 350;

// A text's line breaks ("\n" and "\r", each one) and its other characters, in UTF-16 code units.
struct TextLength {
    std::size_t characters = 0;
    std::size_t lineBreaks = 0;
};
TextLength textLength(std::string_view text);

// Full case mapping of the root locale (ß upper-cases to SS).
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

// Removes white space and line breaks from both ends: the space separators, U+0009-U+000D and U+0085.
std::string trimmed(std::string_view text);

// Splits on every occurrence of `separator`; runs give empty pieces, as do both ends.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string joined(const std::vector<std::string>& pieces, std::size_t first, std::size_t end,
                   std::string_view separator);

// Every occurrence of `from` in `text` replaced by `to`.
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace slabtext
