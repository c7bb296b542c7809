#pragma once
// In-place operations on arrays.

#include "platform/core/Random.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Fisher-Yates: every permutation equally likely, drawn from the shared random source.
template <typename T> void shuffle(std::vector<T>& array) {
    const std::size_t count = array.size();
    if (count < 2) return;
    auto& random = core::RandomSource::shared();
    for (std::size_t i = count - 1; i >= 1; --i) {
        const std::size_t j = random.uniform(static_cast<std::uint32_t>(i + 1));
        std::swap(array[i], array[j]);
    }
}

template <typename T> void qrv_reverse(std::vector<T>& array) {
    std::reverse(array.begin(), array.end());
}

// Removes the element at from and inserts it at to - 1 when from < to, else at to. Indices outside
// the array leave it unchanged.
template <typename T> void qrv_moveObjectAtIndex(std::vector<T>& array, std::size_t from, std::size_t to) {
    if (from >= array.size()) return;
    const std::size_t target = from < to ? to - 1 : to;
    if (target >= array.size()) return;
    T item = std::move(array[from]);
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(from));
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(target), std::move(item));
}
