#pragma once
// A Gradient is a list of colour stops (location 0..1 and a colour) drawn along a line or between
// two circles by Context.

#include "platform/gfx/Color.h"

#include <vector>

namespace gfx {

struct GradientStop {
    double location = 0;
    Color color;
    bool operator==(const GradientStop&) const = default;
};

class Gradient {
public:
    Gradient() = default;
    explicit Gradient(std::vector<GradientStop> stops)
        : m_stops(std::move(stops)) {}
    // Colours spaced evenly from 0 to 1.
    static Gradient evenlySpaced(const std::vector<Color>& colors);

    const std::vector<GradientStop>& stops() const { return m_stops; }
    void addStop(double location, Color color) { m_stops.push_back({location, color}); }
    // The interpolated colour at a location (clamped to the end stops), as drawing gives it.
    Color colorAt(double location) const;

private:
    std::vector<GradientStop> m_stops;
};

// Whether a gradient paints beyond its start and end with the end colours.
enum class GradientExtend { None, BeforeStart, AfterEnd, Both };

} // namespace gfx
