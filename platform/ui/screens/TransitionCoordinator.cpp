/*
 * Queues alongside animations until start() runs them, and runs them at once after that. finish()
 * runs start() first if it has not run, then each queued completion once.
 */
#include "platform/ui/screens/TransitionCoordinator.h"

#include "platform/ui/View.h"

namespace ui {

bool TransitionCoordinator::animateAlongsideTransition(Block animation, Block completion) {
    if (m_finished) return false;
    // The completion is queued even without an animation, so a caller can ask only to hear the
    // end.
    if (completion) m_completions.push_back(std::move(completion));
    if (!animation) return true;
    // After start() the queue is never read again, so a late block runs at once.
    if (m_started) {
        runAnimation(animation);
    } else {
        m_animations.push_back(std::move(animation));
    }
    return true;
}

void TransitionCoordinator::runAnimation(const Block& animation) {
    // A zero duration runs the block plainly even when the transition is animated.
    if (m_animated && m_duration > 0) {
        View::animate(m_duration, 0, AnimationOptions::None, [&] { animation(*this); });
    } else {
        animation(*this);
    }
}

void TransitionCoordinator::start() {
    if (m_started) return;
    m_started = true;
    // The queue is moved out before the loop, so a block that adds another alongside animation
    // gets it run at once (m_started is already true) instead of pushed into the list being
    // walked.
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (auto& animation : animations)
        runAnimation(animation);
}

void TransitionCoordinator::finish() {
    if (m_finished) return;
    start();
    m_finished = true;
    // m_finished is set first, so a completion asking for more alongside work gets false.
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion(*this);
}

} // namespace ui
