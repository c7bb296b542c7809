/*
 * Downloads background pictures through a private HttpClient. It checks the status and content
 * type, decodes away from the transfer and main threads, then stores the raw bytes in the shared
 * object cache under a percent-encoded key and completes on the main queue. getImageFromURL tries
 * the cache first; a cached entry that fails to decode falls through to a fresh download. Transfer
 * progress becomes a percentage delivered on the main queue, and cancelGetImageFromURL cancels
 * every request of the private session at once.
 */
#include "content/SCBNetworkHandler.h"

#include "platform/core/Dispatch.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Url.h"

#include <array>

namespace {

// The image types the decoder of the download session takes by default, and the two it adds.
constexpr std::array<std::string_view, 11> kAcceptedContentTypes = {
    "image/tiff", "image/jpeg",  "image/gif",       "image/png",          "image/ico", "image/x-icon",
    "image/bmp",  "image/x-bmp", "image/x-xbitmap", "image/x-win-bitmap", "image/jpg"};

} // namespace

SCBNetworkHandler& SCBNetworkHandler::sharedManager() {
    // Allocated once and never deleted, so the reference stays valid through process exit.
    static SCBNetworkHandler* handler = new SCBNetworkHandler();
    return *handler;
}

SCBNetworkHandler::SCBNetworkHandler()
    : m_session(std::make_unique<net::HttpClient>()) {}

SCBNetworkHandler::~SCBNetworkHandler() = default;

std::string SCBNetworkHandler::cacheKeyForURL(std::string_view url) {
    return net::percentEncodeQuery(url);
}

bool SCBNetworkHandler::isAcceptedContentType(std::string_view mimeType) {
    for (auto type : kAcceptedContentTypes)
        if (type == mimeType) return true;
    return false;
}

int SCBNetworkHandler::progressPercent(double fraction) {
    // Truncated toward zero after the float conversion: 0.999 gives 99, and only a complete
    // transfer gives 100.
    return static_cast<int>(static_cast<float>(fraction) * 100);
}

gfx::DecodeLimits SCBNetworkHandler::decodeLimits() {
    gfx::DecodeLimits limits;
    limits.maxBytes = kMaximumBodySize;
    // At most 100 million pixels per decoded picture; the byte limit is the same 50 MiB as the
    // download body limit.
    limits.maxPixels = 100'000'000;
    return limits;
}

bool SCBNetworkHandler::isImageCachedForURL(std::string_view url) {
    return net::ObjectCache::shared().hasImageForKey(cacheKeyForURL(url));
}

void SCBNetworkHandler::getImageFromURL(const std::string& url, ProgressBlock progressBlock,
                                        CompletionBlock completion) {
    const std::string key = cacheKeyForURL(url);
    if (isImageCachedForURL(url)) {
        // A cache hit completes synchronously, on the caller's thread, and the progress block is
        // never called.
        if (auto image = net::ObjectCache::shared().imageForKey(key, decodeLimits())) {
            if (completion) completion(image, std::nullopt);
            return;
        }
        // Stored bytes that no longer decode: download the picture again.
    }

    // Every failure path goes through this helper, which defers the completion to the main queue
    // with a null image.
    auto fail = [completion](core::Error error) {
        core::dispatchMain([completion, error = std::move(error)] {
            if (completion) completion(nullptr, error);
        });
    };
    net::HttpRequest request;
    request.url = url;
    request.timeoutInterval = kIdleTimeout;
    // The transfer is capped at the same 50 MiB that decodeLimits allows the decoder.
    request.maximumBodySize = kMaximumBodySize;
    m_session->start(
        std::move(request),
        [key, completion, fail](core::Result<net::HttpResponse> result) {
            if (!result) return fail(result.error());
            // A response outside 2xx, or one with a content type missing from the list, fails
            // without its body ever being decoded.
            if (!result->isSuccess()) return fail(net::netError(net::kNetErrorBadServerResponse));
            if (!isAcceptedContentType(result->mimeType))
                return fail(net::netError(net::kNetErrorCannotDecodeContent));
            // Decoding a large photo takes a while: not on the transfer thread, not on the main one.
            core::dispatchBackground([key, completion, fail, body = std::move(result->body)] {
                gfx::DecodeOptions options;
                options.limits = decodeLimits();
                auto image = gfx::decodeImage(body, options);
                if (!image) return fail(net::netError(net::kNetErrorCannotDecodeContent));
                // The cache write happens on the main queue before the completion runs, so a
                // completion that asks isImageCachedForURL already sees the picture. The bytes are
                // stored exactly as downloaded.
                core::dispatchMain([key, completion, image = *image, body = std::move(body)] {
                    net::ObjectCache::shared().setImageData(body, key, kCacheLifetime);
                    if (completion) completion(image, std::nullopt);
                });
            });
        },
        [progressBlock](std::int64_t received, std::int64_t expected) {
            if (!progressBlock) return;
            // With no expected length (0 or negative), progress is reported as 0 percent
            // throughout.
            const double fraction =
                expected > 0 ? static_cast<double>(received) / static_cast<double>(expected) : 0;
            const int percent = progressPercent(fraction);
            core::dispatchMain([progressBlock, percent] { progressBlock(percent); });
        });
}

void SCBNetworkHandler::cancelGetImageFromURL() {
    // Only this handler's session is touched; other clients' requests keep running.
    m_session->cancelAll();
}
