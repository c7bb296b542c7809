#pragma once
// A Context evaluates images into pixels. It compiles an image's recipe into as few passes over the
// picture as it can: consecutive per-pixel stages become one pass, and only blurs and images used
// by more than one filter are held in float buffers, which the context keeps for the next render.
// Every pass is split into rows across the shared worker pool. Each image is computed only over
// the part that is read of it (the rendered rectangle, widened by the reach of the blurs that
// read it), so rendering a part of a frame gives the same pixels as rendering all of it.
//
// One render at a time per context; use one context per thread.

#include "platform/core/Error.h"
#include "platform/fx/FloatImage.h"
#include "platform/fx/Image.h"
#include "platform/gfx/Forward.h"

#include <memory>

namespace fx {

class Context {
public:
    enum class Fusion {
        On,  // consecutive per-pixel stages run in one pass (the normal way)
        Off, // every stage is a pass of its own, through a float buffer (a reference for tests)
    };

    // The largest area rendered, in pixels; a background photo is far smaller.
    static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

    explicit Context(Fusion fusion = Fusion::On);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Renders `rect` of the frame into 8-bit premultiplied pixels of exactly the rect's size,
    // clamped to [0, 1] and rounded.
    [[nodiscard]] core::Result<void> render(const Image& image, const Extent& rect,
                                            const ARGB32Pixels& destination);
    // The same into a bitmap of exactly the rect's pixel size (a preview surface kept between
    // renders), or into a new bitmap at scale 1.
    [[nodiscard]] core::Result<void> render(const Image& image, const Extent& rect, gfx::Image& destination);
    [[nodiscard]] core::Result<gfx::ImagePtr> createImage(const Image& image, const Extent& rect);
    // The same without clamping, as float premultiplied RGBA.
    [[nodiscard]] core::Result<FloatImage> renderFloat(const Image& image, const Extent& rect);

    // Frees the working buffers kept between renders.
    void releaseBuffers();

    // Bytes per pixel of the frame that the last render read and wrote (sources, working buffers
    // and the result), for speed reports.
    int lastTrafficPerPixel() const { return m_lastTraffic; }

    struct Buffers; // the float buffers kept between renders (internal)

private:
    Fusion m_fusion;
    std::unique_ptr<Buffers> m_buffers;
    int m_lastTraffic = 0;
};

} // namespace fx
