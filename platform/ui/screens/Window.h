#pragma once
// The Window is the root of what one screen shows: the root controller's view fills it, and the
// containers of modal presentations lie above it in presentation order. The host routes touches
// into it through a TouchRouter made on it. It keeps the safe-area insets of the screen it is on
// (a setting on the desktop: 0 unless configured, 44 top and 34 bottom in the phone profile) and
// tells the screens when its size changes.
//
// While a presentation or dismissal animates, the window takes no touches. The host (a desktop
// window or an offscreen screen) owns the Window, feeds it input and draws it. Made with
// Window::create().

#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"

#include <deque>
#include <functional>
#include <memory>

namespace ui {

class Window : public View {
public:
    explicit Window(const gfx::Rect& frame);
    ~Window() override;
    static WindowPtr create(const gfx::Rect& frame) { return std::make_shared<Window>(frame); }

    ViewController* rootViewController() const { return m_root.get(); }
    // The new root's view fills the window; the old one's leaves (with appearance messages while
    // the window is visible).
    void setRootViewController(const ViewControllerPtr& controller);

    // Shows the window and makes it the key window: the root controller appears.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return m_visible; }
    // The key window of the process, if any (the one window on the desktop).
    static Window* keyWindow();

    gfx::EdgeInsets windowSafeAreaInsets() const { return m_safeAreaInsets; }
    // The window's own: its views measure theirs from these.
    gfx::EdgeInsets safeAreaInsets() const override { return m_safeAreaInsets; }
    // The insets of the screen. The window uses each up to a third of its height, now and after
    // every change of size, so a low window keeps most of its height for the screens. Lays the
    // screens out again when the insets in use change.
    void setWindowSafeAreaInsets(const gfx::EdgeInsets& insets);
    // The insets of the "safeArea.top" and "safeArea.bottom" settings (0 by default), each at most
    // a third of a window of that height.
    static gfx::EdgeInsets configuredSafeAreaInsets(double windowHeight);

    // The host's window changed size: the screens hear viewWillTransitionToSize with a
    // coordinator, the window takes the size and lays out, and the coordinator's completions run.
    void transitionToSize(gfx::Size size);

    // A presentation or dismissal is moving.
    bool isTransitioning() const { return m_transitionsInFlight > 0; }

    // The top controller of the presentation chain from the root.
    ViewController* topmostPresentedViewController() const;

    View* hitTest(gfx::Point point, const Event* event = nullptr) override;
    void layoutSubviews() override;

private:
    friend class Transition;
    // Transitions tell the window when they move and when they end; work asked for meanwhile
    // waits in the queue and runs after.
    void transitionWillStart() { ++m_transitionsInFlight; }
    // Runs the transition's completion, then the work that waited.
    void transitionDidEnd(std::function<void()> completion);
    void whenIdle(std::function<void()> work);

    // Takes the screen's insets, bounded by the window's height, as the ones in use.
    void applySafeAreaInsets();

    ViewControllerPtr m_root;
    gfx::EdgeInsets m_screenSafeAreaInsets; // as the screen gives them
    gfx::EdgeInsets m_safeAreaInsets;       // in use
    bool m_visible = false;
    int m_transitionsInFlight = 0;
    std::deque<std::function<void()>> m_waiting;
};

} // namespace ui
