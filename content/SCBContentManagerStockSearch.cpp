// Stock-photo search on the two services, with the answers kept in the object cache.

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentArchiving.h"
#include "content/SCBContentManager.h"

#include "foundation/QRVErrors.h"
#include "foundation/SCBConstants.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Localization.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Url.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Cache lifetimes in seconds: a search answer is kept for one day (86400), a random set for six
// hours (21600).
constexpr double kSearchLifetime = 86400;
constexpr double kRandomLifetime = 21600;
// 8u << 20 = 8388608 bytes, the largest body HttpClient is asked to accept.
constexpr std::size_t kMaximumAnswerSize = 8u << 20;
// The count asked for when an Unsplash search has no term.
constexpr int kRandomCountWithoutTerm = 30;
// Text of the error reported for a rejected answer body. It is matched case-insensitively against
// bodies by mentionsIdenticalRequests.
constexpr const char* kIdenticalRequestsText = "Identical requests must be cached";

// Language codes sent as the lang parameter. Any other locale language falls back to "en".
constexpr std::array<std::string_view, 26> kPixabayLanguages = {
    "cs", "da", "de", "en", "es", "fr", "id", "it", "hu", "nl", "no", "pl", "pt",
    "ro", "sk", "fi", "sv", "tr", "vi", "th", "bg", "ru", "el", "ja", "ko", "zh"};

using BackgroundList = SCBContentManager::BackgroundList;

// Service URLs and keys come from the shared configuration under the given key.
std::string setting(const char* key) {
    return core::Config::shared().string(key);
}

// Everything except unreserved characters is percent-encoded, so a query such as "red & blue"
// cannot split the query string.
std::string encoded(std::string_view value) {
    return net::percentEncodeUnreserved(value);
}

// base + "?" + query, or "&" when the base already has a query.
std::string withQuery(const std::string& base, const std::string& query) {
    // A base with no "?" gets "?" + query. A base that already holds "?" gets "&" + query.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + query;
}

void registerArchiveClassesOnce() {
    // Registers the archive classes exactly once, even when several threads call this, before the
    // first archiving or unarchiving.
    static std::once_flag once;
    std::call_once(once, registerContentArchiveClasses);
}

// Gives a list only when the cache holds data that unarchives as an array of
// SCBBackgroundImageObject. Anything else counts as a miss, so a fresh request is made.
std::optional<BackgroundList> cachedList(const std::string& key) {
    auto value = net::ObjectCache::shared().objectForKey(key);
    if (!value || !value->data()) return std::nullopt;
    registerArchiveClassesOnce();
    auto records = core::KeyedUnarchiver::unarchiveArrayOfClass<SCBBackgroundImageObject>(*value->data());
    if (!records) return std::nullopt;
    return std::move(records).value();
}

// If archiving fails, nothing is cached. The caller still delivers the records.
void storeList(const BackgroundList& records, const std::string& key, double lifetime) {
    registerArchiveClassesOnce();
    auto data = core::KeyedArchiver::archivedData(records);
    if (data) net::ObjectCache::shared().setObject(core::Value(std::move(data).value()), key, lifetime);
}

// An empty body counts as valid. A body longer than INT32_MAX cannot be measured by ICU's 32-bit
// length and counts as invalid. With a null destination, u_strFromUTF8 only measures:
// U_BUFFER_OVERFLOW_ERROR means the bytes converted and only the length was reported, while a bad
// sequence sets another error.
bool isValidUtf8(const core::Data& bytes) {
    if (bytes.empty()) return true;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, reinterpret_cast<const char*>(bytes.data()),
                  static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// The whole body is lowercased first, so "Identical Requests Must Be Cached" also matches.
bool mentionsIdenticalRequests(const core::Data& bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("identical requests must be cached") != std::string::npos;
}

// The completion is copied, and the records and error are moved into the block posted to the main
// queue.
void completeLater(const SCBContentManager::BackgroundsCompletion& completion,
                   std::optional<BackgroundList> records, std::optional<core::Error> error) {
    core::dispatchMain([completion, records = std::move(records), error = std::move(error)] {
        if (completion) completion(records, error);
    });
}

// The common road of a search: the cache, else one request whose answer is parsed and cached.
void search(const std::string& url, const std::string& key, double lifetime,
            std::function<BackgroundList(const core::Data&)> parse,
            const SCBContentManager::BackgroundsCompletion& completion) {
    // The cache lookup and unarchiving run on a background queue. A hit is delivered through
    // completeLater on the main queue. A miss starts the request, whose completion
    // processURLRequest posts to the main queue, so both paths reach the caller there.
    core::dispatchBackground([=] {
        if (auto cached = cachedList(key)) return completeLater(completion, std::move(cached), std::nullopt);
        SCBContentManager::processURLRequest(
            url, "GET", SCBContentManager::kStockRequestTimeout,
            [=](std::optional<core::Data> data, std::optional<core::Error> error) {
                // An error is passed on and nothing is cached. Data missing with no error gives
                // neither records nor error.
                if (error || !data) {
                    if (completion) completion(std::nullopt, error);
                    return;
                }
                // An empty parsed list is stored as well, so the same key answers empty until its
                // lifetime ends.
                BackgroundList records = parse(*data);
                storeList(records, key, lifetime);
                if (completion) completion(std::move(records), std::nullopt);
            });
    });
}

} // namespace

