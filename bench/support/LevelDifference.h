#pragma once
// How far one picture of 8-bit channels (four per pixel) is from another that stands for the right
// answer, channel by channel, inside a margin: a line for a benchmark's notes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// "<name> against <reference>: mean M levels, worst W, P% off by 2+" over the pixels further than
// `margin` from every edge of the width x height pictures.
std::string levelDifference(const std::string& name, const std::string& reference, const uint8_t* pixels,
                            size_t stride, const uint8_t* truth, size_t truthStride, int width, int height,
                            int margin);

} // namespace bench
