#pragma once
// parallelFor splits [begin, end) into chunks run on the shared worker pool and on the calling
// thread, and returns when all are done. Called from a worker of a pool, it keeps its chunks on
// that pool, so work of the low-priority queue stays at its priority. The caller takes chunks too,
// so it never deadlocks even when called from a pool thread. A body that throws ends the process, as any
// block does (core::invokeBlock).

#include <functional>

namespace core {
class WorkerPool;
}

namespace gfx {

// `body(from, to)` handles indices [from, to). `grain` is the smallest useful chunk.
void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body);
// Threads a parallel loop may use, the caller included: the pool's width (one per processor this
// process may use, or the "workerThreads" setting).
int parallelism();
// Caps the threads of every later parallel loop (0 lifts the cap); benchmarks use it to compare
// with single-threaded references.
void setParallelismLimit(int threads);
// Runs later parallel loops on `pool` instead of the shared one (nullptr: the shared one again).
// Benchmarks use it to compare pool sizes in one run; the pool must outlive those loops.
void setWorkerPool(core::WorkerPool* pool);

} // namespace gfx
