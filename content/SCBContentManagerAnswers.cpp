// The readers of what outside services answer: the cloud database's catalogue nodes and the two
// stock-photo services. They take any bytes or values and keep only what has the expected shape;
// tests/fuzz/fuzz_answers builds this file alone.

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"

#include "platform/core/Config.h"
#include "platform/net/Url.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

// Pictures of the catalogue that are no longer offered, by file name, whatever their folder.
const std::set<std::string, std::less<>> kSkippedBackgroundFiles = {
    "59.jpg", "60.jpg", "61.jpg", "62.jpg", "63.jpg", "64.jpg", "65.jpg", "66.jpg",
    "67.jpg", "68.jpg", "69.jpg", "70.jpg", "71.jpg", "73.jpg", "99.jpg"};

// The picture numbers of the seasonal records, in record order (there is no 6 and no 24).
constexpr std::array<int, 24> kSeasonalPictures = {2,  1,  11, 3,  5,  4,  7,  8,  9,  10, 16, 18,
                                                   17, 14, 15, 13, 12, 26, 20, 19, 21, 22, 23, 25};

// Reads one configuration text by key; the stock-photo readers below use it for the API address
// and the site address of service B.
std::string setting(const char* key) {
    return core::Config::shared().string(key);
}

// The children of a node: a dictionary's values in key order, or an array's elements.
std::vector<const core::Value*> childrenOf(const core::Value& value) {
    // The pointers point into the given value, so they stay valid only while that value lives. A
    // scalar (text, number, null) has no children and gives an empty list.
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

// Used for the user name in attribution links, so a name such as "a b" becomes "a%20b" and cannot
// break out of its path segment.
std::string encoded(std::string_view value) {
    return net::percentEncodeUnreserved(value);
}

// A missing key, a value that is not text, or an empty text all give none, so the readers treat ""
// the same as a missing field.
std::optional<std::string> nonEmptyString(const core::Value& value) {
    const std::string* text = value.string();
    return text && !text->empty() ? std::optional(*text) : std::nullopt;
}

// The bytes are handed to the JSON parser as they are; any parse failure becomes none, and callers
// then return an empty list.
std::optional<core::Value> parseAnswer(const core::Data& answer) {
    auto value =
        core::Value::fromJson(std::string_view(reinterpret_cast<const char*>(answer.data()), answer.size()));
    if (!value) return std::nullopt;
    return std::move(value).value();
}

} // namespace

// Only a "quoteText" that is text is kept; an empty text still counts as a quote here, unlike the
// fields read through nonEmptyString.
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
    // k is the record's position: record k=0 gets identifier "Christmas-bg-1" and picture 2, and
    // k=23 gets "Christmas-bg-24" and picture 25.
    for (int k = 0; k < static_cast<int>(kSeasonalPictures.size()); ++k) {
        auto record = std::make_shared<SCBBackgroundImageObject>();
        const std::string picture =
            base + "/Backgrounds/Christmas/Christmas" + std::to_string(kSeasonalPictures[k]);
        record->identifier = "Christmas-bg-" + std::to_string(k + 1);
        record->imageURL = picture + ".jpg";
        record->thumbnailImageURL = picture + "_thumbnail.jpg";
        // Orders run from -480 (k=0) up to -20 (k=23). All are negative, so after the sort the
        // seasonal set comes before any catalogue record whose order is 0 or more, including those
        // without an "order" key, and keeps its table order.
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
        // A file address that cannot be parsed is left out too. Skipping goes by the last path
        // component alone, so ".../any/folder/60.jpg" is dropped.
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
    // The sort is stable, so records with equal orders keep the node's child order, and catalogue
    // records come before seasonal ones.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    return records;
}

std::optional<std::string> SCBContentManager::keywordFromValue(const core::Value& value) {
    return nonEmptyString(value["Keyword"]);
}

int SCBContentManager::versionFromValue(const core::Value& value) {
    return static_cast<int>(value["Version"].intOr(0));
}

// Every condition must hold: the address passes net::checkFetchableURL, both addresses parse, and
// the host and port equal those of the configured API address. If the configured address does not
// parse, nothing is accepted.
bool SCBContentManager::isUnsplashTrackingURL(const std::string& url) {
    if (!net::checkFetchableURL(url)) return false;
    const auto address = net::Url::parse(url);
    const auto api = net::Url::parse(setting("stock.unsplashURL"));
    return address && api && address->host == api->host && address->port == api->port;
}

SCBContentManager::BackgroundList SCBContentManager::pixabayRecordsFromAnswer(const core::Data& answer) {
    BackgroundList records;
    const auto value = parseAnswer(answer);
    // A missing or non-array "hits" gives an empty list, the same as unparsable bytes.
    const auto* hits = value ? (*value)["hits"].array() : nullptr;
    if (!hits) return records;
    for (std::size_t i = 0; i < hits->size(); ++i) {
        const core::Value& hit = (*hits)[i];
        if (!hit.dictionary()) continue;
        auto record = std::make_shared<SCBBackgroundImageObject>();
        record->imageURL = nonEmptyString(hit["fullHDURL"]);
        record->thumbnailImageURL = nonEmptyString(hit["previewURL"]);
        record->isNew = false;
        // The order is the item's index in the answer, counting skipped non-dictionary items, so
        // orders can have gaps but still rise in answer order.
        record->order = static_cast<int>(i);
        record->imageSource = SCBStockImagesSourcePixabay;
        records.push_back(std::move(record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    return records;
}

SCBContentManager::BackgroundList SCBContentManager::unsplashRecordsFromAnswer(const core::Data& answer,
                                                                               bool search) {
    BackgroundList records;
    const auto value = parseAnswer(answer);
    if (!value) return records;
    // A search answer wraps its list in "results"; the random-photo answer is the list itself.
    const auto* items = search ? (*value)["results"].array() : value->array();
    if (!items) return records;
    // Read once per answer. When it is empty, no record of this answer gets an attribution link.
    const std::string site = setting("stock.unsplashSiteURL");
    for (std::size_t i = 0; i < items->size(); ++i) {
        const core::Value& item = (*items)[i];
        if (!item.dictionary()) continue;
        auto record = std::make_shared<SCBBackgroundImageObject>();
        record->author = nonEmptyString(item["user"]["name"]);
        record->imageURL = nonEmptyString(item["urls"]["full"]);
        record->thumbnailImageURL = nonEmptyString(item["urls"]["thumb"]);
        record->isNew = false;
        record->order = static_cast<int>(i);
        if (auto username = nonEmptyString(item["user"]["username"]); username && !site.empty())
            record->attributionURL = site + "/@" + encoded(*username) +
                                     "?utm_source=Scriblo&utm_medium=referral&utm_campaign=api-credit";
        // Only search answers keep a download location, and only one that passes
        // isUnsplashTrackingURL. Any address stored here is therefore already on the API host
        // before the download-tracking request is sent.
        if (auto location = nonEmptyString(item["links"]["download_location"]);
            search && location && isUnsplashTrackingURL(*location))
            record->downloadLocation = *location;
        record->imageSource = SCBStockImagesSourceUnsplash;
        records.push_back(std::move(record));
    }
    return records;
}
