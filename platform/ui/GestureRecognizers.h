#pragma once
// The standard recognisers: tap, pan, pinch, rotation and long press. Distances are in points of
// the root view; times in seconds of the run loop's clock.

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace ui {

// Recognises when the required number of taps, each with the required number of fingers, ends
// within kMaximumTapInterval of the one before, no finger moving more than kAllowableMovement.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10;
    // Later taps must land this close to the first.
    static constexpr double kMaximumTapDistance = 45;

    bool isContinuous() const override { return false; }

protected:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    int m_tapsDone = 0;
    int m_fingersThisTap = 0;
    int m_tapGeneration = 0;
    gfx::Point m_firstTapLocation;
};

// Begins once the touches' centroid moved kHysteresis from where they went down.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    size_t minimumNumberOfTouches = 1;
    size_t maximumNumberOfTouches = 10;
    static constexpr double kHysteresis = 10;

    // Movement of the centroid since the touch-down (or since the last setTranslation), in the
    // view's coordinates.
    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second, from the last tenth of a second of movement.
    gfx::Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    void touchCountChanging(const TouchSet& remaining);
    void sample();

    gfx::Point m_start;   // root coordinates, moved when fingers join or leave
    gfx::Point m_current; // root coordinates
    std::deque<std::pair<double, gfx::Point>> m_samples;
};

// What pinch and rotation share: they follow the first two fingers from the moment both are
// down, keep a value (scale, rotation) that a handler may set for incremental use, and its rate.
class TwoFingerGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    // Value change per second.
    double velocity() const { return m_velocity; }

protected:
    // The second finger landed, or the value was set: measure from here.
    virtual void startMeasuring() = 0;
    // The value for the fingers' current places.
    virtual double measure() = 0;
    // Whether the fingers moved enough since they landed to begin.
    virtual bool pastHysteresis() const = 0;
    virtual double restingValue() const = 0;

    double value() const { return m_value; }
    void setValue(double value);
    // The vector from the first finger to the second, in root coordinates.
    gfx::Point span() const;

    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    double m_value = 0;
    double m_velocity = 0;
    double m_lastTime = 0;
    bool m_active = false;
};

// scale = distance between the fingers / distance when the second landed (times any scale set).
class PinchGestureRecognizer : public TwoFingerGestureRecognizer {
public:
    explicit PinchGestureRecognizer(Action action = {})
        : TwoFingerGestureRecognizer(std::move(action)) {
        setValue(1);
    }

    static constexpr double kHysteresis = 3; // points of change in the distance

    double scale() const { return value(); }
    // Makes the current spread count as `scale` (1 for incremental handling).
    void setScale(double scale) { setValue(scale); }

protected:
    void startMeasuring() override;
    double measure() override;
    bool pastHysteresis() const override;
    double restingValue() const override { return 1; }

private:
    double m_startDistance = 0;
    double m_distance = 0;
    double m_baseScale = 1;
};

// rotation (radians, positive clockwise on screen) of the line between the fingers since the
// second landed (plus any rotation set); it keeps counting across a half turn.
class RotationGestureRecognizer : public TwoFingerGestureRecognizer {
public:
    using TwoFingerGestureRecognizer::TwoFingerGestureRecognizer;

    static constexpr double kHysteresis = 0.035; // radians (2 degrees)

    double rotation() const { return value(); }
    void setRotation(double rotation) { setValue(rotation); }

protected:
    void startMeasuring() override;
    double measure() override;
    bool pastHysteresis() const override;
    double restingValue() const override { return 0; }

private:
    double m_lastAngle = 0;
    double m_turned = 0;
    double m_baseRotation = 0;
};

// Begins when the fingers stayed down minimumPressDuration without moving allowableMovement.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    bool m_timing = false;
};

} // namespace ui
