/*
 * Implements the layer tree. LayerProperties maps key paths to its fields and computes the
 * anchor-based transform and the frame; Layer keeps the model values, the sublayer and mask links
 * and the keyed animations. Every mutation goes through changed() or moved(), which bump the
 * layer's counters, raise tree versions up through superlayers and mask owners, and flag the
 * Renderer. Presentation values are rebuilt on demand by applying each animation to a copy of the
 * model at the clock's time. transformToRoot and convertPoint walk the same
 * superlayer-or-mask-owner chain, using model or presentation values.
 */
#include "platform/ui/Layer.h"

#include "platform/core/Clock.h"
#include "platform/ui/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {

namespace {

// Null when the variant holds another type, so every typed setter below rejects a mismatched value
// with false.
template <typename T> const T* as(const AnimationValue& v) {
    return std::get_if<T>(&v);
}

// Reads or writes one part of the flat (affine) portion of a 4x4 transform.
void setAffinePart(gfx::Transform3D& t, const AffineParts& parts) {
    // Only the 2-D entries are overwritten; the z terms and perspective of the 4x4 transform keep
    // their values.
    gfx::AffineTransform a = parts.compose();
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
}

} // namespace

gfx::Transform3D LayerProperties::transformToSuperlayer() const {
    // The anchor in bounds coordinates: origin 0,0, size 100x50 and anchor 0.5,0.5 give (50,25).
    // That point is moved to the origin, transformed, and then placed at position.
    double refX = bounds.origin.x + anchorPoint.x * bounds.size.width;
    double refY = bounds.origin.y + anchorPoint.y * bounds.size.height;
    return gfx::Transform3D::translation(-refX, -refY, 0)
        .concatenating(transform)
        .concatenating(gfx::Transform3D::translation(position.x, position.y, 0));
}

gfx::Rect LayerProperties::frame() const {
    // Projects the four corners, skipping any that apply cannot map. If none maps, the frame is a
    // zero-size rect at position.
    gfx::Homography h = transformToSuperlayer().homography();
    const gfx::Rect& b = bounds;
    gfx::Point corners[4] = {
        {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}};
    gfx::Rect out = gfx::Rect::null();
    for (gfx::Point c : corners) {
        if (auto p = h.apply(c)) out = out.unionWith(gfx::Rect{*p, gfx::Size{}});
    }
    return out.isNull() ? gfx::Rect{position, gfx::Size{}} : out;
}

std::optional<AnimationValue> LayerProperties::valueForKeyPath(const std::string& k) const {
    if (k == "bounds") return bounds;
    if (k == "bounds.size") return bounds.size;
    if (k == "position") return position;
    if (k == "anchorPoint") return anchorPoint;
    if (k == "zPosition") return zPosition;
    if (k == "transform") return transform;
    // Sub-keys decompose the affine part on each call. An unknown sub-key yields nothing rather
    // than falling through to the later keys.
    if (k.starts_with("transform.")) {
        AffineParts parts = AffineParts::of(transform.affine());
        if (k == "transform.scale" || k == "transform.scale.x") return parts.scaleX;
        if (k == "transform.scale.y") return parts.scaleY;
        if (k == "transform.rotation" || k == "transform.rotation.z") return parts.rotation;
        if (k == "transform.translation.x") return parts.translateX;
        if (k == "transform.translation.y") return parts.translateY;
        return std::nullopt;
    }
    if (k == "opacity") return opacity;
    if (k == "backgroundColor") return backgroundColor;
    if (k == "cornerRadius") return cornerRadius;
    if (k == "borderWidth") return borderWidth;
    if (k == "borderColor") return borderColor;
    if (k == "shadowColor") return shadowColor;
    if (k == "shadowOpacity") return shadowOpacity;
    if (k == "shadowRadius") return shadowRadius;
    if (k == "shadowOffset") return shadowOffset;
    return std::nullopt;
}

