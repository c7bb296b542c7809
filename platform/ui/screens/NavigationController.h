#pragma once
// A minimal navigation container: a stack of screens of which the top one fills the container's
// view. It exists so that code looking for the visible screen can see through it; pushes and pops
// do not animate.

#include "platform/ui/screens/ViewController.h"

#include <vector>

namespace ui {

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(const ViewControllerPtr& root);

    const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<ViewControllerPtr>& controllers);
    ViewController* topViewController() const;
    // The top screen, or what it presents modally.
    ViewController* visibleViewController() const;

    void pushViewController(const ViewControllerPtr& controller, bool animated);
    // The popped screen, or null when only the root is left.
    ViewControllerPtr popViewControllerAnimated(bool animated);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void show(ViewController* top, ViewController* previous);
};

} // namespace ui
