#pragma once
// A Slider picks a value in [minimumValue, maximumValue] with a thumb dragged along a track. The
// track left of the thumb is drawn in the minimum-track tint (the tint colour by default), the
// rest in the maximum-track tint.
//
// Dragging starts only on the thumb (or within a few points of it) and keeps the finger's offset
// from the thumb's centre. A continuous slider sends value-changed on every move that changes the
// value (the event's touch is in the Moved phase) and once more when the finger lifts (Ended);
// one that is not continuous sends it only on the lift, when the value changed. A cancelled touch
// sends nothing more. Setting the value from code sends nothing.
//
// Values are single precision, as the panels store them.

#include "platform/gfx/Image.h"
#include "platform/ui/controls/Control.h"

#include <map>
#include <optional>

namespace ui {

class ImageView;

class Slider : public Control {
public:
    // What every slider made afterwards starts with (the application sets it once at start-up).
    struct Appearance {
        gfx::ImagePtr thumbImage; // for the normal state
        std::optional<gfx::Color> minimumTrackTintColor;
        std::optional<gfx::Color> maximumTrackTintColor;
    };
    static Appearance& appearance();

    explicit Slider(const gfx::Rect& frame = {});

    float value() const { return m_value; }
    // Clamped to the range; sends nothing. Animated: the thumb slides there.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return m_minimum; }
    // The other end moves along when it would be passed; the value is clamped (silently).
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // Per state, with the fallback to the normal state's; no image draws the round white thumb.
    void setThumbImage(gfx::ImagePtr image, ControlState state = ControlState::Normal);
    gfx::ImagePtr thumbImageForState(ControlState state) const;
    gfx::ImagePtr currentThumbImage() const { return thumbImageForState(state()); }
    // Unset: the tint colour and the platform's grey.
    gfx::Color minimumTrackTintColor() const;
    void setMinimumTrackTintColor(std::optional<gfx::Color> color);
    gfx::Color maximumTrackTintColor() const;
    void setMaximumTrackTintColor(std::optional<gfx::Color> color);
    std::optional<gfx::Color> thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(std::optional<gfx::Color> color);

    virtual gfx::Rect trackRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect thumbRectForBounds(const gfx::Rect& bounds, const gfx::Rect& trackRect,
                                         float value) const;

    // No intrinsic width; the height of the thumb (at least the platform's slider height).
    gfx::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    // A drag along the track that starts on the thumb moves the thumb, not an ancestor's pan.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer, const Touch& touch) const override;
    void tintColorDidChange() override { updateLook(); }

protected:
    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch& touch, const Event* event) override;
    void stateDidChange() override { updateLook(); }

private:
    gfx::Size thumbSize() const;
    float valueForThumbCenter(double x) const;
    void updateLook();

    float m_value = 0;
    float m_minimum = 0;
    float m_maximum = 1;
    bool m_continuous = true;
    std::map<unsigned, gfx::ImagePtr> m_thumbImages;
    std::optional<gfx::Color> m_minimumTrackTint;
    std::optional<gfx::Color> m_maximumTrackTint;
    std::optional<gfx::Color> m_thumbTint;
    ViewPtr m_minimumTrack;
    ViewPtr m_maximumTrack;
    std::shared_ptr<ImageView> m_thumb;
    // While dragging: the finger's distance from the thumb's centre, and the value at the start.
    double m_grabOffset = 0;
    float m_valueAtTouchDown = 0;
};

} // namespace ui
