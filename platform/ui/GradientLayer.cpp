/*
 * Draws the layer's gradient and then the base Layer drawing on top. It builds the stops, maps the
 * unit start and end points into the bounds, clips to the bounds and fills.
 */
#include "platform/ui/GradientLayer.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Gradient.h"

namespace ui {

void GradientLayer::drawInContext(gfx::Context& context) {
    if (!m_colors.empty()) {
        gfx::Gradient gradient;
        // Locations are used only when there is one per colour. Otherwise three colours fall at 0,
        // 0.5 and 1, and a single colour falls at 0.
        bool placed = m_locations.size() == m_colors.size();
        for (size_t i = 0; i < m_colors.size(); ++i) {
            double location = placed ? m_locations[i]
                                     : (m_colors.size() == 1 ? 0.0 : double(i) / double(m_colors.size() - 1));
            gradient.addStop(location, m_colors[i]);
        }
        const gfx::Rect& b = bounds();
        // Unit point to bounds: (0.5,1) in a 200x100 bounds at the origin is (100,100).
        auto at = [&](gfx::Point u) { return gfx::Point{b.x() + u.x * b.width(), b.y() + u.y * b.height()}; };
        // save and restore keep the clip from reaching the base drawing.
        context.save();
        context.clipToRect(b);
        gfx::Point start = at(m_startPoint), end = at(m_endPoint);
        if (start == end) {
            // No direction: the last colour covers the bounds, as the far side of the gradient would.
            context.setFillColor(m_colors.back());
            context.fillRect(b);
        } else {
            context.drawLinearGradient(gradient, start, end);
        }
        context.restore();
    }
    Layer::drawInContext(context);
}

} // namespace ui
