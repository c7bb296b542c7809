#include "platform/services/ThumbnailCache.h"

namespace services {

gfx::ImagePtr ThumbnailCache::find(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(key);
    if (found == m_index.end()) return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->image;
}

void ThumbnailCache::insert(const std::string& key, gfx::ImagePtr image) {
    if (!image) return;
    size_t bytes = static_cast<size_t>(image->stride()) * static_cast<size_t>(image->pixelHeight());
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        m_used -= found->second->bytes;
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    if (bytes > m_budget) return;
    m_entries.push_front({key, std::move(image), bytes});
    m_index[key] = m_entries.begin();
    m_used += bytes;
    trimLocked();
}

void ThumbnailCache::removeAll() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_used = 0;
}

void ThumbnailCache::setBudget(size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_budget = bytes;
    trimLocked();
}

size_t ThumbnailCache::bytesUsed() const {
    std::lock_guard lock(m_mutex);
    return m_used;
}

void ThumbnailCache::trimLocked() {
    while (m_used > m_budget && !m_entries.empty()) {
        m_used -= m_entries.back().bytes;
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
}

} // namespace services
