/*
 * Implements a constraint's own state: it cleans up its numbers, installs itself on and removes
 * itself from the constraint list of its views' nearest common ancestor, and renders itself as
 * text for log lines. Installing, removing, or changing the constant or priority of an installed
 * constraint marks that ancestor's constraints as changed, so the next layout pass takes it up.
 * Changes to an inactive constraint mark nothing and are read when it is activated.
 */
#include "platform/ui/layout/LayoutConstraint.h"

#include "platform/core/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/ViewLayoutState.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ui {

namespace {

// The nearest view that both are in (either may be it).
View* commonAncestor(View* a, View* b) {
    // Walks outward from a itself, so the first view that contains b is the nearest one; nullptr
    // when the two views share no root.
    for (View* candidate = a; candidate; candidate = candidate->superview()) {
        if (b->isDescendantOfView(candidate)) return candidate;
    }
    return nullptr;
}

} // namespace

// A multiplier or constant that is not finite (NaN or infinity) falls back to 1 or 0, so every
// constraint starts with usable numbers.
LayoutConstraint::LayoutConstraint(LayoutAnchor first, LayoutRelation relation,
                                   std::optional<LayoutAnchor> second, double multiplier, double constant)
    : m_first(std::move(first))
    , m_second(std::move(second))
    , m_relation(relation)
    , m_multiplier(std::isfinite(multiplier) ? multiplier : 1)
    , m_constant(std::isfinite(constant) ? constant : 0) {}

LayoutConstraint::~LayoutConstraint() = default;

void LayoutConstraint::changed() {
    // Only an installed constraint has a tree to notify.
    if (m_installedOn) m_installedOn->markConstraintsChanged();
}

void LayoutConstraint::setConstant(double constant) {
    if (!std::isfinite(constant)) {
        core::log("Layout: ignored a constant that is not a number for ", description());
        return;
    }
    // An unchanged value marks nothing, so repeated sets of the same constant do not mark the tree
    // again.
    if (constant == m_constant) return;
    m_constant = constant;
    changed();
}

void LayoutConstraint::setPriority(LayoutPriority priority) {
    // NaN becomes required; anything else is clamped, so 0 becomes 1 and 5000 becomes
    // kLayoutPriorityRequired.
    priority =
        std::isnan(priority) ? kLayoutPriorityRequired : std::clamp(priority, 1.0f, kLayoutPriorityRequired);
    if (priority == m_priority) return;
    m_priority = priority;
    changed();
}

void LayoutConstraint::setActive(bool active) {
    if (active == isActive()) return;
    if (!active) {
        View* view = m_installedOn;
        // Cleared first, so the constraint reads as inactive from here on, even though the list
        // still holds it until the erase below.
        m_installedOn = nullptr;
        auto& list = view->layoutState().constraints;
        auto keep = weak_from_this().lock(); // the list may hold the last reference
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const LayoutConstraintPtr& c) { return c.get() == this; }),
                   list.end());
        view->markConstraintsChanged();
        return;
    }
    // weak_from_this yields nothing unless a shared_ptr owns the constraint, which the list needs.
    // With no second anchor, second is the first view, so the constraint installs on that view
    // itself.
    auto self = weak_from_this().lock();
    auto first = m_first.item().view.lock();
    auto second = m_second ? m_second->item().view.lock() : first;
    if (!self || !first || !second) {
        core::log("Layout: cannot activate ", description(), ": a view it names is gone");
        return;
    }
    View* common = commonAncestor(first.get(), second.get());
    if (!common) {
        core::log("Layout: cannot activate ", description(), ": its views are in different trees");
        return;
    }
    common->layoutState().constraints.push_back(self);
    m_installedOn = common;
    // One counter is shared by all constraints, and each activation, re-activation included, takes
    // the next number, so a later activation always has a larger value.
    static std::uint64_t sequence = 0;
    m_activationSequence = ++sequence;
    common->markConstraintsChanged();
}

void LayoutConstraint::activate(const std::vector<LayoutConstraintPtr>& constraints) {
    for (const auto& constraint : constraints) {
        // Null pointers are skipped; a constraint already in the requested state returns early in
        // setActive.
        if (constraint) constraint->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<LayoutConstraintPtr>& constraints) {
    for (const auto& constraint : constraints) {
        if (constraint) constraint->setActive(false);
    }
}

std::string LayoutConstraint::description() const {
    std::ostringstream out;
    if (!m_identifier.empty()) out << "'" << m_identifier << "' ";
    out << m_first.description();
    switch (m_relation) {
    case LayoutRelation::LessThanOrEqual:
        out << " <= ";
        break;
    case LayoutRelation::Equal:
        out << " == ";
        break;
    case LayoutRelation::GreaterThanOrEqual:
        out << " >= ";
        break;
    }
    if (m_second) {
        out << m_second->description();
        // Example: a second anchor with multiplier 1 and constant -4 prints "B.width - 4". Without
        // a second anchor, only the bare constant follows the relation, as in "== 300".
        if (m_multiplier != 1) out << " * " << m_multiplier;
        if (m_constant > 0) out << " + " << m_constant;
        if (m_constant < 0) out << " - " << -m_constant;
    } else {
        out << m_constant;
    }
    if (m_priority < kLayoutPriorityRequired) out << " @" << m_priority;
    return out.str();
}

} // namespace ui
