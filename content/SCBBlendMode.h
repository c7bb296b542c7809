#pragma once
// The blend-mode numbers shared by overlays, overlay items and the image pipeline. The names 0 to
// 6 are also the words the overlay folder reader matches in file names.

enum SCBBlendMode : int {
    SCBBlendModeNormal = 0,
    SCBBlendModeScreen = 1,
    SCBBlendModeOverlay = 2,
    SCBBlendModeLighten = 3,
    SCBBlendModeLuminosity = 4,
    SCBBlendModeColor = 5,
    SCBBlendModeMultiply = 6,
    SCBBlendModeDivide = 7,
    SCBBlendModeSoftLight = 8,
};

// Where a background record came from.
enum SCBStockImagesSource : int {
    SCBStockImagesSourceNone = 0,
    SCBStockImagesSourceBundle = 1, // the application's own catalogue and the seasonal set
    SCBStockImagesSourcePixabay = 2,
    SCBStockImagesSourceUnsplash = 3,
};
