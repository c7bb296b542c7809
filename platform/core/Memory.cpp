#include "platform/core/Memory.h"

#include "platform/core/Log.h"

#include <malloc.h>

namespace core {

void keepLargeBlocksForReuse() {
    if (mallopt(M_MMAP_THRESHOLD, 64 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 256 << 20) != 1)
        log("The heap keeps its default handling of large blocks");
}

} // namespace core
