#include "platform/ui/screens/Application.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

#include <chrono>

namespace ui {

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::reset() {
    m_delegate.reset();
    m_window.reset();
    m_state = ApplicationState::Inactive;
    m_launched = false;
    m_terminated = false;
    onQuitRequested = nullptr;
}

void Application::finishLaunching() {
    if (m_launched) return;
    m_launched = true;
    m_state = ApplicationState::Inactive;
    if (m_delegate) m_delegate->applicationDidFinishLaunchingWithOptions(*this);
    activate();
}

void Application::deactivate() {
    if (!m_launched || m_terminated) return;
    if (m_state == ApplicationState::Active) {
        m_state = ApplicationState::Inactive;
        if (m_delegate) m_delegate->applicationWillResignActive(*this);
    }
    if (m_state == ApplicationState::Inactive) {
        m_state = ApplicationState::Background;
        if (m_delegate) m_delegate->applicationDidEnterBackground(*this);
    }
}

void Application::activate() {
    if (!m_launched || m_terminated) return;
    if (m_state == ApplicationState::Background) {
        m_state = ApplicationState::Inactive;
        if (m_delegate) m_delegate->applicationWillEnterForeground(*this);
    }
    if (m_state == ApplicationState::Inactive) {
        m_state = ApplicationState::Active;
        if (m_delegate) m_delegate->applicationDidBecomeActive(*this);
    }
}

bool Application::openURL(const std::string& url, const OpenURLOptions& options) {
    if (!m_delegate || m_terminated) return false;
    return m_delegate->applicationOpenURL(*this, url, options);
}

void Application::requestQuit() {
    if (onQuitRequested) {
        onQuitRequested();
    } else {
        terminate();
    }
}

namespace {

// Runs the main queue and waits for the background pool in turns, until both are quiet or the
// time is up. Saves hand their completions back to the main queue, which may start more work.
bool drainBackgroundWork(double seconds) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    for (;;) {
        core::RunLoop::main().runUntilIdle();
        if (!core::WorkerPool::shared().waitIdleUntil(deadline)) return false;
        if (core::RunLoop::main().runUntilIdle() == 0) return true;
    }
}

} // namespace

bool Application::terminate(double backgroundWaitSeconds) {
    if (m_terminated) return true;
    deactivate();
    m_terminated = true;
    if (auto result = core::UserDefaults::synchronizeAll(); !result)
        core::log("Settings could not be written at quit: ", result.error().description);
    bool drained = drainBackgroundWork(backgroundWaitSeconds);
    if (!drained)
        core::log("Quitting while background work is still running after ", backgroundWaitSeconds, " s");
    if (m_delegate) m_delegate->applicationWillTerminate(*this);
    return drained;
}

} // namespace ui
