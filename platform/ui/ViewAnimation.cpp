/*
 * Turns block animations into layer animations by keeping a stack of running blocks. animate() and
 * animateWithSpring() push a BlockContext that holds the block's duration, delay, options, curve
 * and a shared Completion, run the block and then pop it. While the block runs, views call
 * isAnimating() and record(). record() builds one Animation per changed value from the innermost
 * context and counts it in that context's Completion. Each animation's onStop counts it down, and
 * the completion block runs once the block has returned and nothing is pending.
 * performWithoutAnimation() pushes a context without a Completion, which hides any outer block,
 * and transition() builds its own cross-dissolve fades under the same Completion rules.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

namespace {

// Shared by every animation one block makes. pending counts the animations that have not stopped
// yet. closed is set once the block has returned, so an animation that stops while the block is
// still running cannot complete it early. called makes the block run at most once. allFinished
// stays false for good once any animation stops unfinished.
struct Completion {
    std::function<void(bool)> block;
    int pending = 0;
    bool allFinished = true;
    bool closed = false;
    bool called = false;

    void finishIfDone() {
        if (!closed || pending > 0 || called) return;
        called = true;
        if (block) block(allFinished);
    }
};

struct BlockContext {
    double duration = 0;
    double delay = 0;
    AnimationOptions options = AnimationOptions::None;
    TimingFunction timing = TimingFunction::easeInEaseOut();
    std::shared_ptr<Completion> completion; // empty when animations are suppressed
};

// The running blocks, innermost last. It is a function-local static, so the vector exists before
// its first use. Only the back entry decides how a change is recorded.
std::vector<BlockContext>& stack() {
    static std::vector<BlockContext> contexts;
    return contexts;
}

// Reads the two curve bits at 16 and 17 that the Curve options occupy. CurveEaseIn (1 << 16) gives
// 1 and easeIn; options with no curve bits, as with CurveEaseInOut (0 << 16), fall to
// easeInEaseOut.
TimingFunction curveFor(AnimationOptions options) {
    switch ((unsigned(options) >> 16) & 3u) {
    case 1:
        return TimingFunction::easeIn();
    case 2:
        return TimingFunction::easeOut();
    case 3:
        return TimingFunction::linear();
    default:
        return TimingFunction::easeInEaseOut();
    }
}

void run(BlockContext context, const std::function<void()>& animations) {
    // Taken before the context is moved onto the stack, so the Completion can still be closed
    // after the block is popped.
    auto completion = context.completion;
    stack().push_back(std::move(context));
    if (animations) animations();
    stack().pop_back();
    // If nothing was recorded, or every recorded animation already stopped during the block,
    // pending is 0 and no later onStop will call finishIfDone, so the posted call completes the
    // block.
    completion->closed = true;
    if (completion->pending == 0) {
        // Nothing animates: complete on the next turn, as a caller expects after returning.
        core::RunLoop::main().post([completion] { completion->finishIfDone(); });
    }
}

} // namespace

void ViewAnimation::animate(double duration, double delay, AnimationOptions options,
                            const std::function<void()>& animations, std::function<void(bool)> completion) {
    BlockContext context;
    // Negative durations and delays count as 0.
    context.duration = std::max(duration, 0.0);
    context.delay = std::max(delay, 0.0);
    context.options = options;
    context.timing = curveFor(options);
    context.completion = std::make_shared<Completion>();
    context.completion->block = std::move(completion);
    run(std::move(context), animations);
}

void ViewAnimation::animateWithSpring(double duration, double delay, double dampingRatio,
                                      double initialVelocity, AnimationOptions options,
                                      const std::function<void()>& animations,
                                      std::function<void(bool)> completion) {
    BlockContext context;
    context.duration = std::max(duration, 0.0);
    context.delay = std::max(delay, 0.0);
    context.options = options;
    // The spring curve is built for the clamped duration, so it matches the duration every
    // recorded animation gets.
    context.timing = TimingFunction::spring(dampingRatio, initialVelocity, context.duration);
    context.completion = std::make_shared<Completion>();
    context.completion->block = std::move(completion);
    run(std::move(context), animations);
}

void ViewAnimation::transition(View& view, double duration, AnimationOptions options,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    // The transition kind sits in bits 20 to 22. Anything but TransitionCrossDissolve,
    // TransitionNone included, falls back to a plain animated block with no delay.
    constexpr unsigned kTransitionMask = 7u << 20;
    if ((unsigned(options) & kTransitionMask) != unsigned(AnimationOptions::TransitionCrossDissolve)) {
        animate(duration, 0, options, animations, std::move(completion));
        return;
    }
    const LayerPtr layer = view.layer();
    // The view as it was: a picture of it laid over it, which fades out and then goes.
    LayerPtr before;
    // Only a visible layer with a superlayer gets a picture, inserted as its sibling just above
    // it. If the snapshot fails, the view only fades in.
    if (Layer* parent = layer->superlayer(); parent && !layer->isHidden()) {
        const double scale = layer->contentsScale();
        if (auto image = Renderer::snapshot(*layer, scale, LayerTree::Presentation); image.ok()) {
            before = Layer::create();
            before->setContents(*image);
            before->setContentsScale(scale);
            before->setFrame(layer->frame());
            // The model opacity is 0, so once its fade ends the picture shows nothing even before
            // it is removed. While the fade runs, the animation supplies the opacity, going from 1
            // to 0.
            before->setOpacity(0);
            parent->insertSublayerAbove(before, layer.get());
        }
    }
    // These changes land at once and record nothing, because the stack's back has no Completion.
    // Only the fades below count toward `done`.
    performWithoutAnimation(animations);

    auto done = std::make_shared<Completion>();
    done->block = std::move(completion);
    const TimingFunction timing = curveFor(options);
    // The reference captures are used only during this call, while onStop captures `done` and
    // `after` by value so they outlive it. `after` runs before the countdown, so the picture is
    // gone when the completion runs.
    auto fade = [&](Layer& target, double from, double to, std::function<void()> after) {
        auto animation = Animation::create("opacity");
        animation->fromValue = from;
        animation->toValue = to;
        animation->duration = std::max(duration, 0.0);
        animation->timingFunction = timing;
        animation->fillsBackwards = true;
        animation->blocksUserInteraction = !hasOption(options, AnimationOptions::AllowUserInteraction);
        ++done->pending;
        animation->onStop = [done, after = std::move(after)](Animation&, bool finished) {
            if (after) after();
            --done->pending;
            done->allFinished = done->allFinished && finished;
            done->finishIfDone();
        };
        animation->beginTime = core::Clock::current().now();
        // Its own key: an animation of the view's alpha running meanwhile is kept.
        target.addAnimation(animation, "transition");
    };
    // The view fades from transparent up to its current model opacity, so a view at alpha 0.5 ends
    // at 0.5, not 1.
    fade(*layer, 0, layer->opacity(), {});
    if (before) {
        // Weak, so the handler stored on the picture's own animation does not keep the picture
        // alive.
        std::weak_ptr<Layer> weak = before;
        fade(*before, 1, 0, [weak] {
            if (auto picture = weak.lock()) picture->removeFromSuperlayer();
        });
    }
    // While a fade is still pending, this only closes `done`, and the last onStop then runs the
    // block.
    done->closed = true;
    done->finishIfDone();
}

void ViewAnimation::performWithoutAnimation(const std::function<void()>& changes) {
    // An empty context has no Completion, so isAnimating() is false until it is popped, even
    // inside an outer block. Blocks nested inside `changes` push their own contexts and still
    // animate.
    stack().push_back(BlockContext{});
    if (changes) changes();
    stack().pop_back();
}

bool ViewAnimation::isAnimating() {
    return !stack().empty() && stack().back().completion != nullptr;
}

bool ViewAnimation::beginsFromCurrentState() {
    return isAnimating() && hasOption(stack().back().options, AnimationOptions::BeginFromCurrentState);
}

void ViewAnimation::record(Layer& layer, const std::string& keyPath, const AnimationValue& from,
                           const AnimationValue& to) {
    // Outside any block, or under performWithoutAnimation, the change stays immediate.
    if (!isAnimating()) return;
    const BlockContext& context = stack().back();
    auto animation = Animation::create(keyPath);
    animation->fromValue = from;
    animation->toValue = to;
    animation->duration = context.duration;
    animation->timingFunction = context.timing;
    // fillsBackwards keeps the old value on screen during the delay, while the model already holds
    // the new one.
    animation->fillsBackwards = true;
    animation->blocksUserInteraction = !hasOption(context.options, AnimationOptions::AllowUserInteraction);
    if (hasOption(context.options, AnimationOptions::Repeat))
        animation->repeatCount = Animation::kRepeatForever;
    animation->autoreverses = hasOption(context.options, AnimationOptions::Autoreverse);
    auto completion = context.completion;
    ++completion->pending;
    animation->onStop = [completion](Animation&, bool finished) {
        --completion->pending;
        completion->allFinished = completion->allFinished && finished;
        completion->finishIfDone();
    };
    // The delay moves the start on the clock: a 0.3 s delay at now = 10 begins at 10.3.
    animation->beginTime = core::Clock::current().now() + context.delay;
    // Keyed by key path, so each animatable value has its own slot on the layer; transition() uses
    // a separate key to stay out of these.
    layer.addAnimation(animation, keyPath);
}

} // namespace ui
