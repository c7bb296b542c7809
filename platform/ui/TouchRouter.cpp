/*
 * Turns batches of raw finger input into Touch objects and routes them to gesture recognisers
 * first and then to views. dispatch walks the four phases in a fixed order. For each phase it
 * creates or updates touches in m_touches, gives every recogniser the changed touches it watches,
 * calls deliverToViews, and for Ended and Cancelled erases the touches and detaches them from
 * their recognisers. Touches and recognisers point at each other, each listing the other side. A
 * view sees a touch only while m_deliveredToView is set and no delaying recogniser in Possible
 * holds it; releaseHeldTouches and cancelTouchesInView change that afterwards.
 */
#include "platform/ui/TouchRouter.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {

void addUnique(std::vector<GestureRecognizerPtr>& list, const GestureRecognizerPtr& r) {
    // Expired entries lock to null and are dropped. Duplicates keep their first position, so a
    // recogniser fed by two touches appears once, in the order first met.
    if (r && std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

} // namespace

// The recognisers fed by these touches, the hit view's first.
std::vector<GestureRecognizerPtr> TouchRouter::recognizersOf(const TouchSet& touches) {
    std::vector<GestureRecognizerPtr> out;
    for (const auto& t : touches) {
        // Walks each touch's list in the order dispatch filled it, from the hit view up its
        // superviews.
        for (const auto& weak : t->m_recognizers)
            addUnique(out, weak.lock());
    }
    return out;
}

namespace {

TouchSet intersect(const TouchSet& a, const TouchSet& b) {
    TouchSet out;
    for (const auto& t : a) {
        if (std::find(b.begin(), b.end(), t) != b.end()) out.push_back(t);
    }
    return out;
}

} // namespace

std::vector<GestureRecognizerPtr> TouchRouter::participants() {
    std::vector<GestureRecognizerPtr> out;
    std::vector<std::weak_ptr<GestureRecognizer>> still;
    // Prunes m_participants in place: a recogniser that was destroyed or has stopped tracking is
    // dropped here and is not returned again until a touch-down adds it back.
    for (auto& weak : m_participants) {
        auto r = weak.lock();
        if (!r || !r->m_tracking) continue;
        still.push_back(weak);
        out.push_back(r);
    }
    m_participants = std::move(still);
    return out;
}

void TouchRouter::touchCancel(int identifier) {
    auto it = m_touches.find(identifier);
    // An unknown identifier is ignored. The stored location is passed because dispatch keeps a
    // cancelled touch where it was anyway.
    if (it == m_touches.end()) return;
    dispatch({{identifier, it->second->m_location, TouchPhase::Cancelled}});
}

void TouchRouter::cancelAllTouches() {
    std::vector<TouchInput> inputs;
    // The inputs are gathered first because dispatch erases from m_touches. Sending them as one
    // batch gives each recogniser every cancellation in a single call.
    for (auto& [id, touch] : m_touches)
        inputs.push_back({id, touch->m_location, TouchPhase::Cancelled});
    if (!inputs.empty()) dispatch(inputs);
}

void TouchRouter::dispatch(const std::vector<TouchInput>& inputs) {
    // Keeps the router, and below it the root view, alive while recogniser and view callbacks run,
    // in case one of them drops the last outside reference.
    auto self = shared_from_this();
    auto root = m_root;
    if (!root) return;
    double now = core::Clock::current().now();
    // Phases run in this order whatever the input order. For {1 Began, 1 Ended} in one call, touch
    // 1 is created and hit-tested, then ended and erased, within the same dispatch.
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                 TouchPhase::Cancelled};
    for (TouchPhase phase : phases) {
        TouchSet changed;
        for (const auto& input : inputs) {
            if (input.phase != phase) continue;
            // Looked up before any insertion, so a Began whose identifier is already down is
            // skipped rather than replacing the live touch.
            auto it = m_touches.find(input.identifier);
            if (phase == TouchPhase::Began) {
                if (it != m_touches.end()) continue; // a finger cannot go down twice
                auto touch = std::make_shared<Touch>();
                touch->m_identifier = input.identifier;
                touch->m_root = root;
                touch->m_location = touch->m_previousLocation = touch->m_downLocation = input.location;
                touch->m_timestamp = now;
                touch->m_phase = TouchPhase::Began;
                // Hit-tested once, here: the touch stays with this view until it lifts.
                View* hit = root->hitTest(input.location);
                ViewPtr hitView = hit ? hit->shared_from_this() : nullptr;
                touch->m_view = hitView;
                // Continues a tap sequence only within kMultiTapInterval and kMultiTapDistance of
                // the last ended touch, and only on the same view. Example: a tap ends at t=1.00
                // with count 1. A touch-down at 1.20, 10 points away on that view, gets count 2;
                // one at 1.40 gets 1. The initial time of -1e300 gives the first touch count 1.
                bool again = now - m_lastTap.time <= kMultiTapInterval &&
                             input.location.distanceTo(m_lastTap.location) <= kMultiTapDistance &&
                             m_lastTap.view.lock() == hitView;
                touch->m_tapCount = again ? m_lastTap.count + 1 : 1;
                // Goes from the hit view outward, taking each view's recognisers in their own
                // order; a null hit leaves the touch with none. Disabled recognisers and those
                // whose delegate refuses the touch are skipped.
                for (View* v = hit; v; v = v->superview()) {
                    for (const auto& r : v->gestureRecognizers()) {
                        if (!r->isEnabled()) continue;
                        if (auto d = r->delegate().lock();
                            d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch))
                            continue;
                        touch->m_recognizers.push_back(r);
                        r->m_touches.push_back(touch);
                        r->m_root = root;
                        r->m_router = self;
                        // m_tracking limits a recogniser to one entry in m_participants, however
                        // many touches it gets.
                        if (!r->m_tracking) {
                            r->m_tracking = true;
                            m_participants.push_back(r);
                        }
                    }
                }
                m_touches[input.identifier] = touch;
                changed.push_back(touch);
            } else {
                if (it == m_touches.end()) continue;
                auto& touch = it->second;
                touch->m_previousLocation = touch->m_location;
                // A cancelled touch keeps its last location, so its previous location becomes
                // equal to it.
                if (phase != TouchPhase::Cancelled) touch->m_location = input.location;
                touch->m_timestamp = now;
                touch->m_phase = phase;
                changed.push_back(touch);
            }
        }
        if (changed.empty()) continue;

        // Built after this phase's updates, so the event lists every touch still down plus those
        // ending now, which are erased only further down.
        Event event = makeEvent();

        // Recognisers see each phase before views do. A touch whose m_deliveredToView was cleared
        // during these calls is then skipped by deliverToViews.
        for (const auto& r : recognizersOf(changed)) {
            // Disabled or finished recognisers get no callbacks but still hold their touches until
            // the removal below.
            if (!r->m_enabled || r->isTerminal()) continue;
            TouchSet mine = intersect(changed, r->m_touches);
            if (mine.empty()) continue;
            // The centroid covers all of the recogniser's touches, not only the changed ones, at
            // their updated locations.
            r->m_lastLocation = GestureRecognizer::centroid(r->m_touches);
            switch (phase) {
            case TouchPhase::Began:
                r->touchesBegan(mine, event);
                break;
            case TouchPhase::Moved:
                r->touchesMoved(mine, event);
                break;
            case TouchPhase::Ended:
                r->touchesEnded(mine, event);
                break;
            default:
                r->touchesCancelled(mine, event);
                break;
            }
        }

        deliverToViews(changed, phase, event);

        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            auto affected = recognizersOf(changed);
            for (const auto& touch : changed) {
                m_touches.erase(touch->m_identifier);
                if (phase == TouchPhase::Ended) {
                    // When several fingers end in one batch, the last one in input order becomes
                    // the tap the next touch-down is compared with.
                    m_lastTap = {now, touch->m_location, touch->m_view, touch->m_tapCount};
                }
            }
            for (const auto& r : affected) {
                auto& own = r->m_touches;
                // Drops the finished touches from each recogniser's list before resetIfDone looks
                // at it.
                own.erase(std::remove_if(own.begin(), own.end(),
                                         [&](const TouchPtr& t) {
                                             return std::find(changed.begin(), changed.end(), t) !=
                                                    changed.end();
                                         }),
                          own.end());
                r->resetIfDone();
            }
        }
    }
}

