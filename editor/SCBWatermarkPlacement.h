#pragma once
// How the editor sizes and places watermarks, apart from the views: where a stored watermark's
// centre goes on a watermark layer of another size, how a picked logo is stored and how large its
// element is, and which tabs the watermark tab bar shows.

#include "editor/SCBSubMenuBarItem.h"
#include "model/Forward.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <vector>

namespace watermark_placement {

// The centre `position`, stored on a layer of frame `parentViewFrame`, moved onto a layer of frame
// `layerFrame`: each coordinate keeps its distance to the nearest of three anchors, chosen by the
// quarter of the old layer it lies in (left edge; the centre, from its left or its right; the right
// edge, by absolute distance, so a centre beyond that edge comes back inside). A parent frame
// without width or height leaves the position as it is.
gfx::Point reanchoredPosition(gfx::Point position, const gfx::Rect& parentViewFrame,
                              const gfx::Rect& layerFrame);

// Placements are stored in the points designs are measured in: those of the canvas a window of the
// layout's own size gives, the canvas's scale to it (canvasScale) taken out, so that a watermark
// keeps its place and size on the canvas in a window of any size. The watermark layer's frame in
// those points (a scale that is not a positive number is taken as 1).
gfx::Rect designLayerFrame(const gfx::Rect& layerFrame, double canvasScale);

// The size a picked logo is stored at: fitted into 500 x 500 with its ratio kept when a side is
// longer, else as it is (sides as seen upright).
gfx::Size storedLogoSize(gfx::Size pickedSize);
// The picked picture (in its stored orientation) drawn upright and fitted as above; nothing when it
// cannot be drawn.
gfx::ImagePtr storedLogoImage(const gfx::ImagePtr& picked);

// A new logo's first element, from which its listing picture is taken: a fifth of the canvas width,
// the height in the logo's proportion.
gfx::Size newLogoElementSize(double canvasWidth, gfx::Size logoSize);
// A placed watermark element: the watermark's size and 10 points on every side.
gfx::Rect placedElementFrame(gfx::Size watermarkSize);
// An element frame shrunk, keeping its proportions, so that it fits on a watermark layer of
// `layerSize` with 10 points to spare on every side: a long text at its natural size would run off
// both sides of a phone's canvas. A frame that fits, or a layer too small to fit anything into, is
// left as it is.
gfx::Rect fittedElementFrame(const gfx::Rect& frame, gfx::Size layerSize);

// The watermark tab bar for the active watermark (none: no watermark): a text watermark gets
// "MY WATERMARKS", "COLOR" and "FONT"; a logo or none "MY WATERMARKS", "OPACITY" and a hidden "FONT".
std::vector<SCBSubMenuBarItemPtr> subMenuBarItems(const SCBWatermark* active);
// What the bar shows once the last watermark is deleted: "MY WATERMARKS" alone.
std::vector<SCBSubMenuBarItemPtr> subMenuBarItemsWithoutWatermarks();

} // namespace watermark_placement
