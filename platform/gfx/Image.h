#pragma once
// An Image is a bitmap of premultiplied ARGB32 pixels in Cairo's layout (one native-endian
// uint32_t per pixel, alpha in the top byte, rows `stride` bytes apart), with a scale
// (points = pixels / scale) and an orientation saying how the stored pixels must be turned to be
// seen upright. Decoders keep a photo's EXIF orientation here instead of turning the pixels, so it
// is applied exactly once, by whoever draws the image or calls redrawUpright().
//
// Images are shared (ImagePtr) and treated as read-only once handed out; code that makes an image
// may write its pixels before sharing it. Copies with another scale, orientation or rendering mode
// share pixels. An owner that does change shared pixels in place says so with markDirty(), which
// moves the pixels' version on, so work derived from them (a shrunk copy) is made again; a change
// confined to a rectangle says where, so such work can be redone there only.

#include "platform/core/Error.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// The platform's eight orientations, in its numbering.
enum class ImageOrientation {
    Up = 0,
    Down = 1,  // shown turned 180 degrees from how it is stored
    Left = 2,  // shown turned 90 degrees anticlockwise (EXIF 8)
    Right = 3, // shown turned 90 degrees clockwise (EXIF 6)
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// How views that show an image treat its colours: a template image is a shape whose alpha is kept
// and whose colour is replaced by the tint colour of the view that shows it.
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// EXIF's orientation tag (1..8) to ours; values outside 1..8 read as Up.
ImageOrientation orientationFromExif(int exifOrientation);
// True for the four orientations that swap width and height when drawn upright.
bool orientationSwapsAxes(ImageOrientation orientation);

// Limits on the pixel buffers this module allocates (Cairo cannot address more than 32767 a side).
inline constexpr int kMaxImageDimension = 32767;

class Image {
public:
    // A transparent image, or an error when the size is not positive or too large to allocate.
    [[nodiscard]] static core::Result<ImagePtr> create(int pixelWidth, int pixelHeight, double scale = 1,
                                                       ImageOrientation orientation = ImageOrientation::Up);
    // The same with the pixels left unset, for a picture about to be written whole.
    [[nodiscard]] static core::Result<ImagePtr>
    createUncleared(int pixelWidth, int pixelHeight, double scale = 1,
                    ImageOrientation orientation = ImageOrientation::Up);
    // Wraps a Cairo ARGB32 image surface, taking a reference of its own.
    static ImagePtr fromSurface(cairo_surface_t* surface, double scale = 1,
                                ImageOrientation orientation = ImageOrientation::Up);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    int stride() const { return m_stride; }
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    // The size in points as the image is seen: upright, pixels / scale.
    Size size() const;

    // The pixel bytes, pixelHeight() rows of stride() bytes. Call markDirty() after writing them
    // if the image has been drawn through Cairo or shared before.
    uint8_t* data();
    const uint8_t* data() const;
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(data() + static_cast<size_t>(y) * m_stride); }
    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(data() + static_cast<size_t>(y) * m_stride);
    }
    void markDirty();
    // The same for a change confined to `rect` of the stored pixels.
    void markDirty(const IntRect& rect);
    // Moves on with every change of the pixels made after they were first shown: markDirty() and
    // the end of a Context drawing into the image. Shared by every Image over the same pixels.
    uint64_t version() const;
    // The stored pixels changed since `version` (an earlier value of version()): an empty
    // rectangle when none, nothing when that is no longer known (then all of them may have).
    std::optional<IntRect> changedSince(uint64_t version) const;
    // The pixel buffer's number, which no other buffer of the process has had or will have (an
    // address may be reused once its buffer is freed). Shared by every Image over the same pixels.
    // With version(), it names the pixels as they are now.
    uint64_t pixelsIdentity() const;

    // The Cairo surface over the same pixels, for drawing into or from. Borrowed: valid while the
    // image lives.
    cairo_surface_t* surface() const { return m_surface; }

    // Stored pixels, no orientation applied; (x, y) must be inside.
    uint32_t pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, uint32_t premultipliedARGB) { row(y)[x] = premultipliedARGB; }
    Color colorAt(int x, int y) const { return Color::fromPremultipliedARGB(pixel(x, y)); }

    // Same pixels, another scale, orientation or rendering mode.
    ImagePtr withScale(double scale) const;
    ImagePtr withOrientation(ImageOrientation orientation) const;
    ImagePtr withRenderingMode(ImageRenderingMode mode) const;
    // A deep copy of the pixels (same scale and orientation).
    [[nodiscard]] core::Result<ImagePtr> copy() const;
    // True when another image (a copy with another scale, orientation or mode) or a drawing in
    // progress uses these pixels too.
    bool sharesPixels() const;
    // True when every pixel has alpha 255.
    bool isOpaque() const;

private:
    Image(cairo_surface_t* surface, double scale, ImageOrientation orientation);
    static core::Result<ImagePtr> make(int w, int h, double scale, ImageOrientation orientation, bool clear);

    cairo_surface_t* m_surface;
    struct Changes;
    // Kept with the pixel buffer (as its user data), so images sharing pixels share it.
    Changes* m_changes;
    int m_width;
    int m_height;
    int m_stride;
    double m_scale;
    ImageOrientation m_orientation;
    ImageRenderingMode m_renderingMode = ImageRenderingMode::Automatic;
};

} // namespace gfx
