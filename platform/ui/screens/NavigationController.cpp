/*
 * Keeps the screen stack as the container's child view controllers, with the last child as the
 * top. setViewControllers, push and pop each note the old top, change the children and then call
 * show() with the new and old tops. show() takes the old top's view out of the container's view
 * and puts the new one in, sized to the container's bounds, and makes appearance calls only while
 * the container is visible. viewDidLoad shows the top once the view exists, and
 * viewDidLayoutSubviews keeps the top's view on the bounds.
 */
#include "platform/ui/screens/NavigationController.h"

#include "platform/ui/View.h"

namespace ui {

NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) addChildViewController(root);
}

ViewController* NavigationController::topViewController() const {
    auto& stack = childViewControllers();
    return stack.empty() ? nullptr : stack.back().get();
}

// Follows the presentations made from the container to the last one, so two stacked modals give
// the second; with none it is the top of the stack.
ViewController* NavigationController::visibleViewController() const {
    if (ViewController* presented = presentedViewController()) {
        while (presented->presentedViewController())
            presented = presented->presentedViewController();
        return presented;
    }
    return topViewController();
}

void NavigationController::show(ViewController* top, ViewController* previous) {
    // Before the view loads there is nothing to swap, and viewDidLoad shows the top later.
    if (!isViewLoaded() || top == previous) return;
    bool visible = isVisible();
    if (previous && previous->viewIfLoaded()) {
        if (visible) previous->beginAppearanceTransition(false, false);
        previous->viewIfLoaded()->removeFromSuperview();
        if (visible) previous->endAppearanceTransition();
    }
    if (top) {
        if (visible) top->beginAppearanceTransition(true, false);
        top->view()->setFrame(view()->bounds());
        view()->addSubview(top->view());
        if (visible) top->endAppearanceTransition();
    }
}

void NavigationController::setViewControllers(const std::vector<ViewControllerPtr>& controllers) {
    ViewController* previous = topViewController();
    // Copied, since removing each child changes the list being walked.
    auto keep = childViewControllers();
    for (auto& c : keep)
        c->removeFromParentViewController();
    for (auto& c : controllers)
        addChildViewController(c);
    show(topViewController(), previous);
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool) {
    if (!controller) return;
    ViewController* previous = topViewController();
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
    show(controller.get(), previous);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool) {
    auto& stack = childViewControllers();
    if (stack.size() < 2) return nullptr;
    auto popped = stack.back();
    popped->willMoveToParentViewController(nullptr);
    popped->removeFromParentViewController();
    show(topViewController(), popped.get());
    return popped;
}

void NavigationController::viewDidLoad() {
    show(topViewController(), nullptr);
}

void NavigationController::viewDidLayoutSubviews() {
    if (ViewController* top = topViewController(); top && top->viewIfLoaded())
        top->viewIfLoaded()->setFrame(view()->bounds());
}

} // namespace ui
