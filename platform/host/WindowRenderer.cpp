/*
 * Keeps one ScreenRenderer, made on the first draw at the window's size and scale and resized when
 * either changes. drawIfNeeded lays the window out, returns nothing when no redraw was asked for,
 * nothing is invalid and no animation runs, and otherwise renders the window's root layer.
 * setScale and invalidate make the next call draw everything.
 */
#include "platform/host/WindowRenderer.h"

#include "platform/gfx/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/screens/Window.h"

#include <cerrno>

namespace host {

WindowRenderer::WindowRenderer(ui::WindowPtr window, double scale)
    : m_window(std::move(window))
    , m_scale(scale > 0 ? scale : 1) {}

WindowRenderer::~WindowRenderer() = default;

void WindowRenderer::setScale(double scale) {
    if (!(scale > 0) || scale == m_scale) return;
    m_scale = scale;
    m_invalid = true;
}

bool WindowRenderer::isAnimating() {
    return ui::Animator::shared().hasRunningAnimations();
}

const gfx::ImagePtr& WindowRenderer::image() const {
    static const gfx::ImagePtr none;
    return m_screen ? m_screen->frame() : none;
}

core::Result<std::vector<gfx::IntRect>> WindowRenderer::drawIfNeeded() {
    m_window->layoutIfNeeded();
    bool changed = ui::Renderer::takeNeedsRedraw();
    if (!changed && !m_invalid && !isAnimating()) return std::vector<gfx::IntRect>{};

    gfx::Size size = m_window->bounds().size;
    if (!m_screen)
        m_screen = std::make_unique<ui::ScreenRenderer>(size, m_scale);
    else if (m_screen->size() != size || m_screen->scale() != m_scale)
        m_screen->setSize(size, m_scale);
    if (!m_screen->frame()) {
        // Dropping the renderer makes the next call build a fresh one.
        m_screen.reset();
        return core::platformError(ENOMEM, "no memory for the window's picture");
    }
    if (m_invalid) m_screen->setNeedsFullRedraw();
    m_invalid = false;
    const std::vector<gfx::IntRect>& drawn = m_screen->render(*m_window->layer());
    // A render that drew no rectangle does not count as a frame.
    if (!drawn.empty()) ++m_frames;
    return drawn;
}

} // namespace host
