/*
 * Gives the process one replaceable random source, at first a SystemRandom, and derives bounded
 * integers and unit reals from any source's next32(). shared() and install() reach the same
 * holder, so a source installed by a test is the one every later caller of shared() draws from.
 */
#include "platform/core/Random.h"

#include "platform/core/Installed.h"

namespace core {

namespace {

// Never destroyed: threads may draw while the process exits.
Installed<RandomSource>& sources() {
    static auto* installed = new Installed<RandomSource>(*new SystemRandom());
    return *installed;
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
    // Dividing by 2^32 keeps the largest draw, 4294967295, below 1.
    return next32() / 4294967296.0;
}

RandomSource& RandomSource::shared() {
    return sources().current();
}

void RandomSource::install(std::shared_ptr<RandomSource> source) {
    sources().install(std::move(source));
}

SystemRandom::SystemRandom() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    m_engine.seed(seed);
}

std::uint32_t SystemRandom::next32() {
    // One engine serves every thread through shared(), so each draw takes the lock.
    std::lock_guard lock(m_mutex);
    return static_cast<std::uint32_t>(m_engine());
}

} // namespace core
