#pragma once
// parallelFor splits [begin, end) into chunks run on the shared worker pool and on the calling
// thread, and returns when all are done. Called from a low-priority worker, its chunks go to the
// low-priority workers, so that work stays below the main thread. The caller takes chunks too, so
// it never deadlocks even when called from a pool thread. A body that throws ends the process, as
// any block does (core::invokeBlock).

#include <functional>

namespace core {
class WorkerPool;
}

namespace gfx {

// `body(from, to)` handles indices [from, to). `grain` is the smallest useful chunk. The range is
// cut into at most `chunksPerThread` chunks per thread, taken by the threads as they come free:
// more chunks even out the threads' finishing times, fewer cost less where a chunk is small.
void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body,
                 int chunksPerThread = 4);
// Chunks per thread for loops whose every grain is a sizeable piece of work (a band of rows of a
// picture): finishing times within a grain of each other.
inline constexpr int kFineChunks = 16;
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
