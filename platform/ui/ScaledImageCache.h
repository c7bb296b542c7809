#pragma once
// Copies of pictures shrunk to the size they are shown at. A large picture shown small (a photo
// in a thumbnail cell) is then drawn from a copy of that size, a plain copy each frame, instead of
// being filtered down on every frame. A copy stays right while its source lives at the version it
// was made from; a picture drawn into in place (a mask under an eraser) has its copy redone where it
// changed. The cache keeps the copies used most recently within a memory budget.
// Safe to use from any thread.

#include "platform/core/RecentlyUsedStore.h"
#include "platform/gfx/Forward.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>

namespace ui {

class ScaledImageCache {
public:
    static ScaledImageCache& shared();

    // `image` resampled to pixelWidth x pixelHeight stored pixels (its orientation and scale
    // kept), made on the first request; null when it cannot be made.
    gfx::ImagePtr scaledCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight);

    void setBudget(size_t bytes);
    size_t bytesUsed() const;
    size_t count() const;
    void clear();

private:
    struct Entry {
        std::weak_ptr<gfx::Image> source;
        uint64_t version = 0;
        gfx::ImagePtr copy;
    };
    using Key = std::tuple<const gfx::Image*, int, int>;

    void evict();

    mutable std::mutex m_mutex;
    size_t m_budget = 64u << 20;
    core::RecentlyUsedStore<Key, Entry> m_entries;
};

} // namespace ui
