#pragma once
// The part of a frame to draw again: a few device-pixel rectangles inside the frame. Rectangles
// that overlap or lie close are merged, and past kMaximumRectangles the two whose union wastes
// least are merged, so the list stays short for the window host to copy.

#include "platform/gfx/Geometry.h"

#include <vector>

namespace ui {

class DirtyRegion {
public:
    static constexpr size_t kMaximumRectangles = 8;

    explicit DirtyRegion(gfx::IntRect bounds = {})
        : m_bounds(bounds) {}

    // Adds the pixels `rect` (device pixels, fractions rounded outwards) touches.
    void add(const gfx::Rect& rect);
    void add(const gfx::IntRect& rect);
    void addAll() { add(m_bounds); }
    void clear() { m_rects.clear(); }

    bool isEmpty() const { return m_rects.empty(); }
    const std::vector<gfx::IntRect>& rects() const { return m_rects; }
    bool intersects(const gfx::Rect& rect) const;
    const gfx::IntRect& bounds() const { return m_bounds; }

private:
    gfx::IntRect m_bounds;
    std::vector<gfx::IntRect> m_rects;
};

} // namespace ui
