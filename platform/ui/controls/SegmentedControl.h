#pragma once
// A SegmentedControl is a row of equal segments with titles, at most one of them selected. It is
// drawn in its tint colour: a rounded outline with dividers, the selected segment filled and its
// title in white, the others' titles in the tint; a pressed segment is lightly filled.
//
// A touch selects the segment it lifts on (inside the control); a change of the selection sends
// value-changed. Setting the selection from code sends nothing.

#include "platform/text/Font.h"
#include "platform/ui/controls/Control.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items = {}, const gfx::Rect& frame = {});

    int numberOfSegments() const { return int(m_titles.size()); }
    // Out-of-range indices are ignored (or give an empty title).
    std::string titleForSegment(int index) const;
    void setTitle(std::string title, int index);
    // `index` is clamped to 0..count; the selection stays on the segment it was on.
    void insertSegment(std::string title, int index);
    void removeSegment(int index);
    void removeAllSegments();

    int selectedSegmentIndex() const { return m_selected; }
    // kNoSegment or an index in range; anything else is ignored.
    void setSelectedSegmentIndex(int index);

    // The title font (system 13 unless set) and colour (white when selected, the tint otherwise,
    // unless set) per state; the normal state's stand in for the others.
    void setTitleTextAttributes(txt::FontPtr font, std::optional<gfx::Color> color,
                                ControlState state = ControlState::Normal);
    txt::FontPtr titleFont(ControlState state) const;
    gfx::Color titleColor(ControlState state) const;

    // The segment under a point in bounds coordinates (kNoSegment outside).
    int segmentAtPoint(gfx::Point point) const;
    // Segments of the widest title's width plus padding, at the platform's height.
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    // A single tap of an ancestor's recogniser gives way to the control's own action.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer, const Touch&) const override {
        return isEnabled() && isSingleTap(recognizer);
    }
    void tintColorDidChange() override { setNeedsDisplay(); }

protected:
    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch& touch, const Event* event) override;
    void cancelTracking(const Event* event) override;
    void stateDidChange() override { setNeedsDisplay(); }

private:
    void segmentsDidChange();
    void setPressed(int index);

    struct TitleStyle {
        txt::FontPtr font;
        std::optional<gfx::Color> color;
    };
    std::vector<std::string> m_titles;
    std::map<unsigned, TitleStyle> m_titleStyles;
    int m_selected = kNoSegment;
    int m_pressed = kNoSegment;
};

} // namespace ui
