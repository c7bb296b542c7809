#pragma once
// The draws of the text-style engine, all from the one process-wide random source. Every listed
// draw is made even when its bound is 0 or 1 or its list is empty, so that the sequence of draws
// of an instance does not depend on the contents of the lists and a scripted source reproduces it.

#include "platform/core/Random.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace slabdraw {

// A uniform whole number from 0 to n - 1; 0 when n is 0 or 1.
inline std::uint32_t below(std::uint64_t n) {
    const auto bound =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
    return core::RandomSource::shared().uniform(bound);
}

// A chance in percent: the draw comes first, then the chance is compared with it.
inline bool chance(double percent) {
    const std::uint32_t draw = below(100);
    return percent > draw;
}

// An index into a list; no value when the list is empty (the draw is still made).
template <typename T> std::optional<std::size_t> pickIndex(const std::vector<T>& list) {
    const std::uint32_t i = below(list.size());
    if (list.empty()) return std::nullopt;
    return i;
}

template <typename T> std::optional<T> pick(const std::vector<T>& list) {
    if (auto i = pickIndex(list)) return list[*i];
    return std::nullopt;
}

// The raw draw of a range: a whole number from 0 to length inclusive.
inline std::uint32_t rangeDraw(std::int64_t length) {
    return below(length < 0 ? 0 : static_cast<std::uint64_t>(length) + 1);
}

} // namespace slabdraw
