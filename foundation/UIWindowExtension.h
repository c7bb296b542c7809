#pragma once
// The walk from a window to the screen on top: the controller the root presents, and what that
// presents, up to the last.

namespace ui {
class ViewController;
class Window;
} // namespace ui

// The root controller, or the last controller of the chain it presents; null without a root.
ui::ViewController* topMostController(const ui::Window& window);
// For a navigation controller the result for its visible controller; for a controller that
// presents one, the result for the presented controller; else the controller itself (null for
// null).
ui::ViewController* getVisibleViewControllerFrom(ui::ViewController* controller);
ui::ViewController* visibleViewController(const ui::Window& window);
