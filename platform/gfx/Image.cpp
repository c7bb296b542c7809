#include "platform/gfx/Image.h"

#include <cairo.h>

#include <cstring>
#include <mutex>

namespace gfx {

namespace {

cairo_user_data_key_t kVersionKey;

// The version counter of a pixel buffer, made with it on first use and freed with it.
std::atomic<uint64_t>* versionOf(cairo_surface_t* surface) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (auto* version =
            static_cast<std::atomic<uint64_t>*>(cairo_surface_get_user_data(surface, &kVersionKey)))
        return version;
    auto* version = new std::atomic<uint64_t>(0);
    if (cairo_surface_set_user_data(surface, &kVersionKey, version, [](void* p) {
            delete static_cast<std::atomic<uint64_t>*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        // Only a surface in an error state refuses; it has no pixels to change. Kept for the
        // program's life so the image's pointer stays valid.
        static std::atomic<uint64_t> frozen{0};
        delete version;
        return &frozen;
    }
    return version;
}

} // namespace

ImageOrientation orientationFromExif(int exif) {
    switch (exif) {
    case 3:
        return ImageOrientation::Down;
    case 8:
        return ImageOrientation::Left;
    case 6:
        return ImageOrientation::Right;
    case 2:
        return ImageOrientation::UpMirrored;
    case 4:
        return ImageOrientation::DownMirrored;
    case 5:
        return ImageOrientation::LeftMirrored;
    case 7:
        return ImageOrientation::RightMirrored;
    default:
        return ImageOrientation::Up;
    }
}

bool orientationSwapsAxes(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right ||
           o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
}

core::Result<ImagePtr> Image::create(int w, int h, double scale, ImageOrientation orientation) {
    if (w <= 0 || h <= 0 || w > kMaxImageDimension || h > kMaxImageDimension)
        return core::platformError(1, "Image size " + std::to_string(w) + " x " + std::to_string(h) +
                                          " is not possible");
    if (!(scale > 0)) return core::platformError(1, "Image scale must be positive");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return core::platformError(2, "Out of memory for a " + std::to_string(w) + " x " + std::to_string(h) +
                                          " image");
    }
    ImagePtr image(new Image(s, scale, orientation));
    cairo_surface_destroy(s); // the image holds its own reference
    return image;
}

ImagePtr Image::fromSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation) {
    return ImagePtr(new Image(surface, scale, orientation));
}

Image::Image(cairo_surface_t* surface, double scale, ImageOrientation orientation)
    : m_surface(cairo_surface_reference(surface))
    , m_version(versionOf(surface))
    , m_width(cairo_image_surface_get_width(surface))
    , m_height(cairo_image_surface_get_height(surface))
    , m_stride(cairo_image_surface_get_stride(surface))
    , m_scale(scale)
    , m_orientation(orientation) {}

Image::~Image() {
    cairo_surface_destroy(m_surface);
}

Size Image::size() const {
    Size s(m_width / m_scale, m_height / m_scale);
    return orientationSwapsAxes(m_orientation) ? Size(s.height, s.width) : s;
}

uint8_t* Image::data() {
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

const uint8_t* Image::data() const {
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

void Image::markDirty() {
    cairo_surface_mark_dirty(m_surface);
    m_version->fetch_add(1, std::memory_order_acq_rel);
}

ImagePtr Image::withScale(double scale) const {
    ImagePtr out = fromSurface(m_surface, scale > 0 ? scale : m_scale, m_orientation);
    out->m_renderingMode = m_renderingMode;
    return out;
}

ImagePtr Image::withOrientation(ImageOrientation orientation) const {
    ImagePtr out = fromSurface(m_surface, m_scale, orientation);
    out->m_renderingMode = m_renderingMode;
    return out;
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const {
    ImagePtr out = fromSurface(m_surface, m_scale, m_orientation);
    out->m_renderingMode = mode;
    return out;
}

core::Result<ImagePtr> Image::copy() const {
    auto made = create(m_width, m_height, m_scale, m_orientation);
    if (!made) return made.error();
    ImagePtr out = *made;
    const uint8_t* src = data();
    uint8_t* dst = out->data();
    for (int y = 0; y < m_height; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * out->stride(), src + static_cast<size_t>(y) * m_stride,
                    static_cast<size_t>(m_width) * 4);
    out->markDirty();
    return out;
}

bool Image::sharesPixels() const {
    return cairo_surface_get_reference_count(m_surface) > 1;
}

bool Image::isOpaque() const {
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* r = row(y);
        uint32_t all = 0xff000000u;
        for (int x = 0; x < m_width; ++x)
            all &= r[x];
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

} // namespace gfx
