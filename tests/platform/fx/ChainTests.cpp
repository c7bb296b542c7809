// Blur, chains and rendering: the fused passes against stage-by-stage evaluation, 8-bit output and
// the context's refusals.

#include "FxTestSupport.h"

#include "platform/fx/BlurLines.h"
#include "platform/gfx/Image.h"

#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace fxtest;
using fx::Filter;
using fx::Vector;

namespace {

fx::Image blurred(const fx::Image& image, double radius) {
    return filter("CIGaussianBlur", {{"inputRadius", radius}, {fx::kCIInputImageKey, image}}).outputImage();
}

Pixel sum(const fx::FloatImage& image) {
    Pixel total{};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 4; ++c)
                total[c] += image.pixel(x, y)[c];
    return total;
}

// A photo-like test picture: smooth colour ramps with some see-through and transparent pixels.
std::shared_ptr<fx::FloatImage> picture(int width, int height) {
    auto image = std::make_shared<fx::FloatImage>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float a = (x + y) % 7 == 0 ? 0.0f : ((x * 3 + y) % 5 == 0 ? 0.3f : 1.0f);
            image->setStraight(x, y, float(x) / width, float(y) / height,
                               0.5f + 0.5f * std::sin(0.3f * x + 0.2f * y), a);
        }
    return image;
}

// The background chain with every stage on, as the canvas builds it.
fx::Image fullChain(const fx::Image& photo, const fx::Image& overlay) {
    auto apply = [](Filter f, const fx::Image& in) {
        EXPECT_TRUE(f.setValue(fx::kCIInputImageKey, in).ok());
        return f.outputImage();
    };
    fx::Image adjusted = photo;
    adjusted = apply(filter("CIColorControls", {{fx::kCIInputBrightnessKey, 0.05},
                                                {fx::kCIInputContrastKey, 1.1},
                                                {fx::kCIInputSaturationKey, 1.2}}),
                     adjusted);
    adjusted = apply(filter("CIExposureAdjust", {{fx::kCIInputEVKey, 0.3}}), adjusted);
    adjusted = apply(filter("CIVibrance", {{"inputAmount", 0.4}}), adjusted);
    adjusted = apply(filter("CIGaussianBlur", {{"inputRadius", 2.0}}), adjusted);
    adjusted = apply(filter("CIVignette", {{"inputIntensity", 0.8}}), adjusted);

    fx::Image preset = adjusted;
    preset = apply(filter("CIColorControls", {{fx::kCIInputContrastKey, 0.9}}), preset);
    preset = apply(filter("CIExposureAdjust", {{fx::kCIInputEVKey, -0.2}}), preset);
    preset = apply(filter("CIGaussianBlur", {{"inputRadius", 1.5}}), preset);
    preset = apply(filter("CIVibrance", {{"inputAmount", -0.3}}), preset);
    preset = apply(filter("CIHueAdjust", {{"inputAngle", 0.4}}), preset);
    preset = apply(filter("CIColorPolynomial", {{"inputRedCoefficients", Vector{0.02, 0.9, 0.1, 0}},
                                                {"inputAlphaCoefficients", Vector{0, 1, 0, 0}}}),
                   preset);
    preset =
        apply(filter("CIToneCurve", {{"inputPoint1", Vector{0.25, 0.2}}, {"inputPoint3", Vector{0.75, 0.8}}}),
              preset);
    const fx::Image gradient = filter("CILinearGradient", {{"inputPoint0", Vector{0, 0}},
                                                           {"inputPoint1", Vector{1000, 1000}},
                                                           {"inputColor0", Vector{1, 0.5, 0, 1}},
                                                           {"inputColor1", Vector{0, 0.2, 1, 1}}})
                                   .outputImage();
    const fx::Image weakGradient =
        apply(filter("CIColorMatrix", {{"inputAVector", Vector{0, 0, 0, 0.4}}}), gradient);
    preset = filter("CIScreenBlendMode",
                    {{fx::kCIInputImageKey, weakGradient}, {fx::kCIInputBackgroundImageKey, preset}})
                 .outputImage();
    preset =
        apply(filter("CIHighlightShadowAdjust", {{"inputHighlightAmount", 0.7}, {"inputShadowAmount", 0.3}}),
              preset);
    for (const char* effect : {"CIPhotoEffectNoir", "CIPhotoEffectTransfer", "CIPhotoEffectFade",
                               "CIPhotoEffectChrome", "CIPhotoEffectInstant"})
        preset = apply(filter(effect, {}), preset);
    const fx::Image weakPreset =
        apply(filter("CIColorMatrix", {{"inputAVector", Vector{0, 0, 0, 0.7}}}), preset);
    fx::Image filtered = filter("CISourceOverCompositing", {{fx::kCIInputImageKey, weakPreset},
                                                            {fx::kCIInputBackgroundImageKey, adjusted}})
                             .outputImage();
    const fx::Image weakOverlay =
        apply(filter("CIColorMatrix", {{"inputAVector", Vector{0, 0, 0, 0.25}}}), overlay);
    return filter("CIOverlayBlendMode",
                  {{fx::kCIInputImageKey, weakOverlay}, {fx::kCIInputBackgroundImageKey, filtered}})
        .outputImage();
}

} // namespace

