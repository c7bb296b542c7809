#pragma once
// Queues. The main queue is the main run loop; the "high-priority background queue" is a pool of
// worker threads; the same pool serves a "low-priority background queue" on workers of its own that
// run below every other thread of the process; a SerialQueue runs its blocks one at a time, in
// order, on the pool at either priority. An exception escaping a block ends the process
// (invokeBlock in RunLoop.h).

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
    enum class Priority {
        Normal,
        // On workers with a higher nice value, made when the first such block comes: the work runs
        // in the time the main thread and the normal workers leave. For work no frame waits for.
        Low,
    };

    // `threads` workers (at least one). `width` is how many threads a parallel loop on this pool
    // should keep busy, the calling thread included; 0 means every worker plus the caller.
    explicit WorkerPool(unsigned threads, unsigned width = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process-wide pool, as wide as configuredWidth() and with at least two workers, so one
    // long background block never holds up every other.
    static WorkerPool& shared();
    // The "workerThreads" setting when it is positive, else the processors this process may use
    // (affinity mask and control-group quota, not the machine's hardware threads); a setting above
    // those processors is taken as their number.
    static unsigned configuredWidth();

    // Queues a block. A worker that finished a block moments ago is still watching the queue and
    // takes it at once; the others sleep and are woken only when no watching worker is left.
    // Low-priority blocks go to the low-priority workers (as many as the normal ones).
    void submit(Block block, Priority priority = Priority::Normal);
    // Queues `copies` runs of one block at once (a parallel loop's helpers): one turn of the lock,
    // and the sleepers they need woken together.
    void submitCopies(Block block, int copies, Priority priority = Priority::Normal);
    // The priority of the worker that calls this; Normal on any thread that is not a worker.
    static Priority currentPriority();
    // Blocks the caller until every submitted block, of either priority, has finished (tests,
    // shutdown).
    void waitIdle();
    // As waitIdle, giving up at `deadline`; whether the pool became idle.
    bool waitIdleUntil(std::chrono::steady_clock::time_point deadline);
    unsigned threadCount() const { return static_cast<unsigned>(m_threads.size()); }
    unsigned width() const { return m_width; }

    // How long a worker keeps watching the queue after its last block before it sleeps: long
    // enough to bridge the gaps between the passes of one render (the threads of a pass finish up
    // to a few hundred microseconds apart, and a worker woken from sleep took 0.05-0.7 ms to start
    // on a virtual machine), short enough to cost nothing worth measuring when the pool is idle.
    static constexpr std::chrono::microseconds kWatch{500};

private:
    void work();
    void workAtLowPriority();
    // A worker's loop: takes the blocks of `blocks` (woken through `wake`) until the pool stops.
    void serve(std::deque<Block>& blocks, std::condition_variable& wake, Priority priority);
    bool idle() const { return m_blocks.empty() && m_lowBlocks.empty() && m_running == 0; }
    // Watches the queue until a block (or the stop) comes, or `until`; whether one came. A worker
    // does not watch when the watching and busy workers already fill the pool's width but one.
    bool watch(std::chrono::steady_clock::time_point until);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Block> m_blocks;
    std::vector<std::thread> m_threads;
    std::condition_variable m_lowWake;
    std::deque<Block> m_lowBlocks;
    std::vector<std::thread> m_lowThreads;
    unsigned m_running = 0;
    // Blocks queued and workers watching, read without the lock while watching.
    std::atomic<int> m_queued{0};
    std::atomic<int> m_watching{0};
    // Normal workers running a block.
    std::atomic<int> m_busy{0};
    std::atomic<bool> m_stopFlag{false};
    unsigned m_width = 1;
    bool m_stopping = false;
};

// A moment's pause in a loop that waits for another thread without sleeping.
void relax();

// Blocks run one after another, in submission order, on the shared pool at the given priority.
class SerialQueue {
public:
    explicit SerialQueue(WorkerPool::Priority priority = WorkerPool::Priority::Normal);
    void async(Block block);
    void waitIdle();

private:
    struct State;
    std::shared_ptr<State> m_state;
    WorkerPool::Priority m_priority;
};

void dispatchMain(Block block);
TimerPtr dispatchMainAfter(double delay, Block block);
void dispatchBackground(Block block);
bool isMainThread();

} // namespace core
