#include "platform/ui/Animation.h"

#include "platform/core/Clock.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Clock times within this of an end count as reached (sums of float seconds).
constexpr double kTimeEpsilon = 1e-9;
} // namespace

double Animation::activeDuration() const {
    double d = std::max(duration, 0.0) * (autoreverses ? 2 : 1);
    double repeats = repeatCount > 0 ? repeatCount : 1;
    return d * repeats;
}

std::optional<double> Animation::progressAt(double now) const {
    double local = now - beginTime;
    if (local < 0) {
        if (!fillsBackwards) return std::nullopt;
        return timingFunction.progress(0);
    }
    double active = activeDuration();
    bool ended = local >= active - kTimeEpsilon;
    if (ended && removedOnCompletion && std::isfinite(active)) return std::nullopt;
    if (duration <= 0) return autoreverses ? 0.0 : 1.0;
    double t = ended ? active : local;
    double cycle = duration * (autoreverses ? 2 : 1);
    double phase = std::fmod(t, cycle);
    // At the end of a whole cycle the animation sits at the cycle's end, not its start.
    if (ended && phase < kTimeEpsilon && t > 0) phase = cycle;
    double fraction;
    if (autoreverses && phase > duration)
        fraction = (cycle - phase) / duration;
    else
        fraction = std::min(phase / duration, 1.0);
    return timingFunction.progress(fraction);
}

std::optional<AnimationValue> Animation::valueAt(double now, const AnimationValue& modelValue) const {
    auto progress = progressAt(now);
    if (!progress) return std::nullopt;
    const AnimationValue& from = fromValue ? *fromValue : modelValue;
    const AnimationValue& to = toValue ? *toValue : modelValue;
    return interpolate(from, to, *progress);
}

Animator& Animator::shared() {
    static Animator animator;
    return animator;
}

void Animator::track(const LayerPtr& layer) {
    bool known =
        std::any_of(m_layers.begin(), m_layers.end(), [&](const auto& w) { return w.lock() == layer; });
    if (!known) m_layers.push_back(layer);
    reschedule();
}

bool Animator::hasRunningAnimations() {
    double now = core::Clock::current().now();
    for (const auto& weak : m_layers) {
        auto layer = weak.lock();
        if (!layer) continue;
        for (const auto& [key, a] : layer->m_animations) {
            if (!a->m_stopped && now < a->endTime()) return true;
        }
    }
    return false;
}

void Animator::update() {
    if (m_updating) return;
    m_updating = true;
    double now = core::Clock::current().now();
    struct Event {
        LayerPtr layer;
        AnimationPtr animation;
        bool stop;
    };
    std::vector<Event> events;
    std::vector<std::weak_ptr<Layer>> still;
    for (const auto& weak : m_layers) {
        auto layer = weak.lock();
        if (!layer || layer->m_animations.empty()) continue;
        still.push_back(weak);
        for (auto it = layer->m_animations.begin(); it != layer->m_animations.end();) {
            AnimationPtr a = it->second;
            if (!a->m_started && now >= a->beginTime - kTimeEpsilon) {
                a->m_started = true;
                events.push_back({layer, a, false});
            }
            if (!a->m_stopped && now >= a->endTime() - kTimeEpsilon) {
                events.push_back({layer, a, true});
                if (a->removedOnCompletion) {
                    it = layer->m_animations.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    m_layers = std::move(still);
    // Notifications run after the sweep: they may add and remove animations.
    for (auto& e : events) {
        if (!e.stop) {
            if (auto d = e.animation->delegate.lock()) d->animationDidStart(*e.animation);
        } else {
            e.layer->stopAnimation(e.animation, true);
        }
    }
    m_updating = false;
    reschedule();
}

void Animator::reschedule() {
    if (m_updating) return;
    double next = std::numeric_limits<double>::infinity();
    for (const auto& weak : m_layers) {
        auto layer = weak.lock();
        if (!layer) continue;
        for (const auto& [key, a] : layer->m_animations) {
            if (!a->m_started)
                next = std::min(next, a->beginTime);
            else if (!a->m_stopped)
                next = std::min(next, a->endTime());
        }
    }
    if (m_timer && m_timer->isValid() && m_timerFireTime == next) return;
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    if (!std::isfinite(next)) return;
    m_timerFireTime = next;
    double delay = std::max(0.0, next - core::Clock::current().now());
    m_timer = core::Timer::scheduledTimer(delay, core::Timer::Repeats::No, [this](core::Timer&) {
        m_timer.reset();
        update();
    });
}

} // namespace ui
