#include "platform/core/Memory.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace core {

namespace {
constexpr size_t kLargePage = size_t(2) << 20;
} // namespace

void keepLargeBlocksForReuse() {
    if (mallopt(M_MMAP_THRESHOLD, 64 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 256 << 20) != 1)
        log("The heap keeps its default handling of large blocks");
}

namespace {

// Large blocks freed are kept mapped, up to kKept bytes, and handed out again to a request of the
// same size: a render that makes the same buffers each time then touches no fresh page at all.
// (Fresh pages are what is dear, under virtualisation above all; a block kept costs nothing.)
class BlockCache {
public:
    void* take(size_t mapped) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_free.begin(); it != m_free.end(); ++it)
            if (it->bytes == mapped) {
                void* memory = it->memory;
                m_kept -= mapped;
                m_free.erase(it);
                return memory;
            }
        return nullptr;
    }
    // Beyond the budget, the blocks kept longest are unmapped.
    void put(void* memory, size_t mapped) {
        std::vector<Block> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back({memory, mapped});
            m_kept += mapped;
            while (m_kept > kKept && !m_free.empty()) {
                dropped.push_back(m_free.front());
                m_kept -= m_free.front().bytes;
                m_free.erase(m_free.begin());
            }
        }
        for (const Block& b : dropped)
            munmap(b.memory, b.bytes);
    }

    void clear() {
        std::vector<Block> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped.swap(m_free);
            m_kept = 0;
        }
        for (const Block& b : dropped)
            munmap(b.memory, b.bytes);
    }
    size_t kept() {
        std::lock_guard lock(m_mutex);
        return m_kept;
    }

private:
    static constexpr size_t kKept = size_t(256) << 20;
    struct Block {
        void* memory;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<Block> m_free;
    size_t m_kept = 0;
};

// Bytes of large blocks handed out and not freed yet (their mapped size).
std::atomic<size_t> gLargeInUse{0};

BlockCache& blockCache() {
    static BlockCache* cache = new BlockCache; // never destroyed: blocks may be freed at exit
    return *cache;
}

size_t mappedSize(size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void* allocateLarge(size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    const size_t mapped = mappedSize(bytes);
    if (void* kept = blockCache().take(mapped)) {
        gLargeInUse += mapped;
        return kept;
    }
    // Mapped on a large-page boundary so every 2 MB of it can be one page.
    void* memory =
        mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    if (aligned > start) munmap(memory, aligned - start);
    if (aligned + mapped < start + mapped + kLargePage)
        munmap(reinterpret_cast<void*>(aligned + mapped), start + kLargePage - aligned);
    madvise(reinterpret_cast<void*>(aligned), mapped,
            MADV_HUGEPAGE); // a hint: without huge pages it still works
    gLargeInUse += mapped;
    return reinterpret_cast<void*>(aligned);
}

void freeLarge(void* memory, size_t bytes) noexcept {
    if (!memory) return;
    if (bytes < kLargeBlock)
        ::operator delete(memory);
    else {
        gLargeInUse -= mappedSize(bytes);
        blockCache().put(memory, mappedSize(bytes));
    }
}

size_t largeBytesKept() {
    return blockCache().kept();
}

size_t largeBytesInUse() {
    return gLargeInUse.load();
}

void releaseFreeMemory() {
    blockCache().clear();
    malloc_trim(0);
}

namespace {
double gLastActivity = 0;
TimerPtr gQuietTimer;

void quietCheck() {
    // Input came since the timer was set: wait for the rest (a millisecond short is near enough,
    // and keeps rounding from setting timers that are due at once, over and over).
    const double rest = gLastActivity + kQuietSeconds - Clock::current().now();
    if (rest > 1e-3) {
        gQuietTimer = RunLoop::main().postAfter(rest, quietCheck);
        return;
    }
    gQuietTimer.reset();
    // A walk of every arena: on a low-priority worker, so that no frame waits for it.
    WorkerPool::shared().submit(releaseFreeMemory, WorkerPool::Priority::Low);
}
} // namespace

void noteActivity() {
    gLastActivity = Clock::current().now();
    // One timer for a burst of input: when it fires early it waits for the rest.
    if (!gQuietTimer || !gQuietTimer->isValid())
        gQuietTimer = RunLoop::main().postAfter(kQuietSeconds, quietCheck);
}

} // namespace core
