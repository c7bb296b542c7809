#pragma once
// Fixtures shared by the model tests.

#include "model/SCBProject.h"
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

namespace model_test {

// A small picture with a different colour in each corner, so turned or mirrored copies differ.
inline gfx::ImagePtr cornerImage(int width = 4, int height = 3) {
    auto image = gfx::Image::create(width, height).value();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, gfx::Color(x == 0, y == 0, 0.5, 1).premultipliedARGB());
    image->markDirty();
    return image;
}

inline void expectSamePixels(const gfx::ImagePtr& actual, const gfx::ImagePtr& expected) {
    ASSERT_TRUE(actual);
    ASSERT_EQ(actual->pixelWidth(), expected->pixelWidth());
    ASSERT_EQ(actual->pixelHeight(), expected->pixelHeight());
    for (int y = 0; y < expected->pixelHeight(); ++y)
        for (int x = 0; x < expected->pixelWidth(); ++x)
            EXPECT_EQ(actual->pixel(x, y), expected->pixel(x, y));
}

// What a double stored at single precision reads back as.
inline double narrowed(double value) {
    return static_cast<float>(value);
}

} // namespace model_test
