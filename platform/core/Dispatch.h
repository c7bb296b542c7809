#pragma once
// Queues. The main queue is the main run loop; the "high-priority background queue" is a pool of
// worker threads; the "low-priority background queue" is a second pool whose threads run below
// every other thread of the process; a SerialQueue runs its blocks one at a time, in order, on one
// of the pools. An exception escaping a block ends the process (invokeBlock in RunLoop.h).

#include "platform/core/RunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

class WorkerPool {
public:
    // How the pool's threads are scheduled beside the other threads of the process.
    enum class Priority {
        Normal,
        // A higher nice value: the work runs in the time the main thread and the other workers leave.
        Low,
    };

    // `threads` workers (at least one). `width` is how many threads a parallel loop on this pool
    // should keep busy, the calling thread included; 0 means every worker plus the caller.
    explicit WorkerPool(unsigned threads, unsigned width = 0, Priority priority = Priority::Normal);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process-wide pool, as wide as configuredWidth() and with at least two workers, so one
    // long background block never holds up every other.
    static WorkerPool& shared();
    // The pool of the "low-priority background queue", as wide as the shared one, made on first use:
    // for work that no frame waits for (the project store's writes), so that it never takes the
    // processors from the main thread.
    static WorkerPool& lowPriority();
    // The pool whose worker calls this; nullptr on any other thread.
    static WorkerPool* current();
    // The "workerThreads" setting when it is positive, else the processors this process may use
    // (affinity mask and control-group quota, not the machine's hardware threads).
    static unsigned configuredWidth();

    // Queues a block. A worker that finished a block moments ago is still watching the queue and
    // takes it at once; the others sleep and are woken only when no watching worker is left.
    void submit(Block block);
    // Blocks the caller until every submitted block has finished (tests, shutdown).
    void waitIdle();
    // As waitIdle, giving up at `deadline`; whether the pool became idle.
    bool waitIdleUntil(std::chrono::steady_clock::time_point deadline);
    unsigned threadCount() const { return static_cast<unsigned>(m_threads.size()); }
    unsigned width() const { return m_width; }

    // How long a worker keeps watching the queue after its last block before it sleeps: long
    // enough to bridge the gaps between the passes of one render, short enough to cost nothing
    // worth measuring when the pool is idle.
    static constexpr std::chrono::microseconds kWatch{200};

private:
    void work();
    // Watches the queue until a block (or the stop) comes, for kWatch at most.
    void watch();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Block> m_blocks;
    std::vector<std::thread> m_threads;
    unsigned m_running = 0;
    // Blocks queued and workers watching, read without the lock while watching.
    std::atomic<int> m_queued{0};
    std::atomic<int> m_watching{0};
    std::atomic<bool> m_stopFlag{false};
    unsigned m_width = 1;
    bool m_stopping = false;
};

// A moment's pause in a loop that waits for another thread without sleeping.
void relax();

// Blocks run one after another, in submission order, on a pool: the shared one unless another is
// given (which must outlive the queue).
class SerialQueue {
public:
    SerialQueue();
    explicit SerialQueue(WorkerPool& pool);
    void async(Block block);
    void waitIdle();

private:
    struct State;
    std::shared_ptr<State> m_state;
    WorkerPool* m_pool;
};

void dispatchMain(Block block);
TimerPtr dispatchMainAfter(double delay, Block block);
void dispatchBackground(Block block);
bool isMainThread();

} // namespace core
