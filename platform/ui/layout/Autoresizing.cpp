/*
 * Turns an autoresizing mask into per-axis straight-line functions of the superview's length and
 * evaluates them at a new size.
 */
#include "platform/ui/layout/Autoresizing.h"

#include <cmath>

namespace ui {

AutoresizingAxis AutoresizingAxis::make(double origin, double length, double superLength, bool flexibleMin,
                                        bool flexibleLength, bool flexibleMax) {
    double minMargin = origin, maxMargin = superLength - origin - length;
    int flexibleCount = int(flexibleMin) + int(flexibleLength) + int(flexibleMax);
    double flexibleTotal =
        (flexibleMin ? minMargin : 0) + (flexibleLength ? length : 0) + (flexibleMax ? maxMargin : 0);
    // The share of a change of the superview's length that each part takes.
    auto share = [&](bool flexible, double part) {
        if (!flexible) return 0.0;
        // Zero total flexible length: the flexible parts share the change equally, with no
        // division by zero.
        if (std::abs(flexibleTotal) < 1e-9) return 1.0 / flexibleCount;
        return part / flexibleTotal;
    };
    AutoresizingAxis axis;
    axis.originPerLength = share(flexibleMin, minMargin);
    axis.lengthPerLength = share(flexibleLength, length);
    // The offsets make each line pass through the current frame at the current superview length.
    axis.origin0 = origin - axis.originPerLength * superLength;
    // Example: origin 50, length 100, superview 300, flexible width and right margin: total 250,
    // lengthPerLength 0.4, length0 -20. At 400 the width is 140 and the right margin 210, the old
    // 150 plus 0.6 of the change.
    axis.length0 = length - axis.lengthPerLength * superLength;
    return axis;
}

bool AutoresizingAxis::nearlyEquals(const AutoresizingAxis& o) const {
    // Relative tolerance, so large coordinates are compared as leniently as small ones.
    auto close = [](double a, double b) { return std::abs(a - b) <= 1e-9 * (1 + std::abs(a) + std::abs(b)); };
    return close(origin0, o.origin0) && close(originPerLength, o.originPerLength) &&
           close(length0, o.length0) && close(lengthPerLength, o.lengthPerLength);
}

AutoresizingAxis horizontalAutoresizing(const gfx::Rect& frame, AutoresizingMask mask, double superWidth) {
    return AutoresizingAxis::make(
        frame.x(), frame.width(), superWidth, hasFlag(mask, AutoresizingMask::FlexibleLeftMargin),
        hasFlag(mask, AutoresizingMask::FlexibleWidth), hasFlag(mask, AutoresizingMask::FlexibleRightMargin));
}

AutoresizingAxis verticalAutoresizing(const gfx::Rect& frame, AutoresizingMask mask, double superHeight) {
    return AutoresizingAxis::make(frame.y(), frame.height(), superHeight,
                                  hasFlag(mask, AutoresizingMask::FlexibleTopMargin),
                                  hasFlag(mask, AutoresizingMask::FlexibleHeight),
                                  hasFlag(mask, AutoresizingMask::FlexibleBottomMargin));
}

gfx::Rect autoresizedFrame(const gfx::Rect& frame, AutoresizingMask mask, gfx::Size oldSize,
                           gfx::Size newSize) {
    // The axes are built from the old size, the one the frame was laid out in.
    auto h = horizontalAutoresizing(frame, mask, oldSize.width);
    auto v = verticalAutoresizing(frame, mask, oldSize.height);
    return {h.originAt(newSize.width), v.originAt(newSize.height), h.lengthAt(newSize.width),
            v.lengthAt(newSize.height)};
}

} // namespace ui
