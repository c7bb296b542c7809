// The layout pass of View and its auto-layout state: the constraint pass, the engine of the tree,
// autoresizing, intrinsic sizes, safe areas and margins. Declared in View.h.

#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/screens/ViewController.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// A shared empty list, so constraints() can return a reference for views that have no layout
// state.
const std::vector<LayoutConstraintPtr> kNoConstraints;

// NaN becomes required; any other value is clamped to between 1 and kLayoutPriorityRequired, so
// for example 0 becomes 1.
LayoutPriority clampPriority(LayoutPriority priority) {
    return std::isnan(priority) ? kLayoutPriorityRequired
                                : std::clamp(priority, 1.0f, kLayoutPriorityRequired);
}
} // namespace

// Created on the first write; readers check m_layoutState instead and fall back to the same
// defaults.
ViewLayoutState& View::layoutState() {
    if (!m_layoutState) m_layoutState = std::make_unique<ViewLayoutState>();
    return *m_layoutState;
}

// Only the root's flag is read, by syncedLayoutEngine; setNeedsLayout then schedules the pass that
// will sync.
void View::markConstraintsChanged() {
    rootView()->m_layoutEngineNeedsSync = true;
    setNeedsLayout();
}

void View::frameDidChange() {
    // A view placed by frame that constraints refer to: they see it where it is now.
    if (m_layoutRecords > 0 && m_translatesAutoresizingMask) rootView()->m_layoutEngineNeedsSync = true;
}

// The layout pass.

void View::layoutIfNeeded() {
    // Keeps this view alive through every pass, even if a callback drops its other owners.
    auto keep = shared_from_this();
    // Safe areas follow the frames a pass sets, so a constraint on a guide may need one more pass;
    // two more at most, in case a guide keeps moving.
    for (int pass = 0; pass < 3; ++pass) {
        // Updates run from the root, so the whole tree's constraints are current before the engine
        // syncs.
        rootView()->updateConstraintsIfNeeded();
        LayoutEngine* engine = syncedLayoutEngine();
        layoutSubtreeIfNeeded();
        // One pass is enough unless an engine exists and its guides moved; then the engine is
        // flagged to resync and the pass repeats, three passes at most.
        if (!engine || !engine->guidesMoved()) break;
        rootView()->m_layoutEngineNeedsSync = true;
    }
}

void View::setNeedsLayout() {
    m_needsLayout = true;
    markSubtreeNeedsLayout();
}

// Stops at the first view already marked, relying on its ancestors being marked as well.
void View::markSubtreeNeedsLayout() {
    for (View* v = this; v && !v->m_subtreeNeedsLayout; v = v->m_superview)
        v->m_subtreeNeedsLayout = true;
}

