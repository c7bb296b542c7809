#pragma once
// The machinery under the filters (not for use outside the library). A chain is evaluated in
// blocks of up to kBlockPixels pixels of one row, held as four planes so every per-pixel loop is a
// plain loop over floats that the compiler vectorises. A Kernel is one per-pixel stage; a
// PixelSource fills a block from a bitmap, a float buffer or a generator. Kernels, generators and
// the loops here are built for several processor targets (Kernels.cpp); a kernel runs the code of
// the target chosen when it was made.

#include "platform/fx/Types.h"

#include <array>
#include <memory>

namespace fx::detail {

inline constexpr int kBlockPixels = 64;

struct Block {
    alignas(64) float r[kBlockPixels];
    alignas(64) float g[kBlockPixels];
    alignas(64) float b[kBlockPixels];
    alignas(64) float a[kBlockPixels];
    int x = 0;             // frame position of the first pixel
    int y = 0;             // frame row
    int count = 0;         // pixels in use; the rest are zero and computed along without harm
    float frameHeight = 0; // height of the rendered rectangle, for bottom-left coordinates
    bool premultiplied = true;

    // Positions the block and zeroes the pixels past `pixels`. Sources write the others.
    void reset(int x0, int row, int pixels, float height);
    // Zeroes every pixel (a source that covers only part of the block).
    void clear();
};

// Pixels into a block's planes, from plane index `offset` on: interleaved float RGBA, or 8-bit
// premultiplied ARGB32 words.
void loadInterleaved(const float* rgba, int count, Block& block, int offset);
// Interleaved float RGB into the colour planes (alpha left as it was).
void loadInterleaved3(const float* rgb, int count, Block& block, int offset);
void loadARGB32(const uint8_t* pixels, int count, Block& block, int offset);

class Kernel {
public:
    enum class Domain {
        Any,           // linear in colour with alpha unchanged: same result in either form
        Straight,      // a colour kernel: works on colour divided by alpha
        Premultiplied, // compositing and coverage: works on premultiplied data
    };
    virtual ~Kernel() = default;
    virtual Domain domain() const = 0;
    // A straight kernel that changes alpha: where the new alpha is <= 0 the colour is gone.
    virtual bool changesAlpha() const { return false; }
    // One-input kernels.
    virtual void apply(Block& block) const;
    // Two-input kernels (blends): premultiplied source over/with a premultiplied background; the
    // result goes to `out`, a third block.
    virtual bool isBlend() const { return false; }
    virtual void blend(Block& out, const Block& source, const Block& background) const;
    // A kernel whose colour is an affine function of the colour alone, rgb' = M (r, g, b, 1), alpha
    // unchanged: M as three rows of four, or null. With domain Any the last column is zero.
    using AffineMatrix = std::array<std::array<float, 4>, 3>;
    virtual const AffineMatrix* affine() const { return nullptr; }
    // A one-input kernel that leaves every pixel's alpha as it was.
    bool keepsAlpha() const {
        return !isBlend() && (domain() == Domain::Any || (domain() == Domain::Straight && !changesAlpha()));
    }
};

// Asks for `bytes` from `from` on to be brought into the cache ahead of their use. Sources ask for
// the next block of a row as they load one: a blur's row pass reads a block of each of several rows
// in turn, and the processor does not fetch ahead on so many rows at once by itself.
void prefetch(const void* from, size_t bytes);

class PixelSource {
public:
    virtual ~PixelSource() = default;
    // Fills the block (already reset and positioned) with premultiplied pixels; nothing outside
    // the source's extent.
    virtual void load(Block& block) const = 0;
    // Bytes of memory read per pixel (for the speed reports); generators read none.
    virtual int bytesPerPixel() const { return 0; }
    // True when every pixel inside the source's extent has alpha 1 (may look at every pixel once).
    virtual bool isOpaque() const { return false; }
};

} // namespace fx::detail
