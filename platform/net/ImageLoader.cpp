/*
 * Loads a picture by address through three tiers: a memory cache of decoded pictures, then the
 * object cache's encoded bytes decoded on the background pool, then the HTTP client, whose answer
 * is decoded on the background pool and written back to both caches. Every outcome goes through
 * one finish step that posts the completion to the main queue and drops it there if the load was
 * cancelled. An ImageLoad links the caller's cancel to the HTTP task, which may only arrive later,
 * from another thread.
 */
#include "platform/net/ImageLoader.h"

#include "platform/core/Dispatch.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/ObjectCache.h"

namespace net {

namespace {

// Caps both the HTTP body and the encoded bytes a decode accepts: 32 << 20 is 33,554,432 bytes.
constexpr std::size_t kMaximumBodySize = 32u << 20;

// Image entries get their own key prefix in the object cache.
std::string diskKey(const std::string& url) {
    return "image:" + url;
}

// Only the two Reload policies skip both caches; their answers are still stored afterwards.
bool mayUseCache(URLRequestCachePolicy policy) {
    return policy != URLRequestCachePolicy::ReloadIgnoringLocalCacheData &&
           policy != URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
}

std::size_t pixelsOf(const gfx::ImagePtr& image) {
    return static_cast<std::size_t>(image->pixelWidth()) * static_cast<std::size_t>(image->pixelHeight());
}

} // namespace

// The flag is set before the lock is taken, and setTask checks it under that lock, so whichever of
// the two runs first, the HTTP task is cancelled once, outside the lock.
void ImageLoad::cancel() {
    m_cancelled = true;
    HttpTaskPtr task;
    {
        std::lock_guard lock(m_mutex);
        task = std::move(m_task);
    }
    if (task) task->cancel();
}

void ImageLoad::setTask(HttpTaskPtr task) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_cancelled) {
            m_task = std::move(task);
            return;
        }
    }
    task->cancel();
}

ImageLoader& ImageLoader::shared() {
    // Allocated once and never deleted, so it stays usable for the whole run.
    static ImageLoader* loader = new ImageLoader(HttpClient::shared(), ObjectCache::shared());
    return *loader;
}

ImageLoader::ImageLoader(HttpClient& client, ObjectCache& cache)
    : m_client(client)
    , m_cache(cache) {}

// A positive maxPixels can only lower the fixed cap: 1,000,000 gives 1,000,000, while 50,000,000
// still gives 40,000,000; 0 leaves the cap.
gfx::DecodeLimits ImageLoader::decodeLimits(std::uint64_t maxPixels) {
    gfx::DecodeLimits limits;
    limits.maxBytes = kMaximumBodySize;
    limits.maxPixels = 40'000'000;
    if (maxPixels > 0) limits.maxPixels = std::min<std::uint64_t>(limits.maxPixels, maxPixels);
    return limits;
}

gfx::ImagePtr ImageLoader::memoryCachedImage(const URLImageRequest& request) {
    if (!mayUseCache(request.cachePolicy)) return nullptr;
    std::lock_guard lock(m_mutex);
    auto it = m_index.find(request.url);
    if (it == m_index.end()) return nullptr;
    // A hit moves to the front of m_recent, so eviction from the back drops the least recently
    // used picture.
    m_recent.splice(m_recent.begin(), m_recent, it->second);
    return it->second->second;
}

void ImageLoader::remember(const std::string& url, const gfx::ImagePtr& image) {
    std::lock_guard lock(m_mutex);
    // An older entry for the address is dropped first, so each address appears once and m_pixels
    // counts it once.
    if (auto it = m_index.find(url); it != m_index.end()) {
        m_pixels -= pixelsOf(it->second->second);
        m_recent.erase(it->second);
        m_index.erase(it);
    }
    // An 8000×5000 picture (40,000,000 pixels) passes decodeLimits but exceeds the
    // 33,554,432-pixel budget, so it is kept on disk only, and its older memory entry is already
    // gone.
    if (pixelsOf(image) > kMemoryPixelBudget) return;
    m_recent.emplace_front(url, image);
    m_index[url] = m_recent.begin();
    m_pixels += pixelsOf(image);
    while (m_pixels > kMemoryPixelBudget && !m_recent.empty()) {
        m_pixels -= pixelsOf(m_recent.back().second);
        m_index.erase(m_recent.back().first);
        m_recent.pop_back();
    }
}

ImageLoadPtr ImageLoader::load(const URLImageRequest& request, Completion completion) {
    auto load = std::make_shared<ImageLoad>();
    // Always posts to the main queue, so even a memory hit completes after load returns, and the
    // cancel check runs on the main thread.
    auto finish = [load, completion = std::move(completion)](gfx::ImagePtr image,
                                                             std::optional<core::Error> error) {
        core::dispatchMain([load, completion, image = std::move(image), error = std::move(error)] {
            if (!load->isCancelled() && completion) completion(image, error);
        });
    };
    // Runs on the calling thread for the Reload policies and on the background pool after a disk
    // miss; it captures this, so the loader must outlive its loads.
    auto fetch = [this, load, finish, request] {
        if (load->isCancelled()) return;
        HttpRequest http;
        http.url = request.url;
        http.timeoutInterval = request.timeoutInterval;
        http.connectTimeout = request.connectTimeout;
        http.lowSpeedLimit = request.lowSpeedLimit;
        http.lowSpeedTime = request.lowSpeedTime;
        // The body cap is always kMaximumBodySize, whatever the request asks.
        http.maximumBodySize = kMaximumBodySize;
        load->setTask(m_client.start(std::move(http), [this, load, finish, url = request.url,
                                                       maxPixels = request.maxPixels](
                                                          core::Result<HttpResponse> result) {
            if (!result) return finish(nullptr, result.error());
            if (!result->isSuccess()) return finish(nullptr, netError(kNetErrorBadServerResponse));
            // Decoding leaves the transfer thread, whose handlers must not hold up other
            // transfers.
            core::dispatchBackground([this, load, finish, url, maxPixels, body = std::move(result->body)] {
                if (load->isCancelled()) return;
                gfx::DecodeOptions options;
                options.limits = decodeLimits(maxPixels);
                auto image = gfx::decodeImage(body, options);
                if (!image) return finish(nullptr, netError(kNetErrorCannotDecodeContent));
                // Bytes are cached only once they decode, so a body that fails to decode is never
                // stored.
                m_cache.setImageData(body, diskKey(url), kDiskLifetime);
                remember(url, *image);
                finish(*image, std::nullopt);
            });
        }));
    };

    if (!mayUseCache(request.cachePolicy)) {
        fetch();
        return load;
    }
    if (auto image = memoryCachedImage(request)) {
        finish(image, std::nullopt);
        return load;
    }
    // The disk lookup reads and decodes, so it runs on the background pool, not the main thread.
    core::dispatchBackground([this, load, finish, fetch, request] {
        if (load->isCancelled()) return;
        if (auto image = m_cache.imageForKey(diskKey(request.url), decodeLimits(request.maxPixels))) {
            remember(request.url, image);
            return finish(image, std::nullopt);
        }
        if (request.cachePolicy == URLRequestCachePolicy::ReturnCacheDataDontLoad)
            return finish(nullptr, netError(kNetErrorResourceUnavailable));
        fetch();
    });
    return load;
}

} // namespace net
