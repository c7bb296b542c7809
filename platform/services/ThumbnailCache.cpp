/*
 * A byte-bounded store of decoded images keyed by string, guarded by one mutex. Each insert sizes
 * its image as stride times pixel rows, and the store then evicts least recently used entries
 * until the total fits the budget.
 */
#include "platform/services/ThumbnailCache.h"

namespace services {

gfx::ImagePtr ThumbnailCache::find(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const gfx::ImagePtr* image = m_entries.find(key);
    return image ? *image : nullptr;
}

void ThumbnailCache::insert(const std::string& key, gfx::ImagePtr image) {
    // Erasing first keeps the old entry's bytes out of the total. An image larger than the whole
    // budget leaves the key with no entry. For example, stride 4096 times 5000 rows is 20,480,000
    // bytes, which fits the 64 MiB default.
    if (!image) return;
    size_t bytes = static_cast<size_t>(image->stride()) * static_cast<size_t>(image->pixelHeight());
    std::lock_guard lock(m_mutex);
    m_entries.erase(key);
    if (bytes > m_budget) return;
    m_entries.insert(key, std::move(image), bytes);
    m_entries.evictTo(m_budget);
}

void ThumbnailCache::removeAll() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

// Lowering the budget evicts at once rather than on the next insert.
void ThumbnailCache::setBudget(size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_budget = bytes;
    m_entries.evictTo(m_budget);
}

size_t ThumbnailCache::bytesUsed() const {
    std::lock_guard lock(m_mutex);
    return m_entries.bytesUsed();
}

} // namespace services