bool LayerProperties::setValueForKeyPath(const std::string& k, const AnimationValue& v) {
    auto setDouble = [&](double& field) {
        if (auto d = as<double>(v)) {
            field = *d;
            return true;
        }
        return false;
    };
    auto setColor = [&](gfx::Color& field) {
        if (auto c = as<gfx::Color>(v)) {
            field = *c;
            return true;
        }
        return false;
    };
    if (k == "bounds") {
        if (auto r = as<gfx::Rect>(v)) {
            bounds = *r;
            return true;
        }
        return false;
    }
    if (k == "bounds.size") {
        if (auto s = as<gfx::Size>(v)) {
            bounds.size = *s;
            return true;
        }
        return false;
    }
    if (k == "position" || k == "anchorPoint") {
        if (auto p = as<gfx::Point>(v)) {
            (k == "position" ? position : anchorPoint) = *p;
            return true;
        }
        return false;
    }
    if (k == "zPosition") return setDouble(zPosition);
    if (k == "transform") {
        if (auto t = as<gfx::Transform3D>(v)) {
            transform = *t;
            return true;
        }
        return false;
    }
    if (k.starts_with("transform.")) {
        // A non-double value fails before anything is decomposed. Only one part changes before the
        // parts are recomposed, so setting transform.rotation keeps the current scale and
        // translation.
        auto d = as<double>(v);
        if (!d) return false;
        AffineParts parts = AffineParts::of(transform.affine());
        if (k == "transform.scale")
            parts.scaleX = parts.scaleY = *d;
        else if (k == "transform.scale.x")
            parts.scaleX = *d;
        else if (k == "transform.scale.y")
            parts.scaleY = *d;
        else if (k == "transform.rotation" || k == "transform.rotation.z")
            parts.rotation = *d;
        else if (k == "transform.translation.x")
            parts.translateX = *d;
        else if (k == "transform.translation.y")
            parts.translateY = *d;
        else
            return false;
        setAffinePart(transform, parts);
        return true;
    }
    if (k == "opacity") return setDouble(opacity);
    if (k == "backgroundColor") return setColor(backgroundColor);
    if (k == "cornerRadius") return setDouble(cornerRadius);
    if (k == "borderWidth") return setDouble(borderWidth);
    if (k == "borderColor") return setColor(borderColor);
    if (k == "shadowColor") return setColor(shadowColor);
    if (k == "shadowOpacity") return setDouble(shadowOpacity);
    if (k == "shadowRadius") return setDouble(shadowRadius);
    if (k == "shadowOffset") {
        if (auto s = as<gfx::Size>(v)) {
            shadowOffset = *s;
            return true;
        }
        return false;
    }
    return false;
}

Layer::~Layer() {
    // Sublayers and the mask may live on through other owners, so their back pointers are cleared.
    for (auto& sub : m_sublayers)
        sub->m_superlayer = nullptr;
    if (m_mask) m_mask->m_maskOwner = nullptr;
    // A running animation still owes its stop notification (view animations' completions).
    auto animations = std::move(m_animations);
    // This walks a moved-out list, so stop handlers that touch this layer's animations do not
    // change the list being iterated.
    for (auto& [key, animation] : animations)
        stopAnimation(animation, false);
    Animator::shared().untrack(*this);
}

namespace {
// Atomic, so concurrent construction cannot hand out the same identifier twice; identifiers start
// at 1.
std::atomic<uint64_t> g_nextLayerIdentifier{1};
} // namespace

Layer::Layer()
    : m_identifier(g_nextLayerIdentifier++) {}

void Layer::changed() {
    ++m_contentVersion;
    // Also bumps every ancestor's tree version and flags the renderer.
    treeChanged();
    Renderer::setNeedsRedraw();
}

void Layer::moved() {
    ++m_placementVersion;
    treeChanged();
    Renderer::setNeedsRedraw();
}

void Layer::treeChanged() {
    // Climbs through superlayers, or through the mask owner when the layer is a mask.
    for (Layer* l = this; l; l = l->m_superlayer ? l->m_superlayer : l->m_maskOwner)
        ++l->m_treeVersion;
}

void Layer::setFrame(const gfx::Rect& f) {
    // Counted before either path returns, so both report the change.
    changed();
    moved();
    gfx::Rect frame = f.standardized();
    // Example: with an identity transform, anchor 0.5,0.5 and frame 10,20,100,40, the bounds size
    // becomes 100x40 and the position (60,40).
    if (m_model.transform.isIdentity()) {
        m_model.bounds.size = frame.size;
        m_model.position = {frame.origin.x + m_model.anchorPoint.x * frame.size.width,
                            frame.origin.y + m_model.anchorPoint.y * frame.size.height};
        return;
    }
    gfx::Rect current = m_model.frame();
    // A zero current extent leaves that bounds dimension unscaled instead of dividing by zero.
    auto ratio = [](double want, double have) { return have != 0 ? want / have : 1.0; };
    if (std::abs(current.size.width - frame.size.width) > 1e-9 ||
        std::abs(current.size.height - frame.size.height) > 1e-9) {
        // Example: the frame is 200 wide and 100 is wanted, so a bounds width of 80 becomes 40.
        // The frame is recomputed because resizing about the anchor moves its origin.
        m_model.bounds.size = {m_model.bounds.size.width * ratio(frame.size.width, current.size.width),
                               m_model.bounds.size.height * ratio(frame.size.height, current.size.height)};
        current = m_model.frame();
    }
    // A shift of position moves the frame by the same amount, so this lands the origin on the
    // requested one.
    m_model.position += frame.origin - current.origin;
}

