/*
 * Declares the platform/ui classes without their definitions, together with std::shared_ptr
 * aliases for the ones that are passed around with shared ownership. Headers that only name these
 * types in signatures or members can include this instead of the full headers.
 */
#pragma once
// Forward declarations of platform/ui, for headers that only pass these types along.

#include <memory>

namespace ui {
// std::shared_ptr accepts an incomplete type in a declaration, so these aliases work before the
// class is defined. Any code that creates or dereferences one still needs the full header.
class Layer;
using LayerPtr = std::shared_ptr<Layer>;
class GradientLayer;
class ShapeLayer;
class View;
using ViewPtr = std::shared_ptr<View>;
class Responder;
class Touch;
using TouchPtr = std::shared_ptr<Touch>;
class Event;
class Animation;
using AnimationPtr = std::shared_ptr<Animation>;
class AnimationDelegate;
class GestureRecognizer;
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;
class TouchRouter;
class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;
class LayoutEngine;
struct ViewLayoutState;
class Renderer;

// Controls (platform/ui/controls).
class Control;
class Button;
using ButtonPtr = std::shared_ptr<Button>;
class Label;
using LabelPtr = std::shared_ptr<Label>;
class ImageView;
using ImageViewPtr = std::shared_ptr<ImageView>;
class Slider;
class Switch;
class SegmentedControl;
class ActivityIndicatorView;
class BlurEffectView;
class ProgressHUD;

// Screens and their presentation (screens/).
class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;
class NavigationController;
class PresentationController;
using PresentationControllerPtr = std::shared_ptr<PresentationController>;
class TransitionContext;
class TransitionCoordinator;
class AnimatedTransitioning;
class TransitioningDelegate;
class Transition;
class Window;
using WindowPtr = std::shared_ptr<Window>;
class Application;
class ApplicationDelegate;
class TextInputClient;
class Clipboard;
} // namespace ui
