/*
 * Entry points that draw a layer tree into a gfx::Context. Most drawing calls build a Compositor
 * for the chosen tree, read the layer's properties into a local scratch object, give up early on a
 * hidden layer or one whose opacity is not positive, and wrap the compositor's work in
 * save/restore so the caller's context state comes back unchanged. keyBelow walks the tree itself,
 * in the same sublayer order, instead of drawing it. The redraw flag is one process-wide atomic
 * that any thread may raise and a poller takes.
 */
#include "platform/ui/Renderer.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace ui {

namespace {

// Starts raised so the first poll asks for a frame.
std::atomic<bool> g_needsRedraw{true};

// Folds the layer's tree into `key` in drawing order (sublayers by zPosition, stably) as far as
// `stop`; true once `stop` is reached. Any animation met clears `still`.
bool foldBelow(const Layer& layer, const Layer* stop, uint64_t& key, bool& still) {
    // Nothing from `stop` onward is folded, and the true result unwinds the whole walk.
    if (&layer == stop) return true;
    if (layer.hasAnimations()) still = false;
    // Identity, content version and placement version are chained, so a change to any one of them
    // changes the key.
    key = mixKey(mixKey(mixKey(key, layer.identifier()), layer.contentVersion()), layer.placementVersion());
    if (const auto& contents = layer.contents()) key = mixKey(key, contents->version());
    // The mask's tree is walked whole with no stop, and its result never ends the outer walk.
    if (const auto& mask = layer.mask()) foldBelow(*mask, nullptr, key, still);
    std::vector<const Layer*> order;
    order.reserve(layer.sublayers().size());
    for (const auto& sub : layer.sublayers())
        order.push_back(sub.get());
    // A stable sort keeps sublayers with equal zPosition in their list order, matching the drawing
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
    for (const Layer* sub : order) {
        // Returning at once leaves out later siblings and the closing size mix of every enclosing
        // layer.
        if (foldBelow(*sub, stop, key, still)) return true;
    }
    // Where the walk leaves a layer: a tree that gains or loses a sublayer at its end differs.
    key = mixKey(key, order.size());
    return false;
}

} // namespace

void Renderer::render(const Layer& layer, gfx::Context& context, LayerTree tree) {
    if (layer.isHidden()) return;
    Compositor compositor(tree);
    LayerProperties scratch;
    // The returned reference may point into `scratch`, so `scratch` has to outlive `p`.
    const LayerProperties& p = layer.properties(tree, scratch);
    // Written as a negation so that a NaN opacity is skipped as well.
    if (!(p.opacity > 0)) return;
    context.save();
    compositor.renderLayer(layer, p, context);
    context.restore();
}

void Renderer::renderBelow(const Layer& root, const Layer& stop, gfx::Context& context, LayerTree tree) {
    // When root is the stop layer, nothing lies before it, so nothing is drawn.
    if (root.isHidden() || &root == &stop) return;
    Compositor compositor(tree, nullptr, &stop);
    LayerProperties scratch;
    const LayerProperties& p = root.properties(tree, scratch);
    if (!(p.opacity > 0)) return;
    context.save();
    compositor.renderLayer(root, p, context);
    context.restore();
}

std::optional<uint64_t> Renderer::keyBelow(const Layer& root, const Layer& stop) {
    uint64_t key = 0;
    bool still = true;
    foldBelow(root, &stop, key, still);
    // Any animation met makes the key useless for caching, since the look changes with time.
    if (!still) return std::nullopt;
    return key;
}

void Renderer::renderPlaced(const Layer& layer, gfx::Context& context, LayerTree tree) {
    Compositor compositor(tree);
    context.save();
    compositor.renderPlaced(layer, context);
    context.restore();
}

gfx::Rect Renderer::placedExtent(const Layer& layer, LayerTree tree) {
    if (layer.isHidden()) return gfx::Rect::null();
    Compositor compositor(tree);
    LayerProperties scratch;
    const LayerProperties& p = layer.properties(tree, scratch);
    if (!(p.opacity > 0)) return gfx::Rect::null();
    const gfx::Transform3D m = p.transformToSuperlayer();
    // A fixed huge box stands for the unbounded extent of a projected layer.
    if (!m.isAffine()) return gfx::Rect{-1e7, -1e7, 2e7, 2e7};
    return m.affine().apply(compositor.visualExtent(layer, p));
}

void Renderer::drawViewHierarchy(const View& view, gfx::Context& context, const gfx::Rect& rect,
                                 LayerTree tree) {
    const gfx::Rect& b = view.bounds();
    if (b.isEmpty() || rect.isEmpty()) return;
    context.save();
    context.translate(rect.x(), rect.y());
    // For example, bounds of 100×50 drawn into a 200×200 rect scale by 2 horizontally and 4
    // vertically.
    context.scaleBy(rect.width() / b.width(), rect.height() / b.height());
    // Applied last in the code, so it acts first on points: the bounds origin goes to zero, then
    // it is scaled, then moved to the rect's origin.
    context.translate(-b.x(), -b.y());
    render(*view.layer(), context, tree);
    context.restore();
}

core::Result<gfx::ImagePtr> Renderer::snapshot(const Layer& layer, double scale, LayerTree tree) {
    gfx::Rect b = layer.bounds().standardized();
    auto context = gfx::Context::create(b.size, scale);
    if (!context.ok()) return context.error();
    (*context)->translate(-b.x(), -b.y());
    render(layer, **context, tree);
    return (*context)->target();
}

void Renderer::setNeedsRedraw() {
    g_needsRedraw = true;
}

bool Renderer::takeNeedsRedraw() {
    // Reading and clearing in one atomic step means a raise made between them is not lost.
    return g_needsRedraw.exchange(false);
}

} // namespace ui
