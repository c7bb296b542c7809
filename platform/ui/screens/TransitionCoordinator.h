#pragma once
// A TransitionCoordinator lets code outside the animator move along with a transition: blocks
// given to animateAlongsideTransition run inside an animation block of the transition's duration
// (or plainly, at once, when the transition does not animate) as the transition starts, or at once
// when it has started already, and their completions run once the transition has ended.
//
// Presentations and dismissals have one while they run (a non-animated one has none, as on the
// phone platform); a window size change hands one to viewWillTransitionToSize.

#include "platform/ui/Forward.h"
#include "platform/ui/screens/TransitionContext.h"

#include <functional>
#include <vector>

namespace ui {

class TransitionCoordinator {
public:
    using Block = std::function<void(TransitionCoordinator&)>;

    TransitionCoordinator(bool animated, double duration, View* container)
        : m_animated(animated)
        , m_duration(duration)
        , m_container(container) {}

    bool isAnimated() const { return m_animated; }
    double transitionDuration() const { return m_duration; }
    View* containerView() const { return m_container; }
    bool isCancelled() const { return false; }
    // Of the presentation or dismissal; null for a size change.
    ViewController* viewControllerForKey(TransitionKey key) const {
        return key == TransitionKey::From ? m_from : m_to;
    }

    // False (and nothing runs) once the transition has ended.
    bool animateAlongsideTransition(Block animation, Block completion = {});

    // Run by the transition.
    void start();
    void finish();

private:
    friend class Transition;
    void runAnimation(const Block& animation);

    bool m_animated;
    double m_duration;
    View* m_container;
    ViewController* m_from = nullptr;
    ViewController* m_to = nullptr;
    bool m_started = false;
    bool m_finished = false;
    std::vector<Block> m_animations;
    std::vector<Block> m_completions;
};

} // namespace ui
