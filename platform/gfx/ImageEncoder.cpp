#include "platform/gfx/ImageEncoder.h"

#include "platform/gfx/ImageOps.h"
#include "platform/gfx/Parallel.h"

#include <jpeglib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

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
            for (int c = 0; c < 256; ++c) t[a][c] = uint8_t(std::min(255, (c * 255 + a / 2) / a));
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
            dst[0] = uint8_t(p >> 16); dst[1] = uint8_t(p >> 8); dst[2] = uint8_t(p); dst[3] = 255;
        } else if (a == 0) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
        } else {
            const auto& t = table[a];
            dst[0] = t[(p >> 16) & 0xff]; dst[1] = t[(p >> 8) & 0xff]; dst[2] = t[p & 0xff]; dst[3] = uint8_t(a);
        }
    }
}

inline uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return pb <= pc ? uint8_t(b) : uint8_t(c);
}

inline uint32_t cost(const uint8_t* row, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += uint32_t(std::abs(int(int8_t(row[i]))));
    return sum;
}

// Filters one row with each of the five PNG filters and keeps the one whose residuals have the
// smallest sum of absolute values (the usual adaptive heuristic). `out` gets the filter byte first.
void filterRow(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out, uint8_t* scratch) {
    uint8_t* sub = scratch;
    uint8_t* up = scratch + n;
    uint8_t* avg = scratch + 2 * n;
    uint8_t* pae = scratch + 3 * n;
    for (int i = 0; i < bpp; ++i) {
        sub[i] = cur[i];
        up[i] = uint8_t(cur[i] - prev[i]);
        avg[i] = uint8_t(cur[i] - (prev[i] >> 1));
        pae[i] = uint8_t(cur[i] - prev[i]); // Paeth with a = c = 0 predicts b
    }
    for (size_t i = bpp; i < n; ++i) {
        sub[i] = uint8_t(cur[i] - cur[i - bpp]);
        up[i] = uint8_t(cur[i] - prev[i]);
        avg[i] = uint8_t(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
        pae[i] = uint8_t(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
    }
    const uint8_t* candidates[5] = {cur, sub, up, avg, pae};
    uint32_t best = cost(cur, n);
    int choice = 0;
    for (int f = 1; f < 5; ++f) {
        uint32_t c = cost(candidates[f], n);
        if (c < best) { best = c; choice = f; }
    }
    out[0] = uint8_t(choice);
    std::memcpy(out + 1, candidates[choice], n);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24)); out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, uint32_t(libdeflate_crc32(0, out.data() + start, size + 4)));
}

// Deflates `data` as one zlib stream made of independent slices compressed in parallel. Each slice
// is primed with the 32 KiB before it and ends on a byte boundary (a sync flush), so the slices
// simply concatenate; the stream is the same format a single deflate call would give.
core::Result<std::vector<uint8_t>> zlibParallel(const std::vector<uint8_t>& data, int level, int threads) {
    const size_t sliceSize = 1u << 20;
    const size_t slices = std::max<size_t>(1, (data.size() + sliceSize - 1) / sliceSize);
    std::vector<std::vector<uint8_t>> parts(slices);
    std::vector<int> failed(slices, 0);
    auto compressSlice = [&](size_t i) {
        const size_t from = i * sliceSize, to = std::min(data.size(), from + sliceSize);
        z_stream z{};
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, level == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED) != Z_OK) {
            failed[i] = 1;
            return;
        }
        if (i > 0) {
            const size_t dict = std::min<size_t>(32768, from);
            deflateSetDictionary(&z, data.data() + from - dict, uInt(dict));
        }
        std::vector<uint8_t>& out = parts[i];
        out.resize(deflateBound(&z, uLong(to - from)) + 16);
        z.next_in = const_cast<Bytef*>(data.data() + from);
        z.avail_in = uInt(to - from);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        const int flush = i + 1 == slices ? Z_FINISH : Z_SYNC_FLUSH;
        int rc = deflate(&z, flush);
        if ((flush == Z_FINISH && rc != Z_STREAM_END) || (flush != Z_FINISH && rc != Z_OK) || z.avail_in != 0)
            failed[i] = 1;
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
    };
    if (threads == 1) {
        for (size_t i = 0; i < slices; ++i) compressSlice(i);
    } else {
        parallelFor(0, int(slices), 1, [&](int a, int b) {
            for (int i = a; i < b; ++i) compressSlice(size_t(i));
        });
    }
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return core::platformError(3, "PNG compression failed");
    std::vector<uint8_t> stream;
    size_t total = 6;
    for (const auto& p : parts) total += p.size();
    stream.reserve(total);
    // zlib header: deflate with a 32 KiB window, the level hint, and the check bits.
    const uint8_t cmf = 0x78;
    const int flevel = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    uint8_t flg = uint8_t(flevel << 6);
    flg = uint8_t(flg + (31 - (cmf * 256 + flg) % 31) % 31);
    stream.push_back(cmf);
    stream.push_back(flg);
    for (const auto& p : parts) stream.insert(stream.end(), p.begin(), p.end());
    put32(stream, uint32_t(libdeflate_adler32(1, data.data(), data.size())));
    return stream;
}

} // namespace

