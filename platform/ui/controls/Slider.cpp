/*
 * Implements a slider built from two pill-shaped track views and an image view for the thumb.
 * Setters store state and call updateLook or setNeedsLayout, and layoutSubviews derives every
 * frame from m_value through trackRectForBounds and thumbRectForBounds. A drag runs beginTracking,
 * continueTracking on each move, then endTracking. Each step maps the finger back to a value
 * through valueForThumbCenter, using the grab offset recorded at the start.
 */
#include "platform/ui/controls/Slider.h"

#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Look.h"

#include <algorithm>
#include <cmath>

namespace ui {

// One instance shared by all sliders; only the constructor reads it, so later changes leave
// existing sliders as they are.
Slider::Appearance& Slider::appearance() {
    static Appearance shared;
    return shared;
}

Slider::Slider(const gfx::Rect& frame)
    : Control(frame)
    , m_minimumTrack(View::create())
    , m_maximumTrack(View::create())
    , m_thumb(std::make_shared<ImageView>()) {
    const Appearance& shared = appearance();
    if (shared.thumbImage) m_thumbImages[unsigned(ControlState::Normal)] = shared.thumbImage;
    m_minimumTrackTint = shared.minimumTrackTintColor;
    m_maximumTrackTint = shared.maximumTrackTintColor;
    for (const auto& track : {m_minimumTrack, m_maximumTrack}) {
        track->setUserInteractionEnabled(false);
        track->layer()->setCornerRadius(look::kSliderTrackHeight / 2);
        addSubview(track);
    }
    m_thumb->setContentMode(ContentMode::Center);
    addSubview(m_thumb);
    updateLook();
}

// Values.

void Slider::setValue(float value, bool animated) {
    // Clamped before the comparison, so asking for a value past the end the slider already sits at
    // does nothing.
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value) return;
    m_value = value;
    if (animated) {
        // Laying out inside the animation block moves the thumb and both track frames to the new
        // value together.
        View::animate(0.25, [this] { layoutSubviews(); });
    } else {
        setNeedsLayout();
    }
}

