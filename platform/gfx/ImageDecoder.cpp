/*
 * Decodes JPEG, PNG, WebP, GIF and HEIC bytes into premultiplied native ARGB32 images, or reads
 * only their header facts (format, pixel size, orientation). decode is the one path through it. It
 * refuses files over the byte limit, runs the sniffed format's decoder once for the header alone,
 * then reserves the decode's estimated peak memory from the process-wide DecodeBudget (waiting if
 * others hold it), then runs the same decoder again for the pixels and shrinks the result to
 * maxPixelSize. Each decoder checks the sides against DecodeLimits before it allocates. JPEG and
 * PNG feed rows through RowReducer when asked for a smaller picture, so the full size is never
 * held.
 */
#include "platform/gfx/ImageDecoder.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Folder.h"
#include "platform/core/SharedLibrary.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/JpegError.h"

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <spng.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gfx {

namespace {

using Bytes = std::span<const uint8_t>;

// Every decoder's failure that is not about size or memory comes through here with the same error
// code, and the library's own message after the prefix.
core::Error damaged(const std::string& what) {
    return core::platformError(kDecodeErrorDamaged, "The image is damaged: " + what);
}

core::Error tooLarge(uint64_t w, uint64_t h) {
    return core::platformError(kDecodeErrorTooLarge, "The image is too large (" + std::to_string(w) + " x " +
                                                         std::to_string(h) + " pixels)");
}

// A zero side counts as damage, not as too large. The product is taken in 64 bits, so two sides
// that each pass maxDimension cannot wrap. For example 5000 x 5000 is compared as 25,000,000
// against maxPixels.
core::Result<void> checkSize(uint64_t w, uint64_t h, const DecodeLimits& limits) {
    if (w == 0 || h == 0) return damaged("it has no pixels");
    if (w > uint64_t(limits.maxDimension) || h > uint64_t(limits.maxDimension) || w * h > limits.maxPixels)
        return tooLarge(w, h);
    return {};
}

// Straight RGBA bytes to premultiplied native ARGB32.
void premultiplyRGBA(const uint8_t* src, uint32_t* dst, int width) {
    // The multiply rounds c * a / 255 without a division. For c = 200 and a = 100, t = 20128, t >>
    // 8 = 78, and (20128 + 78) >> 8 = 78, which matches 78.4 rounded. Each pixel is read whole
    // before its own four bytes are written, so src and dst may be the same memory; the PNG
    // decoder relies on this.
    for (int x = 0; x < width; ++x, src += 4) {
        uint32_t a = src[3];
        auto mul = [a](uint32_t c) {
            uint32_t t = c * a + 128;
            return (t + (t >> 8)) >> 8;
        };
        dst[x] = a == 255 ? (0xff000000u | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2])
                          : (a << 24) | (mul(src[0]) << 16) | (mul(src[1]) << 8) | mul(src[2]);
    }
}

// Shrinks to fit maxPixelSize when asked, keeping the orientation.
core::Result<ImagePtr> fitToMaxPixelSize(ImagePtr image, int maxPixelSize) {
    // A maxPixelSize of zero or below means no bound. Example: 4000 x 3000 at 1000 gives f = 0.25
    // and 1000 x 750. The max with 1 keeps a thin picture from losing a side: 10000 x 3 at 100
    // rounds its height 0.03 to 0, which becomes 1.
    if (maxPixelSize <= 0) return image;
    int w = image->pixelWidth(), h = image->pixelHeight();
    int longer = std::max(w, h);
    if (longer <= maxPixelSize) return image;
    double f = double(maxPixelSize) / longer;
    int nw = std::max(1, static_cast<int>(std::lround(w * f)));
    int nh = std::max(1, static_cast<int>(std::lround(h * f)));
    return scaleImage(*image, nw, nh);
}

// The size fitToMaxPixelSize gives.
struct PixelSize {
    int width, height;
};
// The arithmetic must stay identical to fitToMaxPixelSize. A decoder that reduces itself to this
// size then has a longer side equal to maxPixelSize, so the final fit in decode returns the
// picture untouched instead of scaling it twice.
PixelSize fittedSize(int w, int h, int maxPixelSize) {
    const int longer = std::max(w, h);
    if (maxPixelSize <= 0 || longer <= maxPixelSize) return {w, h};
    const double f = double(maxPixelSize) / longer;
    return {std::max(1, static_cast<int>(std::lround(w * f))),
            std::max(1, static_cast<int>(std::lround(h * f)))};
}

// Shrinks rows of premultiplied pixels into a smaller image as they arrive, by the average of the
// source pixels under each target pixel, so a large picture never needs its whole size in memory.
// Rows come top to bottom; rows that are skipped (an interlaced picture read from its last pass)
// leave the target row before them repeated.
class RowReducer {
public:
    // Precondition: the target is no wider and no taller than the source. Then the source columns
    // map onto every target column with no gaps. Example: 10 columns onto 4 gives the map
    // 0,0,0,1,1,2,2,2,3,3 and the counts 3,2,3,2. If a target column had a count of 0, flush would
    // divide by zero.
    RowReducer(int sourceWidth, int sourceHeight, ImagePtr target)
        : m_sourceHeight(sourceHeight)
        , m_target(std::move(target))
        , m_width(m_target->pixelWidth())
        , m_height(m_target->pixelHeight())
        , m_sums(size_t(m_width) * 4)
        , m_columnOf(size_t(sourceWidth))
        , m_columnCount(size_t(m_width)) {
        for (int x = 0; x < sourceWidth; ++x) {
            m_columnOf[size_t(x)] = int(int64_t(x) * m_width / sourceWidth);
            ++m_columnCount[size_t(m_columnOf[size_t(x)])];
        }
    }
    // A source row belongs to target row y * targetHeight / sourceHeight, rounded down. When that
    // row is past the one being gathered, the gathered rows are written out first, together with
    // any target rows in between that got no source row. Each of the four channel bytes is summed
    // separately in 64 bits, so any number of rows fits.
    void add(int y, const uint32_t* row) {
        const int ty = int(int64_t(y) * m_height / m_sourceHeight);
        while (m_row < ty && m_row < m_height)
            flush();
        if (m_row >= m_height) return;
        uint64_t* sums = m_sums.data();
        for (size_t x = 0; x < m_columnOf.size(); ++x) {
            const uint32_t p = row[x];
            uint64_t* s = sums + size_t(m_columnOf[x]) * 4;
            s[0] += p >> 24;
            s[1] += (p >> 16) & 0xff;
            s[2] += (p >> 8) & 0xff;
            s[3] += p & 0xff;
        }
        ++m_rows;
    }
    // Must be called once, after the last row. It writes the row still being gathered and any
    // target rows never reached; those repeat the row above them.
    ImagePtr finish() {
        while (m_row < m_height)
            flush();
        m_target->markDirty();
        return m_target;
    }

private:
    // Each channel is the rounded mean over columns times rows. Example: a target column made of 3
    // source columns over 2 source rows has n = 6; red sums of 603 give (603 + 3) / 6 = 101. A
    // target row with no source rows copies the row above it. The first row has no row above, so
    // it is left fully transparent.
    void flush() {
        uint32_t* out = m_target->row(m_row);
        if (m_rows == 0) {
            if (m_row > 0)
                std::memcpy(out, m_target->row(m_row - 1), size_t(m_width) * 4);
            else
                std::fill(out, out + m_width, 0u);
        } else {
            for (int x = 0; x < m_width; ++x) {
                const uint64_t n = uint64_t(m_columnCount[size_t(x)]) * m_rows;
                const uint64_t* s = m_sums.data() + size_t(x) * 4;
                auto avg = [n](uint64_t v) { return uint32_t((v + n / 2) / n); };
                out[x] = (avg(s[0]) << 24) | (avg(s[1]) << 16) | (avg(s[2]) << 8) | avg(s[3]);
            }
            std::fill(m_sums.begin(), m_sums.end(), 0);
        }
        m_rows = 0;
        ++m_row;
    }

    int m_sourceHeight;
    ImagePtr m_target;
    int m_width, m_height;
    // Four running sums per target column, in the pixel's own byte order: alpha, red, green, blue.
    std::vector<uint64_t> m_sums;
    // For each source column, the target column it falls in.
    std::vector<int> m_columnOf;
    // How many source columns fall in each target column; part of the divisor in flush.
    std::vector<uint32_t> m_columnCount;
    int m_row = 0;       // the target row being gathered
    uint64_t m_rows = 0; // source rows gathered into it
};

// Holds bytes of the shared decode budget for one decode.
class Reservation {
public:
    // Not copyable: a copy would release the same bytes twice.
    Reservation() = default;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() {
        if (m_bytes) DecodeBudget::shared().release(m_bytes);
    }
    // Called at most once per reservation. It can block inside DecodeBudget::reserve until other
    // decodes release. On false nothing is held and the destructor releases nothing.
    bool take(uint64_t bytes) {
        if (!DecodeBudget::shared().reserve(bytes)) return false;
        m_bytes = bytes;
        return true;
    }

private:
    uint64_t m_bytes = 0;
};

core::Error outOfMemory(const ImageInfo& info) {
    return core::platformError(kDecodeErrorOutOfMemory, "Not enough memory to decode the image (" +
                                                            std::to_string(info.pixelWidth) + " x " +
                                                            std::to_string(info.pixelHeight) + " pixels)");
}

// The denominator libjpeg scales by for a maxPixelSize: the smallest eighth whose longer side
// still reaches it.
unsigned jpegScaleDenominator(unsigned width, unsigned height, int maxPixelSize) {
    // libjpeg shrinks by 1/1, 1/2, 1/4 or 1/8 and rounds the sides up. Example: a longer side of
    // 4000 at maxPixelSize 600: 8 gives 500 (too small), 4 gives 1000, so the result is 4.
    // RowReducer then takes 1000 down to 600. At maxPixelSize 400, 8 already gives 500, so 8 is
    // used.
    if (maxPixelSize <= 0) return 1;
    const unsigned longer = std::max(width, height);
    unsigned denom = 8;
    while (denom > 1 && (longer + denom - 1) / denom < unsigned(maxPixelSize))
        denom /= 2;
    return denom;
}

// What a decode of the picture will hold at its peak, in bytes.
uint64_t decodeFootprint(const ImageInfo& info, const DecodeOptions& options, bool animatedOrLayered) {
    // result is the finished picture at its fitted size. PNG adds two rows of the full width, one
    // RGBA and one premultiplied, at 4 bytes a pixel each. JPEG adds the same two rows at
    // libjpeg's scaled width. An animated WebP holds a full-size canvas and a full-size picture
    // before the fit; a still WebP decodes straight into the result. HEIC counts two full-size
    // buffers, the decoded plane and the picture made from it. GIF builds the full-size picture
    // plus one line of palette indices, and is then fitted.
    uint64_t w = uint64_t(info.pixelWidth), h = uint64_t(info.pixelHeight);
    const PixelSize fitted = fittedSize(int(w), int(h), options.maxPixelSize);
    const uint64_t result = uint64_t(fitted.width) * uint64_t(fitted.height) * 4;
    switch (info.format) {
    case ImageFormat::PNG:
        return result + w * 8;
    case ImageFormat::JPEG: {
        const unsigned d = jpegScaleDenominator(unsigned(w), unsigned(h), options.maxPixelSize);
        return result + (w + d - 1) / d * 8;
    }
    case ImageFormat::WebP:
        return animatedOrLayered ? 2 * w * h * 4 + result : result;
    case ImageFormat::HEIC:
        return 2 * w * h * 4 + result;
    case ImageFormat::GIF:
    case ImageFormat::Unknown:
        break;
    }
    return w * h * 4 + w + result;
}

// ---- JPEG ----

using jpeg_detail::JpegError;
using jpeg_detail::jpegFail;

// Replaces libjpeg's message output, so warnings and traces are dropped silently. Only the
// early-end warning is turned into an error: jpegFail jumps back to the setjmp in runJpegDecoder.
void jpegMessage(j_common_ptr cinfo, int level) {
    // A file that ends early decodes as grey: treat it as damaged instead of showing half a photo.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegFail(cinfo);
}

// Only APP1 markers are kept (see jpeg_save_markers below). The first one carrying the Exif header
// is used. With none, the result is 1, which is upright.
int exifOrientationOfJpeg(jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return exifOrientation({m->data, m->data_length});
    }
    return 1;
}

