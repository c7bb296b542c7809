/*
 * Runs a chunked loop on the shared worker pool plus the calling thread. Every participant takes
 * chunks from one atomic counter in a shared Loop. The caller then waits on a condition variable
 * until the count of finished chunks reaches zero. The Loop is held by shared pointer, so helpers
 * that start late still find valid state.
 */
#include "platform/fx/Parallel.h"

#include "platform/core/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace fx::detail {

// The extra one is the calling thread, which also takes chunks.
int workerCount() { return int(core::WorkerPool::shared().threadCount()) + 1; }

namespace {

struct Loop {
    const std::function<void(int, int)>* body = nullptr;
    int count = 0;
    int grain = 1;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int remainingChunks = 0;

    void work() {
        int done = 0;
        for (;;) {
            const int begin = next.fetch_add(grain);
            if (begin >= count) break;
            (*body)(begin, std::min(begin + grain, count));
            ++done;
        }
        // A thread that got no chunk has nothing to report and skips the lock.
        if (done == 0) return;
        std::lock_guard lock(mutex);
        remainingChunks -= done;
        if (remainingChunks == 0) finished.notify_all();
    }
};

} // namespace

void parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    grain = std::max(grain, 1);
    // Rounds up: count 10 with grain 4 gives 3 chunks (0–4, 4–8, 8–10).
    const int chunks = (count + grain - 1) / grain;
    if (chunks == 1) {
        body(0, count);
        return;
    }
    auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    loop->grain = grain;
    loop->remainingChunks = chunks;
    // One chunk is left for the caller, so there are at most chunks − 1 helpers.
    const int helpers = std::min(chunks - 1, int(core::WorkerPool::shared().threadCount()));
    for (int i = 0; i < helpers; ++i)
        core::WorkerPool::shared().submit([loop] { loop->work(); });
    loop->work();
    std::unique_lock lock(loop->mutex);
    loop->finished.wait(lock, [&] { return loop->remainingChunks == 0; });
    // Helpers that start late find no chunk left and never touch `body`.
}

} // namespace fx::detail
