#include "platform/ui/Renderer.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace ui {

namespace {

std::atomic<bool> g_needsRedraw{true};

} // namespace

void Renderer::render(const Layer& layer, gfx::Context& context, LayerTree tree) {
    if (layer.isHidden()) return;
    Compositor compositor(tree);
    LayerProperties scratch;
    const LayerProperties& p = layer.properties(tree, scratch);
    if (!(p.opacity > 0)) return;
    context.save();
    compositor.renderLayer(layer, p, context);
    context.restore();
}

void Renderer::renderBelow(const Layer& root, const Layer& stop, gfx::Context& context, LayerTree tree) {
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
    std::vector<const Layer*> path; // stop's superlayer up to root
    for (const Layer* layer = stop.superlayer(); layer; layer = layer->superlayer()) {
        path.push_back(layer);
        if (layer == &root) break;
    }
    if (path.empty() || path.back() != &root) return std::nullopt;
    // A tree whose key moves with the frame runs an animation.
    auto keyOf = [](const Layer& layer) -> std::optional<uint64_t> {
        const uint64_t key = treeKey(layer, 0);
        if (key != treeKey(layer, 1)) return std::nullopt;
        return key;
    };
    uint64_t key = 0;
    const Layer* child = &stop;
    for (const Layer* layer : path) {
        // The layer's own drawing (its sublayers apart) and its mask, which cuts what lies below.
        if (layer->hasAnimations()) return std::nullopt;
        key = mixKey(mixKey(mixKey(key, layer->identifier()), layer->contentVersion()),
                     layer->placementVersion());
        if (const auto& contents = layer->contents()) key = mixKey(key, contents->version());
        if (layer->mask()) {
            const auto mask = keyOf(*layer->mask());
            if (!mask) return std::nullopt;
            key = mixKey(key, *mask);
        }
        // The sublayers drawn before the one that leads to `stop`, in drawing order (by z position,
        // keeping the order of equals).
        std::vector<const Layer*> subs;
        for (const auto& sub : layer->sublayers())
            subs.push_back(sub.get());
        std::stable_sort(subs.begin(), subs.end(),
                         [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
        for (const Layer* sub : subs) {
            if (sub == child) break;
            const auto subKey = keyOf(*sub);
            if (!subKey) return std::nullopt;
            key = mixKey(key, *subKey);
        }
        child = layer;
    }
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
    if (!m.isAffine()) return gfx::Rect{-1e7, -1e7, 2e7, 2e7};
    return m.affine().apply(compositor.visualExtent(layer, p));
}

void Renderer::drawViewHierarchy(const View& view, gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect& b = view.bounds();
    if (b.isEmpty() || rect.isEmpty()) return;
    context.save();
    context.translate(rect.x(), rect.y());
    context.scaleBy(rect.width() / b.width(), rect.height() / b.height());
    context.translate(-b.x(), -b.y());
    render(*view.layer(), context);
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
    return g_needsRedraw.exchange(false);
}

} // namespace ui
