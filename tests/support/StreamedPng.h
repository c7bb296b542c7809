#pragma once
// PNG files of any size made in a test without holding their pixels.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

// An RGB PNG made row by row, so a picture of many millions of pixels in a few hundred kilobytes
// (a decompression bomb) is made without holding its pixels. `rgb` gives 0xRRGGBB of a pixel (plain
// black when empty); `interlaced` writes the seven passes of Adam7; `bitDepth` is 8 or 16 bits a
// channel (each 8-bit value v written as v * 257).
inline std::vector<uint8_t> streamedPng(uint32_t width, uint32_t height, bool interlaced = false,
                                        const std::function<uint32_t(uint32_t, uint32_t)>& rgb = {},
                                        uint8_t bitDepth = 8) {
    const size_t sampleBytes = bitDepth / 8;
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&out](const char* type, const std::vector<uint8_t>& body) {
        uint32_t length = uint32_t(body.size());
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(length >> shift));
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(crc >> shift));
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0})
            header.push_back(uint8_t(v >> shift));
    header.insert(header.end(), {bitDepth, 2, 0, 0, uint8_t(interlaced ? 1 : 0)});
    chunk("IHDR", header);

    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> compressed, row, buffer(1 << 16);
    auto feed = [&](int flush) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        int done;
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            done = deflate(&z, flush);
            compressed.insert(compressed.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && done != Z_STREAM_END));
    };
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
    for (const Pass& p : passes) {
        if (p.x0 >= width) continue;
        for (uint32_t y = p.y0; y < height; y += p.dy) {
            row.assign(1 + size_t((width - p.x0 + p.dx - 1) / p.dx) * 3 * sampleBytes, 0); // filter: none
            if (rgb) {
                uint8_t* out = row.data() + 1;
                for (uint32_t x = p.x0; x < width; x += p.dx) {
                    uint32_t c = rgb(x, y);
                    for (int shift : {16, 8, 0})
                        for (size_t byte = 0; byte < sampleBytes; ++byte)
                            *out++ = uint8_t(c >> shift);
                }
            }
            feed(Z_NO_FLUSH);
        }
    }
    row.clear();
    feed(Z_FINISH);
    deflateEnd(&z);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return out;
}

} // namespace testing_support
