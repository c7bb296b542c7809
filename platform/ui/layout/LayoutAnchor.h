#pragma once
// An anchor is one edge or centre line of a layout item (a view or one of its guides): the left,
// right and horizontal centre on the x axis, the top, bottom and vertical centre on the y axis.
// Anchors make constraints against anchors of the same axis, so an x position can never be tied to
// a y position:
//
//     label->leftAnchor().constraintEqualTo(icon->rightAnchor(), 10)   // label.left == icon.right + 10
//
// The constraints come back inactive; activate them (LayoutConstraint::activate) once made. Sizes
// are LayoutDimension anchors.

#include "platform/ui/layout/LayoutItem.h"

#include <string>

namespace ui {

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

class LayoutAnchor {
public:
    LayoutAnchor(LayoutItem item, LayoutAttribute attribute)
        : m_item(std::move(item))
        , m_attribute(attribute) {}

    const LayoutItem& item() const { return m_item; }
    LayoutAttribute attribute() const { return m_attribute; }
    // "View@0x1234.left"
    std::string description() const;

protected:
    // first (relation) multiplier * second + constant, or first (relation) constant without second.
    LayoutConstraintPtr makeConstraint(LayoutRelation relation, const LayoutAnchor* second, double multiplier,
                                       double constant) const;

private:
    LayoutItem m_item;
    LayoutAttribute m_attribute;
};

template <LayoutAxis Axis> class LayoutAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;

    LayoutConstraintPtr constraintEqualTo(const LayoutAxisAnchor& other, double constant = 0) const {
        return makeConstraint(LayoutRelation::Equal, &other, 1, constant);
    }
    LayoutConstraintPtr constraintGreaterThanOrEqualTo(const LayoutAxisAnchor& other,
                                                       double constant = 0) const {
        return makeConstraint(LayoutRelation::GreaterThanOrEqual, &other, 1, constant);
    }
    LayoutConstraintPtr constraintLessThanOrEqualTo(const LayoutAxisAnchor& other,
                                                    double constant = 0) const {
        return makeConstraint(LayoutRelation::LessThanOrEqual, &other, 1, constant);
    }
};

using LayoutXAxisAnchor = LayoutAxisAnchor<LayoutAxis::Horizontal>;
using LayoutYAxisAnchor = LayoutAxisAnchor<LayoutAxis::Vertical>;

} // namespace ui
