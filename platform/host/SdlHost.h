#pragma once
// The desktop window (SDL2): one resizable window showing the application's Window, the main
// run loop driven from its event loop, and the desktop's input, clipboard, dropped files and
// window states turned into what the screens and the application expect.
//
// Drawing: a frame is drawn only when something changed (or an animation runs, paced by the
// display's refresh rate) and only the changed pixels are copied to the screen, through the window's
// own surface (an SDL renderer where the desktop offers no surface); with nothing to
// do the loop sleeps in the event wait and uses no CPU. Posting to the main run loop from another
// thread wakes it.
//
// Lifecycle: minimised or focus lost = the application resigns active and enters the background;
// restored or focused = it enters the foreground and becomes active; window close and Ctrl+Q ask
// the application to quit (its delegate may put that off, or refuse), SIGTERM and SIGINT quit (its
// delegate may put that off, not refuse; a second signal quits at once): the application
// terminates (user defaults flushed, running saves finished) and run() returns.
//
// Start: the display is reached on a thread of its own while the application launches and draws
// its first frame on the main thread; the window shows that frame once the display has answered.
//
// Scale: the window is the profile's size in points; a point is one window unit times the
// "window.scale" setting (0 to 4; 0, the default, takes 2 on a display of 192 dpi or more, else 1;
// any other below 1 takes 1), times the display's
// own pixel ratio where the desktop has one.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/host/ScreenProfile.h"
#include "platform/ui/Forward.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

class InputMapper;
class WindowRenderer;

class SdlHost {
public:
    // Makes the application's window and starts reaching the display; an error here only for a
    // profile whose kind of window depends on the display's size (run() reports the rest).
    [[nodiscard]] static core::Result<std::unique_ptr<SdlHost>> create(const ScreenProfile& profile,
                                                                       std::string title = "Scriblo");
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    const ui::WindowPtr& window() const { return m_window; }

    // Launches the application (its delegate's didFinishLaunching sets the window's root), shows
    // the window and runs until the application quits. Returns false when work was still running
    // at the end of the wait for it (see Application::terminate), an error when the display could
    // not be reached or gave no window (nothing was shown then, and the application did not
    // terminate: the caller ends the program).
    core::Result<bool> run();
    // Ends run() through the application's termination (from any main-thread code).
    void quit() { m_quitRequested = true; }
    // Brings the window to the front (a second start with nothing to hand over asks for it).
    void raise();

    long framesDrawn() const;
    double scale() const { return m_scale; }
    // The SDL window, once the display has answered (it waits for that; none when it failed).
    SDL_Window* sdlWindow();
    // Called after every frame shown with the seconds the main thread worked for it: from the
    // moment the loop woke (an event or a timer due) through the events, the run loop's work,
    // drawing and presenting. For benchmarks of frame times; none by default.
    void setFrameObserver(std::function<void(double seconds)> observer) {
        m_frameObserver = std::move(observer);
    }

private:
    struct Connection;
    SdlHost() = default;
    // Takes over what the display connection made (waiting for it): the SDL window, the scale
    // and size the display gives, the clipboard and the wake-up of the event wait.
    core::Result<void> finishConnecting();
    void handle(const SDL_Event& event);
    void drawIfNeeded();
    // Shows the window's picture: the changed rectangles, or all of it when a present is pending
    // (the first, after an exposure or a resize).
    void present(const std::vector<gfx::IntRect>& changed);
    // Copies the changed pixels (all of them after an exposure or a resize) to the window's surface.
    void presentOnSurface(const gfx::Image& image, const std::vector<gfx::IntRect>& changed);
    // After every present; the first tells the application its first frame is shown.
    void framePresented();
    int waitTimeoutMilliseconds() const;
    void updateTextInput();
    void windowSizeChanged();
    gfx::Point toPoints(double x, double y) const;

    ScreenProfile m_profile;
    std::shared_ptr<Connection> m_connection;
    SDL_Window* m_sdlWindow = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    ui::WindowPtr m_window;
    std::unique_ptr<InputMapper> m_input;
    std::unique_ptr<WindowRenderer> m_renderer;
    double m_uiScale = 1; // points to window units
    double m_scale = 1;   // points to pixels
    double m_frameInterval = 1.0 / 60;
    double m_lastFrameTime = -1;
    double m_turnStart = 0;
    std::function<void(double)> m_frameObserver;
    bool m_quitRequested = false;
    bool m_presentPending = true;
    bool m_firstFramePresented = false;
    std::shared_ptr<void> m_settingsHold; // from the launch until the work after the first frame
    unsigned m_wakeEvent = 0;
};

} // namespace host
