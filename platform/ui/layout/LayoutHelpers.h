#pragma once
// Shorthands for the layouts screens state most often: a view pinned to its superview's edges, and
// a row (or column) of sibling views distributed along an axis. Like the anchors they build on,
// they make required constraints; unlike them, they also turn off the placed views'
// translatesAutoresizingMaskIntoConstraints and activate what they make.

#include "platform/gfx/Geometry.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <vector>

namespace ui {

// left, top, right and bottom at the given distances inside the superview (none without one).
std::vector<LayoutConstraintPtr> pinEdgesToSuperview(View& view, const gfx::EdgeInsets& insets = {});

struct Distribution {
    LayoutAxis axis = LayoutAxis::Horizontal;
    // The line the views share across the axis (CenterY, Top or Bottom for a row; CenterX, Left or
    // Right for a column).
    LayoutAttribute alignment = LayoutAttribute::CenterY;
    // Between neighbours, and before the first and after the last when insetEnds is set.
    double spacing = 0;
    bool insetEnds = true;
    // The same length along the axis for all; otherwise each keeps its own.
    bool matchedSizes = true;
};

// Lays the views out one after another along the axis of their common superview, the first and
// the last at the superview's ends. Views without that superview are refused with a log line.
std::vector<LayoutConstraintPtr> distributeViews(const std::vector<ViewPtr>& views, const Distribution& how);

} // namespace ui
