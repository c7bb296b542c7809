#include "platform/ui/ScaledImageCache.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"

#include <optional>

namespace ui {

ScaledImageCache& ScaledImageCache::shared() {
    static ScaledImageCache cache;
    return cache;
}

gfx::ImagePtr ScaledImageCache::scaledCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight) {
    if (!image || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    Key key{image.get(), pixelWidth, pixelHeight};
    // Read before shrinking: a change made meanwhile leaves the copy older than the version kept.
    const uint64_t version = image->version();
    // A copy of this image made before it was drawn into, and where it was drawn into since.
    gfx::ImagePtr older;
    std::optional<gfx::IntRect> changed;
    {
        std::lock_guard lock(m_mutex);
        if (Entry* entry = m_entries.find(key)) {
            // The same address may belong to a new image once the old one is gone, and the same
            // image may have been drawn into since.
            const bool same = entry->source.lock() == image;
            if (same && entry->version == version) return entry->copy;
            if (same) {
                older = std::move(entry->copy);
                changed = image->changedSince(entry->version);
            }
            m_entries.erase(key);
        }
    }
    // Made outside the lock: shrinking a photo takes a while. A copy no one else holds any more is
    // brought up to date where the image changed; otherwise a new one is made.
    gfx::ImagePtr copy;
    if (older && changed && older.use_count() == 1) {
        gfx::rescaleRegion(*image, *older, gfx::scaledRegion(*image, *changed, pixelWidth, pixelHeight));
        copy = std::move(older);
    } else {
        auto scaled = gfx::scaleImage(*image, pixelWidth, pixelHeight);
        if (!scaled.ok()) return nullptr;
        copy = *scaled;
    }
    size_t bytes = size_t(copy->stride()) * size_t(copy->pixelHeight());
    std::lock_guard lock(m_mutex);
    if (m_entries.contains(key)) return copy; // made meanwhile by another thread
    m_entries.insert(key, Entry{image, version, copy}, bytes);
    evict();
    return copy;
}

bool ScaledImageCache::isShownSizeSettled(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight) {
    if (!image) return true;
    constexpr size_t kRemembered = 512;
    std::lock_guard lock(m_mutex);
    auto [at, inserted] = m_shownSizes.try_emplace(image.get(), pixelWidth, pixelHeight);
    if (inserted) {
        if (m_shownSizes.size() > kRemembered) {
            m_shownSizes.clear();
            m_shownSizes.emplace(image.get(), std::pair{pixelWidth, pixelHeight});
        }
        return true;
    }
    const bool settled = at->second == std::pair{pixelWidth, pixelHeight};
    at->second = {pixelWidth, pixelHeight};
    return settled;
}

std::pair<int, int> ScaledImageCache::levelSize(const gfx::Image& image, int pixelWidth, int pixelHeight) {
    int w = image.pixelWidth(), h = image.pixelHeight();
    while ((w + 1) / 2 >= pixelWidth && (h + 1) / 2 >= pixelHeight && w > 1 && h > 1) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    return {w, h};
}

gfx::ImagePtr ScaledImageCache::cachedCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight) {
    if (!image) return nullptr;
    const uint64_t version = image->version();
    std::lock_guard lock(m_mutex);
    Entry* entry = m_entries.find(Key{image.get(), pixelWidth, pixelHeight});
    if (!entry || entry->version != version || entry->source.lock() != image) return nullptr;
    return entry->copy;
}

gfx::ImagePtr ScaledImageCache::standInCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight) {
    if (!image || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    const uint64_t version = image->version();
    std::lock_guard lock(m_mutex);
    gfx::ImagePtr best;
    auto large = [&](const gfx::Image& copy) {
        return copy.pixelWidth() >= pixelWidth && copy.pixelHeight() >= pixelHeight;
    };
    m_entries.forEach([&](const Key& key, const Entry& entry) {
        if (std::get<0>(key) != image.get() || entry.version != version || entry.source.lock() != image)
            return;
        const gfx::Image& copy = *entry.copy;
        bool better = !best;
        if (best && large(copy) != large(*best))
            better = large(copy);
        else if (best)
            better =
                large(copy) ? copy.pixelWidth() < best->pixelWidth() : copy.pixelWidth() > best->pixelWidth();
        if (better) best = entry.copy;
    });
    return best;
}

void ScaledImageCache::prepareCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight,
                                   core::WorkerPool::Priority priority, std::function<void()> made) {
    if (!image || pixelWidth <= 0 || pixelHeight <= 0) return;
    const Key key{image.get(), pixelWidth, pixelHeight};
    {
        std::lock_guard lock(m_mutex);
        if (!m_preparing.insert(key).second) return;
    }
    core::WorkerPool::shared().submit(
        [this, image, pixelWidth, pixelHeight, key, made = std::move(made)] {
            const bool stored = scaledCopy(image, pixelWidth, pixelHeight) != nullptr;
            {
                std::lock_guard lock(m_mutex);
                m_preparing.erase(key);
            }
            if (stored && made) made();
        },
        priority);
}

void ScaledImageCache::evict() {
    // Copies of pictures that are gone first, then the least recently used.
    m_entries.eraseIf([](const Key&, const Entry& entry) { return entry.source.expired(); });
    m_entries.evictTo(m_budget, 1);
}

void ScaledImageCache::setBudget(size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_budget = bytes;
    evict();
}

size_t ScaledImageCache::bytesUsed() const {
    std::lock_guard lock(m_mutex);
    return m_entries.bytesUsed();
}

size_t ScaledImageCache::count() const {
    std::lock_guard lock(m_mutex);
    return m_entries.count();
}

void ScaledImageCache::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_shownSizes.clear();
}

} // namespace ui