// What the JPEG decoder makes, kept outside the frame that libjpeg's error handler jumps back to,
// so nothing is lost or leaked when it does.
struct JpegOutput {
    // The picture the rows go into: full output size, or the fitted size when reducer is set.
    ImagePtr image;
    // One row of four ink bytes per pixel, used only for CMYK and YCCK files.
    std::vector<uint8_t> cmykRow;
    std::vector<uint32_t> row;         // one decoded row, when rows are reduced as they come
    std::optional<RowReducer> reducer; // set when the scaled decode is still larger than asked
    ImageInfo info;
    std::optional<core::Error> error;
};

// Returns false when libjpeg failed (out->error says why) or the size was refused.
bool runJpegDecoder(Bytes bytes, const DecodeOptions& options, bool infoOnly, JpegOutput* out) {
    // The setjmp branch is where jpegFail lands after libjpeg reports an error. At that point
    // cinfo has been created, so destroying it is valid. The message the error manager kept
    // becomes the damage description.
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out->error = damaged(err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The decoder reads the caller's bytes in place, so they must stay alive until cinfo is
    // destroyed.
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Keeps APP1 markers of up to 0xffff bytes, the largest a marker can hold, so the EXIF
    // orientation can be read after the header.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    // The sides are refused here, before anything as large as the picture is allocated.
    if (auto ok = checkSize(cinfo.image_width, cinfo.image_height, options.limits); !ok) {
        jpeg_destroy_decompress(&cinfo);
        out->error = ok.error();
        return false;
    }
    const ImageOrientation orientation = orientationFromExif(exifOrientationOfJpeg(cinfo));
    out->info = {ImageFormat::JPEG, int(cinfo.image_width), int(cinfo.image_height), orientation};
    // The header pass stops here. decode relies on it to learn the size before reserving the
    // budget.
    if (infoOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (options.maxPixelSize > 0) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = jpegScaleDenominator(cinfo.image_width, cinfo.image_height, options.maxPixelSize);
    }
    // CMYK and YCCK come out as four ink bytes and are converted by hand below. Other files use
    // libjpeg-turbo's extended layouts, which fill alpha with 0xff. BGRA bytes on a little-endian
    // machine, or ARGB on a big-endian one, read as a native 0xAARRGGBB word.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space =
        cmyk ? JCS_CMYK : (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    // The accurate integer DCT.
    cinfo.dct_method = JDCT_ISLOW;
    // From here output_width and output_height hold the sides after scale_denom is applied.
    jpeg_start_decompress(&cinfo);
    {
        // Scoped: no object with a destructor may be alive in this frame when libjpeg jumps.
        const PixelSize fitted =
            fittedSize(int(cinfo.output_width), int(cinfo.output_height), options.maxPixelSize);
        auto made = Image::create(fitted.width, fitted.height, options.scale, orientation);
        if (made) {
            out->image = std::move(*made);
            // The reducer is needed only when the scaled output is still larger than the fitted
            // size. Otherwise libjpeg writes straight into the picture's rows.
            if (fitted.width != int(cinfo.output_width) || fitted.height != int(cinfo.output_height)) {
                out->row.resize(cinfo.output_width);
                out->reducer.emplace(int(cinfo.output_width), int(cinfo.output_height), out->image);
            }
        } else {
            out->error = made.error();
        }
    }
    // Image::create failed; out->error already says why.
    if (!out->image) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    Image& image = *out->image;
    if (cmyk) out->cmykRow.resize(size_t(cinfo.output_width) * 4);
    // Adobe writes CMYK inverted; its marker says so.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is read before jpeg_read_scanlines advances it, so y is the row about to
        // be decoded.
        const int y = int(cinfo.output_scanline);
        uint32_t* row = out->reducer ? out->row.data() : image.row(y);
        if (!cmyk) {
            JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
            jpeg_read_scanlines(&cinfo, rows, 1);
            if (out->reducer) out->reducer->add(y, row);
            continue;
        }
        const uint8_t* k4 = out->cmykRow.data();
        JSAMPROW rows[1] = {out->cmykRow.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        // Each channel is the product of one colour's light and the black's light. With Adobe's
        // inverted bytes, c = 255 and k = 255 give red 255 * 255 / 255 = 255; with k = 128, red is
        // 128. Plain ink bytes are flipped first, so c = 0 and k = 0 give the same 255.
        for (unsigned x = 0; x < cinfo.output_width; ++x) {
            uint32_t c = k4[x * 4], m = k4[x * 4 + 1], ye = k4[x * 4 + 2], k = k4[x * 4 + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            row[x] = 0xff000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (ye * k / 255);
        }
        if (out->reducer) out->reducer->add(y, row);
    }
    // Can still jump to the setjmp branch if the data after the last row is bad.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// A non-null infoOnly asks for the header only. The info is written there and the returned pointer
// is empty.
core::Result<ImagePtr> decodeJPEG(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    JpegOutput out;
    if (!runJpegDecoder(bytes, options, infoOnly != nullptr, &out)) return *out.error;
    if (infoOnly) {
        *infoOnly = out.info;
        return ImagePtr();
    }
    if (out.reducer) return out.reducer->finish();
    out.image->markDirty();
    return out.image;
}

// ---- PNG ----

// An error of the PNG decoder: a chunk past the limits set on it (text or other data beside the
// pixels larger than they allow, or more chunks than they allow) makes the picture too large, not
// damaged; it is refused when it is met, before its data is read or inflated.
core::Error pngError(int rc) {
    // spng reports a chunk over the limits set below with this code.
    if (rc == SPNG_ECHUNK_LIMITS)
        return core::platformError(kDecodeErrorTooLarge,
                                   "The image is too large (it holds more text or other data beside its "
                                   "pixels than is read)");
    return damaged(spng_strerror(rc));
}

struct SpngContext {
    // The context is freed on every return. It may be null, which the decoder checks before using
    // it.
    spng_ctx* ctx = spng_ctx_new(0);
    ~SpngContext() { spng_ctx_free(ctx); }
};

core::Result<ImagePtr> decodePNG(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    SpngContext s;
    if (!s.ctx) return core::platformError(kDecodeErrorDamaged, "Out of memory");
    // spng refuses wider or taller headers itself, with SPNG_EUSER_WIDTH or SPNG_EUSER_HEIGHT.
    spng_set_image_limits(s.ctx, uint32_t(options.limits.maxDimension),
                          uint32_t(options.limits.maxDimension));
    // Text and other ancillary chunks are not needed; bound what they may take.
    spng_set_chunk_limits(s.ctx, 4u << 20, 16u << 20);
    // A bad checksum on a critical chunk is an error. A bad one on an ancillary chunk only drops
    // that chunk.
    spng_set_crc_action(s.ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    // spng reads the caller's buffer in place for the rest of this call.
    spng_set_png_buffer(s.ctx, bytes.data(), bytes.size());
    spng_ihdr ihdr;
    if (int rc = spng_get_ihdr(s.ctx, &ihdr)) {
        if (rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT)
            return core::platformError(kDecodeErrorTooLarge, "The image is too large");
        return pngError(rc);
    }
    if (auto ok = checkSize(ihdr.width, ihdr.height, options.limits); !ok) return ok.error();
    ImageOrientation orientation = ImageOrientation::Up;
    // Reads the chunks before the pixels: one past the limits is the answer already.
    spng_exif exif;
    // SPNG_ECHUNKAVAIL means there is no eXIf chunk, so the picture stays upright. Any other error
    // fails the whole decode.
    if (int rc = spng_get_exif(s.ctx, &exif); rc == 0)
        orientation =
            orientationFromExif(exifOrientation({reinterpret_cast<const uint8_t*>(exif.data), exif.length}));
    else if (rc != SPNG_ECHUNKAVAIL)
        return pngError(rc);
    if (infoOnly) {
        *infoOnly = {ImageFormat::PNG, int(ihdr.width), int(ihdr.height), orientation};
        return ImagePtr();
    }
    const int width = int(ihdr.width), height = int(ihdr.height);
    const PixelSize fitted = fittedSize(width, height, options.maxPixelSize);
    // Adam7 passes are numbered 0 to 6. Pass 6 holds every odd row at full width, so when reducing
    // only its rows are complete in the shared buffer. Example: 3 source rows reduced to 2 give
    // pass 6 only row 1, which lands in target row 0; target row 1 repeats it.
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    // Reduced as the rows come; an interlaced picture from the rows of its last pass (every other
    // row, whole), which a picture of one row lacks.
    const bool reduce = (fitted.width != width || fitted.height != height) && !(interlaced && height < 2);
    auto made = Image::create(reduce ? fitted.width : width, reduce ? fitted.height : height, options.scale,
                              orientation);
    if (!made) return made.error();
    ImagePtr image = *made;
    // A null buffer with SPNG_DECODE_PROGRESSIVE only prepares row-by-row decoding. TRNS turns a
    // tRNS chunk into alpha. RGBA8 output is straight alpha, which is why it is premultiplied
    // later.
    if (int rc =
            spng_decode_image(s.ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return pngError(rc);
    // An RGBA8 row is 4 bytes a pixel at any source bit depth. For an interlaced pass, spng places
    // that pass's pixels at their columns within the full-width row.
    const size_t rowBytes = size_t(width) * 4;
    std::optional<RowReducer> reducer;
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> premultiplied;
    if (reduce) {
        reducer.emplace(width, height, image);
        rgba.resize(rowBytes);
        premultiplied.resize(size_t(width));
    }
    for (;;) {
        spng_row_info info;
        // The row info names the row and pass the next decode_row call will fill. SPNG_EOI can
        // come from either call: from decode_row on the last row, which has still been decoded, or
        // from row info when nothing is left.
        int rc = spng_get_row_info(s.ctx, &info);
        if (rc == 0) {
            // Without reducing, each row is decoded in place in the picture's own row (interlaced
            // passes fill it in over several calls) and made premultiplied at the end.
            uint8_t* out = reduce ? rgba.data() : reinterpret_cast<uint8_t*>(image->row(int(info.row_num)));
            rc = spng_decode_row(s.ctx, out, rowBytes);
            if ((rc == 0 || rc == SPNG_EOI) && reduce && (!interlaced || info.pass == 6)) {
                premultiplyRGBA(rgba.data(), premultiplied.data(), width);
                reducer->add(int(info.row_num), premultiplied.data());
            }
        }
        if (rc == SPNG_EOI) break;
        if (rc != 0) return pngError(rc);
    }
    if (reduce) return reducer->finish();
    // Not reduced: all passes are in place, so every row is premultiplied in place now.
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image->row(y);
        premultiplyRGBA(reinterpret_cast<const uint8_t*>(row), row, width);
    }
    image->markDirty();
    return image;
}

// ---- WebP ----

int exifOrientationOfWebP(Bytes bytes) {
    // The demuxer reads the caller's bytes without copying. A file it cannot parse is treated as
    // upright.
    WebPData data = {bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) return 1;
    int result = 1;
    WebPChunkIterator it;
    // Index 1 asks for the first EXIF chunk; the iterator must be released before the demuxer is
    // deleted.
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &it)) {
        result = exifOrientation({it.chunk.bytes, it.chunk.size});
        WebPDemuxReleaseChunkIterator(&it);
    }
    WebPDemuxDelete(demux);
    return result;
}

core::Result<ImagePtr> decodeWebP(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    // Reads only the header, so the sides and the animation flag are known without decoding.
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return damaged("bad WebP header");
    if (auto ok = checkSize(uint64_t(features.width), uint64_t(features.height), options.limits); !ok)
        return ok.error();
    const ImageOrientation orientation = orientationFromExif(exifOrientationOfWebP(bytes));
    if (infoOnly) {
        *infoOnly = {ImageFormat::WebP, features.width, features.height, orientation};
        return ImagePtr();
    }
    // The premultiplied modes whose byte order reads as native ARGB32 on each byte order.
    const WEBP_CSP_MODE mode = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? MODE_bgrA : MODE_Argb;
    // A still picture is decoded straight at the size asked for.
    const PixelSize fitted = features.has_animation
                                 ? PixelSize{features.width, features.height}
                                 : fittedSize(features.width, features.height, options.maxPixelSize);
    auto made = Image::create(fitted.width, fitted.height, options.scale, orientation);
    if (!made) return made.error();
    ImagePtr image = *made;
    if (features.has_animation) {
        // The first frame, composed on the canvas.
        WebPAnimDecoderOptions opts;
        WebPAnimDecoderOptionsInit(&opts);
        opts.color_mode = mode;
        // Decodes on the calling thread only.
        opts.use_threads = 0;
        WebPData data = {bytes.data(), bytes.size()};
        WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &opts);
        if (!dec) return damaged("bad animated WebP");
        WebPAnimInfo info;
        uint8_t* frame = nullptr;
        int timestamp = 0;
        // The canvas must match the header's sides: the picture was made from them and each frame
        // row is copied at that width. The frame buffer belongs to the decoder and is gone once it
        // is deleted, so the copy comes first.
        bool ok = WebPAnimDecoderGetInfo(dec, &info) && int(info.canvas_width) == features.width &&
                  int(info.canvas_height) == features.height &&
                  WebPAnimDecoderGetNext(dec, &frame, &timestamp);
        if (ok) {
            for (int y = 0; y < features.height; ++y)
                std::memcpy(image->row(y), frame + size_t(y) * features.width * 4,
                            size_t(features.width) * 4);
        }
        WebPAnimDecoderDelete(dec);
        if (!ok) return damaged("bad animated WebP frame");
    } else {
        // The still picture decodes straight into the picture's memory at its stride, scaled by
        // libwebp when the fitted size differs from the header's.
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config)) return damaged("WebP decoder version mismatch");
        config.output.colorspace = mode;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = image->data();
        config.output.u.RGBA.stride = image->stride();
        config.output.u.RGBA.size = size_t(image->stride()) * size_t(fitted.height);
        if (fitted.width != features.width || fitted.height != features.height) {
            config.options.use_scaling = 1;
            config.options.scaled_width = fitted.width;
            config.options.scaled_height = fitted.height;
        }
        VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
        // With external memory this releases only the decoder's own state, not the picture's
        // pixels.
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK) return damaged("WebP data error " + std::to_string(int(status)));
    }
    image->markDirty();
    return image;
}

