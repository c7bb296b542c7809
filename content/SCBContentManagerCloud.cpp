// The catalogues that live in the cloud database, read through SCBFirebaseManager.

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"
#include "content/SCBFirebaseManager.h"

#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Localization.h"
#include "platform/net/Url.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <set>

namespace {

constexpr int kQuotesLifetime = 604800;
constexpr int kBackgroundsLifetime = 172800;
constexpr int kKeywordLifetime = 259200;
constexpr int kPrivacyPolicyLifetime = 604800;

// Pictures of the catalogue that are no longer offered, by file name, whatever their folder.
const std::set<std::string, std::less<>> kSkippedBackgroundFiles = {
    "59.jpg", "60.jpg", "61.jpg", "62.jpg", "63.jpg", "64.jpg", "65.jpg", "66.jpg",
    "67.jpg", "68.jpg", "69.jpg", "70.jpg", "71.jpg", "73.jpg", "99.jpg"};

// The picture numbers of the seasonal records, in record order (there is no 6 and no 24).
constexpr std::array<int, 24> kSeasonalPictures = {2,  1,  11, 3,  5,  4,  7,  8,  9,  10, 16, 18,
                                                   17, 14, 15, 13, 12, 26, 20, 19, 21, 22, 23, 25};

// The children of a node: a dictionary's values in key order, or an array's elements.
std::vector<const core::Value*> childrenOf(const core::Value& value) {
    std::vector<const core::Value*> children;
    if (const auto* dictionary = value.dictionary()) {
        for (const auto& [key, child] : *dictionary)
            children.push_back(&child);
    } else if (const auto* array = value.array()) {
        for (const auto& child : *array)
            children.push_back(&child);
    }
    return children;
}

std::optional<std::string> nonEmptyString(const core::Value& value) {
    const std::string* text = value.string();
    return text && !text->empty() ? std::optional(*text) : std::nullopt;
}

} // namespace

int SCBContentManager::currentMonth() {
    const auto seconds = static_cast<std::time_t>(core::Clock::current().date().timeIntervalSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_mon + 1;
}

bool SCBContentManager::isChristmasCampaignActive() {
    const int month = currentMonth();
    return month == 12 || month == 1;
}

std::vector<std::string> SCBContentManager::quotesFromValue(const core::Value& value) {
    std::vector<std::string> quotes;
    for (const core::Value* child : childrenOf(value))
        if (const std::string* text = (*child)["quoteText"].string()) quotes.push_back(*text);
    return quotes;
}

SCBContentManager::BackgroundList SCBContentManager::seasonalBackgrounds() {
    std::string base = core::Config::shared().string("content.seasonalBaseURL");
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // Without the content host there is nothing to show for these records.
    if (base.empty()) return {};
    BackgroundList records;
    for (int k = 0; k < static_cast<int>(kSeasonalPictures.size()); ++k) {
        auto record = std::make_shared<SCBBackgroundImageObject>();
        const std::string picture =
            base + "/Backgrounds/Christmas/Christmas" + std::to_string(kSeasonalPictures[k]);
        record->identifier = "Christmas-bg-" + std::to_string(k + 1);
        record->imageURL = picture + ".jpg";
        record->thumbnailImageURL = picture + "_thumbnail.jpg";
        record->order = -20 * (24 - k);
        record->isNew = false;
        record->imageSource = SCBStockImagesSourceBundle;
        records.push_back(std::move(record));
    }
    return records;
}

SCBContentManager::BackgroundList SCBContentManager::backgroundsFromValue(const core::Value& value,
                                                                          bool withSeasonalSet) {
    BackgroundList records;
    for (const core::Value* child : childrenOf(value)) {
        // A child without both addresses has nothing to show in the grid: it is left out.
        const auto file = nonEmptyString((*child)["backgroundFileURL"]);
        const auto thumbnail = nonEmptyString((*child)["backgroundThumbnailURL"]);
        if (!file || !thumbnail) continue;
        const auto url = net::Url::parse(*file);
        if (!url || kSkippedBackgroundFiles.count(url->lastPathComponent())) continue;
        auto record = std::make_shared<SCBBackgroundImageObject>();
        record->identifier = nonEmptyString((*child)["objectId"]);
        record->thumbnailImageURL = thumbnail;
        record->imageURL = file;
        record->order = static_cast<int>((*child)["order"].intOr(0));
        record->isNew = (*child)["isNew"].boolOr(false);
        record->imageSource = SCBStockImagesSourceBundle;
        records.push_back(std::move(record));
    }
    if (withSeasonalSet)
        for (auto& record : seasonalBackgrounds())
            records.push_back(std::move(record));
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    return records;
}

void SCBContentManager::getQuoteswithCompletionBlock(QuotesCompletion completion) {
    SCBFirebaseManager::cachedQueryWithClassName(
        "Quotes", kQuotesLifetime, true,
        [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
            if (!completion) return;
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
            completion(backgroundsFromValue(value.value_or(core::Value()), isChristmasCampaignActive()),
                       std::nullopt);
        });
}

bool SCBContentManager::isGetBackgroundsQueryCached() {
    return SCBFirebaseManager::isQueryCachedWithClassName("Backgrounds");
}

void SCBContentManager::getDefaultSearchImageKeywordForUserWithCompletionBlock(KeywordCompletion completion) {
    std::string country = core::Locale::current().countryCode;
    for (char& c : country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The country comes from the environment: only two letters may become part of the node path.
    const bool valid = country.size() == 2 && std::all_of(country.begin(), country.end(),
                                                          [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!valid) {
        core::dispatchMain([completion] {
            if (completion) completion(std::nullopt, std::nullopt);
        });
        return;
    }
    SCBFirebaseManager::cachedQueryWithClassName(
        "Settings/DefaultImageSearch/" + country, kKeywordLifetime, false,
        [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
            if (!completion) return;
            if (error) return completion(std::nullopt, error);
            completion(value ? nonEmptyString((*value)["Keyword"]) : std::nullopt, std::nullopt);
        });
}

void SCBContentManager::getSettingWithName(const std::string& name, int cacheDurationSeconds,
                                           SettingCompletion completion) {
    SCBFirebaseManager::cachedQueryWithClassName("Settings/" + name, cacheDurationSeconds, false,
                                                 std::move(completion));
}

void SCBContentManager::getPrivacyPolicyAndToUVersionWithCompletionBlock(VersionCompletion completion) {
    getSettingWithName("PrivacyPolicyAndToU", kPrivacyPolicyLifetime,
                       [completion](std::optional<core::Value> value, std::optional<core::Error> error) {
                           if (!completion) return;
                           if (error) return completion(-1, error);
                           completion(value ? static_cast<int>((*value)["Version"].intOr(0)) : 0,
                                      std::nullopt);
                       });
}
