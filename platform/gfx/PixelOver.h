#pragma once
// One premultiplied ARGB32 pixel laid over another, rounded as pixman rounds (library-internal).

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gfx::detail {

// `source` (four bytes, alpha at `alpha`) over `destination`, in place.
inline void overPixel(const uint8_t* source, uint8_t* destination, int alpha) {
    const uint32_t a = source[alpha];
    if (a == 0) return;
    if (a == 255) {
        std::memcpy(destination, source, 4);
        return;
    }
    const uint32_t keep = 255u - a;
    for (int c = 0; c < 4; ++c) {
        const uint32_t t = destination[c] * keep + 128;
        destination[c] = uint8_t(std::min(255u, source[c] + ((t + (t >> 8)) >> 8)));
    }
}

} // namespace gfx::detail