void View::layoutSubtreeIfNeeded() {
    if (!m_subtreeNeedsLayout && !m_needsLayout) return;
    // Cleared before the work, so a child marked during layoutSubviews marks this view again
    // through markSubtreeNeedsLayout.
    m_subtreeNeedsLayout = false;
    if (m_needsLayout) {
        m_needsLayout = false;
        std::shared_ptr<ViewController> controller =
            m_viewController ? m_viewController->weak_from_this().lock() : nullptr;
        if (controller) controller->viewWillLayoutSubviews();
        // Constraint frames are set before layoutSubviews, so an override sees them and can still
        // adjust them.
        applyConstraintLayout();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    auto subviews = m_subviews; // layoutSubviews of a child may change the list
    for (auto& sub : subviews)
        sub->layoutSubtreeIfNeeded();
}

// Only the root holds the engine. None is made while no constraint is active; once made, it is
// kept and synced even with an empty list. Returns null when the root has no engine.
LayoutEngine* View::syncedLayoutEngine() {
    View* root = rootView();
    auto* state = root->m_layoutState.get();
    if (root->m_layoutEngineNeedsSync) {
        root->m_layoutEngineNeedsSync = false;
        std::vector<LayoutConstraintPtr> active;
        LayoutEngine::gatherConstraints(*root, active);
        if (!active.empty() || (state && state->engine)) {
            state = &root->layoutState();
            if (!state->engine) state->engine = std::make_unique<LayoutEngine>(*root);
            state->engine->sync(active);
        }
    }
    return state ? state->engine.get() : nullptr;
}

void View::applyConstraintLayout() {
    if (LayoutEngine* engine = syncedLayoutEngine()) engine->applyLayout(*this);
}

void View::setNeedsUpdateConstraints() {
    m_needsUpdateConstraints = true;
    // Same upward marking as markSubtreeNeedsLayout, stopping at the first ancestor already
    // flagged.
    for (View* v = this; v && !v->m_subtreeNeedsUpdateConstraints; v = v->m_superview)
        v->m_subtreeNeedsUpdateConstraints = true;
}

void View::updateConstraintsIfNeeded() {
    if (!m_subtreeNeedsUpdateConstraints) return;
    auto keep = shared_from_this();
    m_subtreeNeedsUpdateConstraints = false;
    // Children update before this view; iterating a copy keeps the loop steady if
    // updateConstraints edits the list.
    auto subviews = m_subviews;
    for (auto& sub : subviews)
        sub->updateConstraintsIfNeeded();
    if (m_needsUpdateConstraints) {
        m_needsUpdateConstraints = false;
        updateConstraints();
        // A screen's view runs its controller's pass too.
        if (auto controller = m_viewController ? m_viewController->weak_from_this().lock() : nullptr)
            controller->updateViewConstraints();
    }
}

// Hierarchy changes.

void View::layoutWillLeaveSuperview() {
    // Constraints that tie this subtree to views outside it go; those inside it stay.
    for (View* ancestor = m_superview; ancestor; ancestor = ancestor->m_superview) {
        if (!ancestor->m_layoutState) continue;
        // A copy, as deactivating a constraint may alter the installed list.
        auto installed = ancestor->m_layoutState->constraints;
        for (const auto& constraint : installed) {
            // An anchor counts when its view is gone or lies within this subtree, so constraints
            // with an expired view are deactivated as well.
            auto touches = [&](const LayoutAnchor& anchor) {
                auto view = anchor.item().view.lock();
                return !view || view->isDescendantOfView(this);
            };
            if (touches(constraint->firstAnchor()) ||
                (constraint->secondAnchor() && touches(*constraint->secondAnchor())))
                constraint->setActive(false);
        }
    }
    // Needs a superview; both the old tree's root and this view, now a root, are flagged to sync.
    m_superview->rootView()->m_layoutEngineNeedsSync = true;
    m_layoutEngineNeedsSync = true; // the top of a tree of its own from now on
}

void View::layoutDidJoinSuperview() {
    // An engine built while this view was a root is dropped, since the new root owns the tree's
    // engine; pending flags are then carried up to the new ancestors.
    if (m_layoutState) m_layoutState->engine.reset();
    m_layoutEngineNeedsSync = false;
    rootView()->m_layoutEngineNeedsSync = true;
    if (m_subtreeNeedsUpdateConstraints) {
        for (View* v = m_superview; v && !v->m_subtreeNeedsUpdateConstraints; v = v->m_superview)
            v->m_subtreeNeedsUpdateConstraints = true;
    }
    if (m_subtreeNeedsLayout || m_needsLayout) {
        // Cleared first so markSubtreeNeedsLayout does not stop at this view and marks the new
        // ancestors too.
        m_subtreeNeedsLayout = false;
        markSubtreeNeedsLayout();
    }
}

// Frames and autoresizing.

gfx::Rect View::layoutFrame() const {
    gfx::Size size = bounds().size;
    gfx::Point anchor = m_layer->anchorPoint(), position = center();
    // Example: center (100, 50), anchor (0.5, 0.5) and size 40x20 give origin (80, 40).
    return {position.x - anchor.x * size.width, position.y - anchor.y * size.height, size.width, size.height};
}

void View::setLayoutFrame(const gfx::Rect& frame) {
    const gfx::Rect& current = bounds();
    // The inverse of layoutFrame: the bounds origin is kept, and each setter is skipped when its
    // value is unchanged.
    if (current.size != frame.size) setBounds({current.origin, frame.size});
    gfx::Point anchor = m_layer->anchorPoint();
    gfx::Point position{frame.x() + anchor.x * frame.width(), frame.y() + anchor.y * frame.height()};
    if (position != center()) setCenter(position);
}

void View::resizeSubviews(gfx::Size oldSize) {
    if (!m_autoresizesSubviews) return;
    gfx::Size newSize = bounds().size;
    auto subviews = m_subviews;
    for (auto& sub : subviews) {
        // Only subviews placed by frame with a mask other than None move; the rest are left as
        // they are.
        if (!sub->m_translatesAutoresizingMask || sub->m_autoresizingMask == AutoresizingMask::None) continue;
        sub->setLayoutFrame(autoresizedFrame(sub->layoutFrame(), sub->m_autoresizingMask, oldSize, newSize));
    }
}

void View::setAutoresizingMask(AutoresizingMask mask) {
    if (mask == m_autoresizingMask) return;
    m_autoresizingMask = mask;
    // Flags a resync but, unlike markConstraintsChanged, does not itself schedule layout.
    rootView()->m_layoutEngineNeedsSync = true;
}

void View::setAutoresizesSubviews(bool autoresizes) {
    if (autoresizes == m_autoresizesSubviews) return;
    m_autoresizesSubviews = autoresizes;
    rootView()->m_layoutEngineNeedsSync = true;
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    if (translates == m_translatesAutoresizingMask) return;
    m_translatesAutoresizingMask = translates;
    markConstraintsChanged();
    // The superview is marked too, because its pass is the one that places this view.
    if (m_superview) m_superview->setNeedsLayout();
}

const std::vector<LayoutConstraintPtr>& View::constraints() const {
    return m_layoutState ? m_layoutState->constraints : kNoConstraints;
}

// Intrinsic size.

void View::invalidateIntrinsicContentSize() {
    m_intrinsicSizeChanged = true;
    markConstraintsChanged();
    if (m_superview) m_superview->setNeedsLayout();
}

LayoutPriority View::contentHuggingPriority(LayoutAxis axis) const {
    // Without layout state, the defaults are the same as ViewLayoutState's.
    return m_layoutState ? m_layoutState->hugging[int(axis)] : kLayoutPriorityDefaultLow;
}

void View::setContentHuggingPriority(LayoutPriority priority, LayoutAxis axis) {
    priority = clampPriority(priority);
    // Compared after clamping, so a request that clamps to the current value changes nothing.
    if (priority == contentHuggingPriority(axis)) return;
    layoutState().hugging[int(axis)] = priority;
    markConstraintsChanged();
}

LayoutPriority View::contentCompressionResistancePriority(LayoutAxis axis) const {
    return m_layoutState ? m_layoutState->compressionResistance[int(axis)] : kLayoutPriorityDefaultHigh;
}

void View::setContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis) {
    priority = clampPriority(priority);
    if (priority == contentCompressionResistancePriority(axis)) return;
    layoutState().compressionResistance[int(axis)] = priority;
    markConstraintsChanged();
}

