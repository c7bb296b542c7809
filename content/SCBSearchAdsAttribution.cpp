/*
 * Builds the record kept in the keychain store from an attribution answer. It takes the first
 * entry of the outer dictionary as the field set, and rejects answers with no keyword, answers not
 * marked as attributed, answers already stored, and one particular ad group id. It then copies the
 * keyword, the two dates and the campaign and ad group names under new keys, ending with "logged"
 * = false. The helpers read booleans and strings loosely from values of mixed kinds.
 */
#include "content/SCBSearchAdsAttribution.h"

#include <cctype>
#include <ctime>
#include <utility>

namespace {

// NSString's boolValue: YES when the first character after blanks is Y, y, T, t or a digit 1-9.
bool stringBool(const std::string& text) {
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

bool valueBool(const core::Value& value) {
    // A boolean is taken as it is, a string by its first non-blank character, and any other number
    // is true when nonzero. Every other kind reads as false.
    if (const bool* b = value.boolean()) return *b;
    if (const std::string* s = value.string()) return stringBool(*s);
    if (auto n = value.real()) return *n != 0;
    return false;
}

// A string field of the details; numbers are accepted in their decimal form.
std::optional<std::string> valueString(const core::Value& value) {
    if (const std::string* s = value.string()) return *s;
    // Only a value of Integer kind becomes decimal text; a real such as 2.5 gives none.
    if (auto i = value.integer(); i && value.kind() == core::Value::Kind::Integer) return std::to_string(*i);
    return std::nullopt;
}

} // namespace

std::optional<core::Date> SCBSearchAdsAttribution::parseAttributionDate(const std::string& text) {
    std::tm parts{};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    // The whole text must match the pattern, so fractional seconds such as "…:00.123Z" give none.
    // timegm reads the parts as UTC.
    if (!end || *end != '\0') return std::nullopt;
    const time_t seconds = ::timegm(&parts);
    return core::Date{static_cast<double>(seconds)};
}

std::optional<core::Value> SCBSearchAdsAttribution::attributionRecord(const core::Value& details,
                                                                      bool keychainHasRecord) {
    const core::Value::Dictionary* outer = details.dictionary();
    if (!outer || outer->empty()) return std::nullopt;
    // Only the first entry in the dictionary's iteration order is used, and its key is ignored.
    const core::Value& fields = outer->begin()->second;
    if (!fields.dictionary() || !fields.contains("iad-keyword")) return std::nullopt;

    const bool attributed = valueBool(fields["iad-attribution"]);
    const std::optional<std::string> adGroupId = valueString(fields["iad-adgroup-id"]);
    if (!attributed || keychainHasRecord || adGroupId == "1234567890") return std::nullopt;

    core::Value::Dictionary record;
    const std::string keyword = valueString(fields["iad-keyword"]).value_or("");
    // A keyword that is empty, or neither text nor an integer, is stored as "Blank Keyword".
    record["iadKeyword"] = keyword.empty() ? std::string("Blank Keyword") : keyword;
    for (const auto& [source, target] : {std::pair{"iad-click-date", "iadClickDate"},
                                         std::pair{"iad-conversion-date", "iadConversionDate"}}) {
        // A date that is missing or fails to parse is left out of the record instead of being
        // stored empty.
        if (auto text = valueString(fields[source]))
            if (auto date = parseAttributionDate(*text)) record[target] = *date;
    }
    for (const auto& [source, target] : {std::pair{"iad-campaign-name", "iadCampaignName"},
                                         std::pair{"iad-adgroup-name", "iadAdgroupName"}}) {
        if (auto text = valueString(fields[source])) record[target] = *text;
    }
    record.insert_or_assign("logged", core::Value(false));
    return core::Value(std::move(record));
}