TEST(FxBlur, KeepsAFlatColourAndTheTotalInsideTheExtent) {
    const fx::FloatImage flat = render(blurred(flatImage(64, 64, {0.1f, 0.2f, 0.3f, 0.5f}), 3));
    expectPixel(at(flat, 32, 32), {0.1f, 0.2f, 0.3f, 0.5f}, 1e-4f);

    // A small square well inside: spread out, nothing lost or made. The radius is the Gaussian's
    // standard deviation; the square adds 15/12 to the variance itself, and a sampled kernel as
    // narrow as sigma 0.5 has a variance of 0.2149 rather than 0.25.
    const struct { double radius, variance; } cases[] = {{0.5, 0.2149}, {1.0, 1.0}, {2.5, 6.25}, {4.0, 16.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        auto image = std::make_shared<fx::FloatImage>(64, 64);
        for (int y = 30; y < 34; ++y)
            for (int x = 30; x < 34; ++x)
                image->setStraight(x, y, 1.0f, 0.5f, 0.25f, 1.0f);
        const fx::FloatImage out = render(blurred(fx::Image::withFloatImage(image), c.radius));
        expectPixel(sum(out), {16, 8, 4, 16}, 2e-3f);
        EXPECT_LT(at(out, 31, 31)[3], 1.0f);
        EXPECT_NEAR(at(out, 28, 31)[3], at(out, 35, 32)[3], 1e-4f); // symmetric
        double mass = 0, moment = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                mass += at(out, x, y)[3];
                moment += at(out, x, y)[3] * (x - 31.5) * (x - 31.5);
            }
        EXPECT_NEAR(moment / mass, c.variance + 1.25, 0.01 * (c.variance + 1.25));
    }
}

// The 2-D response to one lit pixel against the sampled Gaussian (normalised, as numpy and scipy
// build it), relative to its peak, across the exact kernel, the switch to the recursive filter and
// wide blurs.
TEST(FxBlur, ImpulseResponseIsAGaussianAtEveryRadius) {
    for (double sigma : {0.5, 0.8, 1.0, 1.7, 2.9, 3.0, 4.5, 10.0, 24.0, 60.0}) {
        SCOPED_TRACE("sigma " + std::to_string(sigma));
        const int half = int(std::ceil(7 * sigma)) + 2, side = 2 * half + 1;
        auto impulse = std::make_shared<fx::FloatImage>(side, side);
        impulse->pixel(half, half)[3] = 1.0f;
        const fx::FloatImage out = render(blurred(fx::Image::withFloatImage(impulse), sigma));
        std::vector<double> g(size_t(side), 0.0);
        double total = 0;
        for (int i = 0; i < side; ++i)
            total += g[size_t(i)] = std::exp(-(i - half) * (i - half) / (2 * sigma * sigma));
        const double peak = (1 / total) * (1 / total);
        double worst = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                worst = std::max(worst,
                                 std::fabs(at(out, x, y)[3] - g[size_t(x)] * g[size_t(y)] / (total * total)));
        EXPECT_LT(worst / peak, 0.01);
    }
}

TEST(FxBlur, RadiiBelowHalfAPixelBlurByHalfAPixel) {
    const fx::Image image = fx::Image::withFloatImage(picture(20, 16));
    const fx::FloatImage tiny = render(blurred(image, 0.1)), half = render(blurred(image, 0.5));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            expectPixel(at(tiny, x, y), at(half, x, y), 0);
    EXPECT_NE(at(tiny, 5, 5), at(render(image), 5, 5));
}

