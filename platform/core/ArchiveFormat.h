#pragma once
// Details of the keyed-archive layout shared by KeyedArchiver and KeyedUnarchiver. Internal to
// platform/core.

#include "platform/core/ArchiveTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::detail {

inline constexpr const char* kArchiverName = "NSKeyedArchiver";
inline constexpr std::uint64_t kArchiveVersion = 100000;
inline constexpr const char* kNullEntry = "$null";

// Class names of the collections and values the archiver writes as objects of their own.
inline constexpr const char* kArrayClass = "NSArray";
inline constexpr const char* kMutableArrayClass = "NSMutableArray";
inline constexpr const char* kSetClass = "NSSet";
inline constexpr const char* kMutableSetClass = "NSMutableSet";
inline constexpr const char* kDictionaryClass = "NSDictionary";
inline constexpr const char* kMutableDictionaryClass = "NSMutableDictionary";
inline constexpr const char* kDateClass = "NSDate";
inline constexpr const char* kColorClass = "UIColor";
inline constexpr const char* kVectorClass = "CIVector";

// A key of the caller's that begins with "$" gets one more "$", so it never meets "$class".
std::string escapedKey(std::string_view key);

// "{x, y}" with each number in its shortest exact decimal form, and "{{x, y}, {w, h}}".
std::string pairString(double first, double second);
std::string rectString(const ArchiveRect& rect);
// Strict readers of those forms; std::nullopt for anything else or for a number that is not finite.
std::optional<ArchivePoint> parsePair(std::string_view text);
std::optional<ArchiveRect> parseRect(std::string_view text);

} // namespace core::detail
