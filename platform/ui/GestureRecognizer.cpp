/*
 * Runs the recogniser state machine. Subclasses ask for states through setState, which ignores
 * moves the current state does not allow. Recognition goes through applyRecognition, which checks
 * the recognisers this one must wait on, the delegate, views in between and running participants
 * before it commits. Once it commits, competing Possible recognisers fail, dependents are told,
 * the view's touches are cancelled and the actions run. A failure tells dependents so that a
 * waiting one can apply its pending target. resetIfDone returns to Possible once the recogniser is
 * terminal, has no touches and has nothing pending.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/core/Clock.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

using S = GestureRecognizerState;

// Stops the posted blocks from firing once the recogniser is destroyed.
GestureRecognizer::~GestureRecognizer() {
    for (auto& timer : m_timers)
        timer->invalidate();
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    if (!enabled) {
        // Holds a reference so that callbacks dropping the last owner cannot destroy this
        // mid-call. This needs the recogniser to be owned by a shared_ptr.
        auto keep = shared_from_this();
        if (isRecognizing())
            setState(S::Cancelled);
        else if (m_state == S::Possible && m_tracking)
            setState(S::Failed);
        m_enabled = false;
        // Only while tracking, because setState may already have reset it through resetIfDone,
        // which clears m_tracking.
        if (m_tracking) doReset();
        return;
    }
    m_enabled = true;
}

void GestureRecognizer::requireGestureRecognizerToFail(const GestureRecognizerPtr& other) {
    // Null and self are ignored, since waiting on itself would never end. Adding the same
    // recogniser twice stores it twice.
    if (!other || other.get() == this) return;
    m_requiredToFail.push_back(other);
    // The back link is weak, so neither recogniser keeps the other alive.
    other->m_dependents.push_back(weak_from_this());
}

gfx::Point GestureRecognizer::rootToView(gfx::Point rootPoint, const View* view) const {
    auto root = m_root.lock();
    if (!view || !root || view == root.get()) return rootPoint;
    return view->convertPointFrom(rootPoint, root.get());
}

gfx::Point GestureRecognizer::viewToRoot(gfx::Point viewPoint, const View* view) const {
    auto root = m_root.lock();
    if (!view || !root || view == root.get()) return viewPoint;
    return view->convertPointTo(viewPoint, root.get());
}

gfx::Point GestureRecognizer::centroid(const TouchSet& touches) {
    gfx::Point sum;
    if (touches.empty()) return sum;
    // Touches at (0,0) and (10,20) give (5,10).
    for (const auto& t : touches)
        sum += t->locationInRoot();
    return sum / double(touches.size());
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    return rootToView(m_touches.empty() ? m_lastLocation : centroid(m_touches), view);
}

gfx::Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
    // An index out of range returns the centroid instead.
    if (index >= m_touches.size()) return locationInView(view);
    return rootToView(m_touches[index]->locationInRoot(), view);
}

double GestureRecognizer::now() const {
    return core::Clock::current().now();
}

void GestureRecognizer::scheduleAfter(double delay, std::function<void()> block) {
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The weak capture skips the block if the recogniser is gone. doReset invalidates pending
    // timers.
    m_timers.push_back(core::RunLoop::main().postAfter(delay, [weak, block = std::move(block)] {
        if (auto self = weak.lock()) block();
    }));
}

bool GestureRecognizer::isTerminal() const {
    return m_state == S::Ended || m_state == S::Cancelled || m_state == S::Failed;
}

// Either side's delegate can allow the pair to run together.
bool GestureRecognizer::canRunWith(GestureRecognizer& other) {
    if (auto d = m_delegate.lock();
        d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other))
        return true;
    if (auto d = other.m_delegate.lock();
        d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this))
        return true;
    return false;
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    setState(isRecognizing() ? S::Cancelled : S::Failed);
}

void GestureRecognizer::setState(S state) {
    auto keep = shared_from_this();
    switch (state) {
    case S::Possible:
        return;
    case S::Began:
        // Ignored for discrete recognisers and for any state other than Possible.
        if (m_state == S::Possible && isContinuous()) applyRecognition(S::Began);
        return;
    case S::Changed:
        if (isRecognizing()) {
            m_state = S::Changed;
            fireActions();
        }
        return;
    case S::Ended:
        // From Possible, a continuous recogniser that never began fails, while a discrete one
        // recognises in a single step.
        if (m_state == S::Possible) {
            if (isContinuous())
                setState(S::Failed);
            else
                applyRecognition(S::Ended);
        } else if (isRecognizing()) {
            m_state = S::Ended;
            fireActions();
            resetIfDone();
        }
        return;
    case S::Cancelled:
        if (isRecognizing()) {
            m_state = S::Cancelled;
            fireActions();
            resetIfDone();
        } else if (m_state == S::Possible) {
            setState(S::Failed);
        }
        return;
    case S::Failed: {
        // Only a Possible recogniser can fail.
        if (m_state != S::Possible) return;
        m_state = S::Failed;
        m_pending.reset();
        if (m_delaysTouchesBegan) {
            if (auto router = m_router.lock()) router->releaseHeldTouchesLater();
        }
        // Iterates over a copy, because the callbacks may change m_dependents.
        auto dependents = m_dependents;
        for (auto& weak : dependents) {
            if (auto d = weak.lock()) d->requiredRecognizerFinished(*this, true);
        }
        resetIfDone();
        return;
    }
    }
}

void GestureRecognizer::applyRecognition(S target) {
    // Expired requirements and ones not in this touch sequence are skipped. If one is still
    // Possible, this recogniser waits. If one has recognised, this one fails.
    for (auto& weak : m_requiredToFail) {
        auto required = weak.lock();
        if (!required || !required->m_tracking) continue;
        if (required->m_state == S::Possible) {
            m_pending = target; // decided when the other fails or recognises
            return;
        }
        if (required->m_state != S::Failed) {
            setState(S::Failed);
            return;
        }
    }
    if (auto d = m_delegate.lock(); d && !d->gestureRecognizerShouldBegin(*this)) {
        setState(S::Failed);
        return;
    }
    // A view between a touch and this recogniser's view (a control) may keep the gesture for
    // itself.
    for (const auto& touch : m_touches) {
        // Walks from the touch's view up to this recogniser's view, excluding that view itself.
        for (View* v = touch->view(); v && v != m_view; v = v->superview()) {
            if (v->preventsGestureRecognizer(*this, *touch)) {
                setState(S::Failed);
                return;
            }
        }
    }
    auto router = m_router.lock();
    std::vector<GestureRecognizerPtr> others;
    if (router) others = router->participants();
    for (auto& other : others) {
        // A participant already running that does not allow simultaneity blocks this recogniser.
        if (other.get() != this && other->isRecognizing() && !canRunWith(*other)) {
            setState(S::Failed);
            return;
        }
    }
    m_pending.reset();
    m_state = target;
    for (auto& other : others) {
        if (other.get() == this || other->m_state != S::Possible) continue;
        bool bothDiscrete = !isContinuous() && !other->isContinuous();
        // Competitors only fail when at least one of the pair is continuous and neither delegate
        // lets them run together.
        if (!bothDiscrete && !canRunWith(*other)) other->setState(S::Failed);
    }
    auto dependents = m_dependents;
    for (auto& weak : dependents) {
        if (auto d = weak.lock()) d->requiredRecognizerFinished(*this, false);
    }
    if (m_cancelsTouchesInView && router) router->cancelTouchesInView(*this);
    fireActions();
    // Ended resets at once; Began keeps running until later calls.
    if (target == S::Ended) resetIfDone();
}

void GestureRecognizer::requiredRecognizerFinished(GestureRecognizer&, bool failed) {
    // Does nothing if it is no longer waiting. A requirement that recognises fails this one, and
    // one that fails applies the pending target.
    if (m_state != S::Possible || !m_tracking) return;
    if (!failed) {
        setState(S::Failed);
        return;
    }
    if (m_pending) {
        S target = *m_pending;
        m_pending.reset();
        applyRecognition(target);
    }
}

void GestureRecognizer::fireActions() {
    // Runs over a copy so an action can add targets without invalidating the loop.
    auto actions = m_actions;
    for (auto& action : actions) {
        if (action) action(*this);
    }
}

void GestureRecognizer::resetIfDone() {
    // Remaining touches or a pending target keep the final state until they clear.
    if (isTerminal() && m_touches.empty() && !m_pending) doReset();
}

void GestureRecognizer::doReset() {
    for (auto& timer : m_timers)
        timer->invalidate();
    m_timers.clear();
    m_state = S::Possible;
    m_pending.reset();
    m_tracking = false;
    m_touches.clear();
    reset();
}

} // namespace ui
