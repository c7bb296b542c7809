#pragma once
// Brings a tapped button of a horizontal strip into view the way the list panels do: a button
// near the right edge slides until its left edge stands 1.7 button widths from the panel's right
// edge (so 0.7 of the next button shows), one near the left edge until its left edge stands 0.7
// button widths from the panel's left edge; a button between the two stays where it is.

#include "platform/gfx/Geometry.h"

#include <optional>

namespace ui {
class ScrollView;
class View;
} // namespace ui

class SCBStripSlide {
public:
    // The strip's new x offset for a button whose left edge is at `x` in the panel and whose width
    // is `width`, in a panel `panelWidth` wide; none when the button stands between the zones.
    // The offset never passes contentWidth - stripWidth, and never goes below 0 (also when the
    // content is narrower than the strip).
    static std::optional<double> targetOffset(double x, double width, double panelWidth, double offset,
                                              double contentWidth, double stripWidth);

    // Slides `strip` for `button` (measured in `panel`) over 0.2 s. The y offset is kept, or set to
    // 0 with `resetsVerticalOffset`. The button is measured as laid out, without the scale of the
    // pop it plays when tapped.
    static void slide(ui::ScrollView& strip, const ui::View& button, const ui::View& panel,
                      bool resetsVerticalOffset = false);

    // The view's rectangle as laid out (its transform left out) in the coordinates of `in`.
    static gfx::Rect laidOutRect(const ui::View& view, const ui::View& in);

    static constexpr double kDuration = 0.2;
    static constexpr double kRightZone = 1.7;
    static constexpr double kLeftZone = 0.7;
};
