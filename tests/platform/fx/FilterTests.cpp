// Each filter's definition, pinned on small images.

#include "FxTestSupport.h"

#include "platform/fx/Kernels.h"

#include <hwy/targets.h>

#include <cmath>
#include <vector>

using namespace fxtest;
using fx::Filter;
using fx::Vector;

namespace {

// Straight colour (r, g, b) at alpha a, premultiplied.
Pixel straight(float r, float g, float b, float a) {
    // Multiplies each colour channel by alpha, so straight(0.8, 0.4, 0.2, 0.5) is the
    // premultiplied pixel (0.4, 0.2, 0.1, 0.5). Expectations written with it give the filter's
    // result in straight colour at the stated alpha.
    return {r * a, g * a, b * a, a};
}

// Builds the named filter with the given inputs, feeds it a one-pixel image and returns that pixel
// after rendering. The image is set under EXPECT_TRUE rather than ASSERT_TRUE because a gtest
// ASSERT can only return from a function that returns void.
Pixel applyTo(const char* name, Pixel input,
              std::initializer_list<std::pair<const char*, Filter::Value>> inputs) {
    Filter f = filter(name, inputs);
    EXPECT_TRUE(f.setValue(fx::kCIInputImageKey, imageOf(1, 1, {input})).ok());
    return at(render(f.outputImage()), 0, 0);
}

} // namespace

TEST(FxFilter, NeutralInputsGiveTheInputBack) {
    // Each case lists the inputs, if any, under which that filter should leave its image alone.
    // Every other input stays at its default.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, Filter::Value>>>> cases = {
        {"CIColorControls", {}},
        {"CIExposureAdjust", {}},
        {"CIVibrance", {}},
        {"CIGaussianBlur", {{"inputRadius", 0.0}}},
        {"CIVignette", {{"inputRadius", 2.0}}},
        {"CIHueAdjust", {}},
        {"CIColorPolynomial", {}},
        {"CIToneCurve", {}},
        {"CIColorMatrix", {}},
        {"CIHighlightShadowAdjust", {}},
    };
    // Opaque, half-transparent and transparent pixels, from 8-bit premultiplied data.
    std::vector<uint32_t> words = {0xff336699, 0x80402010, 0x00000000, 0xfffefdfc};
    // The 8 matches two four-byte pixels per row of the 2×2 image.
    const fx::ARGB32Pixels pixels{reinterpret_cast<uint8_t*>(words.data()), 2, 2, 8};
    const fx::Image source = fx::Image::withARGB32(pixels, nullptr);
    for (const auto& [name, inputs] : cases) {
        auto f = Filter::withName(name);
        ASSERT_TRUE(f.ok());
        for (const auto& [key, value] : inputs)
            ASSERT_TRUE(f->setValue(key, value).ok());
        ASSERT_TRUE(f->setValue(fx::kCIInputImageKey, source).ok());
        const fx::Image out = f->outputImage();
        // Compares graph nodes, not pixels: a neutral filter must hand back the source image
        // itself, not wrap it in a node that computes the same values.
        EXPECT_EQ(out.node(), source.node()) << name;

        fx::Context context;
        // Prefilled with a word that occurs nowhere in the source, so any pixel the render fails
        // to write shows up in the comparison.
        std::vector<uint32_t> rendered(4, 0x12345678);
        ASSERT_TRUE(
            context.render(out, out.extent(), {reinterpret_cast<uint8_t*>(rendered.data()), 2, 2, 8}).ok());
        // Exact equality of the 8-bit words checks that the render round trip loses no byte,
        // including in the half-transparent and transparent pixels.
        EXPECT_EQ(rendered, words) << name;
    }
}

TEST(FxFilter, ColorControlsAppliesSaturationThenContrastThenBrightness) {
    const Pixel out = applyTo(
        "CIColorControls", straight(0.8f, 0.4f, 0.2f, 0.5f),
        {{fx::kCIInputBrightnessKey, 0.1}, {fx::kCIInputContrastKey, 1.5}, {fx::kCIInputSaturationKey, 0.5}});
    expectPixel(out, straight(0.80294f, 0.50294f, 0.35294f, 0.5f), 1e-4f);
}

