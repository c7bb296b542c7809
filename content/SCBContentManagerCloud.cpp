// The catalogues that live in the cloud database, read through SCBFirebaseManager.

#include "content/SCBContentManager.h"
#include "content/SCBFirebaseManager.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <ctime>

namespace {

// Lifetimes in seconds handed to SCBFirebaseManager::cachedQueryWithClassName: 604800 is seven
// days, 172800 two days and 259200 three days.
constexpr int kQuotesLifetime = 604800;
constexpr int kBackgroundsLifetime = 172800;
constexpr int kKeywordLifetime = 259200;
constexpr int kPrivacyPolicyLifetime = 604800;

} // namespace

// Turns the clock's current date into the local calendar month, numbered 1 to 12; tm_mon counts
// from 0, so January gives 0 + 1 = 1.
int SCBContentManager::currentMonth() {
    const auto seconds = static_cast<std::time_t>(core::Clock::current().date().timeIntervalSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_mon + 1;
}

// True in December and January only; the backgrounds list is built with this flag.
bool SCBContentManager::isChristmasCampaignActive() {
    const int month = currentMonth();
    return month == 12 || month == 1;
}

void SCBContentManager::getQuoteswithCompletionBlock(QuotesCompletion completion) {
    // The "Quotes" node is read with the isActive filter, so only entries whose isActive child
    // equals true come back, and the answer is cached for seven days.
    SCBFirebaseManager::cachedQueryWithClassName(
        "Quotes", kQuotesLifetime, true,
        [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
            if (!completion) return;
            // A failed read reports the error with no list; a read that found nothing gives an
            // empty list and no error.
            if (error) return completion(std::nullopt, error);
            completion(value ? quotesFromValue(*value) : std::vector<std::string>{}, std::nullopt);
        });
}

void SCBContentManager::getAppStockImagesWithCompletionBlock(BackgroundsCompletion completion) {
    SCBFirebaseManager::cachedQueryWithClassName(
        "Backgrounds", kBackgroundsLifetime, true,
        [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
            if (!completion) return;
            if (error) return completion(std::nullopt, error);
            // A missing value is parsed as an empty core::Value. The campaign flag is taken when
            // the answer arrives, not when the request starts.
            completion(backgroundsFromValue(value.value_or(core::Value()), isChristmasCampaignActive()),
                       std::nullopt);
        });
}

// Only asks whether an unexpired cached copy exists; nothing is read or refreshed.
bool SCBContentManager::isGetBackgroundsQueryCached() {
    return SCBFirebaseManager::isQueryCachedWithClassName("Backgrounds");
}

void SCBContentManager::getDefaultSearchImageKeywordForUserWithCompletionBlock(KeywordCompletion completion) {
    std::string country = core::Locale::current().countryCode;
    // Uppercasing makes "us" and "US" read the same node and share one cache entry.
    for (char& c : country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The country comes from the environment: only two letters may become part of the node path.
    const bool valid = country.size() == 2 && std::all_of(country.begin(), country.end(),
                                                          [](char c) { return c >= 'A' && c <= 'Z'; });
    // Any other country, such as an empty code or one with three letters or digits, gets neither
    // keyword nor error. The answer is posted to the main queue instead of being called inside
    // this method.
    if (!valid) {
        core::dispatchMain([completion] {
            if (completion) completion(std::nullopt, std::nullopt);
        });
        return;
    }
    // For example "US" reads "Settings/DefaultImageSearch/US", without the isActive filter, cached
    // for three days.
    SCBFirebaseManager::cachedQueryWithClassName(
        "Settings/DefaultImageSearch/" + country, kKeywordLifetime, false,
        [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
            if (!completion) return;
            if (error) return completion(std::nullopt, error);
            completion(value ? keywordFromValue(*value) : std::nullopt, std::nullopt);
        });
}

void SCBContentManager::getSettingWithName(const std::string& name, int cacheDurationSeconds,
                                           SettingCompletion completion) {
    // The name is prefixed with "Settings/", so "PrivacyPolicyAndToU" reads node
    // "Settings/PrivacyPolicyAndToU". The completion receives the raw value unchanged.
    SCBFirebaseManager::cachedQueryWithClassName("Settings/" + name, cacheDurationSeconds, false,
                                                 std::move(completion));
}

void SCBContentManager::getPrivacyPolicyAndToUVersionWithCompletionBlock(VersionCompletion completion) {
    getSettingWithName("PrivacyPolicyAndToU", kPrivacyPolicyLifetime,
                       [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
                           if (!completion) return;
                           // -1 marks a failed read. 0 means the node or its Version number is
                           // missing.
                           if (error) return completion(-1, error);
                           completion(value ? static_cast<int>((*value)["Version"].intOr(0)) : 0,
                                      std::nullopt);
                       });
}
