/*
 * Implements an on/off switch drawn from a track view, a white inner fill and a thumb view, all
 * placed by show(). m_on holds the committed value and m_shownOn the side displayed during a
 * touch. Tracking updates only m_shownOn and m_pressed; endTracking commits and sends the event.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/ui/Touch.h"
#include "platform/ui/controls/Look.h"

#include <cmath>

namespace ui {

namespace {

// How far a finger moves before a touch is a drag rather than a tap.
constexpr double kDragThreshold = 5;

} // namespace

gfx::Size Switch::fixedSize() {
    return look::kSwitchSize;
}

Switch::Switch(const gfx::Rect& frame)
    : Control({frame.origin, look::kSwitchSize})
    , m_track(View::create())
    , m_offFill(View::create())
    , m_thumb(View::create()) {
    const gfx::Size size = look::kSwitchSize;
    const double inset = look::kSwitchBorderWidth;
    m_track->setUserInteractionEnabled(false);
    m_track->layer()->setCornerRadius(size.height / 2);
    m_offFill->setUserInteractionEnabled(false);
    m_offFill->setBackgroundColor(gfx::Color::white());
    // Inset by the border width, the white fill leaves a ring of the track colour showing as the
    // off outline.
    m_offFill->layer()->setCornerRadius(size.height / 2 - inset);
    m_track->addSubview(m_offFill);
    m_thumb->setUserInteractionEnabled(false);
    const LayerPtr& thumb = m_thumb->layer();
    // The thumb is size.height - 2 * inset tall, so this radius makes it round.
    thumb->setCornerRadius(size.height / 2 - look::kSwitchThumbInset);
    thumb->setBorderWidth(0.5);
    thumb->setBorderColor(look::kThumbBorder);
    thumb->setShadowColor(gfx::Color::black());
    thumb->setShadowOpacity(0.25);
    thumb->setShadowRadius(2);
    thumb->setShadowOffset({0, 3});
    addSubview(m_track);
    addSubview(m_thumb);
    updateLook();
}

gfx::Color Switch::onTintColor() const {
    return m_onTint.value_or(look::kSystemGreen);
}

void Switch::setOnTintColor(std::optional<gfx::Color> color) {
    m_onTint = color;
    updateLook();
}

gfx::Color Switch::thumbTintColor() const {
    return m_thumbTint.value_or(gfx::Color::white());
}

void Switch::setThumbTintColor(std::optional<gfx::Color> color) {
    m_thumbTint = color;
    updateLook();
}

gfx::Color Switch::offTintColor() const {
    return ownTintColor().value_or(look::kSwitchOffTrack);
}

void Switch::setOn(bool on, bool animated) {
    m_on = on;
    m_shownOn = on;
    show(on, animated);
}

void Switch::updateLook() {
    const double alpha = isEnabled() ? 1 : look::kDisabledAlpha;
    m_track->setAlpha(alpha);
    m_thumb->setAlpha(alpha);
    m_thumb->setBackgroundColor(thumbTintColor());
    show(m_shownOn, false);
}

void Switch::show(bool on, bool animated) {
    auto apply = [this, on] {
        const gfx::Size size = look::kSwitchSize;
        const double inset = look::kSwitchBorderWidth, thumbInset = look::kSwitchThumbInset;
        m_track->setFrame({{0, 0}, size});
        m_track->setBackgroundColor(on ? onTintColor() : offTintColor());
        m_offFill->setFrame({inset, inset, size.width - 2 * inset, size.height - 2 * inset});
        // While pressed the inner fill hides even when off, so the whole track shows the off tint.
        m_offFill->setAlpha(on || m_pressed ? 0 : 1);
        const double side = size.height - 2 * thumbInset;
        const double width = side + (m_pressed ? look::kSwitchPressedThumbGrowth : 0);
        // The pressed thumb grows by kSwitchPressedThumbGrowth; when on, its x is taken from the
        // right edge so it grows leftward and stays flush right.
        m_thumb->setFrame({on ? size.width - thumbInset - width : thumbInset, thumbInset, width, side});
    };
    if (animated)
        View::animate(look::kSwitchAnimationDuration, 0, AnimationOptions::BeginFromCurrentState, apply);
    else
        apply();
}

void Switch::layoutSubviews() {
    // Uses the shown side so a layout during a drag keeps the thumb where the finger put it.
    show(m_shownOn, false);
}

// Tracking.

bool Switch::beginTracking(const Touch& touch, const Event*) {
    m_pressed = true;
    m_dragged = false;
    m_shownOn = m_on;
    m_touchDownX = touch.locationInView(this).x;
    show(m_shownOn, true);
    return true;
}

bool Switch::continueTracking(const Touch& touch, const Event*) {
    const double x = touch.locationInView(this).x;
    // Once past the threshold the touch counts as a drag until it ends.
    if (std::abs(x - m_touchDownX) > kDragThreshold) m_dragged = true;
    if (m_dragged) {
        // The side follows the finger's x against the switch's middle, not the thumb's position.
        bool side = x > look::kSwitchSize.width / 2;
        if (side != m_shownOn) {
            m_shownOn = side;
            show(side, true);
        }
    }
    return true;
}

void Switch::endTracking(const Touch&, const Event* event) {
    m_pressed = false;
    // An undragged touch toggles only if it lifts inside the control.
    const bool on = m_dragged ? m_shownOn : (isTouchInside() ? !m_on : m_on);
    // Compared with the committed value, so a drag ending on the starting side sends nothing.
    const bool changed = on != m_on;
    m_on = m_shownOn = on;
    show(on, true);
    if (changed) sendActions(ControlEvents::ValueChanged, event);
}

void Switch::cancelTracking(const Event*) {
    m_pressed = false;
    m_shownOn = m_on;
    show(m_on, true);
}

} // namespace ui
