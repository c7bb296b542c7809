/*
 * Implements the tap, pan, two-finger (pinch and rotation) and long-press recognizers as overrides
 * of the base touch callbacks. Each one moves its state through Possible, Began, Changed, Ended
 * and Failed based on touches() and its own counters. Timed decisions, the tap interval and the
 * press duration, go through scheduleAfter callbacks that check a generation counter or flag
 * first, so a callback that outlives its gesture does nothing. Pan and the two-finger recognizers
 * keep samples or a running value that handlers read back, and reset() returns each recognizer to
 * its starting counters.
 */
#include "platform/ui/GestureRecognizers.h"

#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

using S = GestureRecognizerState;

namespace {

// True while a continuous gesture is underway, so moves report Changed and lifts report Ended
// rather than Failed.
bool recognizing(S s) {
    return s == S::Began || s == S::Changed;
}

// The touches of `all` that are not in `gone`, compared with == and kept in order.
TouchSet without(const TouchSet& all, const TouchSet& gone) {
    TouchSet out;
    for (const auto& t : all) {
        if (std::find(gone.begin(), gone.end(), t) == gone.end()) out.push_back(t);
    }
    return out;
}

// Strictly beyond: a finger exactly `distance` from where it went down has not moved too far.
bool movedBeyond(const TouchSet& touches, double distance) {
    return std::any_of(touches.begin(), touches.end(), [&](const TouchPtr& t) {
        return t->locationInRoot().distanceTo(t->downLocationInRoot()) > distance;
    });
}

} // namespace

// Tap.

void TapGestureRecognizer::touchesBegan(const TouchSet& began, const Event&) {
    ++m_tapGeneration; // the wait for this tap is over
    gfx::Point where = centroid(began);
    // The first finger of the first tap fixes the reference point. Every later touch-down, whether
    // another finger of this tap or a later tap, must land within kMaximumTapDistance of it.
    if (m_tapsDone == 0 && m_fingersThisTap == 0)
        m_firstTapLocation = where;
    else if (where.distanceTo(m_firstTapLocation) > kMaximumTapDistance) {
        setState(S::Failed);
        return;
    }
    // The most fingers down at once during this tap, so a two-finger tap whose fingers lift one at
    // a time still counts as two.
    m_fingersThisTap = std::max(m_fingersThisTap, int(touches().size()));
    if (int(touches().size()) > numberOfTouchesRequired) setState(S::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& moved, const Event&) {
    if (movedBeyond(moved, kAllowableMovement)) setState(S::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    // touches() still holds the ending touches here, so an empty remainder means this event lifts
    // the last finger.
    if (!without(touches(), ended).empty()) return; // the tap ends when the last finger lifts
    // Example: with numberOfTouchesRequired 2 and only one finger used, m_fingersThisTap is 1 and
    // the tap fails at the lift.
    if (m_fingersThisTap != numberOfTouchesRequired) {
        setState(S::Failed);
        return;
    }
    ++m_tapsDone;
    m_fingersThisTap = 0;
    if (m_tapsDone >= numberOfTapsRequired) {
        setState(S::Ended);
        return;
    }
    // The next touch-down or a reset raises m_tapGeneration and turns this callback into a no-op.
    // If no finger comes down within kMaximumTapInterval, the sequence fails.
    int generation = ++m_tapGeneration;
    scheduleAfter(kMaximumTapInterval, [this, generation] {
        if (generation == m_tapGeneration && state() == S::Possible) setState(S::Failed);
    });
}

void TapGestureRecognizer::reset() {
    m_tapsDone = 0;
    m_fingersThisTap = 0;
    // Turns any interval timer still pending into a no-op.
    ++m_tapGeneration;
}

// Pan.

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    // Converting both ends before subtracting cancels the view's offset and leaves only the
    // movement.
    return rootToView(m_current, view) - rootToView(m_start, view);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    // Moves the start so that current minus start equals `translation` in the view. The samples
    // restart with one entry, so velocity reads zero until the next move.
    m_start = viewToRoot(rootToView(m_current, view) - translation, view);
    m_samples.clear();
    sample();
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
    if (m_samples.size() < 2) return {};
    const auto& [t0, p0] = m_samples.front();
    const auto& [t1, p1] = m_samples.back();
    if (!(t1 > t0)) return {};
    // Root points per second from the oldest kept sample to the newest. The vector is converted as
    // the difference of two converted points so that it follows the view's mapping near m_current.
    gfx::Point v = (p1 - p0) / (t1 - t0);
    return rootToView(m_current, view) - rootToView(m_current - v, view);
}

void PanGestureRecognizer::sample() {
    double t = now();
    m_samples.emplace_back(t, m_current);
    // Keeps at least two samples. Example: samples at 0.00, 0.05 and 0.12 with t = 0.12 drop the
    // 0.00 one and keep the other two.
    while (m_samples.size() > 2 && t - m_samples.front().first > 0.1)
        m_samples.pop_front();
}

void PanGestureRecognizer::touchCountChanging(const TouchSet& remaining) {
    // A finger joining or leaving moves the centroid; the translation must not jump.
    gfx::Point c = centroid(remaining);
    // Example: the centroid jumps by (20,0) when a finger joins; the start and every sample shift
    // by (20,0), so translation and velocity stay the same.
    m_start += c - m_current;
    for (auto& s : m_samples)
        s.second += c - m_current;
    m_current = c;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& began, const Event&) {
    // The first fingers of a fresh gesture: nothing is recognised yet and there are no samples.
    // Any later touch-down is a finger joining, and the offsets are rebased.
    if (touches().size() == began.size() && state() == S::Possible && m_samples.empty()) {
        m_start = m_current = centroid(touches());
    } else {
        touchCountChanging(touches());
    }
    sample();
    // Too many fingers fail only a pan that has not begun.
    if (touches().size() > maximumNumberOfTouches && state() == S::Possible) setState(S::Failed);
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    m_current = centroid(touches());
    sample();
    if (state() == S::Possible) {
        // Example: with the centroid at (6,8) from the start the distance is 10, which meets
        // kHysteresis.
        if (touches().size() >= minimumNumberOfTouches && m_current.distanceTo(m_start) >= kHysteresis)
            setState(S::Began);
    } else if (recognizing(state())) {
        setState(S::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    TouchSet remaining = without(touches(), ended);
    if (remaining.empty()) {
        // The lift counts as a sample: fingers that rested before lifting have no speed left.
        m_current = centroid(touches());
        sample();
        // A pan that never passed the hysteresis fails on the last lift.
        setState(recognizing(state()) ? S::Ended : S::Failed);
        return;
    }
    touchCountChanging(remaining);
}

void PanGestureRecognizer::reset() {
    m_samples.clear();
    m_start = m_current = {};
}

// Two fingers.

gfx::Point TwoFingerGestureRecognizer::span() const {
    // Only the first two entries of touches() are used; with fewer than two the span is zero.
    if (touches().size() < 2) return {};
    return touches()[1]->locationInRoot() - touches()[0]->locationInRoot();
}

void TwoFingerGestureRecognizer::setValue(double value) {
    m_value = value;
    m_velocity = 0;
    // While fingers are down, measuring restarts from their current places, so the next move
    // continues from the new value.
    if (m_active) startMeasuring();
}

void TwoFingerGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    // Activates when the second finger joins; a third finger does not restart measuring.
    if (touches().size() == 2 && !m_active) {
        m_active = true;
        m_lastTime = now();
        startMeasuring();
    }
}

void TwoFingerGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (!m_active) return;
    double value = measure();
    double t = now();
    // With no elapsed time the velocity is zero, so nothing is divided by zero.
    m_velocity = t > m_lastTime ? (value - m_value) / (t - m_lastTime) : 0;
    m_value = value;
    m_lastTime = t;
    if (state() == S::Possible) {
        if (pastHysteresis()) setState(S::Began);
    } else if (recognizing(state())) {
        setState(S::Changed);
    }
}

void TwoFingerGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    TouchSet remaining = without(touches(), ended);
    if (remaining.size() >= 2) return;
    m_active = false;
    // Dropping below two fingers ends a recognised gesture. An unrecognised one fails only once
    // every finger is up.
    if (recognizing(state()))
        setState(S::Ended);
    else if (remaining.empty())
        setState(S::Failed);
}

