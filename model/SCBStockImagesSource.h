#pragma once
// Where a background picture came from: the source of a catalogue record and of the design that
// used it. Archives keep it as a 32-bit integer, so a record read back may hold another number.

#include <cstdint>

enum SCBStockImagesSource : std::int32_t {
    SCBStockImagesSourceNone = 0,
    SCBStockImagesSourceBundle = 1, // the application's own catalogue and the seasonal set
    SCBStockImagesSourcePixabay = 2,
    SCBStockImagesSourceUnsplash = 3,
};
