#pragma once
// SCBNetworkHandler downloads the full picture of a background the user picked, reporting progress
// as a percentage, keeps every downloaded picture in the object cache for ten days (the bytes as
// they came), and cancels every download at once. One process-wide instance, with a session of its
// own: cancelling downloads touches no other request.
//
// Accepted answers: a status in 200..299 and an image content type (the usual ones, plus
// "image/jpg" and "image/jpeg"); the body is decoded with limits on its size and pixel count.
// Failures reach the completion as the HTTP client's net errors, unchanged.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/net/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class SCBNetworkHandler {
public:
    using ProgressBlock = std::function<void(int percent)>;
    using CompletionBlock = std::function<void(gfx::ImagePtr image, std::optional<core::Error> error)>;

    static constexpr double kCacheLifetime = 864000;
    // Downloads stop after this long without progress.
    static constexpr double kIdleTimeout = 60;
    static constexpr std::size_t kMaximumBodySize = 50u << 20;

    static SCBNetworkHandler& sharedManager();

    SCBNetworkHandler();
    ~SCBNetworkHandler();
    SCBNetworkHandler(const SCBNetworkHandler&) = delete;
    SCBNetworkHandler& operator=(const SCBNetworkHandler&) = delete;

    // The object cache holds a picture for the address.
    bool isImageCachedForURL(std::string_view url);

    // A cached picture completes before returning, without progress. Otherwise the picture is
    // downloaded: progress (the fraction done times 100, truncated) and the completion run on the
    // main queue; a picture is cached before its completion runs. Main thread.
    void getImageFromURL(const std::string& url, ProgressBlock progressBlock, CompletionBlock completion);

    // Cancels every download; each ends with the client's cancellation error.
    void cancelGetImageFromURL();

    // The cache key of an address: the address percent-encoded with the URL-query characters.
    static std::string cacheKeyForURL(std::string_view url);
    // The content types a downloaded picture may have.
    static bool isAcceptedContentType(std::string_view mimeType);
    // The percentage reported for a fraction: (int)((float)fraction * 100).
    static int progressPercent(double fraction);
    static gfx::DecodeLimits decodeLimits();

private:
    std::unique_ptr<net::HttpClient> m_session;
};
