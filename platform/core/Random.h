#pragma once
// The random source every random choice of the application draws from. The application never seeds
// it; tests install a seeded or scripted source to reproduce a sequence of draws.

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace core {

class RandomSource {
public:
    virtual ~RandomSource() = default;

    // A uniformly distributed value in [0, upperBound), 0 when upperBound is 0 or 1.
    virtual std::uint32_t uniform(std::uint32_t upperBound);
    // A uniformly distributed 32-bit value.
    virtual std::uint32_t next32() = 0;
    // A uniformly distributed real in [0, 1).
    virtual double unit();

    // Safe from any thread. The reference stays valid for the rest of the process.
    static RandomSource& shared();
    // Installs a source for the whole process (tests); nullptr puts the unseeded system source back.
    // An installed source is kept until the process ends, so replacing it never destroys an object
    // another thread may be drawing from.
    static void install(std::shared_ptr<RandomSource> source);
};

// Seeded from the operating system's entropy; safe from several threads.
class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    std::uint32_t next32() override;

private:
    std::mutex m_mutex;
    std::mt19937 m_engine;
};

// A reproducible sequence for tests.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_engine(seed) {}
    std::uint32_t next32() override { return static_cast<std::uint32_t>(m_engine()); }

private:
    std::mt19937_64 m_engine;
};

} // namespace core
