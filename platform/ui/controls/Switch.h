#pragma once
// A Switch is an on/off control of the platform's fixed size (look::kSwitchSize, whatever frame
// it is given): a rounded track with a round thumb that slides to the right when on. Off, the
// track is white inside an outline in the switch's own tint colour (a light grey unless set; it
// does not inherit); on, it fills with the on tint (green unless set).
//
// A tap toggles it; a drag takes the thumb along and the switch ends on the side the thumb is on
// when the finger lifts. The thumb widens while the finger is down. A change made by the user
// animates and sends value-changed once, on the lift; setOn from code sends nothing.

#include "platform/ui/controls/Control.h"

#include <optional>

namespace ui {

class Switch : public Control {
public:
    explicit Switch(const gfx::Rect& frame = {});

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);

    gfx::Color onTintColor() const;
    void setOnTintColor(std::optional<gfx::Color> color);
    gfx::Color thumbTintColor() const;
    void setThumbTintColor(std::optional<gfx::Color> color);
    // The outline colour while off: the tint colour set on the switch itself, else light grey.
    gfx::Color offTintColor() const;

    gfx::Size intrinsicContentSize() const override { return fixedSize(); }
    gfx::Size sizeThatFits(gfx::Size) const override { return fixedSize(); }
    void layoutSubviews() override;
    // A single tap of an ancestor's recogniser gives way to the control's own action.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer, const Touch&) const override {
        return isEnabled() && isSingleTap(recognizer);
    }
    void tintColorDidChange() override { updateLook(); }

protected:
    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch& touch, const Event* event) override;
    void cancelTracking(const Event* event) override;
    void stateDidChange() override { updateLook(); }

private:
    static gfx::Size fixedSize();
    // Shows the switch as on or off (the thumb's side and the colours), animated or not.
    void show(bool on, bool animated);
    void updateLook();

    bool m_on = false;
    // The side the thumb shows while the finger is down.
    bool m_shownOn = false;
    bool m_pressed = false;
    bool m_dragged = false;
    double m_touchDownX = 0;
    std::optional<gfx::Color> m_onTint;
    std::optional<gfx::Color> m_thumbTint;
    ViewPtr m_track;
    ViewPtr m_offFill;
    ViewPtr m_thumb;
};

} // namespace ui
