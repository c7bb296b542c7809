#pragma once
// parallelFor splits [begin, end) into chunks run on the shared worker pool and on the calling
// thread, and returns when all are done. The caller takes chunks too, so it never deadlocks even
// when called from a pool thread. A body that throws ends the process, as any block does
// (core::invokeBlock).

#include <functional>

namespace gfx {

// `body(from, to)` handles indices [from, to). `grain` is the smallest useful chunk.
void parallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body);
// Threads a parallel loop may use (pool threads + the caller).
int parallelism();
// Caps the threads of every later parallel loop (0 lifts the cap); benchmarks use it to compare
// with single-threaded references.
void setParallelismLimit(int threads);

} // namespace gfx
