#pragma once
// A run of text as the platform counts it: a start and a length in UTF-16 code units.

#include <cstddef>

namespace ui {

struct TextRange {
    size_t location = 0;
    size_t length = 0;

    constexpr size_t end() const { return location + length; }
    constexpr bool empty() const { return length == 0; }
    constexpr bool operator==(const TextRange&) const = default;
};

} // namespace ui