// ---- GIF (first frame) ----

struct GifReader {
    Bytes bytes;
    size_t offset = 0;
};

// giflib's read callback. It hands out at most the bytes left, so a short count at the end of the
// data is how a cut-off file shows up. A negative len reads nothing.
int gifRead(GifFileType* gif, GifByteType* buf, int len) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    size_t n = std::min(size_t(std::max(len, 0)), r->bytes.size() - r->offset);
    std::memcpy(buf, r->bytes.data() + r->offset, n);
    r->offset += n;
    return int(n);
}

core::Result<ImagePtr> decodeGIF(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    GifReader reader{bytes};
    int error = 0;
    // DGifOpen reads the logical screen descriptor. Closer then closes the file on every return
    // below.
    GifFileType* gif = DGifOpen(&reader, gifRead, &error);
    if (!gif) return damaged(GifErrorString(error) ? GifErrorString(error) : "bad GIF");
    struct Closer {
        GifFileType* g;
        ~Closer() {
            int e;
            DGifCloseFile(g, &e);
        }
    } closer{gif};
    const int width = gif->SWidth, height = gif->SHeight;
    // Negative screen sides become 0 and are refused as damaged.
    if (auto ok = checkSize(uint64_t(std::max(width, 0)), uint64_t(std::max(height, 0)), options.limits); !ok)
        return ok.error();
    if (infoOnly) {
        *infoOnly = {ImageFormat::GIF, width, height, ImageOrientation::Up};
        return ImagePtr();
    }
    auto made = Image::create(width, height, options.scale);
    if (!made) return made.error();
    ImagePtr image = *made;
    // The transparent palette index from the latest graphics control extension; -1 while none has
    // set one.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return damaged("bad GIF record");
        if (type == TERMINATE_RECORD_TYPE) return damaged("the GIF has no frame");
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return damaged("bad GIF extension");
            // The first data byte is the block length (4). Bit 0 of the packed flags in byte 1
            // says a transparent index is present, and byte 4 is that index.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
            // The remaining sub-blocks must be read through to reach the next record.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return damaged("bad GIF extension");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return damaged("bad GIF frame");
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // A frame's own sides are bounded too, since its line buffer is sized from them. Frame
        // pixels outside the screen are clipped below rather than refused.
        if (!map || d.Width <= 0 || d.Height <= 0 || d.Width > options.limits.maxDimension ||
            d.Height > options.limits.maxDimension)
            return damaged("bad GIF frame");
        std::vector<GifPixelType> line(size_t(d.Width));
        std::vector<int> rows;
        // An interlaced frame arrives in four passes. rows lists the frame rows in arrival order:
        // for a height of 10 that is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        if (d.Interlace) {
            const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = starts[p]; y < d.Height; y += steps[p])
                    rows.push_back(y);
        } else {
            for (int y = 0; y < d.Height; ++y)
                rows.push_back(y);
        }
        for (int y : rows) {
            // Every line is read even if it is clipped, to keep the decoder's position in the
            // data.
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return damaged("truncated GIF frame");
            const int ty = d.Top + y;
            if (ty < 0 || ty >= height) continue;
            uint32_t* dst = image->row(ty);
            for (int x = 0; x < d.Width; ++x) {
                const int tx = d.Left + x;
                const int index = line[size_t(x)];
                // Indexes past the palette and the transparent index are left as the picture holds
                // them.
                if (tx < 0 || tx >= width || index == transparent || index >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[index];
                dst[tx] = 0xff000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
        }
        // Only the first frame is drawn.
        break;
    }
    image->markDirty();
    return image;
}