// A listed language is kept, so "de" stays "de"; an unlisted one such as "uk" becomes "en".
std::string SCBContentManager::pixabayLanguage() {
    const std::string language = core::Locale::current().languageCode;
    return std::find(kPixabayLanguages.begin(), kPixabayLanguages.end(), language) != kPixabayLanguages.end()
               ? language
               : "en";
}

// Asks for high-resolution photos of at least 1280 by 1280 pixels with safesearch on. The key and
// the query are percent-encoded.
std::string SCBContentManager::pixabaySearchURL(const std::string& query, int pageNumber, int resultNumber) {
    return withQuery(setting("stock.pixabayURL"),
                     "key=" + encoded(setting("stock.pixabayKey")) + "&response_group=high_resolution" +
                         "&q=" + encoded(query) + "&image_type=photo&page=" + std::to_string(pageNumber) +
                         "&per_page=" + std::to_string(resultNumber) + "&min_width=1280&min_height=1280" +
                         "&safesearch=true" + "&lang=" + pixabayLanguage());
}

// The key leaves out the API key and the fixed size filters but keeps the language, so answers in
// different languages are cached apart. The whole string is encoded down to alphanumerics.
std::string SCBContentManager::pixabayCacheKey(const std::string& query, int pageNumber, int resultNumber) {
    return net::percentEncodeAlphanumeric(
        "type=image&q=" + query + "&image_type=photo&page=" + std::to_string(pageNumber) +
        "&per_page=" + std::to_string(resultNumber) + "&lang=" + pixabayLanguage());
}

// "search/photos" is appended with no separator, so the configured base must end in "/" for the
// path to be well formed.
std::string SCBContentManager::unsplashSearchURL(const std::string& term, int pageNumber, int resultNumber) {
    return withQuery(setting("stock.unsplashURL") + "search/photos",
                     "client_id=" + encoded(setting("stock.unsplashClientId")) + "&query=" + encoded(term) +
                         "&page=" + std::to_string(pageNumber) + "&per_page=" + std::to_string(resultNumber));
}

// The term goes into the key unencoded. The client id is left out.
std::string SCBContentManager::unsplashSearchCacheKey(const std::string& term, int pageNumber,
                                                      int resultNumber) {
    return "search/photos&query=" + term + "&page=" + std::to_string(pageNumber) +
           "&per_page=" + std::to_string(resultNumber);
}

std::string SCBContentManager::unsplashRandomURL(int resultNumber) {
    return withQuery(setting("stock.unsplashURL") + "photos/random",
                     "client_id=" + encoded(setting("stock.unsplashClientId")) +
                         "&featured=true&count=" + std::to_string(resultNumber));
}

// The key depends only on the count, so all random requests of one count share a single six-hour
// entry.
std::string SCBContentManager::unsplashRandomCacheKey(int resultNumber) {
    return "photos/random&featured=true&count=" + std::to_string(resultNumber);
}

void SCBContentManager::searchPixabayImageWithSearchQuery(const std::string& query, int pageNumber,
                                                          int resultNumber,
                                                          BackgroundsCompletion completion) {
    search(pixabaySearchURL(query, pageNumber, resultNumber),
           pixabayCacheKey(query, pageNumber, resultNumber), kSearchLifetime, &pixabayRecordsFromAnswer,
           completion);
}