Event TouchRouter::makeEvent() const {
    Event event;
    event.m_timestamp = core::Clock::current().now();
    // m_allTouches comes out in identifier order because m_touches is a std::map.
    for (const auto& [id, touch] : m_touches)
        event.m_allTouches.push_back(touch);
    return event;
}

bool TouchRouter::isHeld(const Touch& touch) {
    for (const auto& weak : touch.m_recognizers) {
        auto r = weak.lock();
        // A recogniser keeps the touch back only if it delays touches, is enabled, is still
        // tracking and is still in Possible. Once any of these stops being true, the touch is free
        // unless another recogniser holds it.
        if (!r || !r->m_delaysTouchesBegan || !r->m_enabled || !r->m_tracking) continue;
        if (r->m_state != GestureRecognizerState::Possible) continue;
        const auto& watched = r->m_touches;
        if (std::any_of(watched.begin(), watched.end(), [&](const TouchPtr& t) { return t.get() == &touch; }))
            return true;
    }
    return false;
}

void TouchRouter::releaseHeldTouchesLater() {
    std::weak_ptr<TouchRouter> weak = weak_from_this();
    // Captures a weak pointer, so the task does nothing if the router is destroyed before the run
    // loop reaches it.
    core::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->releaseHeldTouches();
    });
}

