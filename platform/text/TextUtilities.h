#pragma once
// Text as the application counts it: UTF-16 code units (lengths, indices, limits), ICU case
// mapping in the root locale (full mapping: "ß" upper-cases to "SS"), and the small splitting and
// trimming helpers the text-style engine uses.

#include <unicode/utf16.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace txt {

// Ill-formed input becomes U+FFFD, one per bad sequence.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// The length in UTF-16 code units of UTF-8 text.
size_t utf16Length(std::string_view utf8);

// The text in Unicode normalisation form C (composed: "e" followed by a combining acute accent
// becomes "é"), so that texts typed either way compare equal.
std::string normalizedNFC(std::string_view utf8);

std::u16string uppercase(std::u16string_view text);
std::u16string lowercase(std::u16string_view text);

// The parts between single U+0020 spaces, empty parts kept ("a  b" gives "a", "", "b"); an empty
// text gives one empty part.
std::vector<std::u16string> splitOnSpaces(std::u16string_view text);

// Where the grapheme clusters (what a reader sees as one character: a letter with its combining
// marks, an emoji with its modifiers, a surrogate pair) begin, in code units, followed by the
// length: "ab" gives 0, 1, 2; an empty text gives 0.
std::vector<size_t> graphemeBoundaries(std::u16string_view text);

// Without leading and trailing white space: Unicode Zs, Zl and Zp, U+0009...U+000D and U+0085.
std::u16string trimWhitespace(std::u16string_view text);
bool isWhitespace(char32_t c);

// Calls f(codePoint, index, length) for each code point, index and length in code units; a lone
// surrogate is passed as itself.
template <typename F> void forEachCodePoint(std::u16string_view text, F&& f) {
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        f(static_cast<char32_t>(c), start, i - start);
    }
}

} // namespace txt
