#include "platform/ui/screens/Application.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace ui {

namespace {

// What a quit the system asked for twice still gives the background work that runs.
constexpr double kSecondRequestBackgroundWait = 1;

} // namespace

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
    m_terminating = false;
    m_firstFrameShown = false;
    m_terminateRequestPending = false;
    m_quitRequestOrigin = QuitOrigin::User;
    m_backgroundWaitLimit = std::numeric_limits<double>::infinity();
    m_afterFirstFrame.clear();
    onQuitRequested = nullptr;
}

void Application::afterFirstFrame(std::function<void()> work) {
    if (m_firstFrameShown) {
        (void)core::RunLoop::main().postAfter(0, std::move(work));
        return;
    }
    m_afterFirstFrame.push_back(std::move(work));
}

void Application::firstFrameShown() {
    if (m_firstFrameShown) return;
    m_firstFrameShown = true;
    // A timer due now rather than a posted block: the host's event wait ends for it.
    (void)core::RunLoop::main().postAfter(0, [work = std::move(m_afterFirstFrame)] {
        for (const auto& step : work)
            step();
    });
    m_afterFirstFrame.clear();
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

void Application::requestQuit(QuitOrigin origin) {
    if (m_terminateRequestPending) {
        if (origin == QuitOrigin::User) return;
        if (m_quitRequestOrigin == QuitOrigin::System) {
            // Asked twice: the program ends now, and does not wait long for what still runs.
            core::log("Quitting at once: asked again while the quit was waiting");
            m_terminateRequestPending = false;
            limitBackgroundWait(kSecondRequestBackgroundWait);
            quit();
            return;
        }
        m_quitRequestOrigin = QuitOrigin::System; // the reply to come quits
        return;
    }
    // Pending while the delegate is asked: it may reply before it answers.
    m_terminateRequestPending = true;
    m_quitRequestOrigin = origin;
    TerminateReply reply = m_delegate ? m_delegate->applicationShouldTerminate(*this) : TerminateReply::Now;
    if (reply == TerminateReply::Now) replyToTerminateRequest(true);
}

void Application::replyToTerminateRequest(bool quit) {
    if (!m_terminateRequestPending) return;
    m_terminateRequestPending = false;
    if (quit || m_quitRequestOrigin == QuitOrigin::System) this->quit();
}

void Application::limitBackgroundWait(double seconds) {
    m_backgroundWaitLimit = std::min(m_backgroundWaitLimit, std::max(seconds, 0.0));
}

void Application::quit() {
    if (onQuitRequested) {
        onQuitRequested();
    } else {
        terminate();
    }
}

namespace {

std::atomic<int> heldBackgroundTasks{0};

// How long terminate lets the main loop's clock run at a time while tokens are held.
constexpr double kBackgroundTaskStep = 0.005;

} // namespace

Application::BackgroundTaskToken Application::beginBackgroundTask() {
    heldBackgroundTasks.fetch_add(1, std::memory_order_acq_rel);
    static int tag;
    return BackgroundTaskToken(&tag,
                               [](void*) { heldBackgroundTasks.fetch_sub(1, std::memory_order_acq_rel); });
}

int Application::backgroundTaskCount() const {
    return heldBackgroundTasks.load(std::memory_order_acquire);
}

namespace {

// Runs the main queue and waits for the background pool in turns, until both are quiet and no
// background task token is held, or the time is up. Saves hand their completions back to the main
// queue, which may start more work; while a token is held, the main loop's clock runs on in short
// steps so that delayed blocks and timers the held work waits for fire.
bool drainBackgroundWork(double seconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        core::RunLoop::main().runUntilIdle();
        if (!core::WorkerPool::shared().waitIdleUntil(deadline)) return false;
        if (core::RunLoop::main().runUntilIdle() != 0) continue;
        if (heldBackgroundTasks.load(std::memory_order_acquire) == 0) return true;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        core::RunLoop::main().runFor(std::min(left, kBackgroundTaskStep));
    }
}

} // namespace

bool Application::terminate(double backgroundWaitSeconds) {
    if (m_terminated) return true;
    m_terminating = true;
    deactivate();
    m_terminated = true;
    if (auto result = core::UserDefaults::synchronizeAll(); !result)
        core::log("Settings could not be written at quit: ", result.error().description);
    backgroundWaitSeconds = std::min(backgroundWaitSeconds, m_backgroundWaitLimit);
    bool drained = drainBackgroundWork(backgroundWaitSeconds);
    if (!drained)
        core::log("Quitting while background work is still running after ", backgroundWaitSeconds, " s");
    if (m_delegate) m_delegate->applicationWillTerminate(*this);
    return drained;
}

} // namespace ui