// ---- HEIC ----

// libheif and its codecs are opened with the first HEIC picture.
struct Heif {
    // Each member is bound to the libheif function of the same name with the heif_ prefix.
    decltype(&heif_context_alloc) context_alloc;
    decltype(&heif_context_free) context_free;
    decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
    decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle;
    decltype(&heif_image_handle_get_width) image_handle_get_width;
    decltype(&heif_image_handle_get_height) image_handle_get_height;
    decltype(&heif_image_handle_release) image_handle_release;
    decltype(&heif_decode_image) decode_image;
    decltype(&heif_image_get_plane_readonly) image_get_plane_readonly;
    decltype(&heif_image_get_width) image_get_width;
    decltype(&heif_image_get_height) image_get_height;
    decltype(&heif_image_release) image_release;
};

const core::Result<Heif>& heif() {
    // Opened once, on the first call from any thread. The result is kept for the process's life,
    // including a failure, so a missing library fails every HEIC decode with the same error.
    static const core::Result<Heif> loaded = []() -> core::Result<Heif> {
        auto library = core::SharedLibrary::open(SCRIBLO_SONAME_HEIF);
        if (!library) return library.error();
        Heif f{};
// Each binding is tried in turn; the && chain stops at the first function that cannot be found.
#define SCRIBLO_BIND_HEIF(name) library->bind(f.name, "heif_" #name)
        const bool bound =
            SCRIBLO_BIND_HEIF(context_alloc) && SCRIBLO_BIND_HEIF(context_free) &&
            SCRIBLO_BIND_HEIF(context_read_from_memory_without_copy) &&
            SCRIBLO_BIND_HEIF(context_get_primary_image_handle) &&
            SCRIBLO_BIND_HEIF(image_handle_get_width) && SCRIBLO_BIND_HEIF(image_handle_get_height) &&
            SCRIBLO_BIND_HEIF(image_handle_release) && SCRIBLO_BIND_HEIF(decode_image) &&
            SCRIBLO_BIND_HEIF(image_get_plane_readonly) && SCRIBLO_BIND_HEIF(image_get_width) &&
            SCRIBLO_BIND_HEIF(image_get_height) && SCRIBLO_BIND_HEIF(image_release);
#undef SCRIBLO_BIND_HEIF
        if (!bound) return core::missingLibraryFunction(*library);
        return f;
    }();
    return loaded;
}

