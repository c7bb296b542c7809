/*
 * Answers an animator's questions from the fields a Transition fills in, and reports the end of
 * the move through the stored callback, once.
 */
#include "platform/ui/screens/TransitionContext.h"

#include "platform/ui/View.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

View* TransitionContext::viewForKey(TransitionKey key) const {
    ViewController* controller = viewControllerForKey(key);
    return controller ? controller->view().get() : nullptr;
}

// Controllers are matched by pointer against the from and to controllers; any other controller
// gets a default rect.
gfx::Rect TransitionContext::initialFrameForViewController(const ViewController* controller) const {
    if (controller == m_from) return m_fromInitial;
    if (controller == m_to) return m_toInitial;
    return {};
}

gfx::Rect TransitionContext::finalFrameForViewController(const ViewController* controller) const {
    if (controller == m_from) return m_fromFinal;
    if (controller == m_to) return m_toFinal;
    return {};
}

void TransitionContext::completeTransition(bool didComplete) {
    // The flag is set before the callback runs, so a completeTransition call made from inside the
    // callback, or any later one, is dropped.
    if (m_completed) return;
    m_completed = true;
    if (m_onComplete) m_onComplete(didComplete);
}

} // namespace ui
