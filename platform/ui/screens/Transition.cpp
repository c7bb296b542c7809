/*
 * Runs one modal presentation or dismissal per window at a time. present() and dismiss() check the
 * request and build a Transition holding the window, the presenter and the chain of screens
 * involved: one when presenting, all those above the presenter when dismissing. They then choose
 * the presentation controller and animator and call start(). start() fills the transitioning
 * context, tells the window a transition is moving, and sends the will-begin hooks and appearance
 * calls. It then either hands the context to the animator or completes at once. The context's
 * completion calls finish(), which ends the appearance calls, moves or restores the presenter's
 * view, unlinks dismissed screens and passes the completion to the window.
 */
#include "platform/ui/screens/Transition.h"

#include "platform/core/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/PresentationController.h"
#include "platform/ui/screens/StandardTransitions.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "platform/ui/screens/Transitioning.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace ui {

namespace {

// The view a presentation's container is: it lays out with its presentation controller.
class ContainerView final : public View {
public:
    // Holds its presentation controller weakly: the controller owns this container through
    // m_container, so a strong reference back would keep both alive.
    explicit ContainerView(const gfx::Rect& frame, std::weak_ptr<PresentationController> controller)
        : View(frame)
        , m_controller(std::move(controller)) {}

    void layoutSubviews() override {
        auto pc = m_controller.lock();
        if (!pc) return;
        pc->containerViewWillLayoutSubviews();
        // The platform's own styles keep the presented view on the frame they give it; a custom
        // presentation controller places it itself.
        if (pc->presentationStyle() != ModalPresentationStyle::Custom) {
            if (View* presented = pc->presentedView(); presented && presented->superview() == this)
                presented->setFrame(pc->frameOfPresentedViewInContainerView());
        }
        pc->containerViewDidLayoutSubviews();
    }

private:
    std::weak_ptr<PresentationController> m_controller;
};

// Names a screen for the refusal log: its demangled dynamic type, or the raw typeid name when
// demangling fails, plus its title in quotes when it has one.
std::string describe(const ViewController* controller) {
    if (!controller) return "(none)";
    const char* mangled = typeid(*controller).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed here with std::free; status 0 means it
    // succeeded.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (!controller->title.empty()) name += " \"" + controller->title + "\"";
    return name;
}

bool refuse(const ViewController& presenter, const ViewController* presented, const char* reason) {
    core::log("Cannot present ", describe(presented), " from ", describe(&presenter), ": ", reason);
    return false;
}

} // namespace

// Presentation.

bool Transition::present(ViewController& presenter, ViewController* source,
                         const ViewControllerPtr& presented, bool animated,
                         std::function<void()> completion) {
    if (!presented) return refuse(presenter, nullptr, "nothing to present");
    Window* window = presenter.window();
    if (!window) return refuse(presenter, presented.get(), "the presenting screen is not in a window");
    // A screen presents at most one other screen at a time.
    if (presenter.m_presented)
        return refuse(presenter, presented.get(),
                      ("it already presents " + describe(presenter.m_presented.get())).c_str());
    // A screen already presented or presenting, the child of another controller, or in a window is
    // refused. The loop also finds the window's root and every screen presented above it.
    bool onShow = presented->presentingViewController() || presented->m_presented || presented->m_parent ||
                  presented->window();
    for (ViewController* c = window->rootViewController(); c && !onShow; c = c->presentedViewController())
        onShow = c == presented.get();
    if (onShow) return refuse(presenter, presented.get(), "that screen is already on show");
    // One transition moves per window at a time: present is refused while one moves, whereas
    // dismiss waits for it.
    if (window->isTransitioning())
        return refuse(presenter, presented.get(), "another presentation or dismissal is moving");

    auto t = std::make_shared<Transition>();
    t->m_presenting = true;
    t->m_window = std::static_pointer_cast<Window>(window->shared_from_this());
    t->m_presenter = presenter.shared_from_this();
    t->m_chain = {presented};
    t->m_completion = std::move(completion);

    // The presentation controller and the animator: a custom presentation asks its delegate first.
    auto delegate = presented->transitioningDelegate;
    // The delegate is asked only for the Custom style; any other style gets the plain controller
    // and a standard animator, even with a delegate set.
    bool custom = presented->modalPresentationStyle == ModalPresentationStyle::Custom && delegate;
    PresentationControllerPtr pc;
    if (custom)
        pc = delegate->presentationControllerForPresentedViewController(presented, &presenter, source);
    if (!pc) pc = std::make_shared<PresentationController>(presented, &presenter);
    // Set again, so that a controller made by the delegate carries the presented screen's style.
    pc->m_style = presented->modalPresentationStyle;
    // Without animation there is no animator, and start() completes the presentation within the
    // same call.
    if (animated) {
        if (custom)
            t->m_animator =
                delegate->animationControllerForPresentedController(presented.get(), &presenter, source);
        if (!t->m_animator) t->m_animator = makeStandardAnimator(presented->modalTransitionStyle);
    }

    // Link the two and make the container.
    presenter.m_presented = presented;
    presented->m_presenting = presenter.weak_from_this();
    presented->m_presentationController = pc;
    presented->m_beingPresented = true;

    gfx::Rect containerFrame = window->bounds();
    // Current-context styles get a container over the presenter's view, converted to window
    // coordinates; without a loaded presenter view the container covers the window.
    if (!pc->shouldPresentInFullscreen() && presenter.m_view)
        containerFrame = presenter.m_view->convertRectTo(presenter.m_view->bounds(), window);
    auto container = std::make_shared<ContainerView>(containerFrame, pc);
    window->addSubview(container);
    pc->m_container = container;

    t->start();
    return true;
}

