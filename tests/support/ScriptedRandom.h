#pragma once
// A random source that plays scripts and records every bound it is asked for, so that a test can
// choose the outcome of each draw and check the sequence of draws an operation makes.

#include "platform/core/Random.h"

#include <cstdint>
#include <deque>
#include <vector>

class ScriptedRandom final : public core::RandomSource {
public:
    std::deque<std::uint32_t> script;  // values uniform() hands out in order; 0 once it runs out
    std::deque<std::uint32_t> words;   // values next32() hands out in order; 0 once it runs out
    std::vector<std::uint32_t> bounds; // every bound asked for, in order

    std::uint32_t uniform(std::uint32_t upperBound) override {
        bounds.push_back(upperBound);
        const std::uint32_t value = take(script); // a draw is used up whatever its bound
        return upperBound < 2 ? 0 : value % upperBound;
    }
    std::uint32_t next32() override { return take(words); }

private:
    static std::uint32_t take(std::deque<std::uint32_t>& values) {
        if (values.empty()) return 0;
        std::uint32_t value = values.front();
        values.pop_front();
        return value;
    }
};
