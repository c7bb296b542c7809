#pragma once
// A TouchRouter turns raw finger input on a root view (a window's content) into touches,
// hit-tests each new touch once, on its touch-down, feeds the gesture recognisers of the hit view
// and its superviews, and delivers the touches to the hit view (which passes them up its
// responder chain by default), unless a recogniser cancelled them for the view or one that
// delays touches still holds them back (see GestureRecognizer.h).
//
// Locations are in the root view's bounds coordinates. Made with std::make_shared.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Touch.h"

#include <map>
#include <memory>
#include <vector>

namespace ui {

struct TouchInput {
    int identifier = 0;
    gfx::Point location;
    TouchPhase phase = TouchPhase::Moved;
};

class TouchRouter : public std::enable_shared_from_this<TouchRouter> {
public:
    explicit TouchRouter(ViewPtr root)
        : m_root(std::move(root)) {}
    static std::shared_ptr<TouchRouter> create(ViewPtr root) {
        return std::make_shared<TouchRouter>(std::move(root));
    }

    // One delivery of several fingers at once (Began, Moved, Ended or Cancelled each).
    void dispatch(const std::vector<TouchInput>& inputs);
    void touchDown(int identifier, gfx::Point location) {
        dispatch({{identifier, location, TouchPhase::Began}});
    }
    void touchMove(int identifier, gfx::Point location) {
        dispatch({{identifier, location, TouchPhase::Moved}});
    }
    void touchUp(int identifier, gfx::Point location) {
        dispatch({{identifier, location, TouchPhase::Ended}});
    }
    void touchCancel(int identifier);
    // Cancels every touch that is down (the window lost focus).
    void cancelAllTouches();

    const ViewPtr& root() const { return m_root; }
    size_t activeTouchCount() const { return m_touches.size(); }

    // Two quick touch-downs count as a double tap within this time (seconds) and distance (points).
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kMultiTapDistance = 45;

private:
    friend class GestureRecognizer;
    // Recognisers in the current sequences, for the competition between them.
    std::vector<GestureRecognizerPtr> participants();
    void cancelTouchesInView(GestureRecognizer& recognizer);
    // Whether a recogniser that delays touches is still deciding about this one.
    static bool isHeld(const Touch& touch);
    // Hands the touches no longer held to their views, on the next turn of the run loop (so a
    // recogniser that fails while another recognises and cancels them hands over nothing).
    void releaseHeldTouchesLater();
    void releaseHeldTouches();
    static std::vector<GestureRecognizerPtr> recognizersOf(const TouchSet& touches);
    Event makeEvent() const;
    void deliverToViews(const TouchSet& touches, TouchPhase phase, const Event& event);

    ViewPtr m_root;
    std::map<int, TouchPtr> m_touches;
    std::vector<std::weak_ptr<GestureRecognizer>> m_participants;
    struct LastTap {
        double time = -1e300;
        gfx::Point location;
        std::weak_ptr<View> view;
        int count = 0;
    } m_lastTap;
};

} // namespace ui
