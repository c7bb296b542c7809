#pragma once
// SCBContentManager is the catalogue of everything the user picks from:
//  - the catalogues that ship with the application: filter looks and canvas ratios (the "Filters"
//    and "CropRatios" resource property lists), overlays, colours and watermark fonts. Every list
//    is made afresh on each call, so two calls give equal but distinct records. The overlay list is
//    built on the background pool and its completion always runs later on the main queue; the
//    others answer before returning, on the caller's thread.
//  - the cloud catalogues read through SCBFirebaseManager (quotes, the application's backgrounds
//    with the seasonal set, the default search keyword, settings, the privacy and terms version).
//    Completions run on the main thread: before returning for a cached answer or when offline with
//    nothing cached, later otherwise.
//  - the stock-photo search of the two services (SCBContentManagerStockSearch.cpp). Every
//    completion runs later, on the main queue, cache hits included.

#include "content/Forward.h"
#include "content/SCBCanvasOption.h"
#include "content/SCBCatalogueTables.h"
#include "content/SCBFont.h"
#include "content/SCBOverlay.h"

#include "model/Forward.h"
#include "model/SCBBlendMode.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SCBContentManager {
public:
    using FiltersCompletion =
        std::function<void(std::vector<SCBFilterPtr> filters, std::optional<core::Error> error)>;
    using CanvasOptionsCompletion =
        std::function<void(std::vector<SCBCanvasOption> options, std::optional<core::Error> error)>;

    // The looks of the "Filters" list, before returning; a missing or empty list gives no filters
    // and error 2 "File not found".
    static void getFiltersWithCompletionBlock(const FiltersCompletion& completion);
    // One look from its dictionary. Numbers are narrowed to single precision (the blend mode is an
    // integer); a missing key gives 0, NO or none. The alpha level is always (0, 1, 0, 0) and the
    // gradient always runs from (0, 0) to (1000, 1000).
    static SCBFilterPtr getFilter(const core::Value& dictionary);
    // The ratios of the "CropRatios" list, before returning; a missing or empty list gives error 2.
    // The first ratio keeps the picture as it is.
    static void getCanvasOptionsWithCompletionBlock(const CanvasOptionsCompletion& completion);

    // The same from a given list file (none: missing). A canvas ratio whose two numbers are not
    // both finite and above 0 is left out; a list left with none is empty.
    static core::Result<std::vector<SCBFilterPtr>>
    filtersFromPropertyList(const std::optional<std::filesystem::path>& path);
    static core::Result<std::vector<SCBCanvasOption>>
    canvasOptionsFromPropertyList(const std::optional<std::filesystem::path>& path);

    // Overlay items from every file of a folder, sorted by name in the user's locale ignoring case,
    // each with the blend mode its name gives and opacity 1; a folder that cannot be listed gives
    // none. No screen uses it.
    static std::vector<SCBOverlayItemPtr> getOverlayWithFolderPath(const std::filesystem::path& folder);

    // A picture among the resources by file name, with or without its extension (gfx::imageNamed);
    // nullptr when missing or not decodable.
    static gfx::ImagePtr resourceImageNamed(std::string_view name);

    using OverlaysCompletion =
        std::function<void(std::vector<SCBOverlayPtr> overlays, std::optional<core::Error> error)>;

    // The 99 overlays of the built-in table with their thumbnails; the error is always none.
    static void getOverlaysWithCompletionBlock(OverlaysCompletion completion);

    // The blend mode named in an overlay file name: the extension and up to two leading
    // "<text>-" parts are dropped and the rest compared with "SCBBlendModeNormal" ...
    // "SCBBlendModeMultiply"; anything else is Normal. "x-y-SCBBlendModeScreen.png" gives Screen.
    static SCBBlendMode blendModeForOverlayFileName(std::string_view fileName);

    // The 203 colours of the background palette, before returning; the error is always none.
    using ColorsCompletion =
        std::function<void(std::vector<gfx::Color> colors, std::optional<core::Error> error)>;
    static void getBackgroundsColorsWithCompletionBlock(const ColorsCompletion& completion);

    // Colour entries: one colour, or a few shown as bands.
    using ColorEntry = std::vector<gfx::Color>;
    static std::vector<ColorEntry> getSingleColors();   // 67
    static std::vector<ColorEntry> getMultipleColors(); // 40
    // The single and multiple entries as a set (equal entries have the same colours in the same
    // order): 106. The order is fixed here: singles first, then the multiple entries not seen before.
    static std::vector<ColorEntry> getTextColors();
    // The single entries as a set: 67, in their list order.
    static std::vector<ColorEntry> getShadowColors();
    static std::vector<ColorEntry> getWatermarkTextColors() { return getShadowColors(); }

    // The 86 watermark fonts sorted by name in code-unit order (upper case before lower case); the
    // fonts without a name follow in making order.
    static std::vector<SCBFontPtr> getFonts();
    static SCBFontPtr getFontWithName(std::string_view name);

    // MARK: Cloud catalogues

    using BackgroundList = std::vector<SCBBackgroundImageObjectPtr>;
    using QuotesCompletion =
        std::function<void(std::optional<std::vector<std::string>> quotes, std::optional<core::Error> error)>;
    using BackgroundsCompletion =
        std::function<void(std::optional<BackgroundList> backgrounds, std::optional<core::Error> error)>;
    using KeywordCompletion =
        std::function<void(std::optional<std::string> keyword, std::optional<core::Error> error)>;
    using SettingCompletion =
        std::function<void(std::optional<core::Value> value, std::optional<core::Error> error)>;
    using VersionCompletion = std::function<void(int version, std::optional<core::Error> error)>;

    // The "quoteText" of every active child of "Quotes" (cached for 7 days); a node that holds
    // nothing gives an empty list.
    static void getQuoteswithCompletionBlock(QuotesCompletion completion);
    // The active children of "Backgrounds" (cached for 2 days) as records of source 1, less the
    // pictures that are no longer offered, with the 24 seasonal records in December and January,
    // sorted by order. An error gives the error alone, whatever the month.
    static void getAppStockImagesWithCompletionBlock(BackgroundsCompletion completion);
    static bool isGetBackgroundsQueryCached();
    // "Keyword" of "Settings/DefaultImageSearch/<country>" (cached for 3 days); none when missing
    // or empty, and for a locale without a (two-letter) country.
    static void getDefaultSearchImageKeywordForUserWithCompletionBlock(KeywordCompletion completion);
    // The node "Settings/<name>", unfiltered.
    static void getSettingWithName(const std::string& name, int cacheDurationSeconds,
                                   SettingCompletion completion);
    // "Version" of the setting "PrivacyPolicyAndToU" (cached for 7 days): 0 when missing, -1 with an
    // error.
    static void getPrivacyPolicyAndToUVersionWithCompletionBlock(VersionCompletion completion);
    // December or January in the user's calendar, by the clock.
    static bool isChristmasCampaignActive();
    // The month (1-12) of the clock's date in the user's time zone.
    static int currentMonth();

    // The lists from a node's value (a dictionary of children, or an array). Children that are not
    // dictionaries, quotes that are not texts and backgrounds without both addresses are left out.
    static std::vector<std::string> quotesFromValue(const core::Value& value);
    static BackgroundList backgroundsFromValue(const core::Value& value, bool withSeasonalSet);
    // "Keyword" of a setting when it is a non-empty text; "Version" as an integer, 0 when missing.
    static std::optional<std::string> keywordFromValue(const core::Value& value);
    static int versionFromValue(const core::Value& value);
    // The 24 seasonal records, under "content.seasonalBaseURL"; none when no address is configured.
    static BackgroundList seasonalBackgrounds();

    // MARK: Stock-photo search

    // 10 seconds, for every request of the search.
    static constexpr double kStockRequestTimeout = 10;

    // Service A. The query is the text as typed: it is percent-encoded here (RFC 3986 unreserved
    // characters), so "&", "=", "+" and "/" stay inside the one value. Cached for a day.
    static void searchPixabayImageWithSearchQuery(const std::string& query, int pageNumber, int resultNumber,
                                                  BackgroundsCompletion completion);
    // Service B. No term (none or empty) gives 30 random featured photos, whatever the page. The
    // term is encoded here as above. Cached for a day.
    static void searchUnsplashImageWithSearchTerm(const std::optional<std::string>& term, int pageNumber,
                                                  int resultNumber, BackgroundsCompletion completion);
    // Service B's random featured photos; cached for 6 hours.
    static void getRandomUnsplashImagesWithResultNumber(int resultNumber, BackgroundsCompletion completion);
    // Service B's download tracking: one GET of a record's downloadLocation with the client id added
    // ("/?client_id=" when the address has no query, else "&client_id="). Only https addresses on
    // the service's own API host are sent (isUnsplashTrackingURL); any other completes with code -1
    // and sends nothing.
    static void
    sendUnsplashImageDownloadRequesToURL(const std::string& url,
                                         std::function<void(std::optional<core::Error> error)> completion);

    using RequestCompletion =
        std::function<void(std::optional<core::Data> data, std::optional<core::Error> error)>;
    // One request with a time-out; the outcome on the main queue: -1009 gives code 0 "No internet
    // connection", -1001 code -1001 "Image search is temporarily down. Please try again at a later
    // time.", any other transport error and any status outside 200..299 code -1 "Unknown error
    // occured"; a body that is not UTF-8 or says "identical requests must be cached" (any case)
    // code 0 "Identical requests must be cached".
    static void processURLRequest(const std::string& url, const std::string& method, double timeoutInterval,
                                  RequestCompletion completion);

    // The requests and cache keys of the searches (the key and client id from configuration).
    static std::string pixabayLanguage();
    static std::string pixabaySearchURL(const std::string& query, int pageNumber, int resultNumber);
    static std::string pixabayCacheKey(const std::string& query, int pageNumber, int resultNumber);
    static std::string unsplashSearchURL(const std::string& term, int pageNumber, int resultNumber);
    static std::string unsplashSearchCacheKey(const std::string& term, int pageNumber, int resultNumber);
    static std::string unsplashRandomURL(int resultNumber);
    static std::string unsplashRandomCacheKey(int resultNumber);

    // Whether a download-tracking address may be sent: https (or a test's loopback http) on the
    // host and port of "stock.unsplashURL".
    static bool isUnsplashTrackingURL(const std::string& url);

    // Records from the services' answers; an answer that is not JSON or has no list gives none.
    // Items of the wrong shape leave the fields they lack empty.
    static BackgroundList pixabayRecordsFromAnswer(const core::Data& answer);
    // search: the answer of a search (the list under "results", with download tracking); else the
    // top-level list of the random photos.
    static BackgroundList unsplashRecordsFromAnswer(const core::Data& answer, bool search);
};
