#pragma once
// What the canvas layers share: how they render themselves for the export, and how the element
// and watermark layers answer hit tests. An export draws the layers as they are (their model
// tree), never a frame of an animation still running: a save right after a style was tapped
// shows the text, not its pieces halfway through growing in.

#include "Views/ImageEditorView/Forward.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

// The layer's view tree drawn with its bounds stretched over a transparent bitmap of floor(size)
// pixels at scale 1, through the compositor, so text and shapes are drawn at the target scale
// rather than scaled up from a screen bitmap. Only what SCBLayerPaintedExtent() covers is drawn
// into; the rest stays transparent. None only when the size is empty or too large.
gfx::ImagePtr SCBRenderLayerView(const ui::View& view, gfx::Size size);

// The part of the layer that its tree may paint, in its bounds coordinates: what its subviews may
// paint (their transforms, shadows and subviews included) within the bounds, or the whole bounds
// when the layer has a background or contents of its own. Rect::null() when nothing would show.
gfx::Rect SCBLayerPaintedExtent(const ui::View& view);
// That extent where the layer's bounds are stretched over `target`.
gfx::Rect SCBLayerPaintedRect(const ui::View& view, const gfx::Rect& target);

// The layer's bounds drawn at `scale` pixels per point through the compositor; none when that
// bitmap cannot be made.
gfx::ImagePtr SCBSnapshotLayerView(const ui::View& view, double scale);

// Pixels per point of the export's bitmap: 1 up to render quality 5, the screen's scale from 6 up.
double SCBExportPixelsPerPoint();

// The scale at which a canvas layer is snapshotted for an export of `size` points: the render
// quality level, but no more than the export's bitmap holds over the layer's bounds (nor less
// than the screen's scale). A
// 300-point thumbnail of a canvas as wide as a desktop window would otherwise be drawn at the
// level's scale (tens of millions of pixels, seconds on the main thread) only to be shrunk.
double SCBExportSnapshotScale(const ui::View& view, gfx::Size size);

// A layer's image for an export of `size` pixels, as the mask and watermark layers (and the
// element layer without a tilted element) give it: from system version 13 its bounds at
// SCBExportSnapshotScale(); before 13 stretched over size / s pixels, s the screen's scale. The
// composition stretches it over the whole export either way.
gfx::ImagePtr SCBRenderCanvasLayer(const ui::View& view, gfx::Size size);

// The topmost element under the point (the layer's coordinates) that takes it, or none: never the
// layer itself, so a touch on no element falls through to what lies below. A hidden layer or one
// at alpha 0 answers none.
ui::View* SCBHitTestElements(ui::View& layer, gfx::Point point, const ui::Event* event);

// Takes the rotation out of the element's transform and keeps its scale (the angle taken in
// single precision), or turns it by its rotationAngle again: around a change of the canvas's size
// and the export's resize.
void SCBResetElementRotation(SCBBaseElementView& element);
void SCBRestoreElementRotation(SCBBaseElementView& element);

// The watermark elements resize their inner views with themselves: the element, its border, its
// content views and its gradient follow every change of size (every margin and length flexible),
// the handles keep to the right and bottom edges (left and top margins flexible).
void SCBMakeElementFollowItsSize(SCBBaseElementView& element);
