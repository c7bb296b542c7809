/*
 * Text helpers for slab styles. Length, case changes and trimming convert UTF-8 to UTF-16 for the
 * platform txt layer and back, while split, join and replace work on the UTF-8 bytes directly.
 */
#include "textstyles/SCBTextUtilities.h"

#include "platform/text/TextUtilities.h"

namespace slabtext {

std::size_t utf16Length(std::string_view text) {
    return txt::utf16Length(text);
}

TextLength textLength(std::string_view text) {
    TextLength length;
    for (char c : text)
        if (c == '\n' || c == '\r') ++length.lineBreaks;
    // Breaks are counted per byte, so "\r\n" counts as two. For example, "ab\r\nc" has 5 UTF-16
    // units and 2 breaks, giving 3 characters.
    length.characters = utf16Length(text) - length.lineBreaks;
    return length;
}

std::string uppercased(std::string_view text) {
    return txt::toUtf8(txt::uppercase(txt::toUtf16(text)));
}

std::string lowercased(std::string_view text) {
    return txt::toUtf8(txt::lowercase(txt::toUtf16(text)));
}

std::string trimmed(std::string_view text) {
    return txt::toUtf8(txt::trimWhitespace(txt::toUtf16(text)));
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        // Adjacent or trailing separators give empty pieces: "a,,b" split on "," gives "a", "",
        // "b", and text without the separator gives one piece.
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string joined(const std::vector<std::string>& pieces, std::size_t first, std::size_t end,
                   std::string_view separator) {
    std::string out;
    // An end past pieces.size() is clamped, and first >= end returns an empty string.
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
        // Search resumes after each match, so replaced text is never rescanned: "aaa" with "aa"
        // replaced by "b" gives "ba".
        start = found + from.size();
    }
    out.append(text.substr(start));
    return out;
}

} // namespace slabtext
