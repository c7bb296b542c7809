#pragma once
// A Touch is one finger on the screen from touch-down to lift-off: its phase, its place (kept in
// the root view's coordinates and given in any view's), the view it began in and how many quick
// taps led to it. An Event is one delivery: the touches that changed, and every touch down.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <vector>

namespace ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    int identifier() const { return m_identifier; }
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    // The view the touch began in; null once that view is gone.
    View* view() const { return m_view.lock().get(); }
    // A null view means the root view the touch came through.
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;
    gfx::Point locationInRoot() const { return m_location; }
    gfx::Point downLocationInRoot() const { return m_downLocation; }
    // Whether the view it began in has had its touchesBegan and still follows it (not held back
    // by a recogniser that delays touches, not cancelled by one that recognised).
    bool isDeliveredToView() const { return m_viewSawBegan && m_deliveredToView; }

private:
    friend class TouchRouter;
    gfx::Point convert(gfx::Point rootPoint, const View* view) const;

    int m_identifier = 0;
    TouchPhase m_phase = TouchPhase::Began;
    double m_timestamp = 0;
    int m_tapCount = 1;
    std::weak_ptr<View> m_view;
    std::weak_ptr<View> m_root;
    gfx::Point m_location;
    gfx::Point m_previousLocation;
    gfx::Point m_downLocation;
    bool m_deliveredToView = true; // false once a recognizer cancelled it for the view
    bool m_viewSawBegan = false;
    std::vector<std::weak_ptr<GestureRecognizer>> m_recognizers;
};

class Event {
public:
    double timestamp() const { return m_timestamp; }
    // Every touch that is down (or just lifted) in this delivery.
    const TouchSet& allTouches() const { return m_allTouches; }
    TouchSet touchesForView(const View* view) const;

private:
    friend class TouchRouter;
    double m_timestamp = 0;
    TouchSet m_allTouches;
};

} // namespace ui
