#include "platform/fx/FloatImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace fx {

namespace detail {

namespace {
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kLargeBuffer = 2 * kLargePage; // below this the ordinary heap serves
} // namespace

void* allocateLarge(size_t bytes) {
    if (bytes < kLargeBuffer) return ::operator new(bytes);
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = nullptr;
    if (posix_memalign(&memory, kLargePage, rounded) != 0) throw std::bad_alloc();
    madvise(memory, rounded, MADV_HUGEPAGE); // a hint: without huge pages the buffer still works
    return memory;
}

void freeLarge(void* memory, size_t bytes) noexcept {
    if (bytes < kLargeBuffer)
        ::operator delete(memory);
    else
        std::free(memory);
}

} // namespace detail

FloatImage::FloatImage(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(4 * static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0f) {}

FloatImage::FloatImage(int width, int height, Uncleared)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(4 * static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) {}

void FloatImage::setStraight(int x, int y, float r, float g, float b, float a) {
    float* p = pixel(x, y);
    p[0] = r * a;
    p[1] = g * a;
    p[2] = b * a;
    p[3] = a;
}

void FloatImage::fill(float r, float g, float b, float a) {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = r;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = b;
        m_pixels[i + 3] = a;
    }
}

// loadARGB32Row and storeARGB32Row are built per processor target with the kernels (Kernels.cpp).

FloatImage floatImageFromARGB32(const ARGB32Pixels& pixels) {
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) return FloatImage();
    FloatImage image(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        loadARGB32Row(pixels.data + static_cast<size_t>(y) * pixels.stride, pixels.width, image.row(y));
    return image;
}

} // namespace fx
