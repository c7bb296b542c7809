#pragma once
// ImageLoader fetches pictures by address for views that show them (the stock-photo grid), with
// the cache rule of the request: a memory cache of decoded pictures in front of the on-disk object
// cache, where the encoded bytes are kept for a week. Decoding runs on the background pool.
//
// load() is called on the main thread; its completion runs on the main queue, after the return,
// unless the load was cancelled first (then it never runs).

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/net/Forward.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace net {

// The platform's cache rules for a URL request.
enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,       // here: as ReturnCacheDataElseLoad (no HTTP caching rules)
    ReloadIgnoringLocalCacheData = 1, // always load, and keep the answer
    ReturnCacheDataElseLoad = 2,      // a cached picture if there is one, else load
    ReturnCacheDataDontLoad = 3,      // a cached picture or kNetErrorResourceUnavailable
    ReloadIgnoringLocalAndRemoteCacheData = 4,
};

struct URLImageRequest {
    std::string url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;
    // When positive, a picture that declares more pixels is refused from its header, before it is
    // decoded (kNetErrorCannotDecodeContent).
    std::uint64_t maxPixels = 0;
    // The connect time-out and low-speed abort of the transfer (HttpRequest's; 0 leaves them off).
    double connectTimeout = 0;
    std::int64_t lowSpeedLimit = 0;
    double lowSpeedTime = 0;
};

class ImageLoad {
public:
    // The completion will not run, and a transfer in flight stops.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class ImageLoader;
    void setTask(HttpTaskPtr task);
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    HttpTaskPtr m_task;
};
using ImageLoadPtr = std::shared_ptr<ImageLoad>;

class ImageLoader {
public:
    using Completion = std::function<void(gfx::ImagePtr image, std::optional<core::Error> error)>;

    // Loads through the shared HTTP client and object cache.
    static ImageLoader& shared();
    ImageLoader(HttpClient& client, ObjectCache& cache);

    ImageLoadPtr load(const URLImageRequest& request, Completion completion);

    // A decoded picture in memory for the address, when the rule allows cached data (views show
    // it at once, without waiting for the main queue).
    gfx::ImagePtr memoryCachedImage(const URLImageRequest& request);

    // Seconds the encoded bytes stay in the object cache.
    static constexpr double kDiskLifetime = 604800;
    // The memory cache keeps at most this many decoded pixels.
    static constexpr std::size_t kMemoryPixelBudget = 32u << 20;
    // Pictures from outside are refused beyond these (and beyond `maxPixels` when it is positive).
    static gfx::DecodeLimits decodeLimits(std::uint64_t maxPixels = 0);

private:
    void remember(const std::string& url, const gfx::ImagePtr& image);

    HttpClient& m_client;
    ObjectCache& m_cache;
    std::mutex m_mutex;
    std::list<std::pair<std::string, gfx::ImagePtr>> m_recent; // most recent first
    std::unordered_map<std::string, std::list<std::pair<std::string, gfx::ImagePtr>>::iterator> m_index;
    std::size_t m_pixels = 0;
};

} // namespace net
