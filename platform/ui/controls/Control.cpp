/*
 * Implements Control's state, its action list and its single-touch tracking. Setting enabled,
 * selected or highlighted calls stateDidChange only on a real change, and the three flags combine
 * into a ControlState bitmask. Actions are stored in insertion order under ids from a counter, and
 * sendActions runs every action whose events overlap those given. The touch handlers follow one
 * touch by identifier from began to ended or cancelled. Along the way they update the highlight
 * and whether the touch is inside, call the tracking hooks and send the matching events.
 */
#include "platform/ui/controls/Control.h"

#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/Look.h"

#include <algorithm>

namespace ui {

Control::Control(const gfx::Rect& frame)
    : View(frame) {}

// State.

void Control::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Disabling also clears the highlight, and stateDidChange then reports both changes in one
    // call.
    if (!enabled) m_highlighted = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    // The flags are ORed: a pressed selected control gives Highlighted|Selected, a key distinct
    // from either flag alone.
    ControlState s = ControlState::Normal;
    if (m_highlighted) s = s | ControlState::Highlighted;
    if (!m_enabled) s = s | ControlState::Disabled;
    if (m_selected) s = s | ControlState::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    if (m_horizontalAlignment == alignment) return;
    m_horizontalAlignment = alignment;
    contentAlignmentDidChange();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    if (m_verticalAlignment == alignment) return;
    m_verticalAlignment = alignment;
    contentAlignmentDidChange();
}

// Target-action.

Control::ActionId Control::addAction(ControlEvents events, Action action) {
    // A null action or an empty event set stores nothing and returns 0.
    if (!action || events == ControlEvents::None) return 0;
    ActionId id = m_nextActionId++;
    m_actions.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeAction(ActionId id) {
    // Removing an id that is not present changes nothing.
    std::erase_if(m_actions, [&](const Entry& e) { return e.id == id; });
}

void Control::removeActions(ControlEvents events) {
    // Any shared bit removes the whole entry: an action registered for TouchDown|TouchUpInside
    // goes when TouchUpInside is removed.
    std::erase_if(m_actions, [&](const Entry& e) { return intersects(e.events, events); });
}

ControlEvents Control::allControlEvents() const {
    ControlEvents all = ControlEvents::None;
    for (const auto& e : m_actions)
        all = all | e.events;
    return all;
}

void Control::sendActions(ControlEvents events, const Event* event) {
    // Holding a strong reference keeps the control alive while actions run, even if one of them
    // drops its last other owner.
    auto keep = weak_from_this().lock();
    // A copy: an action may add or remove actions, or drop the last other owner of this control.
    std::vector<Action> due;
    for (const auto& e : m_actions) {
        if (intersects(e.events, events)) due.push_back(e.action);
    }
    for (auto& action : due)
        action(*this, event);
}

bool Control::isSingleTap(const GestureRecognizer& recognizer) {
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    // Only a recogniser that needs exactly one tap with one touch counts.
    return tap && tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1;
}

// Tracking.

bool Control::beginTracking(const Touch&, const Event*) {
    return true;
}

bool Control::continueTracking(const Touch&, const Event*) {
    return true;
}

void Control::endTracking(const Touch&, const Event*) {}

void Control::cancelTracking(const Event*) {}

bool Control::isInsideForTracking(gfx::Point point) const {
    // The margin grows the bounds on every side, so a finger that drifts slightly outside still
    // counts as inside.
    return bounds().insetBy(-look::kTrackingMargin, -look::kTrackingMargin).contains(point);
}

bool Control::isTrackingTouch(const Touch& touch) const {
    // After continueTracking has returned false, the touch is no longer reported as tracked, even
    // though it is still followed.
    return m_hasTouch && m_tracking && touch.identifier() == m_touchIdentifier;
}

const TouchPtr* Control::trackedTouch(const TouchSet& touches) const {
    // The returned pointer points into `touches`, so it is valid only while that set lives.
    if (!m_hasTouch) return nullptr;
    auto it = std::find_if(touches.begin(), touches.end(),
                           [&](const TouchPtr& t) { return t->identifier() == m_touchIdentifier; });
    return it == touches.end() ? nullptr : &*it;
}

void Control::endTouch() {
    m_hasTouch = false;
    m_tracking = false;
    m_touchInside = false;
    // The highlight is cleared last, so stateDidChange sees the touch fields already reset.
    setHighlighted(false);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    // Only the first touch of the set is taken; later touches are ignored while one is held.
    if (m_hasTouch || touches.empty() || !m_enabled) return; // one finger at a time
    auto keep = weak_from_this().lock();
    const Touch& touch = *touches.front();
    m_hasTouch = true;
    m_touchIdentifier = touch.identifier();
    m_touchInside = true;
    // The control is highlighted before beginTracking and the TouchDown actions run, so both see
    // the pressed state.
    setHighlighted(true);
    m_tracking = beginTracking(touch, &event);
    ControlEvents events = ControlEvents::TouchDown;
    // A tap count of 2 or more adds TouchDownRepeat to TouchDown.
    if (touch.tapCount() > 1) events = events | ControlEvents::TouchDownRepeat;
    sendActions(events, &event);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    const TouchPtr* found = trackedTouch(touches);
    if (!found) return;
    auto keep = weak_from_this().lock();
    // The pointer is copied because `found` points into the set.
    TouchPtr touch = *found;
    // If the control was disabled during the touch, the touch is still followed but sends nothing
    // until it ends.
    if (!m_enabled) return;
    bool wasInside = m_touchInside;
    m_touchInside = isInsideForTracking(touch->locationInView(this));
    setHighlighted(m_touchInside);
    // Once continueTracking returns false, tracking stays off for this touch, but drag events are
    // still sent.
    if (m_tracking) m_tracking = continueTracking(*touch, &event);
    ControlEvents events = m_touchInside ? ControlEvents::TouchDragInside : ControlEvents::TouchDragOutside;
    // Enter and exit are added only on the move that crosses the boundary.
    if (m_touchInside != wasInside)
        events = events | (m_touchInside ? ControlEvents::TouchDragEnter : ControlEvents::TouchDragExit);
    sendActions(events, &event);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    const TouchPtr* found = trackedTouch(touches);
    if (!found) return;
    auto keep = weak_from_this().lock();
    TouchPtr touch = *found;
    bool inside = isInsideForTracking(touch->locationInView(this));
    bool tracking = m_tracking;
    // These are saved first because endTouch clears the tracking state before the events are sent.
    bool enabled = m_enabled;
    m_touchInside = inside;
    setHighlighted(false);
    if (tracking && enabled) endTracking(*touch, &event);
    endTouch();
    // A control disabled during the touch sends no TouchUp event.
    if (enabled) sendActions(inside ? ControlEvents::TouchUpInside : ControlEvents::TouchUpOutside, &event);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!trackedTouch(touches)) return;
    auto keep = weak_from_this().lock();
    bool tracking = m_tracking;
    bool enabled = m_enabled;
    endTouch();
    // Cancelling runs after endTouch, so the hook sees the control already idle.
    if (tracking && enabled) cancelTracking(&event);
    if (enabled) sendActions(ControlEvents::TouchCancel, &event);
}

} // namespace ui