void TouchRouter::releaseHeldTouches() {
    auto self = shared_from_this();
    TouchSet released;
    for (const auto& [id, touch] : m_touches) {
        // Candidates are touches still meant for their view whose begin the view has not seen and
        // which nothing holds any longer.
        if (touch->m_deliveredToView && !touch->m_viewSawBegan && !isHeld(*touch)) released.push_back(touch);
    }
    if (released.empty()) return;
    std::vector<TouchPhase> phases;
    for (const auto& touch : released) {
        phases.push_back(touch->m_phase);
        // The view sees each released touch in phase Began; its real phase, e.g. Moved, is
        // restored right after.
        touch->m_phase = TouchPhase::Began;
    }
    deliverToViews(released, TouchPhase::Began, makeEvent());
    for (size_t i = 0; i < released.size(); ++i)
        released[i]->m_phase = phases[i];
}

namespace {

using ViewGroups = std::vector<std::pair<ViewPtr, TouchSet>>;

void addToGroup(ViewGroups& groups, const ViewPtr& view, const TouchPtr& touch) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == view; });
    if (it == groups.end())
        groups.push_back({view, {touch}});
    else
        it->second.push_back(touch);
}

} // namespace

void TouchRouter::deliverToViews(const TouchSet& touches, TouchPhase phase, const Event& event) {
    // Grouped by view, each group in one call. A touch held back until now gets its view's
    // touchesBegan first.
    ViewGroups late, groups;
    for (const auto& touch : touches) {
        // Touches cancelled for their view and touches whose view is gone are skipped.
        if (!touch->m_deliveredToView) continue;
        ViewPtr view = touch->m_view.lock();
        if (!view) continue;
        if (!touch->m_viewSawBegan) {
            // A touch the view never saw begin is dropped on cancel. A held touch waits for
            // releaseHeldTouches.
            if (phase == TouchPhase::Cancelled || isHeld(*touch)) continue;
            touch->m_viewSawBegan = true;
            // On a first delivery in a later phase, the view gets touchesBegan before this phase's
            // call. A touch released at Ended, for example, produces touchesBegan then
            // touchesEnded in this one pass.
            if (phase != TouchPhase::Began) addToGroup(late, view, touch);
        }
        addToGroup(groups, view, touch);
    }
    for (auto& [view, set] : late) {
        std::vector<TouchPhase> saved;
        for (const auto& touch : set) {
            saved.push_back(touch->m_phase);
            touch->m_phase = TouchPhase::Began;
        }
        view->touchesBegan(set, event);
        for (size_t i = 0; i < set.size(); ++i)
            set[i]->m_phase = saved[i];
    }
    for (auto& [view, set] : groups) {
        switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(set, event);
            break;
        case TouchPhase::Moved:
            view->touchesMoved(set, event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(set, event);
            break;
        default:
            view->touchesCancelled(set, event);
            break;
        }
    }
}

void TouchRouter::cancelTouchesInView(GestureRecognizer& recognizer) {
    TouchSet cancelled;
    for (const auto& touch : recognizer.m_touches) {
        if (!touch->m_deliveredToView) continue;
        // Clearing m_deliveredToView makes deliverToViews skip these touches from now on, and
        // makes a second call for the same touches do nothing.
        touch->m_deliveredToView = false;
        // Only touches whose begin the view already saw need a cancel; held ones simply never
        // reach it.
        if (touch->m_viewSawBegan) cancelled.push_back(touch);
    }
    if (cancelled.empty()) return;
    Event event = makeEvent();
    // Delivered as cancelled even though the fingers are still down.
    for (const auto& touch : cancelled) {
        ViewPtr view = touch->m_view.lock();
        if (!view) continue;
        // Each touch goes in its own call, with its phase shown as Cancelled for that call and
        // then restored.
        TouchPhase saved = touch->m_phase;
        touch->m_phase = TouchPhase::Cancelled;
        view->touchesCancelled({touch}, event);
        touch->m_phase = saved;
    }
}

} // namespace ui
