#include "platform/host/WindowRenderer.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/screens/Window.h"

#include <cmath>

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
    return m_context ? m_context->target() : none;
}

core::Result<std::optional<gfx::IntRect>> WindowRenderer::drawIfNeeded() {
    m_window->layoutIfNeeded();
    bool changed = ui::Renderer::takeNeedsRedraw();
    if (!changed && !m_invalid && !isAnimating()) return std::optional<gfx::IntRect>{};

    gfx::Size size = m_window->bounds().size;
    int pixelWidth = int(std::ceil(size.width * m_scale)),
        pixelHeight = int(std::ceil(size.height * m_scale));
    if (!m_context || m_context->target()->pixelWidth() != pixelWidth ||
        m_context->target()->pixelHeight() != pixelHeight || m_context->scale() != m_scale) {
        auto context = gfx::Context::create(size, m_scale, gfx::Opaque::Yes);
        if (!context.ok()) return context.error();
        m_context = std::move(*context);
    }
    m_invalid = false;
    gfx::Context& c = *m_context;
    c.save();
    c.setFillColor(gfx::Color::black());
    c.fillRect({{0, 0}, size});
    ui::Renderer::render(*m_window->layer(), c);
    c.restore();
    ++m_frames;
    return std::optional<gfx::IntRect>{gfx::IntRect{0, 0, pixelWidth, pixelHeight}};
}

} // namespace host