TEST(FxBlur, EdgesFadeBecauseTheOutsideIsTransparent) {
    const fx::Image image = blurred(flatImage(60, 50, {1, 1, 1, 1}), 4);
    EXPECT_EQ(image.extent(), (fx::Extent{0, 0, 60, 50, false}));
    const fx::FloatImage out = render(image);
    EXPECT_NEAR(at(out, 30, 25)[3], 1.0f, 1e-3f);
    EXPECT_NEAR(at(out, 0, 25)[3], 0.55f, 0.05f);  // half of the kernel plus the pixel's own half
    EXPECT_NEAR(at(out, 0, 0)[3], 0.30f, 0.05f);   // a quarter plus
    EXPECT_EQ(at(out, 0, 0)[0], at(out, 0, 0)[3]); // still grey-white, premultiplied

    // A wide blur (run in double precision): the centre of a 200-pixel square keeps what lies
    // within 100 pixels, erf(100 / (60 sqrt 2))^2 = 0.82 of it for a true Gaussian; the recursive
    // filter's response is a little more peaked.
    const fx::FloatImage wide = render(blurred(flatImage(200, 200, {1, 1, 1, 1}), 60));
    EXPECT_NEAR(at(wide, 100, 100)[3], 0.84f, 0.03f);
    EXPECT_NEAR(at(wide, 0, 100)[3], at(wide, 199, 100)[3], 1e-3f);
    EXPECT_NEAR(at(wide, 100, 0)[3], at(wide, 100, 199)[3], 1e-3f);
}

// The row pass turns pieces of its rows over into lanes and back, in tiles of a vector's width where
// the target has them: whole tiles, what is left beside and below them, on every target, touching
// nothing outside the block.
TEST(FxBlur, BlocksOfFloatsAreTurnedOverOnEveryTarget) {
    const struct { int rows, columns; } sizes[] = {{48, 64}, {64, 64}, {6, 22}, {17, 33}, {1, 5}};
    for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.rows * 100 + size.columns);
            const size_t inPitch = size_t(size.columns) + 1, outPitch = size_t(size.rows) + 2;
            std::vector<float> in(size_t(size.rows) * inPitch), out(size_t(size.columns) * outPitch, -1.0f);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = float(i);
            fx::detail::transpose(in.data(), inPitch, size.rows, size.columns, out.data(), outPitch);
            int wrong = 0;
            for (int j = 0; j < size.columns; ++j)
                for (size_t i = 0; i < outPitch; ++i) {
                    const float expected = i < size_t(size.rows) ? in[i * inPitch + size_t(j)] : -1.0f;
                    wrong += out[size_t(j) * outPitch + i] != expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

// An opaque photo's wide blurs carry its colour alone and work its alpha out along each axis: the
// same pixels as carrying all four channels (the same photo in float, whose opacity is not looked
// at), over the whole frame with its fading edges and over a part, through two blurs with stages
// between them; a photo with one see-through pixel carries all four.
TEST(FxBlur, AnOpaquePhotoIsBlurredAsColourAloneToTheSamePixels) {
    const int w = 150, h = 130;
    std::vector<uint32_t> words(size_t(w) * h);
    auto floats = std::make_shared<fx::FloatImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t r = uint32_t(x * 255 / w), g = uint32_t((x * y) % 256),
                           b = uint32_t(127 + 120 * std::sin(0.3 * x + 0.2 * y));
            words[size_t(y) * w + x] = 0xff000000u | r << 16 | g << 8 | b;
            floats->setStraight(x, y, r / 255.0f, g / 255.0f, b / 255.0f, 1);
        }
    auto chainOf = [](const fx::Image& photo) {
        fx::Image image = blurred(photo, 6);
        image = filter("CIVignette", {{"inputIntensity", 0.8}, {fx::kCIInputImageKey, image}}).outputImage();
        image = filter("CIColorControls", {{fx::kCIInputContrastKey, 1.2}, {fx::kCIInputImageKey, image}})
                    .outputImage();
        return blurred(image, 3.5);
    };
    auto photoOf = [&] {
        return fx::Image::withARGB32({reinterpret_cast<uint8_t*>(words.data()), w, h, 4 * w}, nullptr);
    };
    int opaqueTraffic = 0;
    // On every processor target: the colour's lanes are laid out and written back per target.
    for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        const fx::Image reference = chainOf(fx::Image::withFloatImage(floats));
        for (const fx::Extent& part : {reference.extent(), fx::Extent{40, 30, 50, 60}}) {
            SCOPED_TRACE(part.width);
            fx::Context three, four;
            auto colour = three.renderFloat(chainOf(photoOf()), part);
            auto all = four.renderFloat(reference, part);
            ASSERT_TRUE(colour.ok() && all.ok());
            float worst = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    for (int k = 0; k < 4; ++k)
                        worst = std::max(worst, std::fabs(at(*colour, x, y)[k] - at(*all, x, y)[k]));
            EXPECT_LT(worst, 1e-4f);
            // The photo is read as 4 bytes a pixel against the float's 16; each blur moves one
            // float a pixel fewer five times (rows out, columns down and back up), and its
            // output is read once.
            EXPECT_EQ(three.lastTrafficPerPixel(), four.lastTrafficPerPixel() - 12 - 2 * 6 * 4);
            opaqueTraffic = three.lastTrafficPerPixel();
        }
    }
    hwy::SetSupportedTargetsForTest(0);
    words[size_t(60) * w + 70] = 0xfe404040u;
    fx::Context context;
    ASSERT_TRUE(context.renderFloat(chainOf(photoOf()), fx::Extent{0, 0, w, h}).ok());
    EXPECT_EQ(context.lastTrafficPerPixel(), opaqueTraffic + 2 * 6 * 4);
}

