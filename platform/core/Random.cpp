#include "platform/core/Random.h"

#include <atomic>

namespace core {

namespace {
std::shared_ptr<RandomSource>& installedSource() {
    static std::shared_ptr<RandomSource> source = std::make_shared<SystemRandom>();
    return source;
}
std::atomic<RandomSource*> g_current{nullptr};
} // namespace

std::uint32_t RandomSource::uniform(std::uint32_t upperBound) {
    if (upperBound < 2) return 0;
    // Rejection sampling: no modulo bias.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-upperBound) % upperBound;
    for (;;) {
        const std::uint32_t r = next32();
        if (r >= threshold) return r % upperBound;
    }
}

double RandomSource::unit() {
    return next32() / 4294967296.0;
}

RandomSource& RandomSource::shared() {
    RandomSource* source = g_current.load(std::memory_order_acquire);
    if (!source) {
        source = installedSource().get();
        g_current.store(source, std::memory_order_release);
    }
    return *source;
}

void RandomSource::install(std::shared_ptr<RandomSource> source) {
    installedSource() = source ? std::move(source) : std::make_shared<SystemRandom>();
    g_current.store(installedSource().get(), std::memory_order_release);
}

SystemRandom::SystemRandom() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    m_engine.seed(seed);
}

std::uint32_t SystemRandom::next32() {
    std::lock_guard lock(m_mutex);
    return static_cast<std::uint32_t>(m_engine());
}

} // namespace core
