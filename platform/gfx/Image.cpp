/*
 * Creates, wraps and describes Cairo ARGB32 image surfaces. make() checks size and scale, then
 * takes pixels from Cairo for small buffers or from core::allocateLarge for large ones, whose
 * release is tied to the surface through user data. Every Image over one surface reaches the same
 * Changes record, attached the first time an Image wraps that surface. markDirty, version and
 * changedSince keep a counter and a ring of recent change rectangles there, under its mutex. The
 * with* methods make new Images over the same surface, so they share pixels, identity and version.
 */
#include "platform/gfx/Image.h"

#include "platform/core/Memory.h"
#include "platform/gfx/Parallel.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace gfx {

namespace {

// Cairo tells user data apart by the address of its key, so only these variables' addresses
// matter.
cairo_user_data_key_t kChangesKey;
cairo_user_data_key_t kPixelsKey;

// Pixels of a large picture, freed with its surface.
struct LargeBlock {
    unsigned char* pixels;
    size_t bytes;
};

} // namespace

// The identity and version of a pixel buffer and where its latest changes were.
struct Image::Changes {
    // The ring's length bounds how far back changedSince can answer: at most 16 versions.
    static constexpr uint64_t kRemembered = 16;
    const uint64_t identity = nextIdentity();
    std::mutex mutex;
    uint64_t version = 0;
    IntRect rects[kRemembered]; // rects[v % kRemembered]: the change that made version v

    static uint64_t nextIdentity() {
        // The atomic counter keeps identities distinct across threads; the first one handed out is
        // 1.
        static std::atomic<uint64_t> last{0};
        return ++last;
    }

    // Made with the buffer on first use and freed with it.
    static Changes* of(cairo_surface_t* surface) {
        // One lock serialises lookup and attach, so two Images wrapping the same surface at once
        // cannot attach two records.
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        if (auto* changes = static_cast<Changes*>(cairo_surface_get_user_data(surface, &kChangesKey)))
            return changes;
        auto* changes = new Changes;
        if (cairo_surface_set_user_data(surface, &kChangesKey, changes, [](void* p) {
                delete static_cast<Changes*>(p);
            }) != CAIRO_STATUS_SUCCESS) {
            // Only a surface in an error state refuses; it has no pixels to change. Kept for the
            // program's life so the image's pointer stays valid.
            static Changes frozen;
            delete changes;
            return &frozen;
        }
        return changes;
    }
};

ImageOrientation orientationFromExif(int exif) {
    // EXIF 1 and every value outside 2..8 fall to the default, Up.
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
    return make(w, h, scale, orientation, true);
}

core::Result<ImagePtr> Image::createUncleared(int w, int h, double scale, ImageOrientation orientation) {
    return make(w, h, scale, orientation, false);
}

core::Result<ImagePtr> Image::make(int w, int h, double scale, ImageOrientation orientation, bool clear) {
    if (w <= 0 || h <= 0 || w > kMaxImageDimension || h > kMaxImageDimension)
        return core::platformError(1, "Image size " + std::to_string(w) + " x " + std::to_string(h) +
                                          " is not possible");
    // Written as a negation so that NaN is rejected too.
    if (!(scale > 0)) return core::platformError(1, "Image scale must be positive");
    auto outOfMemory = [&] {
        return core::platformError(2, "Out of memory for a " + std::to_string(w) + " x " + std::to_string(h) +
                                          " image");
    };
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const size_t bytes = size_t(stride) * size_t(h);
    cairo_surface_t* s = nullptr;
    if (bytes < core::kLargeBlock) {
        // Cairo zeroes a surface it allocates, so on this path create and createUncleared both
        // give transparent pixels.
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    } else {
        // A photo-sized picture: on large pages, reused from the heap, cleared (or first touched by
        // whoever writes it) in bands on the workers.
        unsigned char* pixels = nullptr;
        try {
            pixels = static_cast<unsigned char*>(core::allocateLarge(bytes));
        } catch (const std::bad_alloc&) {
            return outOfMemory();
        }
        // Cairo does not own memory passed this way, so the user-data destructor below frees it
        // when the surface is destroyed.
        s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
        auto* block = new LargeBlock{pixels, bytes};
        if (cairo_surface_set_user_data(s, &kPixelsKey, block, [](void* p) {
                auto* b = static_cast<LargeBlock*>(p);
                core::freeLarge(b->pixels, b->bytes);
                delete b;
            }) != CAIRO_STATUS_SUCCESS) {
            delete block;
            core::freeLarge(pixels, bytes);
            cairo_surface_destroy(s);
            return outOfMemory();
        }
        if (clear)
            parallelFor(0, h, 64, [&](int begin, int end) {
                std::memset(pixels + size_t(begin) * stride, 0, size_t(end - begin) * stride);
            });
    }
    // This covers both paths: an error from either surface creation is reported as out of memory.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return outOfMemory();
    }
    ImagePtr image(new Image(s, scale, orientation));
    // The constructor took its own reference, so the image is now the surface's only holder.
    cairo_surface_destroy(s); // the image holds its own reference
    return image;
}