void Layer::setMask(LayerPtr mask) {
    if (mask == m_mask) return;
    changed();
    // A mask has one owner and no superlayer. It is pulled out of its tree and from any previous
    // owner before it is attached.
    if (m_mask) m_mask->m_maskOwner = nullptr;
    if (mask) {
        mask->removeFromSuperlayer();
        if (mask->m_maskOwner) mask->m_maskOwner->m_mask.reset();
        mask->m_maskOwner = this;
    }
    m_mask = std::move(mask);
}

void Layer::setContentsScaleRecursively(double scale) {
    setContentsScale(scale);
    if (m_mask) m_mask->setContentsScaleRecursively(scale);
    for (auto& sub : m_sublayers)
        sub->setContentsScaleRecursively(scale);
}

void Layer::addSublayer(const LayerPtr& layer) {
    insertSublayer(layer, m_sublayers.size());
}

void Layer::insertSublayer(const LayerPtr& layer, size_t index) {
    // Refuses null, this layer itself, and any ancestor of this layer (mask owners included),
    // since inserting one would make a cycle.
    if (!layer || layer.get() == this || isDescendantOf(layer.get())) return;
    auto keep = layer; // the removal below may drop the last other owner
    if (layer->m_superlayer == this) {
        auto it = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
        size_t old = size_t(it - m_sublayers.begin());
        m_sublayers.erase(it);
        // Moving within the same superlayer: index counts the old slot. Example: with A,B,C,
        // moving A to index 2 erases A and inserts at 1, giving B,A,C.
        if (index > old) --index;
    } else {
        layer->removeFromSuperlayer();
        // A layer that was a mask stops being one before it joins the tree.
        if (layer->m_maskOwner) layer->m_maskOwner->setMask(nullptr);
    }
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + long(index), keep);
    keep->m_superlayer = this;
    // m_superlayer is set first, so moved() raises this superlayer's tree version too.
    keep->moved();
}

void Layer::insertSublayerAbove(const LayerPtr& layer, const Layer* sibling) {
    for (size_t i = 0; i < m_sublayers.size(); ++i) {
        if (m_sublayers[i].get() == sibling) {
            // Counted before removal: insertSublayer corrects for the layer's own old slot.
            insertSublayer(layer, i + 1);
            return;
        }
    }
    // An unknown sibling appends to the top.
    addSublayer(layer);
}

void Layer::insertSublayerBelow(const LayerPtr& layer, const Layer* sibling) {
    for (size_t i = 0; i < m_sublayers.size(); ++i) {
        if (m_sublayers[i].get() == sibling) {
            insertSublayer(layer, i);
            return;
        }
    }
    // An unknown sibling inserts at the bottom.
    insertSublayer(layer, 0);
}

void Layer::removeFromSuperlayer() {
    if (!m_superlayer) return;
    // Keeps the layer alive after it leaves the siblings vector, which may hold its last owner.
    auto keep = shared_from_this();
    detachFromSuperlayer();
}

void Layer::detachFromSuperlayer() {
    // Bumped before unlinking, because changed() afterwards reaches only this layer.
    m_superlayer->treeChanged(); // the tree it leaves
    auto& siblings = m_superlayer->m_sublayers;
    siblings.erase(
        std::remove_if(siblings.begin(), siblings.end(), [&](const LayerPtr& l) { return l.get() == this; }),
        siblings.end());
    m_superlayer = nullptr;
    changed();
}

bool Layer::isDescendantOf(const Layer* ancestor) const {
    // Starts at the layer itself, so a layer counts as its own descendant.
    for (const Layer* l = this; l; l = l->m_superlayer ? l->m_superlayer : l->m_maskOwner) {
        if (l == ancestor) return true;
    }
    return false;
}

void Layer::setNeedsDisplay() {
    m_needsDisplay = true;
    changed();
}

void Layer::drawInContext(gfx::Context& context) {
    // Cleared before drawing, so a setNeedsDisplay during the delegate's drawing stays pending.
    m_needsDisplay = false;
    if (m_delegate) m_delegate->drawLayer(*this, context);
}

