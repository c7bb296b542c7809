#include "platform/ui/Animation.h"

#include "platform/core/Clock.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"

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
    // Never destroyed: layers held by other statics may still leave it at exit.
    static Animator* animator = new Animator;
    return *animator;
}

namespace {
constexpr size_t kUntracked = std::numeric_limits<size_t>::max();
} // namespace

double Animator::nextEventOf(const Layer& layer, double next) {
    for (const auto& [key, a] : layer.m_animations) {
        if (!a->m_started)
            next = std::min(next, a->beginTime);
        else if (!a->m_stopped)
            next = std::min(next, a->endTime());
    }
    return next;
}

void Animator::track(Layer& layer) {
    if (layer.m_animatorSlot == kUntracked) {
        layer.m_animatorSlot = m_layers.size();
        m_layers.push_back(&layer);
    }
    // The sweep reschedules once it is done.
    if (m_updating) return;
    const double next = nextEventOf(layer, std::numeric_limits<double>::infinity());
    if (std::isfinite(next)) fireBy(next);
}

void Animator::untrack(Layer& layer) {
    if (layer.m_animatorSlot == kUntracked) return;
    m_layers[layer.m_animatorSlot] = nullptr;
    layer.m_animatorSlot = kUntracked;
    ++m_vacant;
    if (m_vacant > 64 && 2 * m_vacant > m_layers.size()) compact();
}

void Animator::compact() {
    size_t kept = 0;
    for (Layer* layer : m_layers) {
        if (!layer) continue;
        layer->m_animatorSlot = kept;
        m_layers[kept++] = layer;
    }
    m_layers.resize(kept);
    m_vacant = 0;
}

bool Animator::hasRunningAnimations() {
    double now = core::Clock::current().now();
    for (const Layer* layer : m_layers) {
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
    size_t kept = 0;
    for (Layer* raw : m_layers) {
        if (!raw) continue;
        if (raw->m_animations.empty()) {
            raw->m_animatorSlot = kUntracked;
            continue;
        }
        raw->m_animatorSlot = kept;
        m_layers[kept++] = raw;
        LayerPtr layer;
        for (auto it = raw->m_animations.begin(); it != raw->m_animations.end();) {
            AnimationPtr a = it->second;
            bool start = !a->m_started && now >= a->beginTime - kTimeEpsilon;
            bool stop = !a->m_stopped && now >= a->endTime() - kTimeEpsilon;
            // Held for the notifications, which may drop the layer's last owner.
            if ((start || stop) && !layer) layer = raw->shared_from_this();
            if (start) {
                a->m_started = true;
                events.push_back({layer, a, false});
            }
            if (stop) {
                events.push_back({layer, a, true});
                if (a->removedOnCompletion) {
                    it = raw->m_animations.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    m_layers.resize(kept);
    m_vacant = 0;
    // A layer whose animation ended looks as its model says now, which no frame may have shown
    // yet: the last frame may have been drawn well before the end (a loaded machine draws few).
    if (std::any_of(events.begin(), events.end(), [](const Event& e) { return e.stop; }))
        Renderer::setNeedsRedraw();
    // Notifications run after the sweep: they may add and remove animations and layers.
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
    for (const Layer* layer : m_layers) {
        if (layer) next = nextEventOf(*layer, next);
    }
    if (m_timer && m_timer->isValid() && m_timerFireTime == next) return;
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    if (std::isfinite(next)) fireBy(next);
}

void Animator::fireBy(double time) {
    // A timer that fires sooner than needed finds nothing due and sets the next one.
    if (m_timer && m_timer->isValid() && m_timerFireTime <= time) return;
    if (m_timer) m_timer->invalidate();
    m_timerFireTime = time;
    double delay = std::max(0.0, time - core::Clock::current().now());
    m_timer = core::Timer::scheduledTimer(delay, core::Timer::Repeats::No, [this](core::Timer&) {
        m_timer.reset();
        update();
    });
}

} // namespace ui
