/*
 * Builds a window with no display from a ScreenProfile and sets the shared system information's
 * idiom and scale to the profile's for as long as the host lives. Input goes through an
 * InputMapper and drawing through a WindowRenderer at the profile's scale. Time passes only on the
 * main run loop. drawIfNeeded draws only what changed, while snapshot renders the whole layer tree
 * into a new opaque context, which screenshot encodes as PNG.
 */
#include "platform/host/OffscreenHost.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"

namespace host {

// Members are initialised in declaration order, so the window exists before the InputMapper and
// renderer that take it.
OffscreenHost::OffscreenHost(const ScreenProfile& profile)
    : m_profile(profile)
    , m_window(ui::Window::create({{0, 0}, profile.size}))
    , m_input(std::make_unique<InputMapper>(m_window))
    , m_renderer(m_window, profile.scale) {
    core::SystemInfo::shared().setIdiom(profile.idiom);
    core::SystemInfo::shared().setScreenScale(profile.scale);
    m_window->setWindowSafeAreaInsets(profile.safeArea);
}

OffscreenHost::~OffscreenHost() {
    // The mapper is released while the window still has its root controller.
    m_input.reset();
    m_window->setRootViewController(nullptr);
    // Setting nullopt removes the overrides rather than restoring any earlier value.
    core::SystemInfo::shared().setIdiom(std::nullopt);
    core::SystemInfo::shared().setScreenScale(std::nullopt);
}

void OffscreenHost::setRootViewController(const ui::ViewControllerPtr& controller) {
    m_window->setRootViewController(controller);
    m_window->makeKeyAndVisible();
}

void OffscreenHost::resize(gfx::Size size) {
    m_window->transitionToSize(size);
}

void OffscreenHost::runFor(double seconds) {
    core::RunLoop::main().runFor(seconds);
}

bool OffscreenHost::drawIfNeeded() {
    auto drawn = m_renderer.drawIfNeeded();
    // A failed draw and an empty list of changed rectangles both count as not drawn.
    if (!drawn.ok() || drawn->empty()) return false;
    // As the desktop window does, once the application's window has a frame.
    auto& application = ui::Application::shared();
    // Only a frame of the application's own window counts as its first frame.
    if (application.window() == m_window.get()) application.firstFrameShown();
    return true;
}

core::Result<gfx::ImagePtr> OffscreenHost::snapshot() {
    // Layout runs first, so the render sees current bounds and layers.
    m_window->layoutIfNeeded();
    auto context = gfx::Context::create(m_window->bounds().size, m_profile.scale, gfx::Opaque::Yes);
    if (!context.ok()) return context.error();
    ui::Renderer::render(*m_window->layer(), **context);
    return (*context)->target();
}

core::Result<void> OffscreenHost::screenshot(const std::filesystem::path& png) {
    auto image = snapshot();
    if (!image.ok()) return image.error();
    auto bytes = gfx::encodePNG(**image);
    if (!bytes.ok()) return bytes.error();
    // Errors from snapshot or encoding return before anything is written.
    return core::writeFileAtomically(png, *bytes);
}

} // namespace host