void TwoFingerGestureRecognizer::reset() {
    m_active = false;
    m_value = restingValue();
    m_velocity = 0;
}

// Pinch.

void PinchGestureRecognizer::startMeasuring() {
    // The base carries any scale set or left from before, and the fingers' ratio multiplies it.
    m_startDistance = m_distance = span().length();
    m_baseScale = value();
}

double PinchGestureRecognizer::measure() {
    m_distance = span().length();
    // Example: fingers landing 100 apart with base 1 and spreading to 150 give 1.5. A zero start
    // distance keeps the current value.
    return m_startDistance > 0 ? m_baseScale * m_distance / m_startDistance : value();
}

bool PinchGestureRecognizer::pastHysteresis() const {
    // Compares the raw spread in points, not the scale.
    return std::abs(m_distance - m_startDistance) >= kHysteresis;
}

// Rotation.

void RotationGestureRecognizer::startMeasuring() {
    gfx::Point d = span();
    m_lastAngle = std::atan2(d.y, d.x);
    m_turned = 0;
    m_baseRotation = value();
}

double RotationGestureRecognizer::measure() {
    gfx::Point d = span();
    double angle = std::atan2(d.y, d.x);
    // Adds only the step since the last move, folded into about ±π. Example: going from 3.1 to
    // -3.1 gives a raw -6.2, which folds to about +0.083, so crossing the seam is not a full turn.
    m_turned += std::remainder(angle - m_lastAngle, 2 * M_PI);
    m_lastAngle = angle;
    return m_baseRotation + m_turned;
}

bool RotationGestureRecognizer::pastHysteresis() const {
    return std::abs(m_turned) >= kHysteresis;
}

// Long press.

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (touches().size() > numberOfTouchesRequired) {
        if (state() == S::Possible) setState(S::Failed);
        return;
    }
    // m_timing makes the timer start once per press. The callback begins the press only while it
    // is still Possible.
    if (touches().size() == numberOfTouchesRequired && !m_timing) {
        m_timing = true;
        scheduleAfter(minimumPressDuration, [this] {
            if (m_timing && state() == S::Possible) setState(S::Began);
        });
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& moved, const Event&) {
    if (state() == S::Possible) {
        // Before the press begins, movement fails it; after that, any movement is a Changed
        // update.
        if (movedBeyond(moved, allowableMovement)) setState(S::Failed);
    } else if (recognizing(state())) {
        setState(S::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    TouchSet remaining = without(touches(), ended);
    // Lifting below the required count ends a begun press; any lift before the timer fires fails
    // it.
    if (recognizing(state())) {
        if (remaining.size() < numberOfTouchesRequired) setState(S::Ended);
    } else if (state() == S::Possible) {
        setState(S::Failed);
    }
}

void LongPressGestureRecognizer::reset() {
    // Pending timer callbacks then see false and do nothing.
    m_timing = false;
}

} // namespace ui
