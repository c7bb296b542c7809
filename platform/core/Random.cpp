#include "platform/core/Random.h"

#include <atomic>
#include <vector>

namespace core {

namespace {

// As with the clock: shared() hands out a plain reference that other threads use at any moment, so
// an installed source is kept for the rest of the process and swapping one in is one atomic store.
std::atomic<RandomSource*> g_current{nullptr};

RandomSource& systemSource() {
    static SystemRandom source;
    return source;
}

std::mutex& installMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<RandomSource>>& installedSources() {
    static std::vector<std::shared_ptr<RandomSource>> sources;
    return sources;
}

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
    return source ? *source : systemSource();
}

void RandomSource::install(std::shared_ptr<RandomSource> source) {
    std::lock_guard lock(installMutex());
    RandomSource* installed = source.get();
    if (source) installedSources().push_back(std::move(source));
    g_current.store(installed, std::memory_order_release);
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