// Dismissal.

void Transition::dismiss(ViewController& presenter, bool animated, std::function<void()> completion) {
    auto presenterPtr = presenter.shared_from_this();
    // The window the chain shows in: a screen covered by a full-screen one has left it.
    Window* window = presenter.window();
    // A presenter covered by a full-screen screen has left the window, so the last screen in the
    // chain that is still in one gives the window.
    for (ViewController* c = presenter.m_presented.get(); c; c = c->m_presented.get())
        if (Window* shown = c->window()) window = shown;
    // The dismissal waits for the window's idle callback. The presenter is held weakly, so a
    // screen freed meanwhile is skipped, and the completion still runs when nothing is presented
    // by then.
    if (window && window->isTransitioning()) {
        // Wait for the moving transition; then dismiss whatever is presented by then.
        std::weak_ptr<ViewController> weak = presenterPtr;
        window->whenIdle([weak, animated, completion = std::move(completion)]() mutable {
            auto p = weak.lock();
            if (!p) return;
            if (p->m_presented) {
                dismiss(*p, animated, std::move(completion));
            } else if (completion) {
                completion();
            }
        });
        return;
    }
    // Nothing presented, or no window: the completion runs at once.
    if (!presenter.m_presented || !window) {
        if (completion) completion();
        return;
    }

    auto t = std::make_shared<Transition>();
    t->m_presenting = false;
    t->m_window = std::static_pointer_cast<Window>(window->shared_from_this());
    t->m_presenter = presenterPtr;
    // All screens above the presenter: dismissing from A while A presents B and B presents C takes
    // B and C, with C on top.
    for (ViewControllerPtr c = presenter.m_presented; c; c = c->m_presented)
        t->m_chain.push_back(c);
    t->m_completion = std::move(completion);

    // The top of the chain leaves with its own animator; the screens between vanish.
    auto& top = t->m_chain.back();
    if (animated) {
        auto delegate = top->transitioningDelegate;
        if (top->modalPresentationStyle == ModalPresentationStyle::Custom && delegate)
            t->m_animator = delegate->animationControllerForDismissedController(top.get());
        if (!t->m_animator) t->m_animator = makeStandardAnimator(top->modalTransitionStyle);
    }
    for (auto& c : t->m_chain)
        c->m_beingDismissed = true;
    t->start();
}

// Running.