ImagePtr Image::fromSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation) {
    return ImagePtr(new Image(surface, scale, orientation));
}

Image::Image(cairo_surface_t* surface, double scale, ImageOrientation orientation)
    : m_surface(cairo_surface_reference(surface))
    , m_changes(Changes::of(surface))
    , m_width(cairo_image_surface_get_width(surface))
    , m_height(cairo_image_surface_get_height(surface))
    , m_stride(cairo_image_surface_get_stride(surface))
    , m_scale(scale)
    , m_orientation(orientation) {}

Image::~Image() {
    cairo_surface_destroy(m_surface);
}

Size Image::size() const {
    // 200 x 100 pixels at scale 2 with orientation Right gives 100 x 50, swapped to 50 x 100.
    Size s(m_width / m_scale, m_height / m_scale);
    return orientationSwapsAxes(m_orientation) ? Size(s.height, s.width) : s;
}

uint8_t* Image::data() {
    // Flushing first makes any pending Cairo drawing land in memory before the raw pointer is
    // used.
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

const uint8_t* Image::data() const {
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

void Image::markDirty() {
    markDirty({0, 0, m_width, m_height});
}

void Image::markDirty(const IntRect& rect) {
    // This tells Cairo the memory changed outside it. The rectangle is clipped to the image; one
    // that ends up empty still moves the version on, but changedSince skips it.
    cairo_surface_mark_dirty(m_surface);
    std::lock_guard lock(m_changes->mutex);
    const uint64_t version = ++m_changes->version;
    // Slot v % 16 overwrites the rectangle of version v - 16.
    m_changes->rects[version % Changes::kRemembered] = rect.intersection({0, 0, m_width, m_height});
}

uint64_t Image::version() const {
    std::lock_guard lock(m_changes->mutex);
    return m_changes->version;
}

uint64_t Image::pixelsIdentity() const {
    return m_changes->identity;
}

std::optional<IntRect> Image::changedSince(uint64_t version) const {
    std::lock_guard lock(m_changes->mutex);
    const uint64_t now = m_changes->version;
    // With now = 20, version 4 is answered from slots 5..20, while version 3 is 17 behind and gets
    // nullopt; a version from the future also gets nullopt.
    if (version > now || now - version > Changes::kRemembered) return std::nullopt;
    IntRect changed;
    for (uint64_t v = version + 1; v <= now; ++v) {
        const IntRect& r = m_changes->rects[v % Changes::kRemembered];
        if (r.isEmpty()) continue;
        if (changed.isEmpty()) {
            changed = r;
            continue;
        }
        const int x0 = std::min(changed.x, r.x), y0 = std::min(changed.y, r.y);
        // Grows the bounding box of every non-empty change rectangle in turn.
        changed = {x0, y0, std::max(changed.maxX(), r.maxX()) - x0, std::max(changed.maxY(), r.maxY()) - y0};
    }
    // When nothing non-empty changed, this is the default, empty rectangle.
    return changed;
}

ImagePtr Image::withScale(double scale) const {
    // A scale that is not positive (or NaN) keeps the current one.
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
    // The buffer is left uncleared because every row is overwritten below.
    auto made = createUncleared(m_width, m_height, m_scale, m_orientation);
    if (!made) return made.error();
    ImagePtr out = *made;
    const uint8_t* src = data();
    uint8_t* dst = out->data();
    for (int y = 0; y < m_height; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * out->stride(), src + static_cast<size_t>(y) * m_stride,
                    static_cast<size_t>(m_width) * 4);
    // Written through data(), so Cairo is told the pixels changed.
    out->markDirty();
    return out;
}

bool Image::sharesPixels() const {
    // Counts Cairo references, one for each Image over the surface and one for any other holder.
    return cairo_surface_get_reference_count(m_surface) > 1;
}

bool Image::isOpaque() const {
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* r = row(y);
        // ANDing every pixel keeps 0xff in the top byte only if each pixel's alpha is 0xff.
        uint32_t all = 0xff000000u;
        for (int x = 0; x < m_width; ++x)
            all &= r[x];
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

} // namespace gfx
