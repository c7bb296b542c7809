#include "textstyles/SCBTextUtilities.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace slabtext {

namespace {

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool isTrimmed(UChar32 c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    if (c == 0x85) return true;
    const auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

} // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t length = 0;
    int32_t i = 0;
    const auto size = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < size) {
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        length += (c > 0xFFFF) ? 2 : 1; // a malformed byte counts as one replacement unit
    }
    return length;
}

std::string uppercased(std::string_view text) { return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot())); }

std::string lowercased(std::string_view text) { return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot())); }

std::string trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < size) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, size, c);
        if (!isTrimmed(c)) break;
        start = next;
    }
    int32_t end = size;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (!isTrimmed(c)) break;
        end = previous;
    }
    return std::string(text.substr(start, end - start));
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string joined(const std::vector<std::string>& pieces, std::size_t first, std::size_t end, std::string_view separator) {
    std::string out;
    for (std::size_t i = first; i < end && i < pieces.size(); ++i) {
        if (i > first) out += separator;
        out += pieces[i];
    }
    return out;
}

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(from, start);
        if (found == std::string_view::npos) break;
        out.append(text.substr(start, found - start));
        out.append(to);
        start = found + from.size();
    }
    out.append(text.substr(start));
    return out;
}

} // namespace slabtext
