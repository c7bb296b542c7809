// The PNG row filter is built once per processor target by Highway's foreach_target and the best
// one for the processor is chosen at the first encode.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/gfx/ImageEncoder.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "platform/gfx/ImageEncoder.h"

#include "platform/gfx/ImageOps.h"
#include "platform/gfx/JpegError.h"
#include "platform/gfx/LiteralDeflate.h"
#include "platform/gfx/Parallel.h"

#include <jpeglib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

HWY_BEFORE_NAMESPACE();
namespace gfx::png {
namespace HWY_NAMESPACE {

inline int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

inline uint32_t magnitude(int residual) {
    return uint32_t(std::abs(int(int8_t(uint8_t(residual)))));
}

// Filters one row with the PNG filter whose residuals have the smallest sum of absolute values (the
// usual adaptive heuristic). The five costs are summed in one pass without storing any candidate;
// only the winner is written. `out` gets the filter byte first. The first pixel has no left
// neighbour, so it is handled apart from the loop the compiler vectorises. Built once per
// processor target (the costs in 4, 8 or 16 lanes).
void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    uint32_t cost[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < bpp; ++i) {
        const int x = cur[i], b = prev[i];
        cost[0] += magnitude(x);
        cost[1] += magnitude(x);
        cost[2] += magnitude(x - b);
        cost[3] += magnitude(x - (b >> 1));
        cost[4] += magnitude(x - b);
    }
    uint32_t none = 0, sub = 0, up = 0, avg = 0, pae = 0;
    for (size_t i = bpp; i < n; ++i) {
        const int x = cur[i], a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
        none += magnitude(x);
        sub += magnitude(x - a);
        up += magnitude(x - b);
        avg += magnitude(x - ((a + b) >> 1));
        pae += magnitude(x - paethPredictor(a, b, c));
    }
    cost[0] += none;
    cost[1] += sub;
    cost[2] += up;
    cost[3] += avg;
    cost[4] += pae;
    int choice = 0;
    for (int f = 1; f < 5; ++f)
        if (cost[f] < cost[choice]) choice = f;
    out[0] = uint8_t(choice);
    uint8_t* o = out + 1;
    auto apply = [&](auto predict) {
        for (int i = 0; i < bpp; ++i)
            o[i] = uint8_t(cur[i] - predict(0, prev[i], 0));
        for (size_t i = bpp; i < n; ++i)
            o[i] = uint8_t(cur[i] - predict(cur[i - bpp], prev[i], prev[i - bpp]));
    };
    switch (choice) {
    case 0:
        std::memcpy(o, cur, n);
        break;
    case 1:
        apply([](int a, int, int) { return a; });
        break;
    case 2:
        apply([](int, int b, int) { return b; });
        break;
    case 3:
        apply([](int a, int b, int) { return (a + b) >> 1; });
        break;
    default:
        apply(paethPredictor);
        break;
    }
}

} // namespace HWY_NAMESPACE
} // namespace gfx::png
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace gfx::png {
HWY_EXPORT(FilterRow);
} // namespace gfx::png