core::Result<std::vector<uint8_t>> encodePNG(const Image& source, const PngOptions& options) {
    auto upright = uprightImage(source);
    if (!upright) return upright.error();
    const Image& image = **upright;
    const int width = image.pixelWidth(), height = image.pixelHeight();
    const bool alpha = !image.isOpaque();
    const int bpp = alpha ? 4 : 3;
    const size_t rowBytes = size_t(width) * bpp;
    const int level = std::clamp(options.compressionLevel, 0, 9);

    // Filtered rows, each prefixed by its filter byte. Rows are filtered against the previous
    // unfiltered row, so bands of rows are independent once that row is known.
    std::vector<uint8_t> filtered;
    try {
        filtered.resize((rowBytes + 1) * size_t(height));
    } catch (const std::bad_alloc&) {
        return core::platformError(2, "Out of memory for the PNG data");
    }
    parallelFor(0, height, 32, [&](int y0, int y1) {
        std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes), scratch(rowBytes * 4);
        if (y0 > 0) toStraightRow(image.row(y0 - 1), prev.data(), width, alpha);
        for (int y = y0; y < y1; ++y) {
            toStraightRow(image.row(y), cur.data(), width, alpha);
            uint8_t* out = filtered.data() + size_t(y) * (rowBytes + 1);
            if (level == 0) {
                out[0] = 0;
                std::memcpy(out + 1, cur.data(), rowBytes);
            } else {
                filterRow(cur.data(), prev.data(), rowBytes, bpp, out, scratch.data());
            }
            std::swap(prev, cur);
        }
    });
    auto stream = zlibParallel(filtered, level, options.threads);
    if (!stream) return stream.error();

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.reserve(stream->size() + 1024);
    uint8_t ihdr[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                        uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                        8, uint8_t(alpha ? 6 : 2), 0, 0, 0};
    putChunk(png, "IHDR", ihdr, sizeof ihdr);
    if (options.dotsPerInch > 0 && std::isfinite(options.dotsPerInch)) {
        const uint32_t ppm = uint32_t(std::lround(std::min(options.dotsPerInch / 0.0254, 4e9)));
        uint8_t phys[9] = {uint8_t(ppm >> 24), uint8_t(ppm >> 16), uint8_t(ppm >> 8), uint8_t(ppm),
                           uint8_t(ppm >> 24), uint8_t(ppm >> 16), uint8_t(ppm >> 8), uint8_t(ppm), 1};
        putChunk(png, "pHYs", phys, sizeof phys);
    }
    const size_t idatMax = 1u << 20;
    for (size_t off = 0; off < stream->size(); off += idatMax)
        putChunk(png, "IDAT", stream->data() + off, std::min(idatMax, stream->size() - off));
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

// ---- JPEG ----

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}
} // namespace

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
