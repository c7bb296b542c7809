/*
 * Walks from a window's root view controller to the controller in front, following presented
 * controllers and, in getVisibleViewControllerFrom, the visible controller of navigation
 * controllers.
 */
#include "foundation/UIWindowExtension.h"

#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Window.h"

ui::ViewController* topMostController(const ui::Window& window) {
    ui::ViewController* top = window.rootViewController();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

ui::ViewController* getVisibleViewControllerFrom(ui::ViewController* controller) {
    if (!controller) return nullptr;
    // A navigation controller is tested before its presentation, so one that also presents
    // descends through its visible controller.
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(controller))
        return getVisibleViewControllerFrom(navigation->visibleViewController());
    if (ui::ViewController* presented = controller->presentedViewController())
        return getVisibleViewControllerFrom(presented);
    return controller;
}

ui::ViewController* visibleViewController(const ui::Window& window) {
    return getVisibleViewControllerFrom(window.rootViewController());
}