core::Result<ImagePtr> decodeHEIC(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    if (!heif()) return heif().error();
    const Heif& f = *heif();
    heif_context* ctx = f.context_alloc();
    // Releases in reverse order of acquisition on every return: image, then handle, then context.
    struct Guard {
        const Heif& f;
        heif_context* ctx;
        heif_image_handle* handle = nullptr;
        heif_image* img = nullptr;
        ~Guard() {
            if (img) f.image_release(img);
            if (handle) f.image_handle_release(handle);
            f.context_free(ctx);
        }
    } g{f, ctx};
    // libheif reads the caller's bytes without copying. They outlive ctx, which Guard frees before
    // this function returns.
    heif_error e = f.context_read_from_memory_without_copy(ctx, bytes.data(), bytes.size(), nullptr);
    if (e.code != heif_error_Ok) return damaged(e.message);
    e = f.context_get_primary_image_handle(ctx, &g.handle);
    if (e.code != heif_error_Ok) return damaged(e.message);
    const int w = f.image_handle_get_width(g.handle), h = f.image_handle_get_height(g.handle);
    if (auto ok = checkSize(uint64_t(std::max(w, 0)), uint64_t(std::max(h, 0)), options.limits); !ok)
        return ok.error();
    // libheif turns the picture upright itself (its rotation and mirror boxes), so the EXIF
    // orientation must not be applied again.
    if (infoOnly) {
        *infoOnly = {ImageFormat::HEIC, w, h, ImageOrientation::Up};
        return ImagePtr();
    }
    // Decodes to 8-bit interleaved RGBA with straight alpha, premultiplied row by row below.
    e = f.decode_image(g.handle, &g.img, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (e.code != heif_error_Ok)
        return core::platformError(kDecodeErrorDamaged, std::string("HEIC: ") + e.message);
    int stride = 0;
    const uint8_t* plane = f.image_get_plane_readonly(g.img, heif_channel_interleaved, &stride);
    const int iw = f.image_get_width(g.img, heif_channel_interleaved);
    const int ih = f.image_get_height(g.img, heif_channel_interleaved);
    if (!plane) return damaged("HEIC image has no pixels");
    // The picture is created from the decoded plane's sides, not the handle's, so those are
    // checked as well.
    if (auto ok = checkSize(uint64_t(std::max(iw, 0)), uint64_t(std::max(ih, 0)), options.limits); !ok)
        return ok.error();
    auto made = Image::create(iw, ih, options.scale);
    if (!made) return made.error();
    ImagePtr image = *made;
    for (int y = 0; y < ih; ++y)
        premultiplyRGBA(plane + size_t(y) * stride, image->row(y), iw);
    image->markDirty();
    return image;
}

// The format comes from the leading bytes alone, not from any file name.
core::Result<ImagePtr> decodeFormat(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    switch (sniffImageFormat(bytes)) {
    case ImageFormat::JPEG:
        return decodeJPEG(bytes, options, infoOnly);
    case ImageFormat::PNG:
        return decodePNG(bytes, options, infoOnly);
    case ImageFormat::WebP:
        return decodeWebP(bytes, options, infoOnly);
    case ImageFormat::GIF:
        return decodeGIF(bytes, options, infoOnly);
    case ImageFormat::HEIC:
        return decodeHEIC(bytes, options, infoOnly);
    case ImageFormat::Unknown:
        break;
    }
    return core::platformError(kDecodeErrorUnknownFormat, "The file is not an image this program can read");
}

bool isAnimatedWebP(Bytes bytes) {
    WebPBitstreamFeatures features;
    return WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK && features.has_animation;
}

// The byte limit is checked before anything is parsed.
core::Result<ImagePtr> decode(Bytes bytes, const DecodeOptions& options, ImageInfo* infoOnly) {
    if (bytes.size() > options.limits.maxBytes)
        return core::platformError(kDecodeErrorTooLarge, "The image file is too large");
    ImageInfo info;
    try {
        if (infoOnly) return decodeFormat(bytes, options, infoOnly);
        // The header first: the decode waits for its share of the budget before it allocates.
        if (auto header = decodeFormat(bytes, options, &info); !header) return header;
        // Held until this function returns, so it also covers the final fit.
        Reservation reservation;
        const bool animated = info.format == ImageFormat::WebP && isAnimatedWebP(bytes);
        if (!reservation.take(decodeFootprint(info, options, animated))) return outOfMemory(info);
        auto image = decodeFormat(bytes, options, nullptr);
        if (!image) return image;
        return fitToMaxPixelSize(*image, options.maxPixelSize);
    } catch (const std::bad_alloc&) {
        // An allocation failure in any decoder or library call that throws ends up here.
        return outOfMemory(info);
    }
}

} // namespace

