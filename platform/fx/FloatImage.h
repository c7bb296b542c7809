#pragma once
// FloatImage is the library's working buffer: float32 RGBA, premultiplied, interleaved, with no
// colour management and no clamping. It is what stages hand to each other when a chain cannot be
// evaluated in one pass, and what tests read exact values from.

#include "platform/core/Memory.h"
#include "platform/fx/Types.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace fx {

namespace detail {
// Working buffers are laid on large pages (core::allocateLarge): a new one costs twenty page faults
// instead of ten thousand, which is most of the first render of a photo, in virtual machines above all.
template <typename T> struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(core::allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { core::freeLarge(p, n * sizeof(T)); }
    // Elements made without a value are left uninitialised (an uncleared buffer).
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <typename U> bool operator==(const LargePageAllocator<U>&) const { return true; }
};
} // namespace detail

class FloatImage {
public:
    FloatImage() = default;
    // A transparent image; sizes below zero are taken as zero.
    FloatImage(int width, int height);
    // The same with the pixels left unset, for a buffer about to be written whole: its memory is
    // first touched by the threads that write it.
    struct Uncleared {};
    FloatImage(int width, int height, Uncleared);
    // An unset buffer of `channels` (3 or 4) floats a pixel. A three-channel buffer holds the
    // colour alone, of a picture whose alpha is kept elsewhere (the blur of an opaque photo).
    FloatImage(int width, int height, int channels, Uncleared);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    int channels() const { return m_channels; }

    float* row(int y) { return m_pixels.data() + static_cast<size_t>(y) * rowFloats(); }
    const float* row(int y) const { return m_pixels.data() + static_cast<size_t>(y) * rowFloats(); }
    float* pixel(int x, int y) { return row(y) + m_channels * static_cast<size_t>(x); }
    const float* pixel(int x, int y) const { return row(y) + m_channels * static_cast<size_t>(x); }
    size_t rowFloats() const { return m_channels * static_cast<size_t>(m_width); }

    // Sets a pixel from straight (not premultiplied) components (four-channel images).
    void setStraight(int x, int y, float r, float g, float b, float a);
    void fill(float r, float g, float b, float a); // premultiplied components (four-channel images)

private:
    int m_width = 0;
    int m_height = 0;
    int m_channels = 4;
    std::vector<float, detail::LargePageAllocator<float>> m_pixels;
};

// Converting between 8-bit premultiplied ARGB32 and float: the one place where the library meets
// bitmaps. Reading divides by 255; writing clamps to [0, 1], rounds, and keeps every colour
// component at or below alpha so the result is valid premultiplied data for the compositor.
void loadARGB32Row(const uint8_t* pixels, int count, float* rgba);
void storeARGB32Row(const float* rgba, int count, uint8_t* pixels);
FloatImage floatImageFromARGB32(const ARGB32Pixels& pixels);

} // namespace fx
