#pragma once
// Picture files for photo-library tests and benchmarks: JPEG and PNG bytes of a plain colour,
// optionally carrying an EXIF original date ("YYYY:MM:DD HH:MM:SS").

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"

#include <libexif/exif-data.h>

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
    unsigned char* buffer = nullptr;
    unsigned int length = 0;
    exif_data_save_data(exif, &buffer, &length);
    std::vector<uint8_t> block(buffer, buffer + length);
    std::free(buffer);
    exif_data_unref(exif);
    return block;
}

inline std::vector<uint8_t> jpeg(int width, int height, const std::string& exifDate = {}) {
    std::vector<uint8_t> bytes = *gfx::encodeJPEG(*plainImage(width, height));
    if (!exifDate.empty()) {
        std::vector<uint8_t> block = exifWithDate(exifDate);
        size_t length = block.size() + 2;
        std::vector<uint8_t> app1 = {0xff, 0xe1, uint8_t(length >> 8), uint8_t(length & 0xff)};
        app1.insert(app1.end(), block.begin(), block.end());
        bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    }
    return bytes;
}

inline std::vector<uint8_t> png(int width, int height) {
    return *gfx::encodePNG(*plainImage(width, height));
}

} // namespace picture_fixtures
