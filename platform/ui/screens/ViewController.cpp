/*
 * Loads views, runs a four-state appearance machine per controller, keeps the child tree, and
 * starts modal presentations. Appearance messages pass down to the children whose views lie inside
 * the parent's view. Present and dismiss calls climb to the topmost parent (the presentation
 * context) and hand the work to Transition. Transition sets the presentation links and
 * m_transition, which transitionCoordinator() reads.
 */
#include "platform/ui/screens/ViewController.h"

#include "platform/ui/View.h"
#include "platform/ui/screens/PresentationController.h"
#include "platform/ui/screens/Transition.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "platform/ui/screens/Window.h"

#include <algorithm>

namespace ui {

ViewController::ViewController() = default;

// Children keep a raw pointer to their parent, so it is cleared before this controller goes away.
ViewController::~ViewController() {
    if (m_view && m_view->m_viewController == this) m_view->m_viewController = nullptr;
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

const ViewPtr& ViewController::view() {
    // m_loadingView stops reentry: a loadView override that calls view() gets the still-null view
    // instead of recursing. An override that sets no view falls back to the base loadView.
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        if (!m_view) ViewController::loadView();
        m_loadingView = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(ViewPtr view) {
    // Only the old view's back-pointer to this controller is cleared; a view already taken by
    // another controller keeps its link.
    if (m_view && m_view->m_viewController == this) m_view->m_viewController = nullptr;
    m_view = std::move(view);
    if (m_view) m_view->m_viewController = this;
}

void ViewController::loadView() {
    gfx::Rect frame;
    // With no key window the frame stays a default rect.
    if (Window* key = Window::keyWindow()) frame = key->bounds();
    setView(View::create(frame));
}

void ViewController::setNeedsUpdateViewConstraints() {
    if (!m_view) return;
    m_view->setNeedsUpdateConstraints();
    m_view->setNeedsLayout();
}

void ViewController::viewWillTransitionToSize(gfx::Size size, TransitionCoordinator& coordinator) {
    // A copy of the list, so a child added or removed during the message does not break the loop;
    // the same holds for the copies in the appearance calls.
    auto children = m_children;
    for (auto& child : children)
        child->viewWillTransitionToSize(size, coordinator);
    if (auto presented = m_presented) {
        gfx::Size childSize = size;
        // The presented controller hears the size its presentation controller gives it, else the
        // full size.
        if (auto* pc = presented->presentationController())
            childSize = pc->sizeForChildContentContainer(presented.get(), size);
        presented->viewWillTransitionToSize(childSize, coordinator);
    }
}

// Appearance.

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Keeps this controller alive while overridable callbacks run; null when the controller is not
    // owned by a shared_ptr.
    auto keep = weak_from_this().lock();
    if (appearing) {
        // Only a repeat in the same direction is dropped: a controller still Disappearing may
        // begin appearing, which turns the transition around.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) return;
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    auto children = m_children;
    for (auto& child : children) {
        // A child whose view is not loaded or not inside this view is skipped.
        // endAppearanceTransition reaches every child, but one that never began is in a settled
        // state and returns early.
        if (child->m_view && m_view && child->m_view->isDescendantOfView(m_view.get()))
            child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    auto children = m_children;
    for (auto& child : children)
        child->endAppearanceTransition();
}

// Children.

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this || child->m_parent == this) return;
    // Walks up the parents, so adding an ancestor as a child, which would make a cycle, is
    // ignored.
    for (ViewController* p = this; p; p = p->m_parent) {
        if (p == child.get()) return; // an ancestor cannot become a child
    }
    // Holds the child while it leaves its old parent, whose list may hold its last other
    // reference. willMove is sent here; didMove is not.
    auto keep = child;
    if (child->m_parent) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = this;
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = m_parent;
    if (!parent) return;
    // Erasing from the siblings may drop the last owner, so this reference keeps the controller
    // alive until the method returns.
    auto keep = shared_from_this();
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

// Presentation.

ViewController* ViewController::presentingViewController() const {
    return m_presenting.lock().get();
}

TransitionCoordinator* ViewController::transitionCoordinator() const {
    // A transition moving this controller wins; otherwise a child asks its parent, so children of
    // a moving controller see its coordinator.
    if (m_transition) return m_transition->coordinator();
    if (m_parent) return m_parent->transitionCoordinator();
    return nullptr;
}

ViewController* ViewController::presentationContext() {
    ViewController* context = this;
    while (context->m_parent)
        context = context->m_parent;
    return context;
}

bool ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
    return Transition::present(*presentationContext(), this, controller, animated, std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // The context dismisses what it presents; if it presents nothing, its own presenter dismisses
    // it; with neither, only the completion runs.
    ViewController* context = presentationContext();
    if (context->m_presented) {
        Transition::dismiss(*context, animated, std::move(completion));
    } else if (ViewController* presenter = context->presentingViewController()) {
        Transition::dismiss(*presenter, animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

Window* ViewController::window() const {
    if (!m_view) return nullptr;
    // Non-null only when the view's root view is a Window.
    return dynamic_cast<Window*>(m_view->rootView());
}

gfx::EdgeInsets ViewController::safeAreaInsets() const {
    return m_view ? m_view->safeAreaInsets() : gfx::EdgeInsets{};
}

} // namespace ui
