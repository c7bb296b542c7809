#include "platform/gfx/Parallel.h"

#include "platform/core/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace gfx {

namespace {
std::atomic<int> g_limit{0};
std::atomic<core::WorkerPool*> g_pool{nullptr};

core::WorkerPool& pool() {
    core::WorkerPool* chosen = g_pool.load();
    return chosen ? *chosen : core::WorkerPool::shared();
}
} // namespace

int parallelism() {
    const int all = static_cast<int>(pool().width());
    const int limit = g_limit.load();
    return std::max(1, limit > 0 ? std::min(limit, all) : all);
}

void setParallelismLimit(int threads) {
    g_limit.store(std::max(0, threads));
}

void setWorkerPool(core::WorkerPool* chosen) {
    g_pool.store(chosen);
}

void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body,
                 int chunksPerThread) {
    if (end <= begin) return;
    grain = std::max(1, grain);
    int total = end - begin;
    int maxChunks = (total + grain - 1) / grain;
    const int threads = parallelism();
    int chunks = std::min(maxChunks, threads == 1 ? 1 : threads * std::max(1, chunksPerThread));
    if (chunks <= 1) {
        core::invokeBlock([&] { body(begin, end); }, "parallelFor");
        return;
    }
    // Shared with helpers that may start after this call has returned; they then find no chunk
    // left and touch nothing but this state.
    struct State {
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        int chunks = 0, begin = 0, total = 0;
        const std::function<void(int, int)>* body = nullptr;
        std::mutex mutex;
        std::condition_variable finished;
    };
    auto state = std::make_shared<State>();
    state->chunks = chunks;
    state->begin = begin;
    state->total = total;
    state->body = &body;
    auto run = [](State& s) {
        for (;;) {
            int i = s.next.fetch_add(1);
            if (i >= s.chunks) return;
            long long from = s.begin + static_cast<long long>(s.total) * i / s.chunks;
            long long to = s.begin + static_cast<long long>(s.total) * (i + 1) / s.chunks;
            // A body that throws ends the process, as any block does: unwinding here would leave
            // the caller waiting for a chunk that never finishes, or gone while helpers still run.
            core::invokeBlock([&] { (*s.body)(static_cast<int>(from), static_cast<int>(to)); },
                              "parallelFor");
            if (s.done.fetch_add(1) + 1 == s.chunks) {
                std::lock_guard lock(s.mutex);
                s.finished.notify_all();
            }
        }
    };
    int helpers = std::min(chunks - 1, threads - 1);
    core::WorkerPool& workers = pool();
    const core::WorkerPool::Priority priority = core::WorkerPool::currentPriority();
    workers.submitCopies([state, run] { run(*state); }, helpers, priority);
    run(*state);
    // The last chunks are moments from done: watch for them before sleeping.
    const auto until = std::chrono::steady_clock::now() + core::WorkerPool::kWatch;
    for (int i = 0; state->done.load() != state->chunks; ++i) {
        if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
        core::relax();
    }
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done.load() == state->chunks; });
}

} // namespace gfx