TEST(FxChain, FusedPassesMatchStageByStageEvaluation) {
    const fx::Image photo = fx::Image::withFloatImage(picture(150, 130));
    auto overlayPixels = picture(150, 130);
    const fx::Image overlay =
        filter("CIHueAdjust",
               {{"inputAngle", 2.0}, {fx::kCIInputImageKey, fx::Image::withFloatImage(overlayPixels)}})
            .outputImage();
    const fx::Image chain = fullChain(photo, overlay);

    EXPECT_TRUE(chain.extent().infinite); // the gradient has no bounds; the photo's extent is drawn
    const fx::Extent frame = photo.extent();
    const fx::FloatImage fused = render(chain, fx::Context::Fusion::On, frame);
    const fx::FloatImage separate = render(chain, fx::Context::Fusion::Off, frame);
    ASSERT_EQ(fused.width(), 150);
    float worst = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 150 * 4; ++x)
            worst = std::max(worst, std::fabs(fused.row(y)[x] - separate.row(y)[x]));
    EXPECT_LT(worst, 1e-4f);

    fx::Context fusedContext, separateContext(fx::Context::Fusion::Off);
    std::vector<uint32_t> a(150 * 130), b(150 * 130);
    ASSERT_TRUE(
        fusedContext.render(chain, frame, {reinterpret_cast<uint8_t*>(a.data()), 150, 130, 600}).ok());
    ASSERT_TRUE(
        separateContext.render(chain, frame, {reinterpret_cast<uint8_t*>(b.data()), 150, 130, 600}).ok());
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff);
            EXPECT_LE(std::abs(d), 1);
            differing += d != 0;
        }
    EXPECT_LT(differing, 50);
    EXPECT_LT(fusedContext.lastTrafficPerPixel(), separateContext.lastTrafficPerPixel());

    // A second render reuses the context's buffers and gives the same pixels.
    std::vector<uint32_t> again(150 * 130);
    ASSERT_TRUE(
        fusedContext.render(chain, frame, {reinterpret_cast<uint8_t*>(again.data()), 150, 130, 600}).ok());
    EXPECT_EQ(again, a);
}

