/*
 * Holds the path and paint settings a ShapeLayer draws with; each setter stores through the
 * inherited assign, and drawInContext reads the fields as they stand whenever the layer is drawn.
 */
#pragma once
// A layer that draws a path in its bounds coordinates: filled, then stroked centred on the
// outline. A clear colour leaves the fill or the stroke out.

#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"

namespace ui {

class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create() { return std::make_shared<ShapeLayer>(); }

    const gfx::Path& path() const { return m_path; }
    // Taken by value and moved into place, so a caller passing a temporary path avoids a copy.
    void setPath(gfx::Path path) { assign(m_path, std::move(path)); }
    gfx::Color fillColor() const { return m_fillColor; }
    void setFillColor(const gfx::Color& color) { assign(m_fillColor, color); }
    gfx::FillRule fillRule() const { return m_fillRule; }
    void setFillRule(gfx::FillRule rule) { assign(m_fillRule, rule); }
    gfx::Color strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const gfx::Color& color) { assign(m_strokeColor, color); }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { assign(m_lineWidth, width); }
    gfx::LineCap lineCap() const { return m_lineCap; }
    void setLineCap(gfx::LineCap cap) { assign(m_lineCap, cap); }
    gfx::LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(gfx::LineJoin join) { assign(m_lineJoin, join); }

    void drawInContext(gfx::Context& context) override;

private:
    gfx::Path m_path;
    gfx::Color m_fillColor = gfx::Color::black();
    gfx::FillRule m_fillRule = gfx::FillRule::Winding;
    // Clear by default, so a new layer only fills its path, in black, until a stroke colour is
    // given.
    gfx::Color m_strokeColor = gfx::Color::clear();
    // This width only shows once the stroke colour has some alpha; a width of zero or less leaves
    // the stroke out.
    double m_lineWidth = 1;
    gfx::LineCap m_lineCap = gfx::LineCap::Butt;
    gfx::LineJoin m_lineJoin = gfx::LineJoin::Miter;
};

} // namespace ui
