#pragma once
// A random source that plays a script and records every bound it is asked for, so that a test can
// choose the outcome of each draw and check the sequence of draws an operation makes.

#include "platform/core/Random.h"

#include <cstdint>
#include <deque>
#include <vector>

class ScriptedRandom final : public core::RandomSource {
public:
    std::deque<std::uint32_t> script;  // values handed out in order; 0 once it runs out
    std::vector<std::uint32_t> bounds; // every bound asked for, in order

    std::uint32_t uniform(std::uint32_t upperBound) override {
        bounds.push_back(upperBound);
        std::uint32_t value = 0;
        if (!script.empty()) {
            value = script.front();
            script.pop_front();
        }
        return upperBound < 2 ? 0 : value % upperBound;
    }
    std::uint32_t next32() override { return 0; }
};
