/*
 * Backs each View with a Layer, acting as the layer's delegate. Geometry and appearance changes go
 * through changeAnimatable so an open animation block records them. Views form a tree of owning
 * subview pointers and raw superview back pointers. insertSubview keeps sublayer order in step
 * with subview order and sends the move callbacks, and the destructor clears the back pointers
 * held by subviews, constraints and recognisers. Tint is looked up the superview chain and
 * announced down to subviews that inherit it. Hit testing uses presentation values and asks
 * subviews front to back.
 */
#include "platform/ui/View.h"

#include "platform/gfx/Context.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/ViewLayoutState.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

ContentsGravity gravityFor(ContentMode mode) {
    switch (mode) {
    case ContentMode::ScaleToFill:
    // Redraw fills like ScaleToFill; it differs only in that setFrame and setBounds request a
    // redraw on resize.
    case ContentMode::Redraw:
        return ContentsGravity::Resize;
    case ContentMode::ScaleAspectFit:
        return ContentsGravity::ResizeAspect;
    case ContentMode::ScaleAspectFill:
        return ContentsGravity::ResizeAspectFill;
    case ContentMode::Center:
        return ContentsGravity::Center;
    case ContentMode::Top:
        return ContentsGravity::Top;
    case ContentMode::Bottom:
        return ContentsGravity::Bottom;
    case ContentMode::Left:
        return ContentsGravity::Left;
    case ContentMode::Right:
        return ContentsGravity::Right;
    case ContentMode::TopLeft:
        return ContentsGravity::TopLeft;
    case ContentMode::TopRight:
        return ContentsGravity::TopRight;
    case ContentMode::BottomLeft:
        return ContentsGravity::BottomLeft;
    case ContentMode::BottomRight:
        return ContentsGravity::BottomRight;
    }
    // Reached only for a value outside the listed modes.
    return ContentsGravity::Resize;
}

} // namespace

View::View(const gfx::Rect& frame)
    : View(frame, Layer::create()) {}

View::View(const gfx::Rect& frame, LayerPtr layer)
    : m_layer(std::move(layer)) {
    // A null layer is replaced, so m_layer is never null after construction.
    if (!m_layer) m_layer = Layer::create();
    m_layer->setDelegate(this);
    m_layer->setFrame(frame);
}

View::~View() {
    // Clears each back pointer that others keep to this view. Subviews lose their superview
    // pointer but are not otherwise moved.
    m_layer->setDelegate(nullptr);
    if (m_layoutState) {
        for (auto& constraint : m_layoutState->constraints)
            constraint->m_installedOn = nullptr;
    }
    for (auto& sub : m_subviews)
        sub->m_superview = nullptr;
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->m_view = nullptr;
}

void View::changeAnimatable(std::initializer_list<const char*> keyPaths, const std::function<void()>& apply) {
    if (!ViewAnimation::isAnimating()) {
        apply();
        return;
    }
    // The from values come from what is on screen when the animation begins from the current
    // state, and from the model otherwise.
    bool current = ViewAnimation::beginsFromCurrentState();
    LayerProperties before = current ? m_layer->presentation() : m_layer->model();
    apply();
    for (const char* key : keyPaths) {
        auto from = before.valueForKeyPath(key);
        auto to = m_layer->valueForKeyPath(key);
        // A key is recorded only if it exists both before and after and actually changed.
        // setAlpha(0.5) at opacity 1 records 1 to 0.5; setting 1 again records nothing.
        if (from && to && *from != *to) ViewAnimation::record(*m_layer, key, *from, *to);
    }
}

void View::setFrame(const gfx::Rect& frame) {
    // frameDidChange runs on every call. Layout, resizing of subviews and a Redraw view's
    // redisplay happen only when the size changes.
    gfx::Size oldSize = bounds().size;
    changeAnimatable({"bounds", "position"}, [&] { m_layer->setFrame(frame); });
    frameDidChange();
    if (bounds().size != oldSize) {
        setNeedsLayout();
        resizeSubviews(oldSize);
        if (m_contentMode == ContentMode::Redraw) setNeedsDisplay();
    }
}

