#pragma once
// The pictures a share hands over: the final image's one PNG (with 300-dpi resolution), the
// image decoded back from it, and the size ladder that brings a picture under a service's limit.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace SCBShareImages {

inline constexpr double kDotsPerInch = 300;
// The longer sides tried, in order; each step scales the previous step's result.
inline constexpr std::array<double, 8> kLadder{1800, 1600, 1400, 1200, 1000, 800, 600, 400};
inline constexpr float kFacebookLimitKB = 12000;
inline constexpr float kTwitterLimitKB = 5000;

// The PNG of `image` carrying 300 dpi.
[[nodiscard]] core::Result<std::vector<uint8_t>> pngWithResolution(const gfx::Image& image);
// The picture decoded from its PNG; null when it does not decode.
gfx::ImagePtr imageFromPNG(const std::vector<uint8_t>& png);

// A picture's size in KB (bytes / 1024, in single precision).
float kilobytes(std::size_t bytes);

// How many bytes the PNG of a picture takes (tests inject figures).
using PNGSize = std::function<std::size_t(const gfx::Image&)>;
std::size_t encodedPNGSize(const gfx::Image& image);

// `image` itself when its PNG is not above `limitKB`; else the first ladder step whose PNG is
// below it, else the last step (400 points).
gfx::ImagePtr imageUnderLimit(const gfx::ImagePtr& image, float limitKB,
                              const PNGSize& size = encodedPNGSize);

} // namespace SCBShareImages
