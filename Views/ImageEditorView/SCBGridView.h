#pragma once
// SCBGridView is the white guide grid the canvas shows while an element is touched: columns a
// quarter of the shorter side wide (rounded to a whole count across the width) and rows as close
// to square as whole counts allow. The lines are plain white views with a faint shadow, rebuilt on
// every layout. It takes no touches.

#include "foundation/SCBBaseView.h"

#include <optional>
#include <utility>

class SCBGridView : public SCBBaseView {
public:
    explicit SCBGridView(const gfx::Rect& frame = {});

    double lineThickness = 1.0;

    void layoutSubviews() override;

private:
    // The size and thickness the lines were last built for.
    std::optional<std::pair<gfx::Size, double>> m_builtFor;
};