namespace gfx {

namespace {

core::Result<ImagePtr> uprightImage(const Image& image) {
    if (image.orientation() == ImageOrientation::Up) return image.withScale(image.scale());
    return redrawUpright(image);
}

// ---- PNG ----

// unpremultiplyTable[a][c] = round(c * 255 / a), for premultiplied c <= a.
const std::array<std::array<uint8_t, 256>, 256>& unpremultiplyTable() {
    static const auto table = [] {
        std::array<std::array<uint8_t, 256>, 256> t{};
        for (int a = 1; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                t[a][c] = uint8_t(std::min(255, (c * 255 + a / 2) / a));
        return t;
    }();
    return table;
}

void toStraightRow(const uint32_t* src, uint8_t* dst, int width, bool alpha) {
    const auto& table = unpremultiplyTable();
    if (!alpha) {
        for (int x = 0; x < width; ++x, dst += 3) {
            uint32_t p = src[x];
            dst[0] = uint8_t(p >> 16);
            dst[1] = uint8_t(p >> 8);
            dst[2] = uint8_t(p);
        }
        return;
    }
    for (int x = 0; x < width; ++x, dst += 4) {
        uint32_t p = src[x];
        uint32_t a = p >> 24;
        if (a == 255) {
            dst[0] = uint8_t(p >> 16);
            dst[1] = uint8_t(p >> 8);
            dst[2] = uint8_t(p);
            dst[3] = 255;
        } else if (a == 0) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
        } else {
            const auto& t = table[a];
            dst[0] = t[(p >> 16) & 0xff];
            dst[1] = t[(p >> 8) & 0xff];
            dst[2] = t[p & 0xff];
            dst[3] = uint8_t(a);
        }
    }
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, uint32_t(libdeflate_crc32(0, out.data() + start, size + 4)));
}

// Order-0 entropy of filtered bytes, in bits per byte. Filtered photographs (sensor noise, fine
// texture) sit near 4 and above; flat colour, gradients and type stay below 2.5.
double residualEntropy(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint32_t histogram[256] = {};
    for (size_t i = 0; i < size; ++i)
        ++histogram[data[i]];
    double bits = 0;
    for (uint32_t count : histogram) {
        if (!count) continue;
        const double p = double(count) / double(size);
        bits -= p * std::log2(p);
    }
    return bits;
}

// Each band gets the coding that pays for itself there. Above this entropy (photographs, and
// resampled or smoothed ones, which filter to noise around runs of zeros) the string matcher finds
// little but those runs: literals with runs at distance 1 (LiteralDeflate.h) come within a few
// percent of zlib's size at any level up to 6, and smaller than its level 1, many times faster.
// Below it (graphics, text, flat colour) full matching pays off many times over and zlib runs
// fast. Levels 7-9 always use full matching.
constexpr double kGraphicEntropy = 2.0;

// Whether every pixel is opaque, scanned in bands on the worker pool unless one thread is asked for.
bool isOpaque(const Image& image, int threads) {
    if (threads == 1) return image.isOpaque();
    std::atomic<bool> seeThrough{false};
    parallelFor(0, image.pixelHeight(), 64, [&](int begin, int end) {
        for (int y = begin; y < end && !seeThrough.load(std::memory_order_relaxed); ++y) {
            const uint32_t* row = image.row(y);
            uint32_t all = 0xff000000u;
            for (int x = 0; x < image.pixelWidth(); ++x)
                all &= row[x];
            if ((all & 0xff000000u) != 0xff000000u) seeThrough.store(true, std::memory_order_relaxed);
        }
    });
    return !seeThrough.load();
}

// One slice of the zlib stream: a band of rows, filtered and deflated on one thread.
struct Slice {
    int firstRow = 0;
    int endRow = 0;
    std::unique_ptr<uint8_t[]> deflated; // written before read: never zero-filled
    size_t deflatedSize = 0;
    uint32_t adler = 1; // of the slice's filtered bytes
    size_t filteredSize = 0;
    bool failed = false;
};

class PngRowFilter {
public:
    PngRowFilter(const Image& image, bool alpha, int level)
        : m_image(image)
        , m_alpha(alpha)
        , m_level(level)
        , m_bpp(alpha ? 4 : 3)
        , m_rowBytes(size_t(image.pixelWidth()) * m_bpp) {}

    size_t rowBytes() const { return m_rowBytes; }