void View::setBounds(const gfx::Rect& bounds) {
    gfx::Size oldSize = this->bounds().size;
    changeAnimatable({"bounds"}, [&] { m_layer->setBounds(bounds); });
    // Unlike setFrame, a change of origin alone reports nothing here.
    if (bounds.size != oldSize) {
        frameDidChange();
        setNeedsLayout();
        resizeSubviews(oldSize);
        if (m_contentMode == ContentMode::Redraw) setNeedsDisplay();
    }
}

void View::setCenter(gfx::Point center) {
    changeAnimatable({"position"}, [&] { m_layer->setPosition(center); });
    frameDidChange();
}

void View::setTransform(const gfx::AffineTransform& transform) {
    changeAnimatable({"transform"}, [&] { m_layer->setAffineTransform(transform); });
}

void View::setAlpha(double alpha) {
    changeAnimatable({"opacity"}, [&] { m_layer->setOpacity(alpha); });
}

void View::setHidden(bool hidden) {
    m_layer->setHidden(hidden);
}

void View::setBackgroundColor(const gfx::Color& color) {
    changeAnimatable({"backgroundColor"}, [&] { m_layer->setBackgroundColor(color); });
}

void View::setClipsToBounds(bool clips) {
    m_layer->setMasksToBounds(clips);
}

void View::setContentMode(ContentMode mode) {
    m_contentMode = mode;
    m_layer->setContentsGravity(gravityFor(mode));
}

// Hierarchy.

void View::addSubview(const ViewPtr& view) {
    insertSubview(view, m_subviews.size());
}

void View::insertSubview(const ViewPtr& view, size_t index) {
    // Refuses null, the view itself and any ancestor, since adding an ancestor would make the tree
    // a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    // `view` may refer into m_subviews (bringSubviewToFront passes *it), which the erase below
    // changes. This copy carries the view across that erase.
    auto keep = view;
    if (view->m_superview == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        size_t old = size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        // Removing the old slot shifts later ones down. In [A, B, C], moving A to index 3 erases
        // it from 0, the index becomes 2, and the result is [B, C, A].
        if (index > old) --index;
    } else {
        view->willMoveToSuperview(this);
        if (view->m_superview) view->detach();
    }
    // An out-of-range index means the top.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), keep);
    // True only for a reorder within this superview, which gets no join callbacks.
    bool moved = keep->m_superview == this;
    keep->m_superview = this;
    // The layer goes just above the layer of the subview below it, so layers added directly to
    // this view's layer keep their places.
    if (index == 0) {
        m_layer->insertSublayer(keep->m_layer, 0);
    } else {
        m_layer->insertSublayerAbove(keep->m_layer, m_subviews[index - 1]->m_layer.get());
    }
    if (!moved) {
        keep->setNeedsLayout();
        keep->layoutDidJoinSuperview();
        keep->didMoveToSuperview();
        // A view with no tint of its own now inherits a possibly different one.
        if (!keep->m_tintColor) keep->notifyTintChange();
        didAddSubview(keep.get());
    }
    setNeedsLayout();
}

void View::insertSubviewAbove(const ViewPtr& view, const View* sibling) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(),
                           [&](const ViewPtr& v) { return v.get() == sibling; });
    // An unknown sibling puts the view on top.
    insertSubview(view, it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(const ViewPtr& view, const View* sibling) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(),
                           [&](const ViewPtr& v) { return v.get() == sibling; });
    // An unknown sibling puts the view at the bottom.
    insertSubview(view, it == m_subviews.end() ? 0 : size_t(it - m_subviews.begin()));
}

