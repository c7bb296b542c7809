#pragma once
// The decoded thumbnails of the photo library, bounded by bytes: the least recently used go first
// once the budget is passed. One entry per asset (the largest decoded so far); a request for a
// larger size replaces it. Safe to use from the worker pool and the main thread.

#include "platform/core/RecentlyUsedStore.h"
#include "platform/gfx/Image.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace services {

class ThumbnailCache {
public:
    explicit ThumbnailCache(size_t budgetBytes = 64u << 20)
        : m_budget(budgetBytes) {}

    // The cached thumbnail of `key`, or null.
    gfx::ImagePtr find(const std::string& key);
    void insert(const std::string& key, gfx::ImagePtr image);
    void removeAll();
    void setBudget(size_t bytes);
    size_t bytesUsed() const;

private:
    mutable std::mutex m_mutex;
    core::RecentlyUsedStore<std::string, gfx::ImagePtr> m_entries;
    size_t m_budget;
};

} // namespace services
