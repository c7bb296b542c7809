#pragma once
// What an animator is told about one presentation or dismissal: the container view the move
// happens in, the controller (and view) it goes from and the one it goes to, the frames they start
// and end with, and whether it animates. The animator ends the move with completeTransition();
// only the first call counts.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <functional>

namespace ui {

enum class TransitionKey { From, To };

class TransitionContext {
public:
    View* containerView() const { return m_container; }
    ViewController* viewControllerForKey(TransitionKey key) const {
        return key == TransitionKey::From ? m_from : m_to;
    }
    // The controller's view (never null while the transition runs).
    View* viewForKey(TransitionKey key) const;
    gfx::Rect initialFrameForViewController(const ViewController* controller) const;
    gfx::Rect finalFrameForViewController(const ViewController* controller) const;
    bool isAnimated() const { return m_animated; }
    bool transitionWasCancelled() const { return false; }
    bool isPresenting() const { return m_presenting; }

    void completeTransition(bool didComplete);
    bool isComplete() const { return m_completed; }

private:
    friend class Transition;
    View* m_container = nullptr;
    ViewController* m_from = nullptr;
    ViewController* m_to = nullptr;
    gfx::Rect m_fromInitial, m_fromFinal, m_toInitial, m_toFinal;
    bool m_animated = false;
    bool m_presenting = true;
    bool m_completed = false;
    std::function<void(bool)> m_onComplete;
};

} // namespace ui
