#pragma once
// Copies of pictures shrunk to the size they are shown at. A large picture shown small (a photo
// in a thumbnail cell) is then drawn from a copy of that size, a plain copy each frame, instead of
// being filtered down on every frame. A copy stays right while its source lives at the version it
// was made from; a picture drawn into in place (a mask under an eraser) has its copy redone where it
// changed. The cache keeps the copies used most recently within a memory budget.
//
// A picture whose shown size changes from one frame of a window to the next (a photo being pinched)
// would need a new copy every frame: while it moves it is drawn instead from a power-of-two level,
// the picture halved as often as leaves it no smaller than shown, made once and filtered on the
// fly; once its size holds still, the exact copy is made again. Whole pictures (snapshots,
// exports) always use the exact copy.
//
// A window's frame need not wait for a copy: while one is made on a worker, the copy of the same
// picture nearest in size that is already there can stand in (see Compositor::drawContents).
// Safe to use from any thread.

#include "platform/core/Dispatch.h"
#include "platform/core/RecentlyUsedStore.h"
#include "platform/gfx/Forward.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

namespace ui {

class ScaledImageCache {
public:
    static ScaledImageCache& shared();

    // `image` resampled to pixelWidth x pixelHeight stored pixels (its orientation and scale
    // kept), made on the first request; null when it cannot be made.
    gfx::ImagePtr scaledCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight);

    // Whether the size a window's frame shows `image` at now is the one it showed it at last (or
    // the first), remembering it. A picture that is shown at several sizes at once (the same
    // thumbnail in two places) counts as moving, which costs only filtering.
    bool isShownSizeSettled(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight);
    // The size of `image` halved as often as keeps it at least pixelWidth x pixelHeight: the
    // image's own when halving once is already too much. A level is made and kept like a copy.
    static std::pair<int, int> levelSize(const gfx::Image& image, int pixelWidth, int pixelHeight);

    // The copy of that size when it is there and up to date; null otherwise (nothing is made).
    gfx::ImagePtr cachedCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight);
    // Of the up-to-date copies of `image` that are there (any size), the one that best stands in
    // for pixelWidth x pixelHeight: the smallest at least that large, else the largest; null when
    // there is none.
    gfx::ImagePtr standInCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight);
    // Makes the copy on a worker of the shared pool at `priority`, unless it is there or already
    // being made; `made` runs on that worker once the copy is stored.
    void prepareCopy(const gfx::ImagePtr& image, int pixelWidth, int pixelHeight,
                     core::WorkerPool::Priority priority, std::function<void()> made);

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
    // The size each picture was last shown at (by address; a few hundred at most are remembered).
    std::map<const gfx::Image*, std::pair<int, int>> m_shownSizes;
    // The copies being made on workers.
    std::set<Key> m_preparing;
};

} // namespace ui
