#pragma once
// The Application is the running program as the screens see it: its state (active, inactive, in
// the background), its delegate, which hears the lifecycle messages, and the URLs and files handed
// to it. The host drives it: launching, focus and minimising, quitting, and what a second start
// or a drop on the window passes in.
//
// Lifecycle order: launch = didFinishLaunching, then didBecomeActive; deactivate (focus lost,
// minimised) = willResignActive, then didEnterBackground; activate (restored, focused) =
// willEnterForeground, then didBecomeActive; terminate = the way into the background if not there
// yet, user defaults flushed, running background work (saves) given time to finish, then
// willTerminate. A message is never sent twice in a row for one state.
//
// Work that runs in steps the queues cannot see (a save that waits for a delayed render, then
// hands its copy to the store) holds a background task token from its start to its last
// completion: terminate keeps running the main loop, timers and delayed blocks included, while any
// token is held, within its bound.
//
// Launch work that shows nothing (services, counters, fetches) goes through afterFirstFrame: the
// host tells the application when its first frame is on the screen, and that work then runs on the
// main run loop, in the order it was given, so the first frame waits for none of it.

#include "platform/ui/Forward.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class ApplicationState { Active, Inactive, Background };
// The delegate's answer to a quit request: go ahead now, or later, once it has called
// Application::replyToTerminateRequest.
enum class TerminateReply { Now, Later };
// Who asked for a quit: the user (Ctrl+Q, closing the window), whom the delegate may answer by
// keeping the program running; or the system (SIGTERM, SIGINT, the session ending), which the
// delegate may put off while it finishes its work, but not refuse.
enum class QuitOrigin { User, System };

struct OpenURLOptions {
    // The program that handed the URL over ("" for the window itself, e.g. a dropped file).
    std::string sourceApplication;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    // A quit request, before anything ends (Application::quitRequestOrigin says who asked).
    virtual TerminateReply applicationShouldTerminate(Application&) { return TerminateReply::Now; }
    // A URL (or a file as a file: URL) handed to the running program.
    virtual bool applicationOpenURL(Application&, const std::string& /*url*/, const OpenURLOptions&) {
        return false;
    }
};

class Application {
public:
    static Application& shared();

    // The application keeps its delegate for the whole run.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    ApplicationState applicationState() const { return m_state; }
    // The window the host shows the screens in (set by the host before launching).
    Window* window() const { return m_window.get(); }
    void setWindow(WindowPtr window) { m_window = std::move(window); }
    bool isLaunched() const { return m_launched; }

    // Runs the work on the main run loop once the first frame is shown (at the next turn when it
    // already is), after the work given before it.
    void afterFirstFrame(std::function<void()> work);
    // Called by the host once its first frame is on the screen.
    void firstFrameShown();
    bool hasShownFirstFrame() const { return m_firstFrameShown; }

    // Driven by the host.
    void finishLaunching();
    void deactivate();
    void activate();
    bool openURL(const std::string& url, const OpenURLOptions& options = {});
    // Ends the run as described above; `backgroundWaitSeconds` bounds the wait for running work
    // (lowered by limitBackgroundWait). False when that work was still running at the end of the
    // wait: the process should then end without running static destructors.
    bool terminate(double backgroundWaitSeconds = 10);
    // The delegate already waited for its work and gave up on it (a save on a disk too slow to
    // finish it), or was told to drop it: the termination that follows does not wait for it again,
    // and gives running background work at most `seconds`.
    void limitBackgroundWait(double seconds);
    bool isTerminated() const { return m_terminated; }
    // From the start of terminate() on (its lifecycle messages included).
    bool isTerminating() const { return m_terminating; }

    // A token that keeps terminate waiting while it is held; released (from any thread) when its
    // last copy goes.
    using BackgroundTaskToken = std::shared_ptr<void>;
    [[nodiscard("hold the token while the work runs")]] BackgroundTaskToken beginBackgroundTask();
    // How many tokens are held.
    int backgroundTaskCount() const;

    // Asks the host to quit (the host installs it; Ctrl+Q, the window's close button and the
    // termination signals come here too). The delegate is asked first; while it has put a quit
    // off, further requests of the user wait for its reply. A request of the system makes the
    // pending one the system's; a second one quits at once, without the delegate.
    std::function<void()> onQuitRequested;
    void requestQuit(QuitOrigin origin = QuitOrigin::User);
    // Who asked for the quit being decided (the last request's origin once it is decided).
    QuitOrigin quitRequestOrigin() const { return m_quitRequestOrigin; }
    // The delegate's reply to a quit it put off: true quits, false keeps the program running; a
    // request of the system quits either way.
    void replyToTerminateRequest(bool quit);

    // Tests: back to a fresh, unlaunched application without a delegate.
    void reset();

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    WindowPtr m_window;
    ApplicationState m_state = ApplicationState::Inactive;
    bool m_launched = false;
    bool m_terminated = false;
    bool m_terminating = false;
    bool m_firstFrameShown = false;
    bool m_terminateRequestPending = false;
    QuitOrigin m_quitRequestOrigin = QuitOrigin::User;
    double m_backgroundWaitLimit = std::numeric_limits<double>::infinity();
    void quit();
    std::vector<std::function<void()>> m_afterFirstFrame;
};

} // namespace ui
