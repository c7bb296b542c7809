#pragma once
// The drawing walk of the compositor, shared by Renderer (whole pictures: snapshots, exports) and
// ScreenRenderer (a window's frame kept up to date): a layer tree drawn into a context, each layer
// with its effects, as Renderer.h describes. For use inside platform/ui only.

#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Layer.h"

#include <cstdint>

typedef struct _cairo_pattern cairo_pattern_t;

namespace ui {

class Compositor;

// Folds `value` into the running key `seed` (splitmix64).
uint64_t mixKey(uint64_t seed, uint64_t value);
// What changes inside a layer's tree, as one number: the versions of every layer in it (its mask's
// too) and of the pictures they show, and whether any animates (then it changes with `frame`).
uint64_t treeKey(const Layer& layer, uint64_t frame);

// What a renderer that keeps a frame lends the walk while it redraws part of it.
class CompositorFrame {
public:
    virtual ~CompositorFrame() = default;
    // Whether anything of the layer's tree can show in the part being redrawn.
    virtual bool mayShow(const Layer& layer) = 0;
    // Draws the layer from a picture kept of it, its transform to the superlayer being
    // `placement` and the context's user space the superlayer's bounds coordinates; false when it
    // keeps none and the layer is to be drawn as usual.
    virtual bool drawKept(Compositor& compositor, const Layer& layer, const LayerProperties& p,
                          const gfx::AffineTransform& placement, gfx::Context& context) = 0;
    // The layer is about to show a stand-in for a picture still being made: whether the frame
    // draws it again in its next frame, which the picture's arrival asks for (when false, the
    // layer is drawn as usual now).
    virtual bool drawsAgain(const Layer& layer) = 0;
};

class Compositor {
public:
    // A layer drawn flat (to be warped), and the box of its pixels that are not clear.
    struct FlatPicture {
        gfx::ImagePtr image;
        gfx::IntRect painted;
    };

    // With `stop`, drawing ends where that layer would begin (what lies behind it).
    explicit Compositor(LayerTree tree, CompositorFrame* frame = nullptr, const Layer* stop = nullptr)
        : m_tree(tree)
        , m_frame(frame)
        , m_stop(stop) {}

    // The user space is the superlayer's bounds coordinates.
    void renderPlaced(const Layer& layer, gfx::Context& ctx);
    // The user space is the layer's bounds coordinates.
    void renderLayer(const Layer& layer, const LayerProperties& p, gfx::Context& ctx, bool rasterize = true);
    // Everything this layer may paint, in its bounds coordinates (a generous box, for sizing
    // groups and offscreen bitmaps).
    gfx::Rect visualExtent(const Layer& layer, const LayerProperties& p);
    // Renders the layer (effects and opacity included) into a new bitmap covering `extent` of its
    // bounds coordinates at `scale` pixels per point.
    gfx::ImagePtr renderOffscreen(const Layer& layer, const LayerProperties& p, const gfx::Rect& extent,
                                  double scale);

private:
    void drawBody(const Layer& layer, const LayerProperties& p, gfx::Context& ctx);
    void drawSublayers(const Layer& layer, gfx::Context& ctx);
    double zOf(const Layer& layer) const;
    void drawContents(const Layer& layer, const gfx::ImagePtr& image, const gfx::Rect& b, gfx::Context& ctx);
    void drawShadow(const Layer& layer, const LayerProperties& p, cairo_pattern_t* body, gfx::Context& ctx);
    void renderRasterized(const Layer& layer, const LayerProperties& p, gfx::Context& ctx);
    void renderWarped(const Layer& layer, const LayerProperties& p, const gfx::Homography& h,
                      gfx::Context& ctx);
    FlatPicture flatPicture(const Layer& layer, const LayerProperties& p, const gfx::Rect& extent,
                            double scale);

    LayerTree m_tree;
    CompositorFrame* m_frame;
    const Layer* m_stop;
    bool m_stopped = false;
};

} // namespace ui
