#pragma once
// The compositor: draws a layer tree into a gfx::Context at whatever scale the context has. The
// window, snapshots and exports all come through here, so they agree pixel for pixel.
//
// Per layer, in its bounds coordinates: background (rounded by cornerRadius), image contents,
// custom drawing, sublayers in zPosition order (stable), then the border; masksToBounds clips the
// contents, drawing and sublayers to the rounded bounds. Layers with opacity below 1, a shadow, a
// mask or rasterisation are composed as a group: the shadow is the group's alpha (or the shadow
// path) blurred and offset beneath it, the mask's alpha then cuts both, and the opacity applies to
// the result once. A layer whose transform has perspective is drawn flat into its own bitmap and
// warped onto the target by its homography (nothing is drawn where the divisor is not positive).

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Layer.h"

#include <cstdint>
#include <optional>

namespace ui {

class Renderer {
public:
    // Draws the layer and its tree in the layer's own bounds coordinates (its position and
    // transform are left out; its opacity, shadow and mask are not) into the context's user space.
    static void render(const Layer& layer, gfx::Context& context, LayerTree tree = LayerTree::Presentation);
    // Draws the tree of `root` as render() does, as far as it comes before `stop` in drawing order:
    // `stop`, its tree and everything drawn after it are left out, so what is drawn is what lies
    // behind `stop` (a blurred backdrop).
    static void renderBelow(const Layer& root, const Layer& stop, gfx::Context& context,
                            LayerTree tree = LayerTree::Presentation);
    // What renderBelow draws for the same root and stop, as one number: it changes whenever a
    // layer drawn there changes (any setter, setNeedsDisplay, a picture drawn into in place) or
    // comes or goes. None while any of them animates: their look then follows the clock.
    static std::optional<uint64_t> keyBelow(const Layer& root, const Layer& stop);
    // Draws the layer placed by its position and transform, the context's user space being its
    // superlayer's bounds coordinates.
    static void renderPlaced(const Layer& layer, gfx::Context& context,
                             LayerTree tree = LayerTree::Presentation);
    // A box around everything the layer and its tree may paint (its transform, shadow and
    // sublayers included) in its superlayer's coordinates: Rect::null() for a hidden or fully
    // transparent layer, unbounded when a projection is involved.
    static gfx::Rect placedExtent(const Layer& layer, LayerTree tree = LayerTree::Presentation);
    // Draws the view's tree with its bounds stretched into `rect` of the context.
    static void drawViewHierarchy(const View& view, gfx::Context& context, const gfx::Rect& rect,
                                  LayerTree tree = LayerTree::Presentation);
    // A transparent bitmap of the layer's bounds at `scale` pixels per point with the layer drawn in.
    [[nodiscard]] static core::Result<gfx::ImagePtr> snapshot(const Layer& layer, double scale,
                                                              LayerTree tree = LayerTree::Presentation);

    // The "something changed since the last frame" flag a window polls; layer changes raise it.
    static void setNeedsRedraw();
    static bool takeNeedsRedraw();
};

} // namespace ui
