/*
 * Builds required equalities between view anchors for two common layouts, activates them and
 * returns what it made. tie links two anchors as a = b + constant, and crossesAxis decides which
 * alignment attributes can join a distribution.
 */
#include "platform/ui/layout/LayoutHelpers.h"

#include "platform/core/Log.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

LayoutConstraintPtr tie(View& a, LayoutAttribute first, View& b, LayoutAttribute second, double constant) {
    return std::make_shared<LayoutConstraint>(LayoutAnchor(LayoutItem(a), first), LayoutRelation::Equal,
                                              LayoutAnchor(LayoutItem(b), second), 1, constant);
}

bool crossesAxis(LayoutAttribute attribute, LayoutAxis axis) {
    bool vertical = attribute == LayoutAttribute::Top || attribute == LayoutAttribute::Bottom ||
                    attribute == LayoutAttribute::CenterY || attribute == LayoutAttribute::Height;
    // True when the attribute runs across the axis: CenterY with Horizontal gives true, and Width
    // with Horizontal gives false.
    return vertical == (axis == LayoutAxis::Horizontal);
}

} // namespace

std::vector<LayoutConstraintPtr> pinEdgesToSuperview(View& view, const gfx::EdgeInsets& insets) {
    View* superview = view.superview();
    if (!superview) return {};
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Right and bottom constants are negated so that insets move those edges inward: a right inset
    // of 10 sets view.right = superview.right − 10.
    std::vector<LayoutConstraintPtr> made = {
        tie(view, LayoutAttribute::Left, *superview, LayoutAttribute::Left, insets.left),
        tie(view, LayoutAttribute::Top, *superview, LayoutAttribute::Top, insets.top),
        tie(view, LayoutAttribute::Right, *superview, LayoutAttribute::Right, -insets.right),
        tie(view, LayoutAttribute::Bottom, *superview, LayoutAttribute::Bottom, -insets.bottom),
    };
    LayoutConstraint::activate(made);
    return made;
}

std::vector<LayoutConstraintPtr> distributeViews(const std::vector<ViewPtr>& views, const Distribution& how) {
    // An empty list or a null first view gives nothing, without a log line.
    if (views.empty() || !views.front()) return {};
    View* superview = views.front()->superview();
    for (const auto& view : views) {
        if (!view || !superview || view->superview() != superview) {
            core::log("Layout: distributeViews needs views of one superview");
            return {};
        }
    }
    // Only logs: the alignment ties below are then skipped, but the chain is still built.
    if (!crossesAxis(how.alignment, how.axis))
        core::log("Layout: distributeViews aligns across its axis only");
    bool horizontal = how.axis == LayoutAxis::Horizontal;
    auto lead = horizontal ? LayoutAttribute::Left : LayoutAttribute::Top;
    auto trail = horizontal ? LayoutAttribute::Right : LayoutAttribute::Bottom;
    auto length = horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;
    double end = how.insetEnds ? how.spacing : 0;

    std::vector<LayoutConstraintPtr> made;
    View& first = *views.front();
    // With spacing 8 and insetEnds set, a row runs from superview.left + 8, with each left 8 past
    // its neighbour's right, to superview.right − 8.
    made.push_back(tie(first, lead, *superview, lead, end));
    // A single view skips this loop and is tied only to both ends of its superview.
    for (size_t i = 1; i < views.size(); ++i) {
        View& view = *views[i];
        made.push_back(tie(view, lead, *views[i - 1], trail, how.spacing));
        if (crossesAxis(how.alignment, how.axis))
            made.push_back(tie(view, how.alignment, first, how.alignment, 0));
        if (how.matchedSizes) made.push_back(tie(view, length, first, length, 0));
    }
    made.push_back(tie(*views.back(), trail, *superview, trail, -end));
    for (const auto& view : views)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate(made);
    return made;
}

} // namespace ui
