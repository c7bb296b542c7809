#pragma once
// How the process's heap treats large blocks.

#include <cstddef>

namespace core {

// Frame-sized buffers (a photo, its filtered copy, the layers of an export: megabytes to tens of
// megabytes each) are freed and made again on every render. By default the C library gives such
// blocks back to the system at once and maps fresh pages for the next one, and touching fresh
// pages costs about as much as the drawing done in them (many times more under virtualisation).
// This serves blocks below 64 MiB from the heap and keeps up to 256 MiB of freed heap for reuse, so the
// next buffer of a similar size is already mapped. Call once, early in main().
void keepLargeBlocksForReuse();

// Large buffers (pixels of a photo-sized picture) are laid on 2 MB pages where the system offers
// them (transparent huge pages on request): a new 40 MB buffer then costs twenty page faults
// instead of ten thousand, and first touches from several threads no longer queue on the page
// tables. Smaller blocks come from the ordinary heap. The memory is not cleared; free it with
// freeLarge and the same size.
void* allocateLarge(size_t bytes);
void freeLarge(void* memory, size_t bytes) noexcept;
// From this size on, allocateLarge lays a block on large pages.
inline constexpr size_t kLargeBlock = size_t(4) << 20;
// The bytes of the blocks on large pages in use now (the heap's own figures do not count them; the
// freed blocks kept for reuse are not in use).
size_t largeBytesInUse();
// The bytes of freed blocks on large pages kept mapped for reuse.
size_t largeBytesKept();

// Gives the system back what the process holds and does not use: the free pages of every heap
// arena (the workers' arenas keep what their renders freed) and the large blocks kept for reuse.
// The renders after it touch fresh pages again, so it belongs at a quiet point.
void releaseFreeMemory();
// The user did something (main thread). Once kQuietSeconds pass with nothing more, the free
// memory goes back to the system (releaseFreeMemory, on a low-priority worker).
void noteActivity();
inline constexpr double kQuietSeconds = 5;

} // namespace core
