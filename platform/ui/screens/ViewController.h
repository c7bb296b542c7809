#pragma once
// A ViewController runs one screen: it makes its view on first use (loadView, then viewDidLoad),
// hears when the view is about to appear or disappear and when it has, lays it out, follows the
// window to a new size, holds child controllers whose views live inside its own, and presents
// other controllers modally.
//
// Presentation follows the phone platform's rules:
// - a controller presents one controller at a time; presenting from a controller that already
//   presents, or while another presentation or dismissal is moving, is refused: the call returns
//   false, logs one line, and its completion never runs;
// - a full-screen (or current-context) presentation takes the presenter's view out of the window
//   once the presented view covers it, so the presenter hears will/did-disappear, and
//   will/did-appear again when that controller is dismissed; over-full-screen, over-current-context
//   and custom presentations (cards) leave the presenter on screen and tell it nothing;
// - dismissing a controller that presents others dismisses the whole chain above it; a dismissal
//   asked for while another transition moves waits for it; a completion runs once, after the
//   views are where they belong;
// - the window takes no touches while a presentation or dismissal animates.
//
// Controllers are made with std::make_shared. A presenter owns what it presents; a parent owns
// its children; both point back without owning.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The platform's numbering.
enum class ModalPresentationStyle {
    FullScreen = 0,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
};

enum class ModalTransitionStyle {
    CoverVertical = 0,
    CrossDissolve = 2,
};

enum class StatusBarStyle { Default, LightContent, DarkContent };

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, made on first use.
    const ViewPtr& view();
    View* viewIfLoaded() const { return m_view.get(); }
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded() { view(); }
    // For loadView overrides (and screens that swap their view before it loads).
    void setView(ViewPtr view);

    std::string title;

    // Lifecycle. The defaults do nothing, except loadView, which makes a plain view the size of
    // the window (or of the screen when there is no window yet).
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Around the layout of the view's subviews (View::layoutSubviews of the controller's view).
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The constraint pass of the view (after the views' own updateConstraints); runs before the
    // first layout and after setNeedsUpdateViewConstraints().
    virtual void updateViewConstraints() {}
    void setNeedsUpdateViewConstraints();
    // The window is about to take a new size. The default passes the message on to the children
    // and to the presented controller.
    virtual void viewWillTransitionToSize(gfx::Size size, TransitionCoordinator& coordinator);

    // There is no status bar on the desktop: these are asked and kept, never drawn.
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}

    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    // Whether the view is in a window and has appeared (and not begun to disappear).
    bool isVisible() const { return m_appearance == Appearance::Appeared; }

    // Appearance messages for this controller and the children whose views are inside its view,
    // for containers that show and hide screens themselves; a repeated call in the same
    // direction is dropped.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Child controllers. The parent adds the child's view where it wants it; appearance messages
    // reach a child whose view is inside the parent's.
    const std::vector<ViewControllerPtr>& childViewControllers() const { return m_children; }
    ViewController* parentViewController() const { return m_parent; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}

    // Presentation.
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    // Asked for the presentation controller and animators of a custom presentation. Held
    // strongly: a screen may hand over a fresh delegate and keep no reference of its own.
    std::shared_ptr<TransitioningDelegate> transitioningDelegate;

    ViewController* presentedViewController() const { return m_presented.get(); }
    ViewController* presentingViewController() const;
    // The presentation controller of the presentation that shows this controller.
    PresentationController* presentationController() const { return m_presentationController.get(); }
    // The coordinator of the transition that moves this controller now, else null.
    TransitionCoordinator* transitionCoordinator() const;

    // Presents `controller` over this one (or over the controller that holds this one as a child).
    // Returns false, without running the completion, when the presentation is refused.
    bool presentViewController(const ViewControllerPtr& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents (with everything that presents in turn), or, when
    // it presents nothing, this controller itself. With nothing to dismiss the completion runs at
    // once.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});

    // The window the view is in, if any.
    Window* window() const;

    // The window's safe-area insets where they fall on this controller's view (0 outside a
    // window); the view's safeAreaInsets().
    gfx::EdgeInsets safeAreaInsets() const;

private:
    friend class Transition;
    friend class Window;
    friend class View;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // Where a presentation from this controller goes: itself, or the top of its parents.
    ViewController* presentationContext();

    ViewPtr m_view;
    bool m_loadingView = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;

    std::vector<ViewControllerPtr> m_children;
    ViewController* m_parent = nullptr;

    ViewControllerPtr m_presented;
    std::weak_ptr<ViewController> m_presenting;
    PresentationControllerPtr m_presentationController;
    std::shared_ptr<Transition> m_transition; // while this controller is moved
};

} // namespace ui