    // Rows [from, to) filtered into `out` (each row prefixed by its filter byte).
    void filterRows(int from, int to, uint8_t* out, std::vector<uint8_t>& prev,
                    std::vector<uint8_t>& cur) const {
        prev.assign(m_rowBytes, 0);
        cur.resize(m_rowBytes);
        if (from > 0) toStraightRow(m_image.row(from - 1), prev.data(), m_image.pixelWidth(), m_alpha);
        for (int y = from; y < to; ++y, out += m_rowBytes + 1) {
            toStraightRow(m_image.row(y), cur.data(), m_image.pixelWidth(), m_alpha);
            if (m_level == 0) {
                out[0] = 0;
                std::memcpy(out + 1, cur.data(), m_rowBytes);
            } else {
                HWY_DYNAMIC_DISPATCH(png::FilterRow)(cur.data(), prev.data(), m_rowBytes, m_bpp, out);
            }
            std::swap(prev, cur);
        }
    }

private:
    const Image& m_image;
    bool m_alpha;
    int m_level;
    int m_bpp;
    size_t m_rowBytes;
};

// Filters and deflates one slice. It is primed with the filtered rows just before it (up to the
// 32 KiB window, re-filtered here) and ends on a byte boundary with a sync flush, so the slices
// simply concatenate into one ordinary zlib stream.
void compressSlice(const PngRowFilter& filter, Slice& slice, bool last, int level) {
    // Scratch kept per thread across calls: the slices are half a megabyte and touching fresh
    // pages for each would cost more than the filtering.
    thread_local std::vector<uint8_t> scratch, prev, cur;
    const size_t stride = filter.rowBytes() + 1;
    const int primeRows = std::min(slice.firstRow, int((32768 + stride - 1) / stride));
    const int from = slice.firstRow - primeRows;
    const size_t total = size_t(slice.endRow - from) * stride;
    if (scratch.size() < total) scratch.resize(total);
    filter.filterRows(from, slice.endRow, scratch.data(), prev, cur);
    const uint8_t* data = scratch.data() + size_t(primeRows) * stride;
    const size_t size = size_t(slice.endRow - slice.firstRow) * stride;
    slice.filteredSize = size;
    slice.adler = uint32_t(libdeflate_adler32(1, data, size));

    if (level >= 1 && level <= 6 && residualEntropy(data, size) > kGraphicEntropy) {
        slice.deflated = std::make_unique_for_overwrite<uint8_t[]>(detail::deflateLiteralsBound(size));
        slice.deflatedSize = detail::deflateLiteralsAndRuns(data, size, last, slice.deflated.get());
        return;
    }
    const int strategy = level == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) != Z_OK) {
        slice.failed = true;
        return;
    }
    if (primeRows > 0) {
        const size_t dict = std::min<size_t>(32768, size_t(primeRows) * stride);
        deflateSetDictionary(&z, data - dict, uInt(dict));
    }
    const size_t bound = deflateBound(&z, uLong(size)) + 16;
    slice.deflated = std::make_unique_for_overwrite<uint8_t[]>(bound);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = slice.deflated.get();
    z.avail_out = uInt(bound);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    const int rc = deflate(&z, flush);
    slice.failed = (last ? rc != Z_STREAM_END : rc != Z_OK) || z.avail_in != 0;
    slice.deflatedSize = bound - z.avail_out;
    deflateEnd(&z);
}

} // namespace

