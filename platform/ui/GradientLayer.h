#pragma once
// A layer that fills its bounds with an axial gradient. Start and end points are in unit
// coordinates of the bounds (0,0 top left, 1,1 bottom right); colours beyond the ends extend.
// Locations, when given for every colour, place the stops; otherwise they are spread evenly.

#include "platform/gfx/Color.h"
#include "platform/ui/Layer.h"

#include <vector>

namespace ui {

class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> create() { return std::make_shared<GradientLayer>(); }

    const std::vector<gfx::Color>& colors() const { return m_colors; }
    void setColors(std::vector<gfx::Color> colors) { assign(m_colors, std::move(colors)); }
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(std::vector<double> locations) { assign(m_locations, std::move(locations)); }
    gfx::Point startPoint() const { return m_startPoint; }
    void setStartPoint(gfx::Point p) { assign(m_startPoint, p); }
    gfx::Point endPoint() const { return m_endPoint; }
    void setEndPoint(gfx::Point p) { assign(m_endPoint, p); }

    void drawInContext(gfx::Context& context) override;

private:
    std::vector<gfx::Color> m_colors;
    std::vector<double> m_locations;
    gfx::Point m_startPoint{0.5, 0};
    gfx::Point m_endPoint{0.5, 1};
};

} // namespace ui
