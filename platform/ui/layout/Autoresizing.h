#pragma once
// How a view placed by frame follows a change of its superview's size: its autoresizing mask says
// which of its left margin, width and right margin (top margin, height, bottom margin) are flexible.
// The change of the superview's length is shared among the flexible parts in proportion to their
// current lengths (equally when they are all zero); fixed parts keep their lengths; with no
// flexible part nothing moves. The values are the phone platform's, so masks read from old
// layouts mean what they meant there (63 is every part, 9 the left and top margins).

#include "platform/gfx/Geometry.h"

namespace ui {

enum class AutoresizingMask : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};

constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return AutoresizingMask(unsigned(a) | unsigned(b));
}
constexpr bool hasFlag(AutoresizingMask set, AutoresizingMask flag) {
    return (unsigned(set) & unsigned(flag)) != 0;
}

// Every margin and both lengths flexible (63): the view keeps its place and size in proportion to
// its superview's.
inline constexpr AutoresizingMask kAutoresizingFlexibleAll =
    AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleWidth |
    AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleTopMargin |
    AutoresizingMask::FlexibleHeight | AutoresizingMask::FlexibleBottomMargin;

// One axis of an autoresized frame as straight-line functions of the superview's length L:
// origin = origin0 + originPerLength * L, length = length0 + lengthPerLength * L.
struct AutoresizingAxis {
    double origin0 = 0;
    double originPerLength = 0;
    double length0 = 0;
    double lengthPerLength = 0;

    // For a frame of `origin` and `length` inside a superview of `superLength`.
    static AutoresizingAxis make(double origin, double length, double superLength, bool flexibleMin,
                                 bool flexibleLength, bool flexibleMax);
    double originAt(double superLength) const { return origin0 + originPerLength * superLength; }
    double lengthAt(double superLength) const { return length0 + lengthPerLength * superLength; }
    bool nearlyEquals(const AutoresizingAxis& o) const;
};

AutoresizingAxis horizontalAutoresizing(const gfx::Rect& frame, AutoresizingMask mask, double superWidth);
AutoresizingAxis verticalAutoresizing(const gfx::Rect& frame, AutoresizingMask mask, double superHeight);
// `frame` in a superview that went from `oldSize` to `newSize`.
gfx::Rect autoresizedFrame(const gfx::Rect& frame, AutoresizingMask mask, gfx::Size oldSize,
                           gfx::Size newSize);

} // namespace ui
