#pragma once
// The values a layer animation moves between, and how each kind is interpolated. A transform
// that stays flat and affine at both ends is interpolated by its parts (translation, rotation,
// scale, shear) so a half-way rotation is a rotation, not a squashed blend of two matrices.

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Transform3D.h"

#include <variant>

namespace ui {

using AnimationValue = std::variant<double, gfx::Point, gfx::Size, gfx::Rect, gfx::Color, gfx::Transform3D>;

// `t` may leave 0..1 (springs overshoot); colours are clamped to 0..1 afterwards. Values of
// different kinds give `to`.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

// The parts of a flat affine transform: it equals scale(sx, sy), then shear, then rotation, then
// translation.
struct AffineParts {
    double translateX = 0, translateY = 0, rotation = 0, scaleX = 1, scaleY = 1, shear = 0;

    static AffineParts of(const gfx::AffineTransform& t);
    gfx::AffineTransform compose() const;
};

} // namespace ui
