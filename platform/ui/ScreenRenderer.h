#pragma once
// A ScreenRenderer keeps a window's picture of a layer tree up to date, redrawing only what
// changed since its last frame, so that a window host can show just those pixels:
//
//     ui::ScreenRenderer screen(windowSizeInPoints, scale);
//     // every frame, after the views' layout pass:
//     for (const gfx::IntRect& r : screen.render(*rootView->layer()))
//         copy the pixels r of screen.frame() to the window;
//
// Each frame it compares the tree with the one it drew last; a tree that nothing changed in since
// then (no layer in it changed, came or went, and none animates, is masked or projected), reached
// the same way, is taken as it was without a look at its layers (Layer::treeVersion). A layer that
// appeared, went, moved, changed anything it draws (every setter counts, setNeedsDisplay included)
// or runs an animation marks where its tree was and where it is now; those rectangles are cleared
// and drawn again and nothing else is touched. A layer under a projection is drawn flat and warped
// as one: a change anywhere in its tree redraws all it may cover. A layer that moves on screen
// without changing inside (a cell of a scrolling list) is drawn from a picture of itself, made once
// at the device resolution and put down on whole device pixels, until it changes, stops being a
// plain upright layer, or leaves the screen; the layers inside such a picture are not kept apart.
// Pictures stay within a memory budget. A large picture shown shrunk whose copy at the shown size
// is not made yet shows another copy of it meanwhile, when there is one, and is drawn again once a
// worker has made it (the frame does not wait; Renderer::setNeedsRedraw asks for that frame).
//
// The frame is what Renderer::render draws for the same tree, except that a layer drawn from its
// picture sits on whole device pixels (within half a pixel of its place). One ScreenRenderer per
// tree and thread; it keeps no reference to the layers between frames.

#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ui {

class ScreenRenderer {
public:
    ScreenRenderer(gfx::Size size, double scale);
    ~ScreenRenderer();
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;

    gfx::Size size() const;
    double scale() const;
    // A new size or scale: the next frame is drawn whole.
    void setSize(gfx::Size size, double scale);
    // The next frame is drawn whole (the window lost what it showed).
    void setNeedsFullRedraw();

    // Brings the frame up to date with `root`, drawn in its bounds coordinates from its
    // presentation values (as Renderer::render), the bounds origin at the frame's top left.
    // Returns the rectangles that changed, in device pixels inside the frame; empty when nothing
    // did. The list stays valid until the next call.
    const std::vector<gfx::IntRect>& render(const Layer& root);

    // The picture: ceil(size x scale) pixels, premultiplied ARGB, read after render().
    const gfx::ImagePtr& frame() const;

    // The memory kept pictures may take (bytes).
    void setPictureBudget(size_t bytes);

    // How the last frame was made.
    struct Statistics {
        size_t layersVisited = 0;
        size_t layersRetaken = 0; // of them, in trees nothing changed in: taken as they were
        size_t layersDrawn = 0;
        size_t drawnFromPictures = 0;
        size_t picturesMade = 0;
        size_t pictures = 0;
        size_t pictureBytes = 0;
        double changedPixels = 0;
    };
    const Statistics& statistics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace ui