void Transition::start() {
    // Keeps this transition alive through the call; the screens hold it only when animated, and
    // the context's completion holds it weakly.
    auto keep = shared_from_this();
    auto& moving = m_presenting ? m_chain.front() : m_chain.back();
    PresentationController* pc = moving->m_presentationController.get();
    View* container = pc->containerView();
    ViewController* from = m_presenting ? m_presenter.get() : moving.get();
    ViewController* to = m_presenting ? moving.get() : m_presenter.get();

    m_window->transitionWillStart();
    if (m_animator) {
        m_context.m_animated = true;
        m_coordinator = std::make_shared<TransitionCoordinator>(true, 0, container);
        m_coordinator->m_duration = m_animator->transitionDuration(&m_context);
        m_coordinator->m_from = from;
        m_coordinator->m_to = to;
        moving->m_transition = keep;
        m_presenter->m_transition = keep;
    }

    m_context.m_container = container;
    m_context.m_from = from;
    m_context.m_to = to;
    m_context.m_presenting = m_presenting;
    // Weak, since the context lives inside this transition; a completion arriving after the
    // transition is gone does nothing.
    m_context.m_onComplete = [weak = weak_from_this()](bool) {
        if (auto self = weak.lock()) self->finish();
    };

    if (m_presenting) {
        const ViewPtr& view = moving->view();
        gfx::Rect final = pc->frameOfPresentedViewInContainerView();
        View* presenterView = m_presenter->m_view.get();
        m_context.m_fromInitial = m_context.m_fromFinal =
            presenterView ? presenterView->frame() : gfx::Rect{};
        m_context.m_toFinal = final;
        if (!m_animator) view->setFrame(final);

        pc->presentationTransitionWillBegin();
        // The presenter disappears only when its view will leave the window; otherwise it gets no
        // appearance calls.
        if (pc->shouldRemovePresentersView())
            m_presenter->beginAppearanceTransition(false, m_context.m_animated);
        moving->beginAppearanceTransition(true, m_context.m_animated);
        if (m_coordinator) m_coordinator->start();
        if (m_animator) {
            m_animator->animateTransition(m_context);
        } else {
            container->addSubview(view);
            m_context.completeTransition(true);
        }
        return;
    }

    // Dismissal: the screens between the presenter and the top vanish now; the presenter's view
    // comes back beneath the presentation if it had left.
    auto& first = m_chain.front();
    PresentationController* firstPc = first->m_presentationController.get();
    // The presenter's view left the window when the presentation ended. It goes back at its old
    // index in its old superview, sized to that superview's bounds, before the animation so that
    // it shows beneath.
    if (firstPc->m_removedPresenterView) {
        m_presenterReappears = true;
        if (auto superview = firstPc->m_presenterSuperview.lock(); superview && m_presenter->m_view) {
            superview->insertSubview(m_presenter->m_view, firstPc->m_presenterIndex);
            m_presenter->m_view->setFrame(superview->bounds());
        }
    }
    // Every container but the top one is hidden at once; only the top one leaves with an
    // animation.
    for (size_t i = 0; i + 1 < m_chain.size(); ++i) {
        if (View* c = m_chain[i]->m_presentationController->containerView()) c->setHidden(true);
    }
    View* movingView = moving->m_view.get();
    m_context.m_fromInitial = movingView ? movingView->frame() : gfx::Rect{};
    m_context.m_fromFinal = m_context.m_fromInitial;
    m_context.m_toInitial = m_context.m_toFinal =
        m_presenter->m_view ? m_presenter->m_view->frame() : gfx::Rect{};

    // Hooks and appearance calls go from the top down, so the screen next to the presenter hears
    // last.
    for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it)
        (*it)->m_presentationController->dismissalTransitionWillBegin();
    for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, m_context.m_animated);
    if (m_presenterReappears) m_presenter->beginAppearanceTransition(true, m_context.m_animated);
    if (m_coordinator) m_coordinator->start();
    if (m_animator) {
        m_animator->animateTransition(m_context);
    } else {
        // Without an animator the top view leaves now; every container leaves in finish().
        if (movingView) movingView->removeFromSuperview();
        m_context.completeTransition(true);
    }
}

void Transition::finish() {
    auto keep = shared_from_this();
    if (m_presenting) {
        auto& presented = m_chain.front();
        PresentationController* pc = presented->m_presentationController.get();
        // The presenter's view leaves only once the presented view covers it. Its superview and
        // index go into this presentation controller, so a later dismissal puts it back in place:
        // the third of four siblings returns as the third.
        if (pc->shouldRemovePresentersView()) {
            if (View* view = m_presenter->m_view.get(); view && view->superview()) {
                auto& siblings = view->superview()->subviews();
                auto it = std::find_if(siblings.begin(), siblings.end(),
                                       [&](const ViewPtr& v) { return v.get() == view; });
                pc->m_presenterSuperview = view->superview()->weak_from_this();
                pc->m_presenterIndex = size_t(it - siblings.begin());
                pc->m_removedPresenterView = true;
                view->removeFromSuperview();
            }
            // Ends the disappearance that start() began under the same test.
            m_presenter->endAppearanceTransition();
        }
        pc->presentationTransitionDidEnd(true);
        presented->endAppearanceTransition();
        presented->m_beingPresented = false;
    } else {
        // Each screen, from the top down, loses its container; its controller hears the end and
        // drops the container, and the screen's links are cleared.
        for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it) {
            auto& c = *it;
            PresentationController* pc = c->m_presentationController.get();
            if (View* container = pc->containerView()) container->removeFromSuperview();
            pc->dismissalTransitionDidEnd(true);
            pc->m_container.reset();
            if (c->m_view) c->m_view->removeFromSuperview();
            c->endAppearanceTransition();
            c->m_beingDismissed = false;
            c->m_presented.reset();
            c->m_presenting.reset();
            c->m_presentationController.reset();
        }
        if (m_presenterReappears) m_presenter->endAppearanceTransition();
        m_presenter->m_presented.reset();
    }
    for (auto& c : m_chain) {
        if (c->m_transition.get() == this) c->m_transition.reset();
    }
    if (m_presenter->m_transition.get() == this) m_presenter->m_transition.reset();
    if (m_coordinator) m_coordinator->finish();
    if (m_animator) m_animator->animationEnded(true);
    m_window->transitionDidEnd(std::move(m_completion));
}

} // namespace ui
