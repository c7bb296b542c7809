#pragma once
// Order statistics of a benchmark's own timings.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The value a fraction `at` of the way up the sorted values (the value at index floor(n * at),
// kept inside the list); 0 when there are none.
inline double percentile(std::vector<double> values, double at) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * at))];
}

// The middle value; of an even count, the upper of the two middle ones.
inline double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

} // namespace bench
