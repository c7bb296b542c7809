#include "platform/core/Dispatch.h"

#include "platform/core/Config.h"
#include "platform/core/Processors.h"
#include "platform/core/ThreadLocale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace core {

namespace {

thread_local WorkerPool::Priority t_priority = WorkerPool::Priority::Normal;

// How much nicer than the thread that made it a low-priority worker runs. Raising a thread's nice
// value needs no privilege; it is never lowered again.
constexpr int kLowPriorityNiceness = 10;

// Takes the pool's lock, trying for a moment before sleeping on it. It is held only to push or pop
// blocks, and when a parallel loop queues its helpers every watching worker comes for them at once:
// a thread put to sleep there waits for the kernel to wake it, far longer than the lock is held.
std::unique_lock<std::mutex> lockSoon(std::mutex& mutex) {
    for (int i = 0; i < 128; ++i) {
        if (mutex.try_lock()) return std::unique_lock(mutex, std::adopt_lock);
        relax();
    }
    return std::unique_lock(mutex);
}

void lowerThisThreadsPriority() {
    t_priority = WorkerPool::Priority::Low;
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno != 0) return;
    (void)setpriority(PRIO_PROCESS, self, std::min(19, nice + kLowPriorityNiceness));
}

} // namespace

WorkerPool::WorkerPool(unsigned threads, unsigned width) {
    if (threads == 0) threads = 1;
    m_width = width == 0 ? threads + 1 : width;
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] {
            useCLocaleOnThisThread();
            work();
        });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_stopFlag.store(true);
    }
    m_wake.notify_all();
    m_lowWake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
    for (auto& thread : m_lowThreads)
        thread.join();
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: blocks may still be submitted while the process exits.
    static WorkerPool* pool = [] {
        const unsigned width = configuredWidth();
        return new WorkerPool(std::max(2u, width), width);
    }();
    return *pool;
}

unsigned WorkerPool::configuredWidth() {
    const int usable = usableProcessorCount();
    const double setting = Config::shared().numberWithin("workerThreads", 0, 0, usable);
    return setting >= 1 ? unsigned(setting) : unsigned(usable);
}

void WorkerPool::submit(Block block, Priority priority) {
    submitCopies(std::move(block), 1, priority);
}

void WorkerPool::submitCopies(Block block, int copies, Priority priority) {
    if (copies <= 0) return;
    auto push = [&](std::deque<Block>& blocks) {
        for (int i = 1; i < copies; ++i)
            blocks.push_back(block);
        blocks.push_back(std::move(block));
    };
    if (priority == Priority::Low) {
        {
            const auto lock = lockSoon(m_mutex);
            if (m_lowThreads.empty()) {
                m_lowThreads.reserve(m_threads.size());
                for (size_t i = 0; i < m_threads.size(); ++i)
                    m_lowThreads.emplace_back([this] { workAtLowPriority(); });
            }
            push(m_lowBlocks);
        }
        for (int i = 0; i < copies; ++i)
            m_lowWake.notify_one();
        return;
    }
    int sleepersToWake = 0;
    {
        const auto lock = lockSoon(m_mutex);
        push(m_blocks);
        m_queued.fetch_add(copies);
        // Watching workers take queued blocks by themselves; wake a sleeper for any beyond them.
        // (A watcher that gives up looks at the queue under the lock before it sleeps.)
        sleepersToWake = std::min(copies, int(m_blocks.size()) - m_watching.load());
    }
    for (int i = 0; i < sleepersToWake; ++i)
        m_wake.notify_one();
}

WorkerPool::Priority WorkerPool::currentPriority() {
    return t_priority;
}

void WorkerPool::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return idle(); });
}

bool WorkerPool::waitIdleUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_until(lock, deadline, [this] { return idle(); });
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

bool WorkerPool::watch(std::chrono::steady_clock::time_point until) {
    // Watching workers and those running blocks leave a processor of the pool's width to the thread
    // that queues the work (the main thread, or a parallel loop's caller running its share):
    // another watcher would only take a processor from one of them.
    int watching = m_watching.load();
    do {
        if (watching + m_busy.load() >= int(m_width) - 1) return false;
    } while (!m_watching.compare_exchange_weak(watching, watching + 1));
    bool came = true;
    for (int i = 0;
         m_queued.load(std::memory_order_relaxed) == 0 && !m_stopFlag.load(std::memory_order_relaxed); ++i) {
        if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) {
            came = false;
            break;
        }
        relax();
    }
    m_watching.fetch_sub(1);
    return came;
}

void WorkerPool::work() {
    serve(m_blocks, m_wake, Priority::Normal);
}

void WorkerPool::workAtLowPriority() {
    useCLocaleOnThisThread();
    lowerThisThreadsPriority();
    serve(m_lowBlocks, m_lowWake, Priority::Low);
}

void WorkerPool::serve(std::deque<Block>& blocks, std::condition_variable& wake, Priority priority) {
    // Only the normal workers watch the queue between blocks: no frame waits for the others.
    const bool watches = priority == Priority::Normal;
    for (;;) {
        Block block;
        {
            std::unique_lock lock(m_mutex, std::defer_lock);
            if (watches) {
                // Every watching worker sees a new block at once and one of them takes it; the others
                // watch on for the rest of their time instead of sleeping, so the next block (a
                // parallel loop queues one per helper) finds them awake.
                const auto until = std::chrono::steady_clock::now() + kWatch;
                while (watch(until)) {
                    lock = lockSoon(m_mutex);
                    if (m_stopping || !blocks.empty()) break;
                    lock.unlock();
                }
            }
            if (!lock.owns_lock()) lock.lock();
            wake.wait(lock, [&] { return m_stopping || !blocks.empty(); });
            if (blocks.empty()) return;
            block = std::move(blocks.front());
            blocks.pop_front();
            if (watches) {
                m_queued.fetch_sub(1);
                m_busy.fetch_add(1);
            }
            ++m_running;
        }
        invokeBlock(block, watches ? "background queue" : "low-priority background queue");
        {
            const auto lock = lockSoon(m_mutex);
            if (watches) m_busy.fetch_sub(1);
            --m_running;
            if (idle()) m_idle.notify_all();
        }
    }
}

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Block> blocks;
    bool draining = false;

    static void drain(const std::shared_ptr<State>& state) {
        for (;;) {
            Block block;
            {
                std::lock_guard lock(state->mutex);
                if (state->blocks.empty()) {
                    state->draining = false;
                    state->idle.notify_all();
                    return;
                }
                block = std::move(state->blocks.front());
                state->blocks.pop_front();
            }
            invokeBlock(block, "serial queue");
        }
    }
};

SerialQueue::SerialQueue(WorkerPool::Priority priority)
    : m_state(std::make_shared<State>())
    , m_priority(priority) {}

void SerialQueue::async(Block block) {
    bool start = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->blocks.push_back(std::move(block));
        if (!m_state->draining) start = m_state->draining = true;
    }
    if (start) WorkerPool::shared().submit([state = m_state] { State::drain(state); }, m_priority);
}

void SerialQueue::waitIdle() {
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return !m_state->draining && m_state->blocks.empty(); });
}

void dispatchMain(Block block) {
    RunLoop::main().post(std::move(block));
}

TimerPtr dispatchMainAfter(double delay, Block block) {
    return RunLoop::main().postAfter(delay, std::move(block));
}

void dispatchBackground(Block block) {
    WorkerPool::shared().submit(std::move(block));
}

bool isMainThread() {
    return RunLoop::main().isCurrentThread();
}

} // namespace core