void SCBContentManager::searchUnsplashImageWithSearchTerm(const std::optional<std::string>& term,
                                                          int pageNumber, int resultNumber,
                                                          BackgroundsCompletion completion) {
    // With no term or an empty one, 30 random featured photos are fetched instead, and pageNumber
    // and resultNumber are not used.
    if (!term || term->empty())
        return getRandomUnsplashImagesWithResultNumber(kRandomCountWithoutTerm, completion);
    search(
        unsplashSearchURL(*term, pageNumber, resultNumber),
        unsplashSearchCacheKey(*term, pageNumber, resultNumber), kSearchLifetime,
        [](const core::Data& answer) { return unsplashRecordsFromAnswer(answer, true); }, completion);
}

void SCBContentManager::getRandomUnsplashImagesWithResultNumber(int resultNumber,
                                                                BackgroundsCompletion completion) {
    search(
        unsplashRandomURL(resultNumber), unsplashRandomCacheKey(resultNumber), kRandomLifetime,
        [](const core::Data& answer) { return unsplashRecordsFromAnswer(answer, false); }, completion);
}

void SCBContentManager::sendUnsplashImageDownloadRequesToURL(
    const std::string& url, std::function<void(std::optional<core::Error>)> completion) {
    // A URL that isUnsplashTrackingURL rejects gets no request. An unknown error is posted to the
    // main queue instead.
    if (!isUnsplashTrackingURL(url)) {
        core::dispatchMain([completion] {
            if (completion) completion(qrv_Error(QRVErrorTypeUnknown));
        });
        return;
    }
    const std::string clientId = encoded(setting("stock.unsplashClientId"));
    // A URL without "?" gets "/?client_id=" plus the id appended. One that has "?" gets
    // "&client_id=" plus the id.
    const std::string request =
        url.find('?') == std::string::npos ? url + "/?client_id=" + clientId : url + "&client_id=" + clientId;
    // The answer body is dropped; only the error reaches the completion.
    processURLRequest(request, "GET", kStockRequestTimeout,
                      [completion](std::optional<core::Data>, std::optional<core::Error> error) {
                          if (completion) completion(error);
                      });
}

void SCBContentManager::processURLRequest(const std::string& url, const std::string& method,
                                          double timeoutInterval, RequestCompletion completion) {
    net::HttpRequest request;
    request.url = url;
    // Any method other than "POST" is sent as GET.
    request.method = method == "POST" ? net::HttpMethod::Post : net::HttpMethod::Get;
    request.timeoutInterval = timeoutInterval;
    request.maximumBodySize = kMaximumAnswerSize;
    net::HttpClient::shared().start(std::move(request), [completion](core::Result<net::HttpResponse> result) {
        std::optional<core::Data> data;
        std::optional<core::Error> error;
        // Transport failures are mapped: no connection gives the no-internet error, and a time-out
        // gives a localized stock-search error in kSCBErrorDomain. Every other code is reported as
        // unknown.
        if (!result) {
            const int code = result.error().code;
            if (code == net::kNetErrorNotConnectedToInternet)
                error = qrv_Error(QRVErrorTypeNoInternetConnection);
            else if (code == net::kNetErrorTimedOut)
                error =
                    core::Error(kSCBErrorDomain, kSCBStockSearchTimedOutCode,
                                SCBConstants::getLocalizedString(
                                    "Image search is temporarily down. Please try again at a later time."));
            else
                error = qrv_Error(QRVErrorTypeUnknown);
        } else if (!result->isSuccess()) {
            // An error page of the service is no answer: it is reported, and never cached.
            error = qrv_Error(QRVErrorTypeUnknown);
        } else if (!isValidUtf8(result->body) || mentionsIdenticalRequests(result->body)) {
            // A body that is not valid UTF-8, or that mentions identical requests, gets the
            // identical-requests error. The search path therefore never parses or caches it.
            error = errorFromText(kIdenticalRequestsText);
        } else {
            data = std::move(result->body);
        }
        // Exactly one of data and error is set on every path, and the result is always delivered
        // on the main queue.
        core::dispatchMain([completion, data = std::move(data), error = std::move(error)] {
            if (completion) completion(data, error);
        });
    });
}
