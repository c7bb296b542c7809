#pragma once
// A PresentationController owns one modal presentation from the moment it begins until the
// dismissal ends: the container view the presented view sits in (made by the transition and
// handed over before presentationTransitionWillBegin), the presented view's frame in it, the
// chrome around it (subclasses add a backdrop in the will-begin hooks) and the container's layout.
//
// The platform makes one for every presentation; a custom presentation (style Custom) gets the one
// its transitioning delegate returns, else a plain one.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/screens/ViewController.h"

#include <memory>

namespace ui {

class PresentationController : public std::enable_shared_from_this<PresentationController> {
public:
    PresentationController(const ViewControllerPtr& presented, ViewController* presenting);
    virtual ~PresentationController() = default;

    ViewController* presentedViewController() const { return m_presented.lock().get(); }
    ViewController* presentingViewController() const { return m_presenting.lock().get(); }
    // Null before the presentation begins and after the dismissal ends.
    View* containerView() const { return m_container.get(); }
    View* presentedView() const;
    ModalPresentationStyle presentationStyle() const { return m_style; }

    // The presented view's frame in the container; the container's bounds by default.
    virtual gfx::Rect frameOfPresentedViewInContainerView();
    // The size a child content container (the presented controller) gets; the parent's by default.
    virtual gfx::Size sizeForChildContentContainer(ViewController* child, gfx::Size parentSize);

    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool /*completed*/) {}
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool /*completed*/) {}
    // Around the container's layout pass (it runs when the container changes size).
    virtual void containerViewWillLayoutSubviews() {}
    virtual void containerViewDidLayoutSubviews() {}

    // Whether the container covers the whole window (else only the presenter's view).
    virtual bool shouldPresentInFullscreen() const;
    // Whether the presenter's view leaves the window while the presented view covers it. True for
    // the full-screen and current-context styles, false for the others.
    virtual bool shouldRemovePresentersView() const;
    virtual ModalPresentationStyle adaptivePresentationStyle() const {
        return ModalPresentationStyle::FullScreen;
    }

private:
    friend class Transition;
    std::weak_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    ModalPresentationStyle m_style;
    ViewPtr m_container;
    // Where the presenter's view was before the presentation took it out of the window.
    bool m_removedPresenterView = false;
    std::weak_ptr<View> m_presenterSuperview;
    size_t m_presenterIndex = 0;
};

} // namespace ui
