#pragma once
// A two-column row: a small grey caption on the left, a bold black text on the right that wraps to
// as many lines as it needs, and a thin separator along the bottom edge. The row takes the height
// of the right text plus the vertical offsets and the separator.

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Label;
}

class KXContentView : public ui::View {
public:
    explicit KXContentView(const gfx::Rect& frame = {});

    std::shared_ptr<ui::Label> labelLeft;
    std::shared_ptr<ui::Label> labelRight;
    std::shared_ptr<ui::View> separator;

    // Where the right text starts (half the width when not positive).
    double offsetRightLabel() const { return m_offsetRightLabel; }
    void setOffsetRightLabel(double offset);
    // Above and below the right text.
    double offsetVertical() const { return m_offsetVertical; }
    void setOffsetVertical(double offset);

    static constexpr double kColumnGap = 5;

    void layoutSubviews() override;

private:
    double m_offsetRightLabel = 0;
    double m_offsetVertical = 0;
};