// A function-local static: created once, on first use, for the whole process.
DecodeBudget& DecodeBudget::shared() {
    static DecodeBudget budget;
    return budget;
}

uint64_t DecodeBudget::capacity() const {
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

// Waiting reservations are woken to re-check. A larger capacity may let them in, and a smaller one
// below their request makes them fail.
void DecodeBudget::setCapacity(uint64_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_capacity = bytes;
    }
    m_freed.notify_all();
}

uint64_t DecodeBudget::inUse() const {
    std::lock_guard lock(m_mutex);
    return m_used;
}

uint64_t DecodeBudget::peak() const {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

void DecodeBudget::resetPeak() {
    std::lock_guard lock(m_mutex);
    m_peak = m_used;
}

// A request above the capacity fails at once. Otherwise it waits until it fits, or fails if the
// capacity is lowered below it while waiting. Example: capacity 100 with 80 used, a request for 30
// waits until no more than 70 is in use.
bool DecodeBudget::reserve(uint64_t bytes) {
    std::unique_lock lock(m_mutex);
    if (bytes > m_capacity) return false;
    m_freed.wait(lock, [&] { return bytes > m_capacity || m_used + bytes <= m_capacity; });
    if (bytes > m_capacity) return false;
    m_used += bytes;
    m_peak = std::max(m_peak, m_used);
    return true;
}

// Clamped so that releasing more than is held leaves zero rather than wrapping.
void DecodeBudget::release(uint64_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_used -= std::min(bytes, m_used);
    }
    m_freed.notify_all();
}

