#pragma once
// What the colour square and the hue bar share: the marker they show where they were touched (an
// 18-point circle drawn as a white ring 2 points wide, without fill), and where a touch of an event
// is in a view (any one of the event's touches, the view's own first).

#include "platform/ui/View.h"

#include <optional>

std::shared_ptr<ui::View> QRVMakeTouchPointView();
std::optional<gfx::Point> QRVTouchLocation(const ui::Event& event, const ui::View& view);
