#pragma once
// Plain values that keyed archives know how to write: points, sizes, rectangles, two- and
// four-component vectors and RGBA colours. They are doubles here because core does not depend on
// gfx; gfx and the model convert to their own types at the call.

namespace core {

struct ArchivePoint {
    double x = 0, y = 0;
    bool operator==(const ArchivePoint&) const = default;
};

struct ArchiveSize {
    double width = 0, height = 0;
    bool operator==(const ArchiveSize&) const = default;
};

struct ArchiveRect {
    ArchivePoint origin;
    ArchiveSize size;
    bool operator==(const ArchiveRect&) const = default;
};

struct ArchiveVector2 {
    double dx = 0, dy = 0;
    bool operator==(const ArchiveVector2&) const = default;
};

struct ArchiveVector4 {
    double x = 0, y = 0, z = 0, w = 0;
    bool operator==(const ArchiveVector4&) const = default;
};

// A picture an archive holds, as its PNG's header declares it: the data entry that holds it (every
// key that shares the picture names the same one) and its size in pixels.
struct ArchivedPicture {
    unsigned long long entry = 0;
    int pixelWidth = 0, pixelHeight = 0;
    unsigned long long pixels() const {
        return static_cast<unsigned long long>(pixelWidth) * static_cast<unsigned long long>(pixelHeight);
    }
    bool operator==(const ArchivedPicture&) const = default;
};

// Components 0..1, not premultiplied.
struct ArchiveColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const ArchiveColor&) const = default;
};

// Pictures are archived as PNG data. core knows no pictures, so the picture type's module
// specialises this template next to its PNG codec:
//   template <> struct ArchiveImageCodec<gfx::Image> {
//       static core::Result<core::Data> pngData(const gfx::Image&);
//       // What names the picture as it is now, for KeyedArchiver::archivedDataWithPictureStamps.
//       static core::Data stamp(const gfx::Image&);
//       // The pixel size a PNG declares in its header, without decoding it.
//       static std::optional<std::pair<int, int>> pixelSize(std::span<const std::uint8_t> png);
//       static std::pair<int, int> pixelSize(const gfx::Image&);
//       static std::shared_ptr<gfx::Image> imageWithPNGData(std::span<const std::uint8_t> png); // nullptr
//       when it does not decode
//   };
// and KeyedArchiver::encodeImage / KeyedUnarchiver::decodeImage<gfx::Image> use it.
template <class Image> struct ArchiveImageCodec;

} // namespace core
