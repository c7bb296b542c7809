#pragma once
// What one fused pass computes (not for use outside the library): pixels loaded from a source,
// then run through a list of per-pixel stages, some of which blend in a second program's pixels.
// A Context compiles an image's graph into programs; the loop that runs one is built for several
// processor targets with the kernels (Kernels.cpp).

#include "platform/fx/Kernel.h"

#include <vector>

namespace fx::detail {

struct Program {
    struct Step {
        explicit Step(const Kernel* k, const Program* o = nullptr, bool background = false)
            : kernel(k)
            , other(o)
            , otherIsBackground(background)
            , domain(k->domain())
            , blend(k->isBlend())
            , changesAlpha(k->changesAlpha()) {}
        const Kernel* kernel;
        const Program* other; // the second image of a blend
        bool otherIsBackground;
        // The kernel's own answers, asked once rather than for every block.
        Kernel::Domain domain;
        bool blend;
        bool changesAlpha;
    };
    const PixelSource* base = nullptr;
    std::vector<Step> steps;

    // Bytes read per pixel: the base and every image read beside it.
    int readsPerPixel() const {
        int bytes = base->bytesPerPixel();
        for (const Step& s : steps)
            if (s.other) bytes += s.other->readsPerPixel();
        return bytes;
    }

    // Writes `count` pixels of frame row y from column x as premultiplied RGBA (or, with
    // `channels` 3, the colour alone), channel k of pixel i at
    // rgba + i * pixelStride + k * channelStride floats. `frameHeight` is the bottom edge of the
    // chain's frame (for gradients).
    void produceRow(int y, int x, int count, float frameHeight, float* rgba, int pixelStride = 4,
                    int channels = 4, int channelStride = 1) const;
    // The same as 8-bit premultiplied ARGB32 words, converted as storeARGB32Row converts.
    void produceARGB32Row(int y, int x, int count, float frameHeight, uint8_t* pixels) const;
};

} // namespace fx::detail
