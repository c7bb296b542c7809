/*
 * Turns a touch's root-view coordinates into any view's, and picks out an event's touches by the
 * view they began in.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

gfx::Point Touch::convert(gfx::Point rootPoint, const View* view) const {
    auto root = m_root.lock();
    // A null view, a root that is gone, or the root itself: the point comes back as stored.
    if (!view || !root || view == root.get()) return rootPoint;
    return view->convertPointFrom(rootPoint, root.get());
}

gfx::Point Touch::locationInView(const View* view) const {
    return convert(m_location, view);
}

gfx::Point Touch::previousLocationInView(const View* view) const {
    return convert(m_previousLocation, view);
}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (const auto& t : m_allTouches) {
        if (t->view() == view) out.push_back(t);
    }
    return out;
}

} // namespace ui
