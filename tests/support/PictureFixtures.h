#pragma once
// Picture files for photo-library tests and benchmarks: JPEG and PNG bytes of a plain colour,
// optionally carrying an EXIF original date ("YYYY:MM:DD HH:MM:SS") or orientation, and pictures
// that compress like camera photos.

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"

#include <libexif/exif-data.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A picture that compresses like a camera photo: shades over the width and the height, a fine
// texture and grain from `seed` (the same picture for the same seed).
inline gfx::ImagePtr cameraLikeImage(int width, int height, unsigned seed) {
    auto image = *gfx::Image::create(width, height);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uint32_t* pixels = image->row(y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 26); // 0..63
            const int r = (x * 200 / width + grain + ((x / 7 + y / 5) % 23) * 3) & 0xff;
            const int g = (y * 180 / height + grain + ((x / 3) % 17) * 4) & 0xff;
            const int b = (120 + grain + ((x + y) / 11 % 29) * 2 + int(seed % 40)) & 0xff;
            pixels[x] = 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    image->markDirty();
    return image;
}

// The EXIF block ("Exif\0\0" + TIFF) of `exif`, which it frees.
inline std::vector<uint8_t> savedExif(ExifData* exif) {
    unsigned char* buffer = nullptr;
    unsigned int length = 0;
    exif_data_save_data(exif, &buffer, &length);
    std::vector<uint8_t> block(buffer, buffer + length);
    std::free(buffer);
    exif_data_unref(exif);
    return block;
}

// Puts an application segment right after the JPEG's start marker.
inline void insertSegment(std::vector<uint8_t>& bytes, uint8_t marker, const std::vector<uint8_t>& body) {
    size_t length = body.size() + 2;
    std::vector<uint8_t> segment = {0xff, marker, uint8_t(length >> 8), uint8_t(length & 0xff)};
    segment.insert(segment.end(), body.begin(), body.end());
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
}

// An EXIF block ("Exif\0\0" + TIFF) with DateTimeOriginal.
inline std::vector<uint8_t> exifWithDate(const std::string& date) {
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_EXIF], entry);
    exif_entry_initialize(entry, EXIF_TAG_DATE_TIME_ORIGINAL);
    std::memset(entry->data, 0, entry->size);
    std::memcpy(entry->data, date.data(), std::min<size_t>(date.size(), entry->size - 1));
    exif_entry_unref(entry);
    return savedExif(exif);
}

// `padding` bytes of an application segment go before the EXIF block (at most 65533).
inline std::vector<uint8_t> jpeg(int width, int height, const std::string& exifDate = {},
                                 size_t padding = 0) {
    std::vector<uint8_t> bytes = *gfx::encodeJPEG(*plainImage(width, height));
    if (!exifDate.empty()) insertSegment(bytes, 0xe1, exifWithDate(exifDate));
    if (padding) insertSegment(bytes, 0xe2, std::vector<uint8_t>(padding, 0x20));
    return bytes;
}

// A JPEG of `image` whose EXIF block says how to turn it upright (EXIF orientation 1..8).
inline std::vector<uint8_t> jpegWithOrientation(const gfx::Image& image, int exifOrientation) {
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(exifOrientation));
    exif_entry_unref(entry);
    std::vector<uint8_t> bytes = *gfx::encodeJPEG(image);
    insertSegment(bytes, 0xe1, savedExif(exif));
    return bytes;
}

// With an eXIf chunk (the EXIF block without its "Exif\0\0" header) after the header chunk.
inline std::vector<uint8_t> png(int width, int height, const std::string& exifDate = {}) {
    std::vector<uint8_t> bytes = *gfx::encodePNG(*plainImage(width, height));
    if (!exifDate.empty()) {
        std::vector<uint8_t> block = exifWithDate(exifDate);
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
        uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
        for (int shift : {24, 16, 8, 0})
            chunk.push_back(uint8_t(crc >> shift));
        bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end()); // after the signature and IHDR
    }
    return bytes;
}

} // namespace picture_fixtures
