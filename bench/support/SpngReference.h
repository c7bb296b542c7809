#pragma once
// The PNG encode a program makes when it asks libspng for speed: the straight RGB rows, zlib level 1
// with run-length matching and the adaptive choice among all five row filters (as ours filters).
// The benchmarks that set our PNG encoder against it share it.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bench {

// Encodes an opaque picture of `width` x `height` whose rows `row(y)` gives as 0xAARRGGBB words
// (their conversion to RGB is part of the work, as it is of ours). Returns the file's size, or 0
// with `error` set when libspng fails.
size_t spngEncodeLevel1(int width, int height, const std::function<const uint32_t*(int)>& row,
                        const char** error = nullptr);

} // namespace bench
