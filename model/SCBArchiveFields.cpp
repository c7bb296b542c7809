/*
 * Implements the typed write and read overloads that FieldWriter and FieldReader pick by member
 * type, each a thin mapping onto one archiver or unarchiver call. Optional members are written
 * only when they hold a value, so an empty one leaves its key absent; reading tells absent from
 * present through containsKey, an if-present decoder, or a decoder whose result is tested. Points,
 * rects and colours pass through local converters between the gfx types and the archive structs.
 * Unsigned and double members are stored in a wider or narrower archive type than their own, and
 * pictures are read under a side limit.
 */
#include "model/SCBArchiveFields.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageArchiving.h"

namespace scb_archive {

namespace {

// Converters copy field by field, in the same order both ways, so the point, rect, colour and
// array overloads share one mapping.
core::ArchivePoint toArchive(gfx::Point p) {
    return {p.x, p.y};
}
core::ArchiveColor toArchive(const gfx::Color& c) {
    return {c.red, c.green, c.blue, c.alpha};
}
gfx::Point fromArchive(core::ArchivePoint p) {
    return {p.x, p.y};
}
gfx::Color fromArchive(const core::ArchiveColor& c) {
    return {c.red, c.green, c.blue, c.alpha};
}

// A whole number that must fit 32 bits without sign; anything else reads as 0.
std::uint32_t decodeUInt32(const core::KeyedUnarchiver& unarchiver, Key key) {
    // Read at 64 bits so negatives and values past 32 bits can be caught before the cast:
    // 4294967295 passes, while -1 or 4294967296 both read as 0.
    const auto value = unarchiver.decodeInt64(key);
    return value >= 0 && value <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(value) : 0u;
}

// Strings of a plain array; entries of another kind are left out. None when the key holds no array.
std::optional<std::vector<std::string>> decodeStrings(const core::KeyedUnarchiver& unarchiver, Key key) {
    // Example: an archived ["a", 3, "b"] gives {"a", "b"}, and a key holding a single string gives
    // none, not an empty list.
    const core::Value value = unarchiver.decodeValue(key);
    const auto* array = value.array();
    if (!array) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& entry : *array)
        if (const auto* s = entry.string()) strings.push_back(*s);
    return strings;
}

} // namespace

