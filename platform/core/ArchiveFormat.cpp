/*
 * Writes and strictly reads the archive's brace-wrapped pair and rectangle texts, and escapes
 * caller keys that begin with "$". A Cursor consumes the text from the front, skipping spaces
 * before each token; parsePair and parseRect chain its readers and accept the text only when every
 * token matched and nothing but spaces is left.
 */
#include "platform/core/ArchiveFormat.h"

#include <charconv>
#include <cmath>

namespace core::detail {

std::string escapedKey(std::string_view key) {
    // Example: "$class" becomes "$$class" and "$$x" becomes "$$$x", while keys without a leading
    // "$" are unchanged, so distinct keys stay distinct.
    if (!key.empty() && key.front() == '$') return "$" + std::string(key);
    return std::string(key);
}

namespace {

std::string number(double value) {
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back to the same double, so 0.5
    // is written as "0.5".
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// A small cursor over the text; every reader returns false on the first thing out of place.
struct Cursor {
    std::string_view text;

    void skipSpaces() {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
    bool expect(char c) {
        skipSpaces();
        if (text.empty() || text.front() != c) return false;
        text.remove_prefix(1);
        return true;
    }
    bool readNumber(double& value) {
        skipSpaces();
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars accepts "inf" and "nan", so the finiteness check is what refuses them.
        if (error != std::errc() || !std::isfinite(value)) return false;
        text.remove_prefix(std::size_t(end - text.data()));
        return true;
    }
    bool readPair(ArchivePoint& pair) {
        return expect('{') && readNumber(pair.x) && expect(',') && readNumber(pair.y) && expect('}');
    }
    bool atEnd() {
        skipSpaces();
        return text.empty();
    }
};

} // namespace

std::string pairString(double first, double second) {
    return "{" + number(first) + ", " + number(second) + "}";
}

std::string rectString(const ArchiveRect& rect) {
    return "{" + pairString(rect.origin.x, rect.origin.y) + ", " +
           pairString(rect.size.width, rect.size.height) + "}";
}

std::optional<ArchivePoint> parsePair(std::string_view text) {
    Cursor cursor{text};
    ArchivePoint pair;
    if (!cursor.readPair(pair) || !cursor.atEnd()) return std::nullopt;
    return pair;
}

std::optional<ArchiveRect> parseRect(std::string_view text) {
    Cursor cursor{text};
    ArchivePoint origin, size;
    if (!cursor.expect('{') || !cursor.readPair(origin) || !cursor.expect(',') || !cursor.readPair(size) ||
        !cursor.expect('}') || !cursor.atEnd())
        return std::nullopt;
    // The second pair's x and y become width and height: "{{1, 2}, {3, 4}}" gives origin (1, 2)
    // and size 3 by 4.
    return ArchiveRect{origin, {size.x, size.y}};
}

} // namespace core::detail
