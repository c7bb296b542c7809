#pragma once
// Block animations of views: changes made to views' animatable values (frame, bounds, centre,
// transform, alpha, background colour; so also whatever a layout pass run inside the block
// changes) become layer animations from the old value to the new one with the block's duration,
// delay, curve or spring. The completion runs once, when every animation the block made has
// stopped, with `finished` false when any was removed or replaced before its end; a block that
// changes nothing completes on the next turn of the run loop.

#include "platform/ui/AnimationValue.h"
#include "platform/ui/Forward.h"

#include <functional>
#include <string>

namespace ui {

enum class AnimationOptions : unsigned {
    None = 0,
    // Hit testing reaches the animating views (by default they are passed by while they move).
    AllowUserInteraction = 1u << 1,
    // Start from the values on screen when an earlier animation of the same value still runs.
    BeginFromCurrentState = 1u << 2,
    Repeat = 1u << 3,
    Autoreverse = 1u << 4,
    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    // Transitions of transition() (one at a time).
    TransitionNone = 0u << 20,
    TransitionCrossDissolve = 5u << 20,
};

constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return AnimationOptions(unsigned(a) | unsigned(b));
}
constexpr bool hasOption(AnimationOptions set, AnimationOptions option) {
    return (unsigned(set) & unsigned(option)) == unsigned(option) && unsigned(option) != 0;
}

class ViewAnimation {
public:
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion);
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                  AnimationOptions options, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion);
    // Makes the changes of `animations` to `view` (and what it shows) at once and shows them with
    // the transition in `options`: with TransitionCrossDissolve the view as it was fades out over
    // `duration` while the view as it is now fades in; the views' values themselves do not animate.
    // Without a transition the changes animate as in animate(). The completion runs as there.
    static void transition(View& view, double duration, AnimationOptions options,
                           const std::function<void()>& animations,
                           std::function<void(bool finished)> completion);
    // Runs `changes` without animating them, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    // Whether a block is being run now (views ask before recording).
    static bool isAnimating();
    // Adds the animation of one layer value for the innermost running block.
    static void record(Layer& layer, const std::string& keyPath, const AnimationValue& from,
                       const AnimationValue& to);
    // Whether the innermost block starts from the values on screen.
    static bool beginsFromCurrentState();
};

} // namespace ui