// Affine colour stages in a row run as one matrix in a fused pass: the pixels of running them one
// by one, whether each works on straight or premultiplied colour, over see-through and transparent
// pixels, and after a stage that changes alpha.
TEST(FxChain, AffineStagesInARowMatchTheStagesOneByOne) {
    using Stage = std::pair<const char*, std::vector<std::pair<const char*, Filter::Value>>>;
    const Stage controls{
        "CIColorControls",
        {{fx::kCIInputBrightnessKey, 0.1}, {fx::kCIInputContrastKey, 1.3}, {fx::kCIInputSaturationKey, 0.7}}};
    const Stage brighter{"CIExposureAdjust", {{fx::kCIInputEVKey, 0.5}}};
    const Stage darker{"CIExposureAdjust", {{fx::kCIInputEVKey, -0.4}}};
    const Stage hue{"CIHueAdjust", {{"inputAngle", 1.0}}};
    const Stage fade{"CIPhotoEffectFade", {}}, noir{"CIPhotoEffectNoir", {}},
        instant{"CIPhotoEffectInstant", {}};
    const Stage halfAlpha{
        "CIColorMatrix", {{"inputAVector", Vector{0, 0, 0, 0.5}}, {"inputBiasVector", Vector{0.1, 0, 0, 0}}}};
    const struct {
        const char* what;
        std::vector<Stage> stages;
    } cases[] = {
        {"straight, then linear", {controls, brighter}},
        {"linear, then straight", {darker, fade}},
        {"linear, then linear", {brighter, hue}},
        {"three straight", {noir, instant, controls}},
        {"after a stage that changes alpha", {halfAlpha, darker, fade, hue}},
    };
    const fx::Image photo = fx::Image::withFloatImage(picture(70, 20));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fx::Image image = photo;
        for (const auto& [name, inputs] : c.stages) {
            Filter f = filter(name, {});
            for (const auto& [key, value] : inputs)
                ASSERT_TRUE(f.setValue(key, value).ok());
            ASSERT_TRUE(f.setValue(fx::kCIInputImageKey, image).ok());
            image = f.outputImage();
        }
        const fx::FloatImage fused = render(image, fx::Context::Fusion::On, photo.extent());
        const fx::FloatImage separate = render(image, fx::Context::Fusion::Off, photo.extent());
        float worst = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 70 * 4; ++x)
                worst = std::max(worst, std::fabs(fused.row(y)[x] - separate.row(y)[x]));
        EXPECT_LT(worst, 1e-5f);
    }
}

// A tile of the frame (the canvas renders parts of it) must give the pixels of the whole render:
// a blur reads past the tile's edge, and a gradient's origin stays the photo's bottom-left.
TEST(FxChain, RenderingPartOfTheFrameGivesThePixelsOfTheWhole) {
    const fx::Image photo = fx::Image::withFloatImage(picture(150, 130));
    const fx::Image overlay = fx::Image::withFloatImage(picture(150, 130));
    const fx::Image gradient = filter("CILinearGradient", {{"inputPoint0", Vector{0, 0}},
                                                           {"inputPoint1", Vector{150, 130}},
                                                           {"inputColor0", Vector{1, 0, 0, 1}},
                                                           {"inputColor1", Vector{0, 0, 1, 1}}})
                                   .outputImage();
    const fx::Image screened = filter("CIScreenBlendMode", {{fx::kCIInputImageKey, gradient},
                                                            {fx::kCIInputBackgroundImageKey, photo}})
                                   .outputImage();
    const struct {
        const char* what;
        fx::Image image;
    } cases[] = {
        {"a wide blur", blurred(photo, 6)},
        {"a narrow blur", blurred(photo, 1.5)},
        {"a gradient screened over the photo", screened},
        {"the whole background chain", fullChain(photo, overlay)},
    };
    const fx::Extent frame = photo.extent();
    const fx::Extent parts[] = {
        {0, 0, 150, 65}, {0, 65, 150, 65}, {0, 0, 75, 130}, {75, 0, 75, 130}, {40, 30, 50, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fx::FloatImage whole = render(c.image, fx::Context::Fusion::On, frame);
        for (const fx::Extent& part : parts) {
            const fx::FloatImage tile = render(c.image, fx::Context::Fusion::On, part);
            float worst = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    for (int k = 0; k < 4; ++k)
                        worst = std::max(worst,
                                         std::fabs(at(tile, x, y)[k] - at(whole, part.x + x, part.y + y)[k]));
            EXPECT_LT(worst, 5e-4f) << part.x << "," << part.y << " " << part.width << "x" << part.height;
        }
    }
}

// The per-pixel loops and the blur are built for several processor targets; every one this
// processor runs renders the whole chain (both blur kinds included) to the pixels of the SSE2 build.
TEST(FxChain, EveryProcessorTargetRendersTheSamePixels) {
    auto renderAll = [] {
        const fx::Image photo = fx::Image::withFloatImage(picture(150, 130));
        const fx::Image chain = blurred(fullChain(photo, fx::Image::withFloatImage(picture(150, 130))), 4);
        fx::Context context;
        std::vector<uint32_t> out(150 * 130);
        EXPECT_TRUE(
            context.render(chain, photo.extent(), {reinterpret_cast<uint8_t*>(out.data()), 150, 130, 600})
                .ok());
        return out;
    };
    const auto targets = hwy::SupportedAndGeneratedTargets();
    hwy::SetSupportedTargetsForTest(HWY_STATIC_TARGET);
    const std::vector<uint32_t> reference = renderAll();
    for (int64_t target : targets) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        const std::vector<uint32_t> out = renderAll();
        int worst = 0;
        for (size_t i = 0; i < out.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(
                    worst, std::abs(int((out[i] >> shift) & 0xff) - int((reference[i] >> shift) & 0xff)));
        EXPECT_LE(worst, 1);
    }
    hwy::SetSupportedTargetsForTest(0);
    EXPECT_FALSE(targets.empty());
}

TEST(FxChain, EightBitOutputIsClampedValidPremultipliedData) {
    // Over-bright colour, negative colour, NaN and alpha above one.
    const fx::Image image = imageOf(
        4, 1,
        {{0.9f, 0.2f, -0.3f, 0.5f}, {NAN, 0.5f, 2.0f, 1.5f}, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 0}});
    fx::Context context;
    std::vector<uint32_t> out(4);
    ASSERT_TRUE(
        context.render(image, image.extent(), {reinterpret_cast<uint8_t*>(out.data()), 4, 1, 16}).ok());
    EXPECT_EQ(out[0], 0x80803300u);
    EXPECT_EQ(out[1], 0xff0080ffu);
    EXPECT_EQ(out[2], 0x40404040u);
    EXPECT_EQ(out[3], 0u);
}

