#pragma once
// The width or height of a layout item. A dimension can be fixed, bounded, or tied to another
// dimension (of either axis, so aspect ratios are constraints too) with a multiplier:
//
//     card->widthAnchor().constraintEqualTo(300)
//     icon->heightAnchor().constraintEqualTo(icon->widthAnchor())            // square
//     image->widthAnchor().constraintEqualTo(cell->widthAnchor() * 0.45, -4) // 0.45 x cell - 4

#include "platform/ui/layout/LayoutAnchor.h"

namespace ui {

class LayoutDimension;

// A dimension times a multiplier, the right-hand side of a proportional constraint.
struct LayoutDimensionMultiple {
    LayoutDimensionMultiple(const LayoutDimension& dimension, double multiplier = 1);
    LayoutAnchor anchor;
    double multiplier;
};

class LayoutDimension : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;

    LayoutConstraintPtr constraintEqualTo(double constant) const {
        return makeConstraint(LayoutRelation::Equal, nullptr, 0, constant);
    }
    LayoutConstraintPtr constraintGreaterThanOrEqualTo(double constant) const {
        return makeConstraint(LayoutRelation::GreaterThanOrEqual, nullptr, 0, constant);
    }
    LayoutConstraintPtr constraintLessThanOrEqualTo(double constant) const {
        return makeConstraint(LayoutRelation::LessThanOrEqual, nullptr, 0, constant);
    }
    LayoutConstraintPtr constraintEqualTo(const LayoutDimensionMultiple& other, double constant = 0) const {
        return makeConstraint(LayoutRelation::Equal, &other.anchor, other.multiplier, constant);
    }
    LayoutConstraintPtr constraintGreaterThanOrEqualTo(const LayoutDimensionMultiple& other,
                                                       double constant = 0) const {
        return makeConstraint(LayoutRelation::GreaterThanOrEqual, &other.anchor, other.multiplier, constant);
    }
    LayoutConstraintPtr constraintLessThanOrEqualTo(const LayoutDimensionMultiple& other,
                                                    double constant = 0) const {
        return makeConstraint(LayoutRelation::LessThanOrEqual, &other.anchor, other.multiplier, constant);
    }

    LayoutDimensionMultiple operator*(double multiplier) const { return {*this, multiplier}; }
};

inline LayoutDimensionMultiple::LayoutDimensionMultiple(const LayoutDimension& dimension, double multiplier)
    : anchor(dimension)
    , multiplier(multiplier) {}

} // namespace ui