core::Result<std::vector<uint8_t>> encodePNG(const Image& source, const PngOptions& options) {
    auto upright = uprightImage(source);
    if (!upright) return upright.error();
    const Image& image = **upright;
    const int width = image.pixelWidth(), height = image.pixelHeight();
    const bool alpha = !isOpaque(image, options.threads);
    const int level = std::clamp(options.compressionLevel, 0, 9);
    const PngRowFilter filter(image, alpha, level);

    // Bands of about 512 KiB of filtered data each: enough to amortise the 32 KiB priming, small
    // enough that a busy core holding one slice does not keep the others waiting long.
    const size_t stride = filter.rowBytes() + 1;
    const int rowsPerSlice = int(std::max<size_t>(1, (size_t(1) << 19) / stride));
    std::vector<Slice> slices;
    for (int y = 0; y < height; y += rowsPerSlice) {
        Slice& slice = slices.emplace_back();
        slice.firstRow = y;
        slice.endRow = std::min(height, y + rowsPerSlice);
    }
    auto run = [&](int a, int b) {
        for (int i = a; i < b; ++i)
            compressSlice(filter, slices[size_t(i)], size_t(i) + 1 == slices.size(), level);
    };
    if (options.threads == 1)
        run(0, int(slices.size()));
    else
        parallelFor(0, int(slices.size()), 1, run);

    uint32_t adler = 1;
    size_t total = 0;
    for (const Slice& s : slices) {
        if (s.failed) return core::platformError(3, "PNG compression failed");
        adler = uint32_t(adler32_combine(adler, s.adler, z_off_t(s.filteredSize)));
        total += s.deflatedSize;
    }

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.reserve(total + slices.size() * 12 + 128);
    const uint8_t ihdr[13] = {uint8_t(width >> 24),
                              uint8_t(width >> 16),
                              uint8_t(width >> 8),
                              uint8_t(width),
                              uint8_t(height >> 24),
                              uint8_t(height >> 16),
                              uint8_t(height >> 8),
                              uint8_t(height),
                              8,
                              uint8_t(alpha ? 6 : 2),
                              0,
                              0,
                              0};
    putChunk(png, "IHDR", ihdr, sizeof ihdr);
    if (options.dotsPerInch > 0 && std::isfinite(options.dotsPerInch)) {
        const uint32_t ppm = uint32_t(std::lround(std::min(options.dotsPerInch / 0.0254, 4e9)));
        const uint8_t phys[9] = {uint8_t(ppm >> 24), uint8_t(ppm >> 16), uint8_t(ppm >> 8),
                                 uint8_t(ppm),       uint8_t(ppm >> 24), uint8_t(ppm >> 16),
                                 uint8_t(ppm >> 8),  uint8_t(ppm),       1};
        putChunk(png, "pHYs", phys, sizeof phys);
    }
    // zlib header (deflate, 32 KiB window, the level hint, check bits) in an IDAT of its own, one IDAT
    // per slice, and the Adler-32 of all filtered bytes last: IDAT boundaries carry no meaning.
    const uint8_t cmf = 0x78;
    const int flevel = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    uint8_t flg = uint8_t(flevel << 6);
    flg = uint8_t(flg + (31 - (cmf * 256 + flg) % 31) % 31);
    const uint8_t header[2] = {cmf, flg};
    putChunk(png, "IDAT", header, 2);
    for (const Slice& s : slices)
        if (s.deflatedSize) putChunk(png, "IDAT", s.deflated.get(), s.deflatedSize);
    const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8),
                                uint8_t(adler)};
    putChunk(png, "IDAT", trailer, 4);
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

// ---- JPEG ----

using jpeg_detail::JpegError;
using jpeg_detail::jpegFail;

core::Result<std::vector<uint8_t>> encodeJPEG(const Image& source, const JpegOptions& options) {
    auto upright = uprightImage(source);
    if (!upright) return upright.error();
    ImagePtr image = *upright;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return core::platformError(3, std::string("JPEG encoding failed: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image->pixelWidth());
    cinfo.image_height = JDIMENSION(image->pixelHeight());
    cinfo.input_components = 4;
    // Premultiplied pixels read as straight colour are the image over black, which is what a
    // format without alpha shows.
    cinfo.in_color_space = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(options.quality, 1, 100), TRUE);
    if (options.dotsPerInch > 0 && options.dotsPerInch < 65536) {
        cinfo.density_unit = 1;
        cinfo.X_density = cinfo.Y_density = UINT16(std::lround(options.dotsPerInch));
    }
    jpeg_start_compress(&cinfo, TRUE);
    const uint8_t* data = image->data();
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(data + size_t(cinfo.next_scanline) * image->stride());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace gfx
#endif
