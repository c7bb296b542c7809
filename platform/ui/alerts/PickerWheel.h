#pragma once
// A picker wheel of text rows: the row in the middle band is the selected one. Dragging turns the
// wheel and it settles on a row; a tap on a row turns to it; the mouse wheel steps through rows.
// Rows fade with their distance from the middle.

#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/scroll/ScrollViewDelegate.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Label;

class PickerWheel : public ScrollView, public ScrollViewDelegate {
public:
    static constexpr double kRowHeight = 32;
    static constexpr double kFontSize = 21;
    static constexpr double kHeight = 216;

    explicit PickerWheel(const gfx::Rect& frame = {});
    static std::shared_ptr<PickerWheel> create(const gfx::Rect& frame = {});

    void setRows(std::vector<std::string> rows);
    const std::vector<std::string>& rows() const { return m_rows; }
    // -1 without rows.
    int selectedRow() const;
    // Clamped to the rows.
    void selectRow(int row, bool animated);

    // Called when the wheel comes to rest on another row than before.
    std::function<void(int row)> onSelectionChanged;

    void layoutSubviews() override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewWillEndDragging(ScrollView&, gfx::Point velocity, gfx::Point& target) override;
    void scrollViewDidEndDecelerating(ScrollView&) override { settled(); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { settled(); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        if (!decelerate) settled();
    }

private:
    double offsetForRow(int row) const;
    int rowForOffset(double y) const;
    void settled();
    // Turns with an animation to the row.
    void turnTo(int row);
    void fadeRows();

    std::vector<std::string> m_rows;
    std::vector<std::shared_ptr<Label>> m_labels;
    ViewPtr m_bandTop;
    ViewPtr m_bandBottom;
    int m_settledRow = -1;
    bool m_snapping = false;
    bool m_turning = false; // an animated turn of ours runs
    bool m_delegateSet = false;
};

} // namespace ui