LayerProperties Layer::presentation() const {
    LayerProperties p = m_model;
    if (m_animations.empty()) return p;
    double now = core::Clock::current().now();
    for (const auto& [key, animation] : m_animations) {
        // Skips key paths that name no property. Each animation gets the model value, not the
        // result of the animations before it, and a later result for the same key path overwrites
        // an earlier one.
        auto modelValue = m_model.valueForKeyPath(animation->keyPath);
        if (!modelValue) continue;
        if (auto value = animation->valueAt(now, *modelValue))
            p.setValueForKeyPath(animation->keyPath, *value);
    }
    return p;
}

const LayerProperties& Layer::properties(LayerTree tree, LayerProperties& scratch) const {
    // The result refers to m_model or to `scratch`, so it is valid only while `scratch` lives and
    // is not reused.
    if (tree == LayerTree::Model || m_animations.empty()) return m_model;
    scratch = presentation();
    return scratch;
}

void Layer::addAnimation(const AnimationPtr& animation, std::string key) {
    if (!animation) return;
    // Generated keys count up per layer: animation-1, animation-2, and so on.
    if (key.empty()) key = "animation-" + std::to_string(++m_nextAnimationKey);
    // The old animation under this key reports its unfinished stop before the new one goes in.
    removeAnimation(key);
    // A zero beginTime means the animation starts at the current clock time.
    if (animation->beginTime == 0) animation->beginTime = core::Clock::current().now();
    // Resetting the flags lets a re-added animation object start and stop again.
    animation->m_started = false;
    animation->m_stopped = false;
    m_animations.emplace_back(std::move(key), animation);
    changed();
    Animator::shared().track(*this);
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
    for (const auto& [k, a] : m_animations) {
        if (k == key) return a;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : m_animations)
        keys.push_back(entry.first);
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    auto it =
        std::find_if(m_animations.begin(), m_animations.end(), [&](const auto& e) { return e.first == key; });
    if (it == m_animations.end()) return;
    // Copied before the erase, so the animation lives through its stop callbacks, which see the
    // layer already without it.
    AnimationPtr animation = it->second;
    m_animations.erase(it);
    changed();
    stopAnimation(animation, false);
}

void Layer::removeAllAnimations() {
    auto animations = std::move(m_animations);
    m_animations.clear();
    changed();
    // The layer stays alive while the handlers run, even if one drops its last other owner.
    auto keep = shared_from_this();
    for (auto& [key, animation] : animations)
        stopAnimation(animation, false);
}

void Layer::stopAnimation(const AnimationPtr& animation, bool finished) {
    // Each animation reports its stop at most once, to the delegate first and then to onStop.
    if (animation->m_stopped) return;
    animation->m_stopped = true;
    if (auto d = animation->delegate.lock()) d->animationDidStop(*animation, finished);
    if (animation->onStop) animation->onStop(*animation, finished);
}

bool Layer::blocksUserInteractionNow() const {
    if (m_animations.empty()) return false;
    double now = core::Clock::current().now();
    for (const auto& [key, a] : m_animations) {
        // Only unstopped animations before their end time block hit testing.
        if (a->blocksUserInteraction && !a->m_stopped && now < a->endTime()) return true;
    }
    return false;
}

gfx::Homography Layer::transformToRoot(LayerTree tree) const {
    gfx::Homography h;
    LayerProperties scratch;
    // Up to the root's bounds coordinates: the root's own place in its (absent) parent is left out.
    for (const Layer* l = this; l->m_superlayer || l->m_maskOwner;
         l = l->m_superlayer ? l->m_superlayer : l->m_maskOwner) {
        const LayerProperties& p = l->properties(tree, scratch);
        // Each step multiplies in one layer's map to its parent, going from this layer upward.
        h = h.concatenating(p.transformToSuperlayer().homography());
    }
    return h;
}

std::optional<gfx::Point> Layer::convertPoint(gfx::Point point, const Layer* to, LayerTree tree) const {
    auto root = [](const Layer* l) {
        while (l->m_superlayer || l->m_maskOwner)
            l = l->m_superlayer ? l->m_superlayer : l->m_maskOwner;
        return l;
    };
    // The same layer returns the point unchanged.
    if (to == this) return point;
    auto inRoot = transformToRoot(tree).apply(point);
    if (!inRoot) return std::nullopt;
    // A null target means the root's coordinates.
    if (!to) return inRoot;
    // Layers in different trees share no space.
    if (root(this) != root(to)) return std::nullopt;
    auto inverse = to->transformToRoot(tree).inverted();
    // A map that cannot be inverted gives no point.
    if (!inverse) return std::nullopt;
    return inverse->apply(*inRoot);
}

} // namespace ui
