#pragma once
// A Control is a view that turns touches into actions. It has a state (normal, or any of
// highlighted, disabled and selected), runs the actions registered for an event when the event
// happens (target-action), and tracks one finger at a time:
//
//   touch-down             the finger lands on the control (with touch-down-repeat on a quick
//                          second tap); the control becomes highlighted;
//   drag inside / outside  the finger moves; it counts as inside while it stays within the bounds
//                          grown by look::kTrackingMargin, and the highlight follows it (drag
//                          exit when it leaves, drag enter when it comes back);
//   touch-up inside / outside  the finger lifts, inside or outside the grown bounds;
//   touch-cancel           the touch was cancelled (a scroll view took it, the window lost focus).
//
// Subclasses shape the tracking through beginTracking / continueTracking / endTracking /
// cancelTracking and report their own value changes with sendActions(ValueChanged, event).
// A disabled control swallows its touches and sends nothing.
//
// Actions run in the order they were added; the control stays alive while they run, and an
// action may add or remove actions (the change applies from the next event). Owners that add
// actions capturing `this` must own the control; addTarget holds its target weakly instead.

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace ui {

enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};

constexpr ControlState operator|(ControlState a, ControlState b) {
    return ControlState(unsigned(a) | unsigned(b));
}
constexpr bool contains(ControlState set, ControlState bit) {
    return (unsigned(set) & unsigned(bit)) != 0;
}

enum class ControlEvents : uint32_t {
    None = 0,
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};

constexpr ControlEvents operator|(ControlEvents a, ControlEvents b) {
    return ControlEvents(uint32_t(a) | uint32_t(b));
}
constexpr ControlEvents operator&(ControlEvents a, ControlEvents b) {
    return ControlEvents(uint32_t(a) & uint32_t(b));
}
constexpr bool intersects(ControlEvents a, ControlEvents b) {
    return (uint32_t(a) & uint32_t(b)) != 0;
}

// Where the content (a button's title and image, a text field's text) sits in the bounds.
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    // `event` is the touch delivery that caused the action; null when sent programmatically.
    using Action = std::function<void(Control& sender, const Event* event)>;
    using ActionId = uint64_t;

    explicit Control(const gfx::Rect& frame = {});

    // State. Subclasses that override a setter call the base one.
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    // Target-action.
    ActionId addAction(ControlEvents events, Action action);
    // A member function of a target held weakly (nothing runs once the target is gone). The sender
    // parameter may be any Control subclass; the method runs only when the sender is one.
    template <typename T, typename Sender>
    ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&, const Event*),
                       ControlEvents events);
    template <typename T, typename Sender>
    ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&), ControlEvents events);
    template <typename T>
    ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(), ControlEvents events);
    void removeAction(ActionId id);
    // Removes every action registered for any of these events.
    void removeActions(ControlEvents events);
    // The union of the events that have actions.
    ControlEvents allControlEvents() const;
    // Runs the actions of these events as if they happened, without a touch event.
    void sendActionsForControlEvents(ControlEvents events) { sendActions(events, nullptr); }

    // Tracking.
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // For controls whose action is a tap: whether the recogniser is a one-finger single tap.
    static bool isSingleTap(const GestureRecognizer& recognizer);

    // Whether the control tracks this touch (it began on the control and tracking goes on).
    bool isTrackingTouch(const Touch& touch) const;

    // Runs the actions registered for any of `events`, each action once.
    void sendActions(ControlEvents events, const Event* event);

    // Tracking hooks: begin and continue answer whether to go on tracking the touch.
    virtual bool beginTracking(const Touch& touch, const Event* event);
    virtual bool continueTracking(const Touch& touch, const Event* event);
    virtual void endTracking(const Touch& touch, const Event* event);
    virtual void cancelTracking(const Event* event);
    // Whether a point (bounds coordinates) of a moving or lifting finger counts as inside.
    virtual bool isInsideForTracking(gfx::Point point) const;

    // After enabled, selected or highlighted changed.
    virtual void stateDidChange() {}
    // After a content alignment changed.
    virtual void contentAlignmentDidChange() { setNeedsLayout(); }

private:
    const TouchPtr* trackedTouch(const TouchSet& touches) const;
    void endTouch();

    struct Entry {
        ActionId id;
        ControlEvents events;
        Action action;
    };
    std::vector<Entry> m_actions;
    ActionId m_nextActionId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_hasTouch = false;
    int m_touchIdentifier = 0;
    ContentHorizontalAlignment m_horizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_verticalAlignment = ContentVerticalAlignment::Center;
};

template <typename T, typename Sender>
Control::ActionId Control::addTarget(const std::shared_ptr<T>& target,
                                     void (T::*method)(Sender&, const Event*), ControlEvents events) {
    static_assert(std::is_base_of_v<Control, Sender>, "the sender is a control");
    std::weak_ptr<T> weak = target;
    return addAction(events, [weak, method](Control& sender, const Event* event) {
        auto strong = weak.lock();
        auto* typed = dynamic_cast<Sender*>(&sender);
        if (strong && typed) ((*strong).*method)(*typed, event);
    });
}

template <typename T, typename Sender>
Control::ActionId Control::addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&),
                                     ControlEvents events) {
    static_assert(std::is_base_of_v<Control, Sender>, "the sender is a control");
    std::weak_ptr<T> weak = target;
    return addAction(events, [weak, method](Control& sender, const Event*) {
        auto strong = weak.lock();
        auto* typed = dynamic_cast<Sender*>(&sender);
        if (strong && typed) ((*strong).*method)(*typed);
    });
}

template <typename T>
Control::ActionId Control::addTarget(const std::shared_ptr<T>& target, void (T::*method)(),
                                     ControlEvents events) {
    std::weak_ptr<T> weak = target;
    return addAction(events, [weak, method](Control&, const Event*) {
        if (auto strong = weak.lock()) ((*strong).*method)();
    });
}

} // namespace ui