// Safe area and margins.

gfx::EdgeInsets View::safeAreaInsets() const {
    // A view without a superview has no insets. For each edge, the parent's inset minus the
    // distance to that edge, clamped to the frame's extent. Example: parent top inset 44 and a
    // view at y = 10 with height 100 give 34; at y = 50 it gives 0.
    if (!m_superview) return {};
    gfx::EdgeInsets outer = m_superview->safeAreaInsets();
    const gfx::Rect& area = m_superview->bounds();
    gfx::Rect frame = layoutFrame();
    auto overlap = [](double inset, double distance, double length) {
        return std::clamp(inset - distance, 0.0, std::max(length, 0.0));
    };
    return {overlap(outer.top, frame.minY() - area.minY(), frame.height()),
            overlap(outer.left, frame.minX() - area.minX(), frame.width()),
            overlap(outer.bottom, area.maxY() - frame.maxY(), frame.height()),
            overlap(outer.right, area.maxX() - frame.maxX(), frame.width())};
}

void View::safeAreaInsetsDidChange() {
    markConstraintsChanged();
}

gfx::EdgeInsets View::layoutMargins() const {
    // The default of 8 on every edge matches ViewLayoutState's default.
    return m_layoutState ? m_layoutState->layoutMargins : gfx::EdgeInsets::uniform(8);
}

void View::setLayoutMargins(const gfx::EdgeInsets& margins) {
    if (margins == layoutMargins()) return;
    layoutState().layoutMargins = margins;
    markConstraintsChanged();
}

} // namespace ui
