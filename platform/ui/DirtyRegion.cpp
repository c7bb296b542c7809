/*
 * Keeps the list of dirty rectangles that DirtyRegion holds inside its bounds. Each added
 * rectangle is clipped to the bounds and merged with every stored one within kMergeDistance, until
 * none is near. If the count then passes kMaximumRectangles, the cheapest pair is united and
 * re-added through the same path. intersects answers whether a given rectangle needs drawing.
 */
#include "platform/ui/DirtyRegion.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Rectangles nearer than this (pixels) are drawn as one.
constexpr int kMergeDistance = 8;

// Smallest rectangle holding both: with a = {0,0,10,10} and b = {20,5,5,5}, the result is
// {0,0,25,10}.
gfx::IntRect unite(const gfx::IntRect& a, const gfx::IntRect& b) {
    int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y};
}

// Widened before multiplying, so a large width times height does not overflow int.
long long area(const gfx::IntRect& r) {
    return (long long)r.width * r.height;
}

// Gaps up to kMergeDistance count as near: a from 0 to 10 and b starting at 18 gives 18 <= 10 + 8,
// so they merge.
bool near(const gfx::IntRect& a, const gfx::IntRect& b) {
    return a.x <= b.maxX() + kMergeDistance && b.x <= a.maxX() + kMergeDistance &&
           a.y <= b.maxY() + kMergeDistance && b.y <= a.maxY() + kMergeDistance;
}

} // namespace

// Clips in doubles first, then rounds outwards: x from 1.5 to 3.2 becomes ix = 1 and width
// ceil(3.2) - 1 = 3.
void DirtyRegion::add(const gfx::Rect& rect) {
    if (rect.isNull() || !(rect.width() > 0) || !(rect.height() > 0)) return;
    double x0 = std::max(rect.minX(), double(m_bounds.x)), y0 = std::max(rect.minY(), double(m_bounds.y));
    double x1 = std::min(rect.maxX(), double(m_bounds.maxX())),
           y1 = std::min(rect.maxY(), double(m_bounds.maxY()));
    // Written as !(>) so that NaN edges are dropped as well as empty ones.
    if (!(x1 > x0) || !(y1 > y0)) return;
    int ix = int(std::floor(x0)), iy = int(std::floor(y0));
    add(gfx::IntRect{ix, iy, int(std::ceil(x1)) - ix, int(std::ceil(y1)) - iy});
}

void DirtyRegion::add(const gfx::IntRect& r) {
    gfx::IntRect rect = r.intersection(m_bounds);
    if (rect.isEmpty()) return;
    // Merge with everything it touches until nothing near is left.
    for (bool merged = true; merged;) {
        // The scan restarts after each union, because the grown rectangle may now reach ones it
        // was already checked against.
        merged = false;
        for (size_t i = 0; i < m_rects.size(); ++i) {
            if (!near(m_rects[i], rect)) continue;
            rect = unite(m_rects[i], rect);
            m_rects.erase(m_rects.begin() + long(i));
            merged = true;
            break;
        }
    }
    m_rects.push_back(rect);
    // Waste is the union's area minus both parts; the pair with the least waste is merged.
    while (m_rects.size() > kMaximumRectangles) {
        size_t bestA = 0, bestB = 1;
        long long bestWaste = -1;
        for (size_t a = 0; a < m_rects.size(); ++a) {
            for (size_t b = a + 1; b < m_rects.size(); ++b) {
                long long waste = area(unite(m_rects[a], m_rects[b])) - area(m_rects[a]) - area(m_rects[b]);
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        gfx::IntRect both = unite(m_rects[bestA], m_rects[bestB]);
        // bestB is always above bestA, so erasing it first keeps bestA's index valid.
        m_rects.erase(m_rects.begin() + long(bestB));
        m_rects.erase(m_rects.begin() + long(bestA));
        // Re-added through add, so the union also merges with anything it now lies near.
        add(both);
    }
}

// Comparisons are strict, so a rectangle that only shares an edge does not intersect.
bool DirtyRegion::intersects(const gfx::Rect& rect) const {
    if (rect.isNull() || rect.isEmpty()) return false;
    return std::any_of(m_rects.begin(), m_rects.end(), [&](const gfx::IntRect& r) {
        return rect.minX() < r.maxX() && rect.maxX() > r.x && rect.minY() < r.maxY() && rect.maxY() > r.y;
    });
}

} // namespace ui
