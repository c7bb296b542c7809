#pragma once
// SCBElementTilt is the 3-D tilt of a canvas element: the committed angles about the vertical and
// the horizontal axis, the live angles of a tilt drag, and the perspective, with the transform they
// make. It knows no views: the element puts the transform on the view that carries the tilt.
// Main thread only.

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Transform3D.h"

class SCBElementTilt {
public:
    // Degrees. The setters store the committed and the live angle.
    double threeDimensionRotateAngleForX() const { return m_angleX; }
    void setThreeDimensionRotateAngleForX(double degrees);
    double threeDimensionRotateAngleForY() const { return m_angleY; }
    void setThreeDimensionRotateAngleForY(double degrees);
    double tempThreeDimensionRotateAngleForX() const { return m_liveAngleX; }
    double tempThreeDimensionRotateAngleForY() const { return m_liveAngleY; }
    // 0.5 is flat; below, the usual perspective; above, a reversed one.
    double threeDimensionalPerspectiveValue() const { return m_perspective; }
    void setThreeDimensionalPerspectiveValue(double perspective) { m_perspective = perspective; }
    bool hasThreeDimension() const { return m_angleX != 0 || m_angleY != 0; }

    // (p − 0.5) / (200 c): c is 1 below screen scale 2, else 0.5, and three times that on a tablet.
    static double calculateM34Value(double perspective);
    // The tilt for the committed angles at a perspective: identity with m34, rotated by the X angle
    // about (0, 1, 0), then by the Y angle about (1, 0, 0).
    gfx::Transform3D threeDimensionalTransform(double perspective) const;

    // One step of a tilt drag that has moved by `translation` (element points) since it began: the
    // live angles move a degree per 3 points from the committed ones (right lowers X, down raises
    // Y), each kept within (−360, 360). Returns the transform, also kept as
    // rotationAndPerspectiveTransform.
    const gfx::Transform3D& dragBy(gfx::Point translation);
    const gfx::Transform3D& rotationAndPerspectiveTransform() const { return m_dragTransform; }
    // The end of a drag: the live angles become the committed ones.
    void commitDrag();

private:
    double m_angleX = 0;
    double m_angleY = 0;
    double m_liveAngleX = 0;
    double m_liveAngleY = 0;
    double m_perspective = 0.5;
    gfx::Transform3D m_dragTransform;
};