void View::detach() {
    // Called only with a superview set: removeFromSuperview and insertSubview check first. The
    // parent goes into a local because m_superview is cleared before the sibling list is touched.
    View* parent = m_superview;
    parent->willRemoveSubview(this);
    layoutWillLeaveSuperview();
    m_layer->removeFromSuperlayer();
    m_superview = nullptr;
    auto& siblings = parent->m_subviews;
    // The erase may destroy *this when the superview held the last reference.
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const ViewPtr& v) { return v.get() == this; });
    // Flagged before the erase, and only through the local parent.
    parent->setNeedsLayout();
    if (it != siblings.end()) siblings.erase(it);
}

void View::removeFromSuperview() {
    if (!m_superview) return;
    // Keeps the view alive past the erase in detach, so didMoveToSuperview can still run on it.
    auto keep = shared_from_this();
    // Forces any first responder inside this view to resign before the view leaves the tree.
    endEditing(true);
    willMoveToSuperview(nullptr);
    detach();
    didMoveToSuperview();
    if (!m_tintColor) notifyTintChange();
}

void View::bringSubviewToFront(const View* view) {
    auto it =
        std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == view; });
    // A view that is not a subview is left alone.
    if (it == m_subviews.end()) return;
    insertSubview(*it, m_subviews.size());
}

void View::sendSubviewToBack(const View* view) {
    auto it =
        std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == m_subviews.end()) return;
    insertSubview(*it, 0);
}

bool View::isDescendantOfView(const View* view) const {
    // Counts the view itself as a descendant.
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view) return true;
    }
    return false;
}