// The maximum is pushed up when passed: with range 0..1, setMinimumValue(5) gives 5..5 and a value
// of 5.
void Slider::setMinimumValue(float minimum) {
    m_minimum = minimum;
    m_maximum = std::max(m_maximum, minimum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    setNeedsLayout();
}

void Slider::setMaximumValue(float maximum) {
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    setNeedsLayout();
}

// Look.

void Slider::setThumbImage(gfx::ImagePtr image, ControlState state) {
    // A null image removes the entry, so that state falls back to the normal state's image and
    // then to the round thumb.
    if (image)
        m_thumbImages[unsigned(state)] = std::move(image);
    else
        m_thumbImages.erase(unsigned(state));
    updateLook();
    invalidateIntrinsicContentSize();
}

gfx::ImagePtr Slider::thumbImageForState(ControlState state) const {
    if (auto it = m_thumbImages.find(unsigned(state)); it != m_thumbImages.end()) return it->second;
    if (auto it = m_thumbImages.find(unsigned(ControlState::Normal)); it != m_thumbImages.end())
        return it->second;
    return nullptr;
}

gfx::Color Slider::minimumTrackTintColor() const {
    return m_minimumTrackTint.value_or(tintColor());
}

void Slider::setMinimumTrackTintColor(std::optional<gfx::Color> color) {
    m_minimumTrackTint = color;
    updateLook();
}

gfx::Color Slider::maximumTrackTintColor() const {
    return m_maximumTrackTint.value_or(look::kSliderMaximumTrack);
}

void Slider::setMaximumTrackTintColor(std::optional<gfx::Color> color) {
    m_maximumTrackTint = color;
    updateLook();
}

void Slider::setThumbTintColor(std::optional<gfx::Color> color) {
    m_thumbTint = color;
    updateLook();
}

// Pushes colours, alpha and the thumb image to the subviews; the constructor, each look setter and
// state or tint changes call it.
void Slider::updateLook() {
    const double alpha = isEnabled() ? 1 : look::kDisabledAlpha;
    m_minimumTrack->setBackgroundColor(minimumTrackTintColor());
    m_maximumTrack->setBackgroundColor(maximumTrackTintColor());
    m_minimumTrack->setAlpha(alpha);
    m_maximumTrack->setAlpha(alpha);
    gfx::ImagePtr image = currentThumbImage();
    m_thumb->setImage(image);
    const LayerPtr& layer = m_thumb->layer();
    // An image replaces the drawn thumb, so the round thumb's corner, border and shadow are
    // cleared or they would stay from an earlier imageless look.
    if (image) {
        m_thumb->setBackgroundColor(gfx::Color::clear());
        layer->setCornerRadius(0);
        layer->setBorderWidth(0);
        layer->setShadowOpacity(0);
    } else {
        // The platform's round thumb: white, a hairline edge and a soft shadow below.
        m_thumb->setBackgroundColor(m_thumbTint.value_or(gfx::Color::white()));
        layer->setCornerRadius(look::kSliderThumbDiameter / 2);
        layer->setBorderWidth(0.5);
        layer->setBorderColor(look::kThumbBorder);
        layer->setShadowColor(gfx::Color::black());
        layer->setShadowOpacity(0.25);
        layer->setShadowRadius(2);
        layer->setShadowOffset({0, 2});
    }
    m_thumb->setAlpha(alpha);
    setNeedsLayout();
}

// Geometry.

gfx::Size Slider::thumbSize() const {
    gfx::ImagePtr image = currentThumbImage();
    return image ? image->size() : gfx::Size{look::kSliderThumbDiameter, look::kSliderThumbDiameter};
}

gfx::Rect Slider::trackRectForBounds(const gfx::Rect& bounds) const {
    return {bounds.x(), bounds.midY() - look::kSliderTrackHeight / 2, bounds.width(),
            look::kSliderTrackHeight};
}

gfx::Rect Slider::thumbRectForBounds(const gfx::Rect& bounds, const gfx::Rect& trackRect, float value) const {
    gfx::Size size = thumbSize();
    // span is the value's fraction of the range, 0 when the range is empty. Example: value 0.5 in
    // 0..1, a 200-wide track and a 28-wide thumb give travel 172 and thumb x 86, centre 100.
    double span = m_maximum > m_minimum ? (value - m_minimum) / double(m_maximum - m_minimum) : 0;
    double travel = std::max(trackRect.width() - size.width, 0.0);
    return {trackRect.x() + travel * span, bounds.midY() - size.height / 2, size.width, size.height};
}

// Inverse of thumbRectForBounds for a thumb centre: at the minimum the centre is track.x plus half
// the thumb width. With the numbers above, x 100 gives (100 - 14) / 172 = 0.5.
float Slider::valueForThumbCenter(double x) const {
    const gfx::Rect track = trackRectForBounds(bounds());
    const double travel = track.width() - thumbSize().width;
    if (!(travel > 0)) return m_minimum;
    double span = std::clamp((x - track.x() - thumbSize().width / 2) / travel, 0.0, 1.0);
    return std::clamp(float(m_minimum + span * (double(m_maximum) - m_minimum)), m_minimum, m_maximum);
}

gfx::Size Slider::intrinsicContentSize() const {
    return {kNoIntrinsicMetric, std::max(look::kSliderHeight, thumbSize().height)};
}

void Slider::layoutSubviews() {
    const gfx::Rect b = bounds();
    const gfx::Rect track = trackRectForBounds(b);
    const gfx::Rect thumb = thumbRectForBounds(b, track, m_value);
    // The tracks meet under the thumb's centre, so each runs halfway under the thumb.
    const double split = thumb.midX();
    m_minimumTrack->setFrame(gfx::Rect::fromEdges(track.minX(), track.minY(), split, track.maxY()));
    m_maximumTrack->setFrame(gfx::Rect::fromEdges(split, track.minY(), track.maxX(), track.maxY()));
    m_thumb->setFrame(thumb);
}

// Tracking.

bool Slider::preventsGestureRecognizer(const GestureRecognizer& recognizer, const Touch& touch) const {
    auto* pan = dynamic_cast<const PanGestureRecognizer*>(&recognizer);
    if (!isEnabled() || !pan) return false;
    // Dragging the thumb already, or the touch (held back from the slider so far) began on it.
    if (!isTrackingTouch(touch)) {
        const gfx::Rect b = bounds();
        const gfx::Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), m_value);
        // Before tracking starts, the touch's down location, not its current one, decides whether
        // it began on the thumb.
        const gfx::Point down = convertPointFrom(touch.downLocationInRoot(), nullptr);
        if (!thumb.insetBy(-look::kSliderThumbTouchMargin, -look::kSliderThumbTouchMargin).contains(down))
            return false;
    }
    gfx::Point moved = pan->translationInView(this);
    // Only a mainly horizontal pan is blocked: a translation of (10, 4) keeps an ancestor's pan
    // back, while (3, 8) lets it run.
    return std::abs(moved.x) >= std::abs(moved.y);
}

bool Slider::beginTracking(const Touch& touch, const Event*) {
    const gfx::Rect b = bounds();
    const gfx::Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), m_value);
    const gfx::Point at = touch.locationInView(this);
    // A touch away from the thumb, beyond the margin on each side, never starts tracking, so
    // tapping the track does not move the thumb.
    if (!thumb.insetBy(-look::kSliderThumbTouchMargin, -look::kSliderThumbTouchMargin).contains(at))
        return false;
    // Example: a touch at x 105 on a thumb centred at 100 gives offset 5; the finger at 125 later
    // puts the centre at 120, so the thumb does not jump.
    m_grabOffset = at.x - thumb.midX();
    m_valueAtTouchDown = m_value;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event* event) {
    float value = valueForThumbCenter(touch.locationInView(this).x - m_grabOffset);
    if (value != m_value) {
        m_value = value;
        layoutSubviews();
        if (m_continuous) sendActions(ControlEvents::ValueChanged, event);
    }
    return true;
}

void Slider::endTracking(const Touch& touch, const Event* event) {
    float value = valueForThumbCenter(touch.locationInView(this).x - m_grabOffset);
    bool changed = value != m_value;
    m_value = value;
    if (changed) layoutSubviews();
    // A continuous slider sends once more on every lift, even with no change. Otherwise the event
    // goes out only when the value differs from the one at touch down, so dragging away and back
    // sends nothing.
    if (m_continuous || m_value != m_valueAtTouchDown) sendActions(ControlEvents::ValueChanged, event);
}

} // namespace ui
