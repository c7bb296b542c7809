#pragma once
// Draws a Window into a backing bitmap the way a display wants it: only when something changed
// (a layer value, a layout) or an animation runs, never otherwise, and then only the pixels that
// changed (ui::ScreenRenderer keeps the frame), so an idle window costs nothing and a small change
// costs little. Both hosts use it; the desktop host copies the changed pixels to the screen.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <vector>

namespace ui {
class ScreenRenderer;
}

namespace host {

class WindowRenderer {
public:
    WindowRenderer(ui::WindowPtr window, double scale);
    ~WindowRenderer();
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    double scale() const { return m_scale; }
    void setScale(double scale);
    // The next drawIfNeeded() draws everything (the screen lost what it showed).
    void invalidate() { m_invalid = true; }

    // Runs the window's layout pass, then draws what changed. Returns the rectangles drawn, in
    // device pixels of image() (empty when nothing was), or the error of a bitmap that could not
    // be made. Where nothing is drawn the bitmap is transparent black.
    [[nodiscard]] core::Result<std::vector<gfx::IntRect>> drawIfNeeded();
    // Whether a layer animation still runs (the host keeps drawing frames at the display's pace).
    static bool isAnimating();

    // The bitmap drawn last (null before the first frame), premultiplied ARGB.
    const gfx::ImagePtr& image() const;
    long framesDrawn() const { return m_frames; }

private:
    ui::WindowPtr m_window;
    double m_scale;
    std::unique_ptr<ui::ScreenRenderer> m_screen;
    bool m_invalid = true;
    long m_frames = 0;
};

} // namespace host