void write(core::KeyedArchiver& archiver, Key key, const std::string& value) {
    archiver.encodeString(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::string& value) {
    value = unarchiver.decodeString(key);
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::string>& value) {
    // Skipping the key when empty is what lets decodeStringIfPresent read it back as none.
    if (value) archiver.encodeString(*value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::string>& value) {
    value = unarchiver.decodeStringIfPresent(key);
}

void write(core::KeyedArchiver& archiver, Key key, bool value) {
    archiver.encodeBool(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, bool& value) {
    value = unarchiver.decodeBool(key);
}

void write(core::KeyedArchiver& archiver, Key key, std::int32_t value) {
    archiver.encodeInt32(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::int32_t& value) {
    value = unarchiver.decodeInt32(key);
}

void write(core::KeyedArchiver& archiver, Key key, std::uint32_t value) {
    // Written as a 64-bit integer because 32 signed bits cannot hold values above 2147483647, such
    // as 3000000000.
    archiver.encodeInt64(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::uint32_t& value) {
    value = decodeUInt32(unarchiver, key);
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::uint32_t>& value) {
    if (value) archiver.encodeInt64(*value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::uint32_t>& value) {
    // containsKey separates an absent key, which becomes none, from a present but out-of-range
    // one, which becomes 0.
    value = unarchiver.containsKey(key) ? std::optional(decodeUInt32(unarchiver, key)) : std::nullopt;
}

void write(core::KeyedArchiver& archiver, Key key, float value) {
    archiver.encodeFloat(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, float& value) {
    value = unarchiver.decodeFloat(key);
}

void write(core::KeyedArchiver& archiver, Key key, double value) {
    // Narrowed to single precision, so a double loses digits on a round trip: 0.1 reads back as
    // 0.100000001490116.
    archiver.encodeFloat(static_cast<float>(value), key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, double& value) {
    value = unarchiver.decodeFloat(key);
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<float>& value) {
    if (value) archiver.encodeFloat(*value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<float>& value) {
    // Same containsKey test as the optional unsigned, so an absent key never turns into 0.
    value = unarchiver.containsKey(key) ? std::optional(unarchiver.decodeFloat(key)) : std::nullopt;
}

void write(core::KeyedArchiver& archiver, Key key, gfx::Point value) {
    archiver.encodePoint(toArchive(value), key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::Point& value) {
    value = fromArchive(unarchiver.decodePoint(key));
}

void write(core::KeyedArchiver& archiver, Key key, gfx::Size value) {
    archiver.encodeSize({value.width, value.height}, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::Size& value) {
    const auto size = unarchiver.decodeSize(key);
    value = {size.width, size.height};
}

void write(core::KeyedArchiver& archiver, Key key, const gfx::Rect& value) {
    // Origin goes through the point converter; the size fields are copied directly.
    archiver.encodeRect({toArchive(value.origin), {value.size.width, value.size.height}}, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::Rect& value) {
    const auto rect = unarchiver.decodeRect(key);
    value = {fromArchive(rect.origin), {rect.size.width, rect.size.height}};
}

void write(core::KeyedArchiver& archiver, Key key, core::ArchiveVector2 value) {
    archiver.encodeVector2(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, core::ArchiveVector2& value) {
    value = unarchiver.decodeVector2(key);
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<core::ArchiveVector4>& value) {
    if (value) archiver.encodeVector4(*value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<core::ArchiveVector4>& value) {
    value = unarchiver.decodeVector4(key);
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<gfx::Color>& value) {
    if (value) archiver.encodeColor(toArchive(*value), key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<gfx::Color>& value) {
    const auto color = unarchiver.decodeColor(key);
    // An absent colour becomes none, never a default colour.
    value = color ? std::optional(fromArchive(*color)) : std::nullopt;
}

void write(core::KeyedArchiver& archiver, Key key, const std::vector<gfx::Color>& value) {
    std::vector<core::ArchiveColor> colors;
    // Reserved once, since the output has exactly one entry per colour.
    colors.reserve(value.size());
    for (const auto& color : value)
        colors.push_back(toArchive(color));
    archiver.encodeColors(colors, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<gfx::Color>& value) {
    // Cleared first, so the member ends up holding only what decodeColors returns, never old
    // entries.
    value.clear();
    for (const auto& color : unarchiver.decodeColors(key))
        value.push_back(fromArchive(color));
}

void write(core::KeyedArchiver& archiver, Key key, const std::vector<gfx::Point>& value) {
    std::vector<core::ArchivePoint> points;
    points.reserve(value.size());
    for (const auto& point : value)
        points.push_back(toArchive(point));
    archiver.encodePoints(points, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<gfx::Point>& value) {
    // Cleared first for the same reason as the colour list.
    value.clear();
    for (const auto& point : unarchiver.decodePoints(key))
        value.push_back(fromArchive(point));
}

void write(core::KeyedArchiver& archiver, Key key, const std::vector<std::string>& value) {
    // Written as a plain value array, the shape decodeStrings expects when reading it back.
    archiver.encodeValue(core::Value(core::Value::Array(value.begin(), value.end())), key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<std::string>& value) {
    // A key with no array reads as an empty list, unlike the optional overload below.
    value = decodeStrings(unarchiver, key).value_or(std::vector<std::string>{});
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::vector<std::string>>& value) {
    // Delegates to the plain overload, so both share one layout on disk.
    if (value) write(archiver, key, *value);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::vector<std::string>>& value) {
    value = decodeStrings(unarchiver, key);
}

void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::vector<double>>& value) {
    if (value) archiver.encodeValue(core::Value(core::Value::Array(value->begin(), value->end())), key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::vector<double>>& value) {
    const core::Value decoded = unarchiver.decodeValue(key);
    const auto* array = decoded.array();
    // Not an array, including an absent key, reads as none rather than an empty list.
    if (!array) {
        value.reset();
        return;
    }
    std::vector<double> numbers;
    for (const auto& entry : *array)
        numbers.push_back(entry.doubleOr(0));
    value = std::move(numbers);
}

void write(core::KeyedArchiver& archiver, Key key, const gfx::ImagePtr& value) {
    archiver.encodeImage(value, key);
}
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::ImagePtr& value) {
    // Decoding is bounded by kMaximumArchivedPictureSide.
    value = unarchiver.decodeImage<gfx::Image>(key, kMaximumArchivedPictureSide);
}

} // namespace scb_archive
