/*
 * Turns committed and live tilt angles into a perspective rotation. The setters write both. dragBy
 * derives live angles from the committed ones plus the drag offset and caches the transform.
 * commitDrag copies live into committed, which the next drag starts from.
 */
#include "Views/ImageEditorView/Elements/SCBElementTilt.h"

#include "platform/core/SystemInfo.h"

#include <cmath>
#include <numbers>

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

} // namespace

void SCBElementTilt::setThreeDimensionRotateAngleForX(double degrees) {
    m_angleX = degrees;
    m_liveAngleX = degrees;
}

void SCBElementTilt::setThreeDimensionRotateAngleForY(double degrees) {
    m_angleY = degrees;
    m_liveAngleY = degrees;
}

double SCBElementTilt::calculateM34Value(double perspective) {
    double c = core::SystemInfo::shared().screenScale() < 2 ? 1 : 0.5;
    if (core::SystemInfo::shared().idiom() == core::Idiom::Pad) c *= 3;
    // For example, perspective 0.3 on a scale-2 phone gives c = 0.5, so (0.5 − 0.3) / −100 =
    // −0.002; perspective 0.5 gives 0 on every device.
    return (0.5 - perspective) / (c * -200);
}

gfx::Transform3D SCBElementTilt::threeDimensionalTransform(double perspective) const {
    gfx::Transform3D t;
    t.m34 = calculateM34Value(perspective);
    t = t.rotatedBy(radians(m_angleX), 0, 1, 0);
    return t.rotatedBy(radians(m_angleY), 1, 0, 0);
}

const gfx::Transform3D& SCBElementTilt::dragBy(gfx::Point translation) {
    gfx::Transform3D t;
    t.m34 = calculateM34Value(m_perspective);
    // The offset is taken from the committed angle, not the last step, so steps don't add up; fmod
    // keeps the sign, so 10 − 1200/3 = −390 becomes −30.
    const float x = std::fmod(float(m_angleX - translation.x / 3), 360.0f);
    m_liveAngleX = x;
    t = t.rotatedBy(radians(x), 0, 1, 0);
    const float y = std::fmod(float(translation.y / 3 + m_angleY), 360.0f);
    m_liveAngleY = y;
    t = t.rotatedBy(radians(y), 1, 0, 0);
    m_dragTransform = t;
    return m_dragTransform;
}

void SCBElementTilt::commitDrag() {
    m_angleX = m_liveAngleX;
    m_angleY = m_liveAngleY;
}
