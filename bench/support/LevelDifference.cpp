/*
 * Compares two pictures of four 8-bit channels per pixel, channel by channel and away from a
 * border, and sums up their absolute differences as one line of text.
 */
#include "LevelDifference.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

std::string levelDifference(const std::string& name, const std::string& reference, const uint8_t* pixels,
                            size_t stride, const uint8_t* truth, size_t truthStride, int width, int height,
                            int margin) {
    double sum = 0;
    int worst = 0;
    long count = 0, beyondOne = 0;
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin * 4; x < (width - margin) * 4; ++x) {
            const int d = std::abs(int(pixels[size_t(y) * stride + size_t(x)]) -
                                   int(truth[size_t(y) * truthStride + size_t(x)]));
            sum += d;
            worst = std::max(worst, d);
            beyondOne += d > 1;
            ++count;
        }
    // A margin of half the width or height or more leaves nothing to compare, and the means below
    // would divide by zero.
    if (!count) return name + " against " + reference + ": no pixels inside the margin";
    char line[240];
    std::snprintf(line, sizeof line, "%s against %s: mean %.2f levels, worst %d, %.1f%% off by 2+",
                  name.c_str(), reference.c_str(), sum / double(count), worst,
                  100.0 * double(beyondOne) / double(count));
    return line;
}

} // namespace bench