// starts compares the signature's bytes at an offset, and only when the buffer is long enough.
// JPEG is recognised by its start-of-image marker FF D8 alone.
ImageFormat sniffImageFormat(Bytes b) {
    auto starts = [&](const char* sig, size_t at = 0) {
        size_t n = std::strlen(sig);
        return b.size() >= at + n && std::memcmp(b.data() + at, sig, n) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::PNG;
    if (b.size() >= 2 && b[0] == 0xff && b[1] == 0xd8) return ImageFormat::JPEG;
    if (starts("RIFF") && starts("WEBP", 8)) return ImageFormat::WebP;
    if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::GIF;
    // HEIF files begin with an ftyp box whose major brand follows at offset 8. Only the major
    // brand is compared.
    if (starts("ftyp", 4)) {
        for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (starts(brand, 8)) return ImageFormat::HEIC;
    }
    return ImageFormat::Unknown;
}

// libexif expects the Exif header. It is in JPEG's APP1 data but not in the raw TIFF data of PNG's
// eXIf and WebP's EXIF chunks, so it is prepended when missing.
int exifOrientation(Bytes block) {
    if (block.empty()) return 1;
    std::vector<uint8_t> data;
    static const uint8_t header[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (block.size() < 6 || std::memcmp(block.data(), header, 6) != 0) data.assign(header, header + 6);
    data.insert(data.end(), block.begin(), block.end());
    ExifData* exif = exif_data_new();
    if (!exif) return 1;
    // Stops libexif from adding or changing entries to match the specification while loading; only
    // reading is needed.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif, data.data(), static_cast<unsigned>(std::min<size_t>(data.size(), 0xffffffffu)));
    int orientation = 1;
    if (ExifEntry* e = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION)) {
        // Only a SHORT value from 1 to 8 is accepted; anything else leaves the picture upright.
        if (e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2) {
            int v = exif_get_short(e->data, exif_data_get_byte_order(exif));
            if (v >= 1 && v <= 8) orientation = v;
        }
    }
    exif_data_unref(exif);
    return orientation;
}

// Goes through decode with an info pointer, so only the header is parsed and no budget is
// reserved.
core::Result<ImageInfo> readImageInfo(Bytes bytes, const DecodeLimits& limits) {
    ImageInfo info;
    DecodeOptions options;
    options.limits = limits;
    auto r = decode(bytes, options, &info);
    if (!r) return r.error();
    return info;
}

core::Result<ImagePtr> decodeImage(Bytes bytes, const DecodeOptions& options) {
    return decode(bytes, options, nullptr);
}

core::Result<ImagePtr> decodeThumbnail(Bytes bytes, Size target, ThumbnailFit fit,
                                       const DecodeLimits& limits) {
    // The header says how large the picture is and how it stands; the longer side of the result
    // follows from the side that must reach the target.
    auto info = readImageInfo(bytes, limits);
    if (!info) return info.error();
    const double w = info->pixelWidth, h = info->pixelHeight;
    if (orientationSwapsAxes(info->orientation)) std::swap(target.width, target.height);
    // Scales are compared in the stored axes, which is why the target is swapped for a picture
    // turned a quarter. Example: 4000 x 3000 into 200 x 200 gives 0.05 across and about 0.0667
    // down. Fill takes the larger, giving a maxPixelSize of ceil(266.7) = 267 and 267 x 200. Any
    // other fit takes the smaller, giving 200 and 200 x 150. The cap at 1 means a thumbnail is
    // never enlarged.
    const double across = target.width / w, down = target.height / h;
    const double scale =
        std::min(fit == ThumbnailFit::Fill ? std::max(across, down) : std::min(across, down), 1.0);
    DecodeOptions options;
    options.limits = limits;
    options.maxPixelSize = std::max(1, int(std::ceil(std::max(w, h) * scale)));
    return decodeImage(bytes, options);
}

core::Result<ImagePtr> decodeImageFile(const std::filesystem::path& path, const DecodeOptions& options) {
    // Read without blocking, and only a regular file: a pipe or device named like a picture is an
    // error, not a thread held for good.
    auto bytes = core::readFileData(path, std::size_t(std::min<uint64_t>(options.limits.maxBytes, SIZE_MAX)));
    if (!bytes && bytes.error().code == core::kFolderErrorTooLarge)
        return core::platformError(kDecodeErrorTooLarge, "The image file is too large");
    if (!bytes) return core::platformError(kDecodeErrorIO, bytes.error().description);
    return decodeImage(*bytes, options);
}

} // namespace gfx
