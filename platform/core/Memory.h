#pragma once
// How the process's heap treats large blocks.

namespace core {

// Frame-sized buffers (a photo, its filtered copy, the layers of an export: megabytes to tens of
// megabytes each) are freed and made again on every render. By default the C library gives such
// blocks back to the system at once and maps fresh pages for the next one, and touching fresh
// pages costs about as much as the drawing done in them (many times more under virtualisation).
// This serves blocks below 64 MiB from the heap and keeps up to 256 MiB of freed heap for reuse, so the
// next buffer of a similar size is already mapped. Call once, early in main().
void keepLargeBlocksForReuse();

} // namespace core
