/*
 * Builds picture files in memory for the photo-library tests. The JPEG and PNG helpers encode a
 * plainImage with the gfx encoders, then splice in the date block from exifWithDate: as an APP1
 * segment for JPEG, or as an eXIf chunk for PNG. streamedPng skips the encoders and writes the PNG
 * chunks itself. It deflates one scanline at a time into a single IDAT chunk, so its memory
 * follows the compressed size, not the pixel count.
 */
#pragma once
// Picture files for photo-library tests and benchmarks: JPEG and PNG bytes of a plain colour,
// optionally carrying an EXIF original date ("YYYY:MM:DD HH:MM:SS").

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"

#include <libexif/exif-data.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace picture_fixtures {

inline gfx::ImagePtr plainImage(int width, int height, uint32_t argb = 0xff3366cc) {
    auto image = *gfx::Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, argb);
    image->markDirty();
    return image;
}

// An EXIF block ("Exif\0\0" + TIFF) with DateTimeOriginal.
inline std::vector<uint8_t> exifWithDate(const std::string& date) {
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_EXIF], entry);
    exif_entry_initialize(entry, EXIF_TAG_DATE_TIME_ORIGINAL);
    // Zeroing first, then copying at most size - 1 bytes, keeps the last byte a terminator even
    // when the date string is too long.
    std::memset(entry->data, 0, entry->size);
    std::memcpy(entry->data, date.data(), std::min<size_t>(date.size(), entry->size - 1));
    // The entry is dropped only after it has been added to the IFD, which holds it from then on.
    exif_entry_unref(entry);
    unsigned char* buffer = nullptr;
    unsigned int length = 0;
    exif_data_save_data(exif, &buffer, &length);
    std::vector<uint8_t> block(buffer, buffer + length);
    std::free(buffer);
    exif_data_unref(exif);
    return block;
}

// `padding` bytes of an application segment go before the EXIF block (at most 65533).
inline std::vector<uint8_t> jpeg(int width, int height, const std::string& exifDate = {},
                                 size_t padding = 0) {
    std::vector<uint8_t> bytes = *gfx::encodeJPEG(*plainImage(width, height));
    auto insertSegment = [&](uint8_t marker, const std::vector<uint8_t>& body) {
        // The JPEG length field counts its own two bytes, so a body of 65533 bytes gives the
        // largest length, 65535.
        size_t length = body.size() + 2;
        std::vector<uint8_t> segment = {0xff, marker, uint8_t(length >> 8), uint8_t(length & 0xff)};
        segment.insert(segment.end(), body.begin(), body.end());
        // Each segment goes right after the two-byte start-of-image marker. The padding is
        // inserted after the EXIF segment, so it ends up in front of it.
        bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    };
    if (!exifDate.empty()) insertSegment(0xe1, exifWithDate(exifDate));
    if (padding) insertSegment(0xe2, std::vector<uint8_t>(padding, 0x20));
    return bytes;
}

// With an eXIf chunk (the EXIF block without its "Exif\0\0" header) after the header chunk.
inline std::vector<uint8_t> png(int width, int height, const std::string& exifDate = {}) {
    std::vector<uint8_t> bytes = *gfx::encodePNG(*plainImage(width, height));
    if (!exifDate.empty()) {
        std::vector<uint8_t> block = exifWithDate(exifDate);
        // The first six bytes, the "Exif\0\0" header, are dropped because an eXIf chunk holds the
        // TIFF data alone.
        block.erase(block.begin(), block.begin() + 6);
        uint32_t length = uint32_t(block.size());
        std::vector<uint8_t> chunk = {uint8_t(length >> 24),
                                      uint8_t(length >> 16),
                                      uint8_t(length >> 8),
                                      uint8_t(length),
                                      'e',
                                      'X',
                                      'I',
                                      'f'};
        chunk.insert(chunk.end(), block.begin(), block.end());
        // The PNG CRC covers the chunk type and body, so the four length bytes are skipped.
        uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
        for (int shift : {24, 16, 8, 0})
            chunk.push_back(uint8_t(crc >> shift));
        // Offset 33 is the 8-byte signature plus IHDR: 4 length, 4 type, 13 body and 4 CRC bytes.
        bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end()); // after the signature and IHDR
    }
    return bytes;
}

// An 8-bit RGB PNG made row by row, so a picture of many millions of pixels in a few hundred
// kilobytes (a decompression bomb) is made without holding its pixels. `rgb` gives 0xRRGGBB of a
// pixel (plain black when empty); `interlaced` writes the seven passes of Adam7.
inline std::vector<uint8_t> streamedPng(uint32_t width, uint32_t height, bool interlaced = false,
                                        const std::function<uint32_t(uint32_t, uint32_t)>& rgb = {}) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&out](const char* type, const std::vector<uint8_t>& body) {
        uint32_t length = uint32_t(body.size());
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(length >> shift));
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        // Here too the CRC starts at the type, at `start`, after the length bytes.
        uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(crc >> shift));
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0})
            header.push_back(uint8_t(v >> shift));
    // The fields are bit depth 8, colour type 2 (RGB), compression 0, filter 0, then the interlace
    // flag.
    header.insert(header.end(), {8, 2, 0, 0, uint8_t(interlaced ? 1 : 0)});
    chunk("IHDR", header);

    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> compressed, row, buffer(1 << 16);
    // The loop keeps calling deflate while the 64 KiB buffer comes back full. With Z_FINISH it
    // also runs until the stream ends, so no output is left inside zlib.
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
        // A pass that starts beyond the width has no pixels, so it writes no rows. This happens,
        // for example, when the width is 1 and the pass starts at column 4.
        if (p.x0 >= width) continue;
        for (uint32_t y = p.y0; y < height; y += p.dy) {
            // A row is one filter byte plus three bytes per pixel of the pass. For width 10 and
            // the pass at column 4 with step 8, (10 - 4 + 7) / 8 = 1 pixel, so 4 bytes. Left at
            // zero, the pixels are black.
            row.assign(1 + size_t((width - p.x0 + p.dx - 1) / p.dx) * 3, 0); // filter: none
            if (rgb) {
                uint8_t* out = row.data() + 1;
                for (uint32_t x = p.x0; x < width; x += p.dx, out += 3) {
                    uint32_t c = rgb(x, y);
                    out[0] = uint8_t(c >> 16);
                    out[1] = uint8_t(c >> 8);
                    out[2] = uint8_t(c);
                }
            }
            feed(Z_NO_FLUSH);
        }
    }
    // The row is emptied so the final Z_FINISH call adds no input and only flushes what deflate
    // still holds.
    row.clear();
    feed(Z_FINISH);
    deflateEnd(&z);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return out;
}

} // namespace picture_fixtures
