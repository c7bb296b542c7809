#pragma once
// An Animation moves one property of a layer (its key path) from one value to another over a
// time on the run loop's clock. While it runs, the layer's presentation shows the animated value
// and its model keeps the value it was given; when it ends it is removed (unless told to stay)
// and its delegate and stop handler are told whether it finished or was removed early.
//
// Key paths: "bounds", "bounds.size", "position", "anchorPoint", "zPosition", "transform",
// "transform.scale", "transform.scale.x", "transform.scale.y", "transform.rotation" (also
// "transform.rotation.z"), "transform.translation.x", "transform.translation.y", "opacity",
// "backgroundColor", "cornerRadius", "borderWidth", "borderColor", "shadowColor",
// "shadowOpacity", "shadowRadius", "shadowOffset".

#include "platform/core/RunLoop.h"
#include "platform/ui/AnimationValue.h"
#include "platform/ui/Forward.h"
#include "platform/ui/TimingFunction.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation&) {}
    virtual void animationDidStop(Animation&, bool /*finished*/) {}
};

class Animation {
public:
    explicit Animation(std::string keyPath = {})
        : keyPath(std::move(keyPath)) {}
    static AnimationPtr create(std::string keyPath) {
        return std::make_shared<Animation>(std::move(keyPath));
    }

    std::string keyPath;
    // A missing end takes the layer's model value of the key path at the time it is sampled.
    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
    double duration = 0.25;
    // Clock seconds (core::Clock::current().now()); 0 means "when added to a layer".
    double beginTime = 0;
    TimingFunction timingFunction = TimingFunction::linear();
    // Each repetition runs forward and then back.
    bool autoreverses = false;
    // Number of repetitions, fractions allowed; 0 means once; infinity repeats until removed.
    double repeatCount = 0;
    // Kept after finishing (showing its end value) when false, until removed.
    bool removedOnCompletion = true;
    // Shows the start value before beginTime (delayed view animations).
    bool fillsBackwards = false;
    // Hit testing passes by a view while an animation with this flag runs on its layer.
    bool blocksUserInteraction = false;

    std::weak_ptr<AnimationDelegate> delegate;
    // Runs after the delegate; used by view animations for their completion.
    std::function<void(Animation&, bool finished)> onStop;

    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    // Duration including repetitions and reversals.
    double activeDuration() const;
    double endTime() const { return beginTime + activeDuration(); }
    // Progress of the value (after the timing function) at clock time `now`; empty when the
    // animation has no effect then (before its start without fillsBackwards, after its end when
    // removed on completion).
    std::optional<double> progressAt(double now) const;
    // The value at `now`, given the layer's model value for the missing ends.
    std::optional<AnimationValue> valueAt(double now, const AnimationValue& modelValue) const;

    bool hasStarted() const { return m_started; }
    bool hasStopped() const { return m_stopped; }

private:
    friend class Layer;
    friend class Animator;
    bool m_started = false;
    bool m_stopped = false;
};

// Keeps the clock timer that tells animations they started and ended. One per process, used on
// the main thread only.
//
// It knows the layers that hold animations. A layer joins when an animation is added to it and
// leaves when it is destroyed or, at a timer sweep, has none left; both are constant time, so
// building and dropping many animated layers between two timer fires costs nothing per layer
// already known.
class Animator {
public:
    static Animator& shared();

    // Whether any layer has an animation still to run (the window keeps drawing frames).
    bool hasRunningAnimations();
    // Runs the start and stop notifications that are due now (the timer calls it too).
    void update();

private:
    friend class Layer;
    void track(Layer& layer);
    void untrack(Layer& layer);
    void reschedule();
    // Makes the timer fire no later than `time`.
    void fireBy(double time);
    void compact();
    // The earliest start still to announce or end still to reach among the layer's animations,
    // if sooner than `next`.
    static double nextEventOf(const Layer& layer, double next);

    // In the order the layers joined; empty places are left by destroyed layers until compacted.
    std::vector<Layer*> m_layers;
    size_t m_vacant = 0;
    core::TimerPtr m_timer;
    double m_timerFireTime = 0;
    bool m_updating = false;
};

} // namespace ui