TEST(FxFilter, PublishedColourFormulas) {
    struct Case {
        const char* what;
        const char* name;
        Pixel input;
        std::vector<std::pair<const char*, Filter::Value>> inputs;
        Pixel expected;
    };
    // Each expectation is worked from its formula. The red polynomial 0.1 + 0.5x + 0.2x² + 0.1x³
    // at x = 0.5 gives 0.4125, and alpha becomes 0.5·1 = 0.5, by which the colour is premultiplied
    // again. In the alpha-vector case, straight (0.25, 0.5, 0.75) at alpha 0.8 gets alpha 0.32,
    // which scales all four premultiplied channels by 0.4. Hue by π reflects red through grey 1/3
    // to 1/3 − 2/3 = −1/3, and nothing clamps it.
    const std::vector<Case> cases = {
        {"exposure doubles, unclamped",
         "CIExposureAdjust",
         straight(0.3f, 0.6f, 0.9f, 0.5f),
         {{fx::kCIInputEVKey, 1.0}},
         straight(0.6f, 1.2f, 1.8f, 0.5f)},
        {"polynomial per channel, alpha included",
         "CIColorPolynomial",
         straight(0.5f, 0.5f, 0.5f, 1.0f),
         {{"inputRedCoefficients", Vector{0.1, 0.5, 0.2, 0.1}},
          {"inputBlueCoefficients", Vector{0, 0, 1, 0}},
          {"inputAlphaCoefficients", Vector{0, 0.5, 0, 0}}},
         straight(0.4125f, 0.5f, 0.25f, 0.5f)},
        {"alpha vector scales the premultiplied pixel",
         "CIColorMatrix",
         {0.2f, 0.4f, 0.6f, 0.8f},
         {{"inputAVector", Vector{0, 0, 0, 0.4}}},
         {0.08f, 0.16f, 0.24f, 0.32f}},
        {"matrix rows and bias",
         "CIColorMatrix",
         straight(0.2f, 0.4f, 0.6f, 1.0f),
         {{"inputRVector", Vector{0, 1, 0, 0}},
          {"inputGVector", Vector{1, 0, 0, 0}},
          {"inputBiasVector", Vector{0, 0, 0.1, 0}}},
         straight(0.4f, 0.2f, 0.7f, 1.0f)},
        {"hue by pi turns red to the opposite side of grey",
         "CIHueAdjust",
         straight(1, 0, 0, 1),
         {{"inputAngle", M_PI}},
         straight(-1.0f / 3, 2.0f / 3, 2.0f / 3, 1)},
        {"hue keeps grey",
         "CIHueAdjust",
         straight(0.5f, 0.5f, 0.5f, 0.5f),
         {{"inputAngle", 1.0}},
         straight(0.5f, 0.5f, 0.5f, 0.5f)},
        {"vibrance leaves saturated colour",
         "CIVibrance",
         straight(1, 0, 0, 1),
         {{"inputAmount", 1.0}},
         straight(1, 0, 0, 1)},
        {"vibrance lifts dull colour",
         "CIVibrance",
         straight(0.5f, 0.4f, 0.4f, 1),
         {{"inputAmount", 1.0}},
         straight(0.570875f, 0.380875f, 0.380875f, 1)},
        {"shadows lifted",
         "CIHighlightShadowAdjust",
         straight(0.5f, 0.5f, 0.5f, 1),
         {{"inputShadowAmount", 0.5}},
         straight(0.625f, 0.625f, 0.625f, 1)},
        {"highlights cut",
         "CIHighlightShadowAdjust",
         straight(1, 1, 1, 1),
         {{"inputHighlightAmount", 0.0}},
         straight(0.5f, 0.5f, 0.5f, 1)},
        {"noir is grey",
         "CIPhotoEffectNoir",
         straight(0.9f, 0.5f, 0.1f, 0.5f),
         {},
         straight(0.573008f, 0.573008f, 0.573008f, 0.5f)},
        {"fade lifts black", "CIPhotoEffectFade", straight(0, 0, 0, 1), {}, straight(0.1f, 0.1f, 0.1f, 1)},
        {"transparent stays transparent",
         "CIColorControls",
         {0, 0, 0, 0},
         {{fx::kCIInputBrightnessKey, 0.5}},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since several cases share a filter name.
        SCOPED_TRACE(c.what);
        // Starts from an empty input list and sets each input separately, so a refused key or
        // value stops the case at ASSERT_TRUE with its trace.
        Filter f = filter(c.name, {});
        for (const auto& [key, value] : c.inputs)
            ASSERT_TRUE(f.setValue(key, value).ok());
        ASSERT_TRUE(f.setValue(fx::kCIInputImageKey, imageOf(1, 1, {c.input})).ok());
        expectPixel(at(render(f.outputImage()), 0, 0), c.expected, 1e-4f);
    }
}

// Requires alpha to be exactly unchanged and the summed colour change to exceed 0.01, so none of
// these effects may act as identity on this pixel.
TEST(FxFilter, PhotoEffectsKeepAlphaAndChangeColour) {
    for (const char* name : {"CIPhotoEffectNoir", "CIPhotoEffectTransfer", "CIPhotoEffectFade",
                             "CIPhotoEffectChrome", "CIPhotoEffectInstant"}) {
        const Pixel in = straight(0.7f, 0.5f, 0.3f, 0.6f);
        const Pixel out = applyTo(name, in, {});
        EXPECT_EQ(out[3], in[3]) << name;
        EXPECT_GT(std::fabs(out[0] - in[0]) + std::fabs(out[1] - in[1]) + std::fabs(out[2] - in[2]), 0.01f)
            << name;
    }
}

TEST(FxFilter, VignetteDarkensTowardTheCorners) {
    Filter f = filter("CIVignette",
                      {{"inputIntensity", 1.0}, {fx::kCIInputImageKey, flatImage(100, 100, {1, 1, 1, 1})}});
    const fx::FloatImage out = render(f.outputImage());
    // The centre pixel must stay white to within 1e-3.
    expectPixel(at(out, 50, 50), {1, 1, 1, 1}, 1e-3f);
    // (25.5, 25.5) lies 24.5 * sqrt(2) from the centre, against a half diagonal of 50 * sqrt(2).
    expectPixel(at(out, 25, 25), {0.7599f, 0.7599f, 0.7599f, 1}, 1e-4f);
    // The corner is nearly black yet keeps alpha 1: only colour is darkened.
    EXPECT_LT(at(out, 0, 0)[0], 0.05f);
    EXPECT_EQ(at(out, 0, 0)[3], 1.0f);
}

TEST(FxFilter, LinearGradientStartsAtTheBottomLeft) {
    Filter f = filter("CILinearGradient", {{"inputPoint0", Vector{0, 0}},
                                           {"inputPoint1", Vector{4, 4}},
                                           {"inputColor0", Vector{1, 0, 0, 1}},
                                           {"inputColor1", Vector{0, 0, 1, 1}}});
    EXPECT_TRUE(f.outputImage().extent().infinite);
    fx::Context context;
    // The gradient has no bounds, so a finite extent must be given to render it.
    auto out = context.renderFloat(f.outputImage(), fx::Extent{0, 0, 4, 4});
    ASSERT_TRUE(out.ok());
    // Row 3 is the bottom row. Its first pixel's centre (0.5, 0.5) projects onto the direction (4,
    // 4) at (0.5·4 + 0.5·4)/32 = 0.125, and the colour mixes 0.875 of red with 0.125 of blue.
    expectPixel(at(*out, 0, 3), {0.875f, 0, 0.125f, 1}); // bottom-left: t = 0.125
    expectPixel(at(*out, 3, 0), {0.125f, 0, 0.875f, 1}); // top-right: t = 0.875
    expectPixel(at(*out, 0, 0), {0.5f, 0, 0.5f, 1});     // the other diagonal: t = 0.5

    // With the end at (2, 2), the top-right centre (3.5, 3.5) projects to t = 14/8 = 1.75, which
    // must clamp to 1 and give pure blue.
    ASSERT_TRUE(f.setValue("inputPoint1", Vector{2, 2}).ok()); // clamped beyond the end point
    auto clamped = context.renderFloat(f.outputImage(), fx::Extent{0, 0, 4, 4});
    expectPixel(at(*clamped, 3, 0), {0, 0, 1, 1});
    ASSERT_TRUE(f.setValue("inputPoint1", Vector{0, 0}).ok()); // no direction: the first colour
    auto degenerate = context.renderFloat(f.outputImage(), fx::Extent{0, 0, 4, 4});
    expectPixel(at(*degenerate, 3, 0), {1, 0, 0, 1});
}

TEST(FxFilter, ToneCurveThroughTheIdentityPointsIsExact) {
    const std::array<Vector, 5> identity = {Vector{0, 0}, Vector{0.25, 0.25}, Vector{0.5, 0.5},
                                            Vector{0.75, 0.75}, Vector{1, 1}};
    const fx::detail::ToneSpline spline(identity);
    // EXPECT_EQ, not NEAR: on collinear points the curve must give x back exactly, also below 0
    // and above 1, where it extends the line.
    for (float x : {-0.5f, 0.0f, 0.1f, 0.25f, 0.3f, 1.0f / 3, 0.49f, 0.5f, 0.77f, 0.999f, 1.0f, 1.5f, 2.0f})
        EXPECT_EQ(spline(x), x);
}

TEST(FxFilter, ToneCurvePassesThroughItsPoints) {
    // Given out of order and with a repeated x, which the curve sorts out.
    const std::array<Vector, 5> points = {Vector{1, 1}, Vector{0.25, 0.3}, Vector{0, 0.05}, Vector{0.5, 0.7},
                                          Vector{0.5, 0.2}};
    const fx::detail::ToneSpline spline(points);
    // Of the two points at x 0.5, the curve keeps the one with y 0.7. Each point is met to within
    // 1e-6.
    EXPECT_NEAR(spline(0), 0.05f, 1e-6f);
    EXPECT_NEAR(spline(0.25f), 0.3f, 1e-6f);
    EXPECT_NEAR(spline(0.5f), 0.7f, 1e-6f);
    EXPECT_NEAR(spline(1), 1.0f, 1e-6f);
    // Samples every 0.01 and compares with a point 1e-4 further on, so a jump at any piece
    // boundary shows.
    for (float x = 0; x < 1; x += 0.01f) // continuous: no jumps between pieces
        EXPECT_LT(std::fabs(spline(x + 1e-4f) - spline(x)), 1e-3f) << x;

    // Moving the middle point alone makes the filter act.
    Filter f = filter("CIToneCurve", {{"inputPoint2", Vector{0.5, 0.6}}});
    ASSERT_TRUE(
        f.setValue(fx::kCIInputImageKey, imageOf(3, 1,
                                                 {straight(0, 0.5f, 1, 1), straight(0.5f, 0.5f, 0.5f, 0.5f),
                                                  straight(0.25f, 0.75f, 1, 1)}))
            .ok());
    const fx::FloatImage out = render(f.outputImage());
    // Channels at 0 and 1 stay put and 0.5 becomes 0.6. The half-transparent grey shows the curve
    // runs on straight colour before alpha 0.5 is applied again.
    expectPixel(at(out, 0, 0), straight(0, 0.6f, 1, 1));
    expectPixel(at(out, 1, 0), straight(0.6f, 0.6f, 0.6f, 0.5f));
}

// Wide vectors look each value's piece up across their lanes, narrow ones pick it stage by stage:
// on every target the curve gives its spline's values, at the pieces' starts, between and beyond.
TEST(FxFilter, ToneCurveFollowsItsSplineOnEveryTarget) {
    const std::array<Vector, 5> points = {Vector{0, 0.05}, Vector{0.25, 0.3}, Vector{0.5, 0.7},
                                          Vector{0.8, 0.75}, Vector{1, 1}};
    const fx::detail::ToneSpline spline(points);
    const std::vector<float> values = {-0.5f, -1e-7f, 0,     0.1f,  0.25f, 0.2500001f, 0.3f, 0.49f, 0.5f,
                                       0.6f,  0.8f,   0.95f, 0.99f, 1,     1.0000001f, 1.3f, 2};
    // More pixels than a block holds, each value in every channel.
    const int width = 3 * int(values.size()) + 20;
    auto image = std::make_shared<fx::FloatImage>(width, 1);
    auto value = [&](int x, int c) { return values[size_t(x + 5 * c) % values.size()]; };
    for (int x = 0; x < width; ++x)
        image->setStraight(x, 0, value(x, 0), value(x, 1), value(x, 2), 1);
    // Each pass limits Highway's dispatch to one target this CPU supports and builds a fresh
    // filter. Every vector width is then checked against the directly evaluated spline on the same
    // image.
    for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target); // before the filter: its kernel keeps the target
        Filter f = filter("CIToneCurve", {});
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(f.setValue(("inputPoint" + std::to_string(i)).c_str(), points[size_t(i)]).ok());
        ASSERT_TRUE(f.setValue(fx::kCIInputImageKey, fx::Image::withFloatImage(image)).ok());
        const fx::FloatImage out = render(f.outputImage());
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(at(out, x, 0)[size_t(c)], spline(value(x, c)), 2e-6f) << value(x, c);
    }
    // Passing 0 lifts the restriction, so later tests dispatch normally.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(FxFilter, BlendModesOnPremultipliedPixels) {
    // Backdrop (0.5, 0.3, 0.9), source (0.8, 0.4, 0.2): B(Cb, Cs) per mode, worked by hand.
    struct Case {
        const char* name;
        std::array<float, 3> b;
    };
    // Worked by hand: screen gives 1 − 0.5·0.2 = 0.9. Overlay chooses by backdrop, with 2·0.5·0.8
    // = 0.8 in red but 1 − 2·0.1·0.8 = 0.84 in blue. Divide gives 0.9/0.2 = 4.5 in blue, clamped
    // to 1. Luminosity and colour shift one image's colour by the luma gap 0.498 − 0.426 = 0.072,
    // under weights 0.3, 0.59 and 0.11.
    const std::vector<Case> cases = {
        {"CIScreenBlendMode", {0.9f, 0.58f, 0.92f}},
        {"CIMultiplyBlendMode", {0.4f, 0.12f, 0.18f}},
        {"CILightenBlendMode", {0.8f, 0.4f, 0.9f}},
        {"CIOverlayBlendMode", {0.8f, 0.24f, 0.84f}},
        {"CISoftLightBlendMode", {0.624264f, 0.258f, 0.846f}},
        {"CIDivideBlendMode", {0.625f, 0.75f, 1.0f}},
        {"CILuminosityBlendMode", {0.572f, 0.372f, 0.972f}},
        {"CIColorBlendMode", {0.728f, 0.328f, 0.128f}},
    };
    const Pixel faint = straight(0.3f, 0.2f, 0.1f, 0.6f);
    const fx::Image source =
        imageOf(4, 1, {straight(0.8f, 0.4f, 0.2f, 1), straight(0.8f, 0.4f, 0.2f, 0.5f), {0, 0, 0, 0}, faint});
    const fx::Image background =
        imageOf(4, 1, {straight(0.5f, 0.3f, 0.9f, 1), straight(0.5f, 0.3f, 0.9f, 0.5f), faint, {0, 0, 0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f =
            filter(c.name, {{fx::kCIInputImageKey, source}, {fx::kCIInputBackgroundImageKey, background}});
        const fx::FloatImage out = render(f.outputImage());
        // Premultiplied s and d combine as (1 − αb)s + (1 − αs)d + αs·αb·B, with alpha αs + αb −
        // αs·αb. When both alphas are 1, only B remains.
        expectPixel(at(out, 0, 0), {c.b[0], c.b[1], c.b[2], 1}, 1e-5f);
        // Both at alpha 0.5: s/2 + d/2 + B/4, alpha 0.75.
        expectPixel(at(out, 1, 0), {0.325f + c.b[0] / 4, 0.175f + c.b[1] / 4, 0.275f + c.b[2] / 4, 0.75f},
                    1e-5f);
        // Over or under nothing, a pixel stays itself.
        expectPixel(at(out, 2, 0), faint, 1e-6f);
        // The transparent backdrop and the transparent source each leave the faint pixel unchanged
        // within 1e-6.
        expectPixel(at(out, 3, 0), faint, 1e-6f);
    }
}

TEST(FxFilter, CompositingEdgeCases) {
    auto blend = [](const char* name, Pixel s, Pixel d) {
        Filter f = filter(name, {{fx::kCIInputImageKey, imageOf(1, 1, {s})},
                                 {fx::kCIInputBackgroundImageKey, imageOf(1, 1, {d})}});
        return at(render(f.outputImage()), 0, 0);
    };
    // Source-over adds the backdrop scaled by 1 − 0.5. That gives (0.2, 0.1, 0) + 0.5·(0.4, 0.4,
    // 0.4) = (0.4, 0.3, 0.2), with alpha 0.5 + 0.5·1 = 1.
    expectPixel(blend("CISourceOverCompositing", {0.2f, 0.1f, 0, 0.5f}, {0.4f, 0.4f, 0.4f, 1}),
                {0.4f, 0.3f, 0.2f, 1});
    // A transparent source leaves even a translucent backdrop exactly as it was.
    expectPixel(blend("CISourceOverCompositing", {0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f}),
                {0.1f, 0.2f, 0.3f, 0.4f});
    // Luminosity of white on red: the out-of-range colour is clipped back to white.
    expectPixel(blend("CILuminosityBlendMode", {1, 1, 1, 1}, {1, 0, 0, 1}), {1, 1, 1, 1});
    // Dividing by a black source: 1 where the backdrop has colour, 0 where it has none.
    expectPixel(blend("CIDivideBlendMode", {0, 0, 0, 1}, {0.5f, 0, 0.5f, 1}), {1, 0, 1, 1});
    // Without either image there is nothing to show.
    Filter lone = filter("CIScreenBlendMode", {{fx::kCIInputImageKey, imageOf(1, 1, {{1, 1, 1, 1}})}});
    // Only the input image is set here, and the missing background alone empties the output.
    EXPECT_TRUE(lone.outputImage().isEmpty());
}

TEST(FxFilter, NamesKeysAndKindsAreChecked) {
    // Every listed name must build a filter, and the list must hold exactly 25, so adding or
    // removing a filter means changing this count.
    for (const std::string& name : Filter::names())
        EXPECT_TRUE(Filter::withName(name).ok()) << name;
    EXPECT_EQ(Filter::names().size(), 25u);
    EXPECT_FALSE(Filter::withName("CIPixellate").ok());

    Filter f = filter("CIColorControls", {{fx::kCIInputContrastKey, 2.0}});
    // Keys are checked per filter: a key belonging to another filter is refused, and so is a
    // vector where a number is expected.
    EXPECT_FALSE(f.setValue("inputRadius", 1.0).ok());
    EXPECT_FALSE(f.setValue(fx::kCIInputContrastKey, Vector{1, 2}).ok());
    EXPECT_EQ(f.numberValue(fx::kCIInputContrastKey), 2.0); // a refused value changes nothing
    // Resets contrast from 2.0 back to its default of 1.0.
    f.setDefaults();
    EXPECT_EQ(f.numberValue(fx::kCIInputContrastKey), 1.0);
    EXPECT_TRUE(f.outputImage().isEmpty()); // no input image
}
