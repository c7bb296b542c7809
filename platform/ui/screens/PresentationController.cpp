/*
 * Holds both controllers of a presentation weakly, so the presentation keeps neither of them
 * alive. It takes its style from the presented controller when made, or FullScreen when there is
 * none. By default the presented view fills the container, and the two style tests decide whether
 * the container covers the window and whether the presenter's view leaves it.
 */
#include "platform/ui/screens/PresentationController.h"

#include "platform/ui/View.h"

namespace ui {

PresentationController::PresentationController(const ViewControllerPtr& presented, ViewController* presenting)
    : m_presented(presented)
    , m_presenting(presenting ? presenting->weak_from_this() : std::weak_ptr<ViewController>())
    , m_style(presented ? presented->modalPresentationStyle : ModalPresentationStyle::FullScreen) {}

View* PresentationController::presentedView() const {
    auto presented = m_presented.lock();
    return presented ? presented->viewIfLoaded() : nullptr;
}

gfx::Rect PresentationController::frameOfPresentedViewInContainerView() {
    return m_container ? m_container->bounds() : gfx::Rect{};
}

gfx::Size PresentationController::sizeForChildContentContainer(ViewController*, gfx::Size parentSize) {
    return parentSize;
}

bool PresentationController::shouldPresentInFullscreen() const {
    return m_style != ModalPresentationStyle::CurrentContext &&
           m_style != ModalPresentationStyle::OverCurrentContext;
}

bool PresentationController::shouldRemovePresentersView() const {
    return m_style == ModalPresentationStyle::FullScreen || m_style == ModalPresentationStyle::CurrentContext;
}

} // namespace ui
