/*
 * Builds small float test images, either from a row-major list of premultiplied pixels or from one
 * flat colour, creates named filters with their inputs set, renders an image through a Context,
 * and reads or compares single pixels. Each setup or render failure is reported with a non-fatal
 * gtest expectation, so a test keeps running and can still show later mismatches.
 */
#pragma once
// Small images and shortcuts shared by the filter tests.

#include "platform/fx/Context.h"
#include "platform/fx/Filter.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace fxtest {

using Pixel = std::array<float, 4>; // premultiplied r, g, b, a

inline fx::Image imageOf(int width, int height, std::initializer_list<Pixel> pixels) {
    auto image = std::make_shared<fx::FloatImage>(width, height);
    int i = 0;
    // Pixels fill the image row by row: index i lands at (i % width, i / width), so with width 3
    // the fifth pixel (i = 4) goes to (1, 1).
    for (const Pixel& p : pixels) {
        float* out = image->pixel(i % width, i / width);
        for (int c = 0; c < 4; ++c)
            out[c] = p[c];
        ++i;
    }
    return fx::Image::withFloatImage(image);
}

inline fx::Image flatImage(int width, int height, Pixel p) {
    auto image = std::make_shared<fx::FloatImage>(width, height);
    image->fill(p[0], p[1], p[2], p[3]);
    return fx::Image::withFloatImage(image);
}

inline fx::Filter filter(const char* name,
                         std::initializer_list<std::pair<const char*, fx::Filter::Value>> inputs) {
    auto f = fx::Filter::withName(name);
    EXPECT_TRUE(f.ok()) << name;
    for (const auto& [key, value] : inputs) {
        auto set = f->setValue(key, value);
        // A failing input is reported with both the filter name and the key, so a wrong name or
        // key is easy to spot.
        EXPECT_TRUE(set.ok()) << name << " " << key;
    }
    return std::move(f.value());
}

// Renders the image's extent, or `rect` when given.
inline fx::FloatImage render(const fx::Image& image, fx::Context::Fusion fusion = fx::Context::Fusion::On,
                             std::optional<fx::Extent> rect = std::nullopt) {
    fx::Context context(fusion);
    auto out = context.renderFloat(image, rect.value_or(image.extent()));
    EXPECT_TRUE(out.ok());
    // When rendering fails, the failure is already recorded by the expectation above, and an empty
    // default image is returned.
    return out.ok() ? std::move(out.value()) : fx::FloatImage();
}

inline Pixel at(const fx::FloatImage& image, int x, int y) {
    const float* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline void expectPixel(const Pixel& actual, const Pixel& expected, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

} // namespace fxtest
