/*
 * Makes the marker that both pickers share and finds where a touch is, so both pickers draw their
 * marker and read touches the same way.
 */
#include "panels/QRVTouchPointView.h"

#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

std::shared_ptr<ui::View> QRVMakeTouchPointView() {
    auto marker = ui::View::create({0, 0, 18, 18});
    marker->setBackgroundColor(gfx::Color::clear());
    marker->layer()->setCornerRadius(9);
    marker->layer()->setBorderWidth(2);
    marker->layer()->setBorderColor(gfx::Color::white());
    // The marker takes no touches, so a touch on it reaches the picker underneath.
    marker->setUserInteractionEnabled(false);
    return marker;
}

std::optional<gfx::Point> QRVTouchLocation(const ui::Event& event, const ui::View& view) {
    const ui::TouchSet own = event.touchesForView(&view);
    // When the event has no touches for this view, all of the event's touches are used instead;
    // the first touch of the chosen set gives the point.
    const ui::TouchSet& touches = own.empty() ? event.allTouches() : own;
    if (touches.empty()) return std::nullopt;
    return touches.front()->locationInView(&view);
}
