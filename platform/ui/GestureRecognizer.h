#pragma once
// A GestureRecognizer watches the touches of the view it is attached to (and of that view's
// subviews) and turns them into a gesture: discrete ones (tap) go from Possible to Ended at once;
// continuous ones (pan, pinch, rotation, long press) go Began, Changed..., then Ended or Cancelled.
// Actions run on every such change; Failed runs none.
//
// Recognisers that share a touch sequence compete: when one recognises, the others still Possible
// fail unless a delegate lets the two run simultaneously (two discrete ones leave each other be),
// and none may begin while a continuous one that is not simultaneous with it runs. A recogniser
// made to require another's failure waits, Possible, until the other fails (then recognises) or
// recognises (then fails). When a recogniser recognises and cancelsTouchesInView, the view gets
// touchesCancelled for its touches and no further touch calls for them. A recogniser that
// delaysTouchesBegan holds its touches back from their view while it is Possible: the view gets
// them (touchesBegan first) once it fails, and never when it recognises and cancels them.

#include "platform/core/RunLoop.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                     GestureRecognizer&) {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action) { m_actions.push_back(std::move(action)); }

    GestureRecognizerState state() const { return m_state; }
    View* view() const { return m_view; }

    bool isEnabled() const { return m_enabled; }
    // Turning a recogniser off mid-gesture cancels it (or fails it while Possible).
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool delays) { m_delaysTouchesBegan = delays; }
    const std::weak_ptr<GestureRecognizerDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    void requireGestureRecognizerToFail(const GestureRecognizerPtr& other);

    // The centroid of the touches (of the last ones, once they lifted).
    gfx::Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return m_touches.size(); }
    gfx::Point locationOfTouch(size_t index, const View* view) const;

    // Discrete recognisers recognise in one step (Possible -> Ended).
    virtual bool isContinuous() const { return true; }

protected:
    virtual void touchesBegan(const TouchSet&, const Event&) {}
    virtual void touchesMoved(const TouchSet&, const Event&) {}
    virtual void touchesEnded(const TouchSet&, const Event&) {}
    // By default a cancelled touch cancels a running gesture and fails a possible one.
    virtual void touchesCancelled(const TouchSet&, const Event&);
    // Back to the start, after the gesture and its touches are over.
    virtual void reset() {}

    // Subclasses ask for transitions; the recogniser applies the rules above.
    void setState(GestureRecognizerState state);
    const TouchSet& touches() const { return m_touches; }
    // The centroid of the given touches in root coordinates.
    static gfx::Point centroid(const TouchSet& touches);
    // Converts a root point to a view (null: stays in root coordinates).
    gfx::Point rootToView(gfx::Point rootPoint, const View* view) const;
    gfx::Point viewToRoot(gfx::Point viewPoint, const View* view) const;
    // Runs `block` after `delay` on the main run loop unless the recogniser resets first.
    void scheduleAfter(double delay, std::function<void()> block);
    double now() const;

private:
    friend class View;
    friend class TouchRouter;

    bool isTerminal() const;
    bool isRecognizing() const {
        return m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed;
    }
    bool canRunWith(GestureRecognizer& other);
    void applyRecognition(GestureRecognizerState state);
    void requiredRecognizerFinished(GestureRecognizer& required, bool failed);
    void fireActions();
    void resetIfDone();
    void doReset();

    std::vector<Action> m_actions;
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    View* m_view = nullptr;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    bool m_delaysTouchesBegan = false;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<GestureRecognizer>> m_requiredToFail;
    std::vector<std::weak_ptr<GestureRecognizer>> m_dependents;
    std::optional<GestureRecognizerState> m_pending;
    TouchSet m_touches;
    gfx::Point m_lastLocation;
    std::weak_ptr<View> m_root;
    std::weak_ptr<TouchRouter> m_router;
    // Taking part in a touch sequence (from its first touch until reset).
    bool m_tracking = false;
    std::vector<core::TimerPtr> m_timers;
};

} // namespace ui
