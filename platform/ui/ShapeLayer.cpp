/*
 * Paints the stored path, fill first and stroke second, then hands the context on to the base
 * layer's drawing.
 */
#include "platform/ui/ShapeLayer.h"

namespace ui {

void ShapeLayer::drawInContext(gfx::Context& context) {
    if (!m_path.isEmpty()) {
        context.save();
        if (m_fillColor.alpha > 0) {
            context.setFillColor(m_fillColor);
            context.beginPath();
            context.addPath(m_path);
            context.fillPath(m_fillRule);
        }
        // A width of zero or less skips the stroke; the save above keeps these colour and line
        // settings from reaching Layer::drawInContext.
        if (m_strokeColor.alpha > 0 && m_lineWidth > 0) {
            context.setStrokeColor(m_strokeColor);
            context.setLineWidth(m_lineWidth);
            context.setLineCap(m_lineCap);
            context.setLineJoin(m_lineJoin);
            context.beginPath();
            context.addPath(m_path);
            context.strokePath();
        }
        context.restore();
    }
    Layer::drawInContext(context);
}

} // namespace ui
