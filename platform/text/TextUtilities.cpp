/*
 * Thin wrappers over ICU for converting between UTF-8 and UTF-16, case mapping, grapheme
 * boundaries, whitespace and NFC. Every index and length is counted in UTF-16 code units. When ICU
 * fails, grapheme breaking falls back to whole code points and normalisation returns its input
 * unchanged.
 */
#include "platform/text/TextUtilities.h"

#include "platform/text/TextDirection.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>

namespace txt {

std::u16string toUtf16(std::string_view utf8) {
    icu::UnicodeString converted =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The buffer is copied out because `converted` is destroyed on return.
    return std::u16string(converted.getBuffer(), size_t(converted.length()));
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    // The `false` constructor aliases the view read-only instead of copying it before conversion.
    icu::UnicodeString(false, utf16.data(), static_cast<int32_t>(utf16.size())).toUTF8String(out);
    return out;
}

TextDirection paragraphDirection(std::u16string_view text) {
    const UBiDiDirection direction =
        ubidi_getBaseDirection(reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()));
    // A paragraph with no strong character gets a neutral base direction, which maps to
    // LeftToRight, as UBIDI_LTR does.
    return direction == UBIDI_RTL ? TextDirection::RightToLeft : TextDirection::LeftToRight;
}

size_t utf16Length(std::string_view utf8) {
    return toUtf16(utf8).size();
}

std::u16string uppercase(std::u16string_view text) {
    // This constructor copies the text, since toUpper changes it in place; the length may change,
    // as in one "ß" becoming two units "SS".
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    s.toUpper(icu::Locale::getRoot());
    return std::u16string(s.getBuffer(), size_t(s.length()));
}

std::u16string lowercase(std::u16string_view text) {
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    s.toLower(icu::Locale::getRoot());
    return std::u16string(s.getBuffer(), size_t(s.length()));
}

std::vector<size_t> graphemeBoundaries(std::u16string_view text) {
    std::vector<size_t> out{0};
    UErrorCode status = U_ZERO_ERROR;
    // The iterator is created once per thread. Later calls keep a zero status, so a failed
    // creation is caught by the null check.
    static thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!iterator || U_FAILURE(status)) {
        // Without ICU's data: whole code points.
        forEachCodePoint(text, [&](char32_t, size_t index, size_t length) { out.push_back(index + length); });
        return out;
    }
    icu::UnicodeString s(false, text.data(), int32_t(text.size()));
    iterator->setText(s);
    // The character iterator reports the text's end as its last break: "ab" gives 1, then 2, after
    // the initial 0. An empty text yields no break and leaves {0}.
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next())
        out.push_back(size_t(b));
    return out;
}

std::vector<std::u16string> splitOnSpaces(std::u16string_view text) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        // Each space ends a part, so "a " gives "a" followed by an empty part.
        size_t space = text.find(u' ', start);
        if (space == std::u16string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, space - start));
        start = space + 1;
    }
}

bool isWhitespace(char32_t c) {
    // Tab through carriage return and U+0085 count as white space, although their general category
    // is Cc.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    auto type = u_charType(UChar32(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::u16string trimWhitespace(std::u16string_view text) {
    // With all white space or an empty text, `first` stays past `last` and the result is empty.
    size_t first = text.size(), last = 0;
    forEachCodePoint(text, [&](char32_t c, size_t index, size_t length) {
        if (isWhitespace(c)) return;
        first = std::min(first, index);
        last = index + length;
    });
    return first >= last ? std::u16string() : std::u16string(text.substr(first, last - first));
}

std::string normalizedNFC(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // If the NFC instance is missing, the original bytes are returned, not the U+FFFD-substituted
    // conversion.
    if (U_FAILURE(status) || !nfc) return std::string(utf8);
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(utf8);
    std::string out;
    composed.toUTF8String(out);
    return out;
}

} // namespace txt
