#pragma once
// Small operations on views: frame setters and edges, rounding chosen corners, a snapshot, the
// colour of one rendered point, a pop and a flip animation. They keep no state; the animations
// finish on the main thread.

#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <functional>

namespace ui {
class View;
}

// Each replaces one value of the frame (the argument is single precision, as stored by callers).
void qrv_setVerticalPosition(ui::View& view, float y);
void qrv_setHorizontalPosition(ui::View& view, float x);
void qrv_setWidth(ui::View& view, float width);
void qrv_setHeight(ui::View& view, float height);
double qrv_bottom(const ui::View& view);
double qrv_right(const ui::View& view);

// Masks the view's layer with its bounds rounded at one corner set: all four; else the right,
// left, bottom or top pair; else one corner (bottom-right, bottom-left, top-right, else top-left,
// also when no flag is set).
void qrv_roundCornersTopLeft(ui::View& view, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight,
                             float radius);

// From system 11 with `useModernMethod`: the bounds at `scale` (the size is not used). Otherwise:
// a bitmap of `size` at scale 1 with the view's tree stretched into it (the scale is not used).
// Null when no bitmap can be made (an empty size).
gfx::ImagePtr getSnapshotWithSize(const ui::View& view, gfx::Size size, double scale, bool useModernMethod);

// The premultiplied colour the view's layer renders at a point of its bounds; clear outside.
gfx::Color colorOfPoint(const ui::View& view, gfx::Point point);

// count + 1 pops of 0.2 s: the transform scaled by the multiplier and back, the multiplier
// smaller by 0.04 for each further pop.
void animateWithPopScaleMultipler(ui::View& view, double multiplier, int count);
// Six pops from 1.2 down to 1.0.
void animateWithPop(ui::View& view);

// Flips from one view to the other about the vertical axis after `waitTime`: the first turns
// edge-on in 0.3 s, then the second turns face-on in 0.3 s; then `completion` runs.
void animateWithFromView(ui::View& from, ui::View& to, double waitTime, std::function<void()> completion);
