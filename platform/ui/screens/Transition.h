#pragma once
// One presentation or dismissal in motion: it links the controllers, makes (or takes down) the
// container, sends the appearance messages in the platform's order, runs the presentation
// controller's hooks, the animator and the coordinator, and ends with the caller's completion.
// ViewController's present and dismiss calls are its only users.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/screens/TransitionContext.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Transition : public std::enable_shared_from_this<Transition> {
public:
    // `presenter` is the presentation context of `source`.
    static bool present(ViewController& presenter, ViewController* source, const ViewControllerPtr& presented,
                        bool animated, std::function<void()> completion);
    // Dismisses what `presenter` presents and the chain above it.
    static void dismiss(ViewController& presenter, bool animated, std::function<void()> completion);

    TransitionCoordinator* coordinator() const { return m_coordinator.get(); }

private:
    void start();
    void finish();

    bool m_presenting = true;
    std::shared_ptr<Window> m_window;
    ViewControllerPtr m_presenter;
    // The presented controller; for a dismissal, the chain from it to the top.
    std::vector<ViewControllerPtr> m_chain;
    std::shared_ptr<AnimatedTransitioning> m_animator;
    std::shared_ptr<TransitionCoordinator> m_coordinator;
    TransitionContext m_context;
    bool m_presenterReappears = false;
    std::function<void()> m_completion;
};

} // namespace ui
