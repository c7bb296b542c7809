/*
 * Keeps the process's key-window pointer and bounds the screen's safe-area insets by a third of
 * the window's height. It installs the root controller's view and lays out the presentation
 * containers. It also counts running transitions: while any run, hit testing returns null and
 * whenIdle work waits in a queue. transitionDidEnd lowers the count, runs the transition's
 * completion, then drains the queue while no transition runs.
 */
#include "platform/ui/screens/Window.h"

#include "platform/core/Config.h"

#include "platform/ui/screens/PresentationController.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "platform/ui/screens/ViewController.h"
#include <algorithm>

namespace ui {

namespace {
// Only makeKeyAndVisible sets it; the destructor of the window it names clears it.
Window* g_keyWindow = nullptr;
} // namespace

Window::Window(const gfx::Rect& frame)
    : View(frame) {
    setBackgroundColor(gfx::Color::black());
}

Window::~Window() {
    if (g_keyWindow == this) g_keyWindow = nullptr;
}

Window* Window::keyWindow() {
    return g_keyWindow;
}

bool Window::isKeyWindow() const {
    return g_keyWindow == this;
}

gfx::EdgeInsets Window::configuredSafeAreaInsets(double windowHeight) {
    auto& config = core::Config::shared();
    // For a 900-high window each inset is bounded by 300; a negative height gives a bound of 0.
    const double most = std::max(0.0, windowHeight / 3);
    return {config.numberWithin("safeArea.top", 0, 0, most), 0,
            config.numberWithin("safeArea.bottom", 0, 0, most), 0};
}

void Window::setWindowSafeAreaInsets(const gfx::EdgeInsets& insets) {
    m_screenSafeAreaInsets = insets;
    applySafeAreaInsets();
}

void Window::applySafeAreaInsets() {
    // The same third, taken from the current bounds, so a resize can tighten or relax the insets
    // in use while the screen's values stay kept. Left and right pass through unbounded.
    const double most = std::max(0.0, bounds().size.height / 3);
    gfx::EdgeInsets insets = m_screenSafeAreaInsets;
    insets.top = std::min(insets.top, most);
    insets.bottom = std::min(insets.bottom, most);
    // Unchanged insets skip the notification and the layout pass below.
    if (insets == m_safeAreaInsets) return;
    m_safeAreaInsets = insets;
    safeAreaInsetsDidChange();
    // Every screen lays out again with the new insets.
    std::vector<View*> stack{this};
    // Depth-first walk over every view under the window: each is marked for layout, and each
    // controller's view also asks for a constraint pass.
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        v->setNeedsLayout();
        if (ViewController* c = v->viewController()) c->setNeedsUpdateViewConstraints();
        for (auto& sub : v->subviews())
            stack.push_back(sub.get());
    }
}

void Window::setRootViewController(const ViewControllerPtr& controller) {
    if (controller == m_root) return;
    auto old = m_root;
    if (old) {
        if (m_visible) old->beginAppearanceTransition(false, false);
        // The old view is removed only when it sits directly in the window.
        if (old->viewIfLoaded() && old->viewIfLoaded()->superview() == this)
            old->viewIfLoaded()->removeFromSuperview();
        if (m_visible) old->endAppearanceTransition();
    }
    m_root = controller;
    if (!controller) return;
    // Appearing begins before the view is inserted, and didAppear comes after layout; a hidden
    // window sends no messages at all.
    if (m_visible) controller->beginAppearanceTransition(true, false);
    const ViewPtr& view = controller->view();
    view->setFrame(bounds());
    // Index 0 keeps the root view beneath any presentation containers.
    insertSubview(view, 0);
    if (m_visible) {
        layoutIfNeeded();
        controller->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    // The window becomes key on every call, but appearance messages go out only when it first
    // turns visible.
    g_keyWindow = this;
    if (m_visible) return;
    m_visible = true;
    setHidden(false);
    if (m_root) {
        m_root->beginAppearanceTransition(true, false);
        layoutIfNeeded();
        m_root->endAppearanceTransition();
    }
}

void Window::transitionToSize(gfx::Size size) {
    if (size == bounds().size) return;
    // Non-animated with zero duration: alongside animations run plainly at start(), before the new
    // frame; completions run after layout.
    TransitionCoordinator coordinator(false, 0, this);
    if (m_root) m_root->viewWillTransitionToSize(size, coordinator);
    coordinator.start();
    setFrame({frame().origin, size});
    applySafeAreaInsets();
    layoutIfNeeded();
    coordinator.finish();
}

ViewController* Window::topmostPresentedViewController() const {
    ViewController* top = m_root.get();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

View* Window::hitTest(gfx::Point point, const Event* event) {
    // Any transition in flight refuses every touch, not only touches on the moving views.
    if (isTransitioning()) return nullptr;
    return View::hitTest(point, event);
}

void Window::layoutSubviews() {
    for (auto& sub : subviews()) {
        if (m_root && sub.get() == m_root->viewIfLoaded()) {
            sub->setFrame(bounds());
            continue;
        }
        // Presentation containers: the full-screen ones follow the window, the others the view
        // of the screen they cover.
        for (ViewController* c = m_root.get(); c; c = c->presentedViewController()) {
            PresentationController* pc = c->presentationController();
            if (!pc || pc->containerView() != sub.get()) continue;
            if (pc->shouldPresentInFullscreen()) {
                sub->setFrame(bounds());
            } else if (ViewController* presenter = c->presentingViewController();
                       presenter && presenter->viewIfLoaded()) {
                View* pv = presenter->viewIfLoaded();
                sub->setFrame(pv->convertRectTo(pv->bounds(), this));
            }
            break;
        }
    }
}

void Window::transitionDidEnd(std::function<void()> completion) {
    // The guard keeps an extra end from driving the count below zero.
    if (m_transitionsInFlight > 0) --m_transitionsInFlight;
    // Holds the window alive while the completion and the queued work run.
    auto keep = shared_from_this();
    if (completion) completion();
    // Re-checked before each item: if queued work starts a new transition, the rest stays queued
    // until that one ends.
    while (!isTransitioning() && !m_waiting.empty()) {
        auto work = std::move(m_waiting.front());
        m_waiting.pop_front();
        work();
    }
}

void Window::whenIdle(std::function<void()> work) {
    // When idle, the work runs at once, inside this call.
    if (!isTransitioning()) {
        work();
        return;
    }
    m_waiting.push_back(std::move(work));
}

} // namespace ui
