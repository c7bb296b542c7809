#include "Views/ImageEditorView/SCBGridView.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Nearest whole number in single precision, a fraction of exactly one half rounding down; none for
// a count that is not finite or too large to be a count of lines.
std::optional<int> roundHalfDown(double value) {
    const float rounded = std::ceil(float(value) - 0.5f);
    if (!std::isfinite(rounded) || rounded > 100000.f || rounded < -100000.f) return std::nullopt;
    return int(rounded);
}

} // namespace

SCBGridView::SCBGridView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    setUserInteractionEnabled(false);
    setClipsToBounds(true);
    layer()->setShadowColor(gfx::Color::black());
    layer()->setShadowOpacity(0.3);
    layer()->setShadowOffset({0, 0});
    layer()->setShadowRadius(1.0);
    // Unclipped, so the lines' shadow shows.
    setClipsToBounds(false);
}

void SCBGridView::layoutSubviews() {
    SCBBaseView::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height, t = lineThickness;
    // Adding the lines asks for another layout pass: that one finds the grid already built.
    if (m_builtFor && m_builtFor->first == gfx::Size{w, h} && m_builtFor->second == t) return;
    m_builtFor = std::make_pair(gfx::Size{w, h}, t);
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();

    // A view not yet placed has no grid (and no division by a zero cell).
    if (!(w > 0 && h > 0)) return;
    auto addLine = [this](const gfx::Rect& frame) {
        auto line = ui::View::create(frame);
        line->setBackgroundColor(gfx::Color::white());
        addSubview(line);
    };

    const double cell = std::min(w, h) * 0.25;
    const std::optional<int> columns = roundHalfDown(w / cell);
    if (!columns || *columns < 1) return;
    const double d = (w - t * *columns) / *columns;
    for (int k = 1; k < *columns; ++k)
        addLine({k * (d + t), 0, t, h});

    const std::optional<int> rows = roundHalfDown(h / d);
    if (!rows || *rows <= 1) return;
    const double e = (h - t * *rows) / *rows;
    for (int k = 1; k < *rows; ++k)
        addLine({0, k * (e + t), w, t});
}
