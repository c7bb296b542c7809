#pragma once
// A LayoutConstraint says first (relation) multiplier * second + constant about two anchors, or
// first (relation) constant about one dimension, with a priority. Anchors make them; they start
// inactive. Activating one installs it on the nearest common ancestor of its views (refused, with a
// log line, when they have none or a view is gone); from then on the layout pass of that tree keeps
// it. The constant and the priority may change at any time: the next layout pass takes them up, so
// a change followed by layoutIfNeeded() inside View::animate animates the frames that follow.
//
// Removing a view from its superview deactivates the constraints that tie its subtree to views
// outside it. Required constraints that cannot hold together are reported in one log line and the
// newest of them is left out until something changes; nothing crashes.

#include "platform/ui/layout/LayoutAnchor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second,
                     double multiplier, double constant);
    ~LayoutConstraint();
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;

    const LayoutAnchor& firstAnchor() const { return m_first; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return m_second; }
    LayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    // A value that is not a finite number is ignored (and logged).
    void setConstant(double constant);
    LayoutPriority priority() const { return m_priority; }
    // Clamped to 1...1000.
    void setPriority(LayoutPriority priority);

    bool isActive() const { return m_installedOn != nullptr; }
    void setActive(bool active);
    static void activate(const std::vector<LayoutConstraintPtr>& constraints);
    static void deactivate(const std::vector<LayoutConstraintPtr>& constraints);
    // The view it is installed on while active.
    View* installedView() const { return m_installedOn; }

    // A name of the caller's choosing, shown in log lines.
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // "Label@0x1.left == View@0x2.right + 10 @750"
    std::string description() const;

    // Rises with every activation of any constraint: tells a constraint activated again (its views
    // may have moved) from one that stayed, and which of two came later.
    std::uint64_t activationSequence() const { return m_activationSequence; }

private:
    friend class View;
    void changed();

    LayoutAnchor m_first;
    std::optional<LayoutAnchor> m_second;
    LayoutRelation m_relation;
    double m_multiplier;
    double m_constant;
    LayoutPriority m_priority = kLayoutPriorityRequired;
    std::string m_identifier;
    View* m_installedOn = nullptr;
    std::uint64_t m_activationSequence = 0;
};

} // namespace ui