TEST(FxChain, ContextRefusesWhatItCannotRender) {
    fx::Context context;
    const fx::Image image = flatImage(4, 4, {1, 1, 1, 1});
    std::vector<uint32_t> out(16);
    const fx::ARGB32Pixels pixels{reinterpret_cast<uint8_t*>(out.data()), 4, 4, 16};
    EXPECT_FALSE(context.render(fx::Image(), fx::Extent{0, 0, 4, 4}, pixels).ok());
    EXPECT_FALSE(context.render(image, fx::Extent{0, 0, 0, 4}, pixels).ok());
    EXPECT_FALSE(context.render(image, fx::Extent::whole(), pixels).ok());
    EXPECT_FALSE(context.render(image, fx::Extent{0, 0, 5, 4}, pixels).ok());
    EXPECT_FALSE(context.renderFloat(image, fx::Extent{0, 0, 20000, 20000}).ok());
    EXPECT_TRUE(fx::Image::withARGB32({nullptr, 4, 4, 16}, nullptr).isEmpty());
    EXPECT_TRUE(fx::Image::withARGB32({reinterpret_cast<uint8_t*>(out.data()), 4, 4, 8}, nullptr).isEmpty());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint32_t w) { return w == 0; }));
}

TEST(FxChain, ReadsAndWritesBitmaps) {
    auto bitmap = gfx::Image::create(3, 2).value();
    bitmap->setPixel(0, 0, 0xff402010);
    bitmap->setPixel(1, 0, 0x80602010); // half-covered
    bitmap->setPixel(2, 1, 0xffc08040);
    const fx::Image source = fx::Image::withImage(bitmap);
    EXPECT_EQ(source.extent(), (fx::Extent{0, 0, 3, 2, false}));
    const fx::Image brighter =
        filter("CIExposureAdjust", {{fx::kCIInputEVKey, 1.0}, {fx::kCIInputImageKey, source}}).outputImage();
    fx::Context context;
    auto out = context.createImage(brighter, source.extent());
    ASSERT_TRUE(out.ok());
    EXPECT_EQ((*out)->pixelWidth(), 3);
    EXPECT_EQ((*out)->scale(), 1.0);
    EXPECT_EQ((*out)->pixel(0, 0), 0xff804020u);
    EXPECT_EQ((*out)->pixel(1, 0), 0x80804020u); // colour may not pass alpha: clamped to it
    EXPECT_EQ((*out)->pixel(2, 1), 0xffffff80u);
    EXPECT_EQ((*out)->pixel(0, 1), 0u);

    auto tooSmall = gfx::Image::create(2, 2).value();
    EXPECT_FALSE(context.render(brighter, source.extent(), *tooSmall).ok());
}
