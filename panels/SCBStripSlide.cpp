/*
 * Finds and animates the strip offset that brings a tapped button into view. slide measures the
 * button with laidOutRect and passes its left edge and width to targetOffset. It starts an
 * animation only when targetOffset returns a value.
 */
#include "panels/SCBStripSlide.h"

#include "platform/ui/ViewAnimation.h"
#include "platform/ui/scroll/ScrollView.h"

#include <algorithm>

std::optional<double> SCBStripSlide::targetOffset(double x, double width, double panelWidth, double offset,
                                                  double contentWidth, double stripWidth) {
    // Take a button 80 wide in a 400-point panel. At x 300 it passes 400 - 136 = 264, so the
    // offset grows by 136 - 100 = 36, capped at contentWidth - stripWidth and then raised to 0. At
    // x 20 it is under 56, so the offset falls by 36, floored at 0.
    if (x > panelWidth - kRightZone * width)
        return std::max(0.0,
                        std::min(offset + kRightZone * width - (panelWidth - x), contentWidth - stripWidth));
    if (x < kLeftZone * width) return std::max(0.0, offset + x - kLeftZone * width);
    return std::nullopt;
}

gfx::Rect SCBStripSlide::laidOutRect(const ui::View& view, const ui::View& in) {
    const gfx::Size size = view.bounds().size;
    // Built from the center and the bounds size, not the frame, so a scale running on the button
    // leaves the measured size unchanged.
    const gfx::Rect rect{{view.center().x - size.width / 2, view.center().y - size.height / 2}, size};
    const ui::View* parent = view.superview();
    return parent ? parent->convertRectTo(rect, &in) : rect;
}

void SCBStripSlide::slide(ui::ScrollView& strip, const ui::View& button, const ui::View& panel,
                          bool resetsVerticalOffset) {
    const gfx::Rect r = laidOutRect(button, panel);
    const gfx::Point offset = strip.contentOffset();
    auto x = targetOffset(r.x(), r.width(), panel.bounds().width(), offset.x, strip.contentSize().width,
                          strip.bounds().width());
    if (!x) return;
    const gfx::Point target{*x, resetsVerticalOffset ? 0.0 : offset.y};
    ui::ViewAnimation::animate(
        kDuration, 0, ui::AnimationOptions::None, [&strip, target] { strip.setContentOffset(target); },
        nullptr);
}