View* View::viewWithTag(int tag) {
    // Depth-first, self before subviews; the first match wins.
    if (m_tag == tag) return this;
    for (auto& sub : m_subviews) {
        if (View* found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

View* View::rootView() {
    View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

// Coordinates.

gfx::Point View::convertPointTo(gfx::Point point, const View* view) const {
    // A null view means the root view of this tree. When the layers give no conversion, the point
    // comes back unchanged.
    const Layer* target = view ? view->m_layer.get() : const_cast<View*>(this)->rootView()->m_layer.get();
    return m_layer->convertPoint(point, target).value_or(point);
}

gfx::Point View::convertPointFrom(gfx::Point point, const View* view) const {
    const View* source = view ? view : const_cast<View*>(this)->rootView();
    return source->m_layer->convertPoint(point, m_layer.get()).value_or(point);
}

namespace {
template <typename Convert> gfx::Rect convertCorners(const gfx::Rect& r, Convert convert) {
    gfx::Point corners[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    // Starts from the null rect, so the first union takes the first corner as is. The result is
    // the box around all four converted corners, so a rotated rect comes back larger.
    gfx::Rect out = gfx::Rect::null();
    for (auto c : corners)
        out = out.unionWith(gfx::Rect{convert(c), gfx::Size{}});
    return out;
}
} // namespace

gfx::Rect View::convertRectTo(const gfx::Rect& rect, const View* view) const {
    return convertCorners(rect, [&](gfx::Point p) { return convertPointTo(p, view); });
}

gfx::Rect View::convertRectFrom(const gfx::Rect& rect, const View* view) const {
    return convertCorners(rect, [&](gfx::Point p) { return convertPointFrom(p, view); });
}

// Size.

gfx::Size View::sizeThatFits(gfx::Size) const {
    // The base view fits its current size, so sizeToFit leaves it unchanged.
    return bounds().size;
}

void View::sizeToFit() {
    gfx::Rect f = frame();
    setFrame({f.origin, sizeThatFits(f.size)});
}

// Tint.

gfx::Color View::tintColor() const {
    for (const View* v = this; v; v = v->m_superview) {
        // Uses the nearest explicit tint on this view or an ancestor, and look::kSystemBlue when
        // there is none.
        if (v->m_tintColor) return *v->m_tintColor;
    }
    return look::kSystemBlue;
}

void View::setTintColor(std::optional<gfx::Color> color) {
    // An unchanged tint sends no notification; nullopt goes back to inheriting.
    if (m_tintColor == color) return;
    m_tintColor = color;
    notifyTintChange();
}

void View::notifyTintChange() {
    auto keep = weak_from_this().lock(); // empty while a constructor sets a tint
    tintColorDidChange();
    // Iterates a copy in case a callback changes the subview list.
    auto subviews = m_subviews;
    for (auto& sub : subviews) {
        // A subview with its own tint stops the walk for its whole subtree.
        if (!sub->m_tintColor) sub->notifyTintChange();
    }
}

// Layout and drawing.

void View::drawRect(gfx::Context&, const gfx::Rect&) {}

void View::drawLayer(Layer&, gfx::Context& context) {
    // restore undoes the clip and any changes drawRect makes to the context.
    context.save();
    context.clipToRect(bounds());
    drawRect(context, bounds());
    context.restore();
}

// Hit testing.

bool View::pointInside(gfx::Point point, const Event*) const {
    LayerProperties scratch;
    // Uses presentation bounds, so touches match what is on screen during an animation.
    return m_layer->properties(LayerTree::Presentation, scratch).bounds.contains(point);
}

View* View::hitTest(gfx::Point point, const Event* event) {
    if (!m_userInteractionEnabled || m_layer->isHidden() || m_layer->blocksUserInteractionNow())
        return nullptr;
    LayerProperties own = m_layer->presentation();
    // Hidden, disabled, blocked or nearly transparent views (opacity under 0.01) take no touches,
    // and neither do their subviews. A point outside this view's own bounds also misses subviews
    // that stick out past them.
    if (own.opacity < 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    // Front to back: what is drawn on top is asked first (zPosition, then order).
    std::vector<std::pair<size_t, LayerProperties>> order;
    order.reserve(m_subviews.size());
    for (size_t i = 0; i < m_subviews.size(); ++i)
        order.emplace_back(i, m_subviews[i]->m_layer->presentation());
    // Higher zPosition comes first, then the later index. [A z0, B z0, C z1] is asked in the order
    // C, B, A.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.second.zPosition > b.second.zPosition ||
               (a.second.zPosition == b.second.zPosition && a.first > b.first);
    });
    // A copy keeps the subviews alive and the indexes valid while the nested hit tests run.
    auto subviews = m_subviews;
    for (const auto& [index, props] : order) {
        // Maps the point into the subview's space through the inverse of its transform to this
        // layer.
        auto inverse = props.transformToSuperlayer().homography().inverted();
        if (!inverse) continue; // squashed flat: nothing to touch
        auto local = inverse->apply(point);
        if (!local) continue;
        if (View* hit = subviews[index]->hitTest(*local, event)) return hit;
    }
    // The point is inside and no subview took it, so this view takes it.
    return this;
}

// Gestures.

void View::addGestureRecognizer(const GestureRecognizerPtr& recognizer) {
    if (!recognizer) return;
    // A recogniser belongs to one view, so it is taken off its old view first. Adding it again to
    // the same view does nothing.
    if (recognizer->m_view && recognizer->m_view != this)
        recognizer->m_view->removeGestureRecognizer(recognizer.get());
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) !=
        m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.push_back(recognizer);
    recognizer->m_view = this;
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(),
                           [&](const GestureRecognizerPtr& r) { return r.get() == recognizer; });
    if (it == m_gestureRecognizers.end()) return;
    (*it)->m_view = nullptr;
    m_gestureRecognizers.erase(it);
}

Responder* View::nextResponder() const {
    // Responder events go up the superview chain.
    return m_superview;
}

bool View::endEditing(bool force) {
    auto* first = dynamic_cast<View*>(firstResponder());
    // Nothing to do when there is no first responder or it lies outside this view.
    if (!first || !first->isDescendantOfView(this)) return true;
    // Keeps the responder alive while it resigns.
    auto keep = first->shared_from_this();
    if (force)
        forceResignation(*first);
    else
        first->resignFirstResponder();
    // Reports whether the responder no longer holds first responder status.
    return !first->isFirstResponder();
}

} // namespace ui
