/*
 * Gives anchors a readable description and builds constraints from them.
 */
#include "platform/ui/layout/LayoutAnchor.h"

#include "platform/ui/layout/LayoutConstraint.h"

namespace ui {

namespace {
const char* attributeName(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::Left:
        return "left";
    case LayoutAttribute::Right:
        return "right";
    case LayoutAttribute::Top:
        return "top";
    case LayoutAttribute::Bottom:
        return "bottom";
    case LayoutAttribute::Width:
        return "width";
    case LayoutAttribute::Height:
        return "height";
    case LayoutAttribute::CenterX:
        return "centerX";
    case LayoutAttribute::CenterY:
        return "centerY";
    }
    // Reached only for a value outside the listed cases.
    return "?";
}
} // namespace

std::string LayoutAnchor::description() const {
    return m_item.description() + "." + attributeName(m_attribute);
}

LayoutConstraintPtr LayoutAnchor::makeConstraint(LayoutRelation relation, const LayoutAnchor* second,
                                                 double multiplier, double constant) const {
    std::optional<LayoutAnchor> other;
    // The second anchor is copied, so the constraint does not depend on the caller's anchor living
    // on.
    if (second) other = *second;
    return std::make_shared<LayoutConstraint>(*this, relation, std::move(other), multiplier, constant);
}

} // namespace ui
