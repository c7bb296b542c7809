#pragma once
// A parallel loop over [0, count) for the filter passes (not for use outside the library).

#include <functional>

namespace fx::detail {

// Runs body(begin, end) over chunks of at most `grain` indices on the shared worker pool and the
// calling thread, and returns when every chunk is done. The caller takes chunks too, so the loop
// finishes even when the pool is busy or the caller is one of its threads.
void parallelFor(int count, int grain, const std::function<void(int begin, int end)>& body);

// How many pieces a pass should be cut into to keep every core busy.
int workerCount();

} // namespace fx::detail
