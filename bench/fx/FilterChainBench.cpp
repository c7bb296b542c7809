// The background photo's filter chain with every stage on (seven adjustments, a preset with all
// its stages at 0.7 intensity, an overlay in the Overlay mode) on a 1600 x 1600 photo, against the
// closest chain libvips can build on the same number of threads, with a plain read-and-write pass
// over arrays larger than the last-level cache as the memory-bandwidth yardstick.
//
// Two states are timed: the steady state of a slider move (the canvas keeps one context, and with
// it its float working buffers, for the life of the photo) and the first render of a photo with a
// fresh context (its buffers allocated anew; blocks of the same size that an earlier context freed
// are still mapped by the process and taken again, so no page is touched for the first time). Both run on
// the pool's width and on one thread; on one thread the per-pixel loops are also run on their SSE2
// build beside the one chosen for this processor. The blur alone (8-bit pixels in and out; ours
// computes in float) is set against libvips' gaussblur with the whole Gaussian kernel (out to a
// thousandth of its peak) and with its default kernel (cut where it falls below a fifth of its
// peak: cheaper and less Gaussian), with how far each result is from a true Gaussian (libvips'
// whole kernel in float arithmetic). Run under taskset on fewer
// CPUs than the machine has, the chain is also timed on a pool as wide as the machine, which is
// how the pool was sized before it followed the CPUs the process may use.

#include "LevelDifference.h"
#include "PairTable.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Processors.h"
#include "platform/fx/Context.h"
#include "platform/fx/Filter.h"
#include "platform/gfx/Parallel.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 1600;
constexpr double kAdjustBlur = 10, kPresetBlur = 5;

// A photo-like picture: smooth colour fields, some detail and sensor noise; opaque.
std::vector<uint32_t> photo(uint32_t seed) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float u = float(x) / kSide, v = float(y) / kSide;
            auto channel = [&](float base) {
                const float value = base + noise(random);
                return uint32_t(std::clamp(value, 0.0f, 255.0f));
            };
            const uint32_t r = channel(200 * u + 40 * std::sin(20 * v + seed));
            const uint32_t g = channel(120 + 90 * std::sin(7 * u * v + 3 * u));
            const uint32_t b = channel(230 * (1 - v) * (0.6f + 0.4f * std::cos(40 * u)));
            pixels[size_t(y) * kSide + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

const std::vector<uint32_t>& photoPixels() {
    static const std::vector<uint32_t> p = photo(1);
    return p;
}
const std::vector<uint32_t>& overlayPixels() {
    static const std::vector<uint32_t> p = photo(2);
    return p;
}

fx::ARGB32Pixels pixelsOf(const std::vector<uint32_t>& words) {
    return {reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), kSide, kSide, 4 * kSide};
}

// ---------------------------------------------------------------------------------------------
// Our chain, stage by stage as the canvas builds it.

using Inputs = std::vector<std::pair<const char*, fx::Filter::Value>>;

fx::Image apply(const char* name, const Inputs& inputs, const fx::Image& image) {
    fx::Filter f = fx::Filter::withName(name).value();
    for (const auto& [key, value] : inputs)
        (void)f.setValue(key, value);
    if (!image.isEmpty()) (void)f.setValue(fx::kCIInputImageKey, image);
    return f.outputImage();
}

fx::Image blend(const char* name, const fx::Image& source, const fx::Image& background) {
    return apply(name, {{fx::kCIInputBackgroundImageKey, background}}, source);
}

fx::Image ourChain() {
    using V = fx::Vector;
    const fx::Image source = fx::Image::withARGB32(pixelsOf(photoPixels()), nullptr);
    const fx::Image overlay = fx::Image::withARGB32(pixelsOf(overlayPixels()), nullptr);
    fx::Image adjusted = apply(
        "CIColorControls",
        {{fx::kCIInputBrightnessKey, 0.05}, {fx::kCIInputContrastKey, 1.1}, {fx::kCIInputSaturationKey, 1.2}},
        source);
    adjusted = apply("CIExposureAdjust", {{fx::kCIInputEVKey, 0.3}}, adjusted);
    adjusted = apply("CIVibrance", {{"inputAmount", 0.4}}, adjusted);
    adjusted = apply("CIGaussianBlur", {{"inputRadius", kAdjustBlur}}, adjusted);
    adjusted = apply("CIVignette", {{"inputIntensity", 0.8}}, adjusted);

    fx::Image p = apply("CIColorControls", {{fx::kCIInputContrastKey, 0.9}, {fx::kCIInputSaturationKey, 0.8}},
                        adjusted);
    p = apply("CIExposureAdjust", {{fx::kCIInputEVKey, -0.2}}, p);
    p = apply("CIGaussianBlur", {{"inputRadius", kPresetBlur}}, p);
    p = apply("CIVibrance", {{"inputAmount", -0.3}}, p);
    p = apply("CIHueAdjust", {{"inputAngle", 0.4}}, p);
    p = apply("CIColorPolynomial",
              {{"inputRedCoefficients", V{0.02, 0.9, 0.1, 0}},
               {"inputGreenCoefficients", V{0, 1.1, -0.1, 0}},
               {"inputBlueCoefficients", V{0.05, 0.8, 0.1, 0}},
               {"inputAlphaCoefficients", V{0, 1, 0, 0}}},
              p);
    p = apply("CIToneCurve", {{"inputPoint1", V{0.25, 0.2}}, {"inputPoint3", V{0.75, 0.8}}}, p);
    const fx::Image gradient = apply("CILinearGradient",
                                     {{"inputPoint0", V{0, 0}},
                                      {"inputPoint1", V{1000, 1000}},
                                      {"inputColor0", V{1, 0.5, 0, 1}},
                                      {"inputColor1", V{0, 0.2, 1, 1}}},
                                     fx::Image());
    p = blend("CIScreenBlendMode", apply("CIColorMatrix", {{"inputAVector", V{0, 0, 0, 0.4}}}, gradient), p);
    p = apply("CIHighlightShadowAdjust", {{"inputHighlightAmount", 0.7}, {"inputShadowAmount", 0.3}}, p);
    for (const char* effect : {"CIPhotoEffectNoir", "CIPhotoEffectTransfer", "CIPhotoEffectFade",
                               "CIPhotoEffectChrome", "CIPhotoEffectInstant"})
        p = apply(effect, {}, p);
    const fx::Image filtered = blend(
        "CISourceOverCompositing", apply("CIColorMatrix", {{"inputAVector", V{0, 0, 0, 0.7}}}, p), adjusted);
    return blend("CIOverlayBlendMode", apply("CIColorMatrix", {{"inputAVector", V{0, 0, 0, 0.25}}}, overlay),
                 filtered);
}

// ---------------------------------------------------------------------------------------------
// The closest libvips chain: the same stages with libvips operations on float RGB. It does less
// than ours: no alpha (the photo is opaque, so nothing is divided by or multiplied with it), the
// tone curve as a cubic, and libvips' Gaussian kernel cut where it falls below a fifth of its peak
// (its default), which makes the blur cheaper than a full one.

using vips::VImage;

VImage matrix3(const double (&m)[3][3]) {
    return VImage::new_matrixv(3, 3, m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1],
                               m[2][2]);
}
VImage luma(const VImage& rgb) {
    return rgb.recomb(VImage::new_matrixv(3, 1, 0.2125, 0.7154, 0.0721));
}
VImage saturate(const VImage& rgb, double s) {
    const double w[3] = {0.2125, 0.7154, 0.0721};
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = (1 - s) * w[j] + (i == j ? s : 0);
    return rgb.recomb(matrix3(m));
}
VImage controls(const VImage& rgb, double b, double c, double s) {
    return saturate(rgb, s).linear(c, 0.5 - 0.5 * c + b);
}
VImage vibrance(const VImage& rgb, double amount) {
    std::vector<VImage> bands = {rgb[0], rgb[1], rgb[2]};
    const VImage high = VImage::bandrank(bands, VImage::option()->set("index", 2));
    const VImage low = VImage::bandrank(bands, VImage::option()->set("index", 0));
    const VImage factor = (high - low).linear(-amount, 1 + amount);
    const VImage grey = luma(rgb);
    return (rgb - grey) * factor + grey;
}
VImage blur(const VImage& rgb, double sigma) {
    return rgb.gaussblur(sigma, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}
VImage vignette(const VImage& rgb, double intensity) {
    const double half = kSide / 2.0, reach2 = 2 * half * half;
    const VImage xy = VImage::xyz(kSide, kSide).linear(1.0, -half);
    const VImage dist2 = (xy[0] * xy[0] + xy[1] * xy[1]) / reach2;
    return rgb * dist2.linear(-intensity, 1.0);
}
VImage affine(const VImage& rgb, double sat, double gain, double bias) {
    return saturate(rgb, sat).linear(gain, bias);
}

VImage vipsChain(const VImage& source, const VImage& overlay) {
    VImage rgb =
        source.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT).linear(1.0 / 255, 0);
    VImage adjusted = controls(rgb, 0.05, 1.1, 1.2).linear(std::exp2(0.3), 0);
    adjusted = vignette(blur(vibrance(adjusted, 0.4), kAdjustBlur), 0.8);

    VImage p = controls(adjusted, 0, 0.9, 0.8).linear(std::exp2(-0.2), 0);
    p = vibrance(blur(p, kPresetBlur), -0.3);
    const double c = std::cos(0.4), s = std::sin(0.4) / std::sqrt(3.0), t = (1 - c) / 3;
    const double hue[3][3] = {{c + t, -s + t, s + t}, {s + t, c + t, -s + t}, {-s + t, s + t, c + t}};
    p = p.recomb(matrix3(hue));
    // Colour polynomial and tone curve: two cubics per channel.
    for (int i = 0; i < 2; ++i)
        p = ((p.linear({0.0, 0.0, 0.0}, {0.1, -0.1, 0.1}) * p).linear(1.0, {0.9, 1.1, 0.8}) * p)
                .linear(1.0, {0.02, 0.0, 0.05});
    const VImage xy = VImage::xyz(kSide, kSide).cast(VIPS_FORMAT_FLOAT);
    const VImage tGrad = ((xy[0] + (double(kSide) - xy[1])) / 2000.0);
    const VImage tc = (tGrad > 1.0).ifthenelse(1.0, (tGrad < 0.0).ifthenelse(0.0, tGrad));
    const VImage gradient =
        (tc * VImage::black(kSide, kSide, VImage::option()->set("bands", 3)).linear(0.0, {-1.0, -0.3, 1.0}))
            .linear(0.4, {0.4, 0.2, 0.0});
    p = (p + gradient) - p * gradient; // screen
    const VImage l = luma(p);
    p = p + (l * (1.0 - l) * (1.0 - l)).linear(0.6, 0) - (l * l * l).linear(0.15, 0);
    p = affine(p, 0.0, 1.3, -0.15);
    p = affine(p, 0.9, 1.0, 0.02);
    p = affine(p, 0.7, 0.8, 0.1);
    p = affine(p, 1.2, 1.1, -0.05);
    p = affine(p, 0.8, 0.86, 0.08);
    const VImage filtered = p.linear(0.7, 0) + adjusted.linear(0.3, 0);

    const VImage over =
        overlay.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT).linear(1.0 / 255, 0);
    auto srgb = [](const VImage& image) {
        return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    };
    // libvips composites 0..255 sRGB with alpha in 0..255.
    const VImage top = srgb(over.bandjoin_const({0.25}).linear(255, 0));
    const VImage bottom = srgb(filtered.bandjoin_const({1.0}).linear(255, 0));
    const VImage blended = bottom.composite2(top, VIPS_BLEND_MODE_OVERLAY).linear(1.0 / 255, 0);
    return blended.linear(255, 0).cast(VIPS_FORMAT_UCHAR);
}

VImage vipsImage(const std::vector<uint32_t>& words) {
    return VImage::new_from_memory(const_cast<uint32_t*>(words.data()), words.size() * 4, kSide, kSide, 4,
                                   VIPS_FORMAT_UCHAR);
}

// ---------------------------------------------------------------------------------------------

int g_traffic = 0;

// Runs the benchmark's body on `threads` threads (0: the pool's width) and, with `sse2`, on the
// per-pixel loops of the baseline build (plain x86-64, whose vectors are SSE2).
struct Setup {
    int threads = 0;
    bool sse2 = false;
    core::WorkerPool* pool = nullptr;
    Setup(int t, bool s, core::WorkerPool* p)
        : threads(t)
        , sse2(s)
        , pool(p) {
        if (pool) gfx::setWorkerPool(pool);
        gfx::setParallelismLimit(threads);
        // The build for the baseline processor (x86-64: SSE2), which every machine runs.
        if (sse2) hwy::SetSupportedTargetsForTest(HWY_STATIC_TARGET);
    }
    ~Setup() {
        if (sse2) hwy::SetSupportedTargetsForTest(0);
        gfx::setParallelismLimit(0);
        gfx::setWorkerPool(nullptr);
    }
};

// The canvas keeps one context, and with it its working buffers, for the life of the photo.
void chainSteady(benchmark::State& state, int threads, bool sse2, core::WorkerPool* pool) {
    Setup setup(threads, sse2, pool);
    fx::Context context;
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    const fx::Image chain = ourChain(); // made after the target is chosen: kernels keep theirs
    const fx::Extent frame{0, 0, kSide, kSide, false};
    (void)context.render(chain, frame, pixelsOf(out)); // warm-up
    for (auto _ : state) {
        if (!context.render(chain, frame, pixelsOf(out)).ok()) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.data());
    }
    g_traffic = context.lastTrafficPerPixel();
}

// A new photo: a fresh context allocates its buffers (taking the blocks the last one freed).
void chainFirst(benchmark::State& state, int threads, bool sse2, core::WorkerPool* pool) {
    Setup setup(threads, sse2, pool);
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    const fx::Extent frame{0, 0, kSide, kSide, false};
    for (auto _ : state) {
        fx::Context context;
        if (!context.render(ourChain(), frame, pixelsOf(out)).ok()) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void chainVips(benchmark::State& state, int threads) {
    vips_concurrency_set(threads);
    const VImage source = vipsImage(photoPixels()), overlay = vipsImage(overlayPixels());
    {
        size_t size = 0;
        g_free(vipsChain(source, overlay).write_to_memory(&size)); // warm-up
    }
    for (auto _ : state) {
        size_t size = 0;
        void* memory = vipsChain(source, overlay).write_to_memory(&size);
        benchmark::DoNotOptimize(memory);
        g_free(memory);
    }
}

// The blur alone, 8-bit pixels in and out, sigma 10.
constexpr double kBlurSigma = 10;

void blurOurs(benchmark::State& state, int threads) {
    Setup setup(threads, false, nullptr);
    const fx::Image source = fx::Image::withARGB32(pixelsOf(photoPixels()), nullptr);
    const fx::Image blurred = apply("CIGaussianBlur", {{"inputRadius", kBlurSigma}}, source);
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    for (auto _ : state) {
        fx::Context context;
        if (!context.render(blurred, source.extent(), pixelsOf(out)).ok())
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.data());
    }
}

// libvips' default gaussblur (integer arithmetic for 8-bit input, the kernel cut where it falls
// below a fifth of its peak); the same with the kernel out to a thousandth of its peak; and the
// true Gaussian the errors are measured against: that kernel in float arithmetic, rounded to 8 bits.
enum class VipsBlur { Default, FullKernel, True };
VImage vipsBlur(const VImage& source, VipsBlur kind) {
    switch (kind) {
    case VipsBlur::Default:
        return source.gaussblur(kBlurSigma);
    case VipsBlur::FullKernel:
        return source.gaussblur(kBlurSigma, VImage::option()->set("min_ampl", 0.001));
    case VipsBlur::True:
        break;
    }
    return source
        .gaussblur(kBlurSigma,
                   VImage::option()->set("precision", VIPS_PRECISION_FLOAT)->set("min_ampl", 0.001))
        .rint()
        .cast(VIPS_FORMAT_UCHAR);
}

void blurVips(benchmark::State& state, int threads, VipsBlur kind) {
    vips_concurrency_set(threads);
    const VImage source = vipsImage(photoPixels());
    for (auto _ : state) {
        size_t size = 0;
        void* memory = vipsBlur(source, kind).write_to_memory(&size);
        benchmark::DoNotOptimize(memory);
        g_free(memory);
    }
}

// The notes on the blurs' error: ours and libvips' default against the true Gaussian.
void noteBlurErrors(bench::PairTable& table) {
    const fx::Image source = fx::Image::withARGB32(pixelsOf(photoPixels()), nullptr);
    std::vector<uint32_t> ours(size_t(kSide) * kSide);
    fx::Context context;
    if (!context
             .render(apply("CIGaussianBlur", {{"inputRadius", kBlurSigma}}, source), source.extent(),
                     pixelsOf(ours))
             .ok())
        return;
    const VImage in = vipsImage(photoPixels());
    size_t size = 0;
    auto* truth = static_cast<uint8_t*>(vipsBlur(in, VipsBlur::True).write_to_memory(&size));
    // Compared further than 4 sigma from the edges, where each side extends the picture its own way.
    auto error = [&](const char* name, const uint8_t* pixels) {
        table.note(bench::levelDifference(name, "the true Gaussian", pixels, kSide * 4, truth, kSide * 4,
                                          kSide, kSide, int(4 * kBlurSigma)));
    };
    error("blur: ours", reinterpret_cast<const uint8_t*>(ours.data()));
    for (auto [name, kind] : {std::pair{"blur: libvips whole kernel", VipsBlur::FullKernel},
                              std::pair{"blur: libvips default", VipsBlur::Default}}) {
        auto* theirs = static_cast<uint8_t*>(vipsBlur(in, kind).write_to_memory(&size));
        error(name, theirs);
        g_free(theirs);
    }
    g_free(truth);
}

// The memory-bandwidth yardstick: one read and one write of every float of two arrays, each
// larger than the last-level cache (so both come from memory, not the cache), on the pool's width.
size_t g_copyArrayBytes = 0;
double g_copyBytesPerSecond = 0;

size_t lastLevelCacheBytes() {
    for (int name : {_SC_LEVEL4_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long bytes = sysconf(name);
        if (bytes > 0) return size_t(bytes);
    }
    return size_t(32) << 20;
}

void copyPass(benchmark::State& state, int threads) {
    gfx::setParallelismLimit(threads);
    const size_t floats = std::max(lastLevelCacheBytes() * 5 / 4, size_t(64) << 20) / sizeof(float);
    using Floats = std::vector<float, fx::detail::LargePageAllocator<float>>;
    Floats in(floats), out(floats); // left unset: first touched below by the threads that copy
    constexpr int kChunks = 1024;
    auto pass = [&](float factor) {
        gfx::parallelFor(0, kChunks, 1, [&](int begin, int end) {
            const size_t from = floats * size_t(begin) / kChunks, to = floats * size_t(end) / kChunks;
            if (factor == 0) {
                std::fill(in.begin() + from, in.begin() + to, 0.5f);
                std::fill(out.begin() + from, out.begin() + to, 0.0f);
                return;
            }
            const float* __restrict s = in.data();
            float* __restrict d = out.data();
            for (size_t i = from; i < to; ++i)
                d[i] = s[i] * factor;
        });
    };
    pass(0); // the pages mapped, outside the timing
    for (auto _ : state) {
        pass(1.0001f);
        benchmark::DoNotOptimize(out.data());
    }
    gfx::setParallelismLimit(0);
    g_copyArrayBytes = floats * sizeof(float);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * g_copyArrayBytes));
}

} // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    vips_cache_set_max(0);
    const int width = gfx::parallelism();
    const int machine = int(std::thread::hardware_concurrency());
    const bool confined = core::affinityProcessorCount() < machine;
    // How the pool was sized before: a worker per hardware thread, and the caller besides.
    static core::WorkerPool machineWide{unsigned(machine), unsigned(machine) + 1};

    auto add = [](const char* name, auto&& fn, auto... args) {
        benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { fn(s, args...); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("copy", copyPass, 0);
    add("copy_1", copyPass, 1);
    add("chain/steady", chainSteady, 0, false, (core::WorkerPool*)nullptr);
    add("chain/first", chainFirst, 0, false, (core::WorkerPool*)nullptr);
    add("chain/vips", chainVips, width);
    add("chain/steady_1", chainSteady, 1, false, (core::WorkerPool*)nullptr);
    add("chain/steady_1_sse2", chainSteady, 1, true, (core::WorkerPool*)nullptr);
    add("chain/first_1", chainFirst, 1, false, (core::WorkerPool*)nullptr);
    add("chain/first_1_sse2", chainFirst, 1, true, (core::WorkerPool*)nullptr);
    add("chain/vips_1", chainVips, 1);
    add("blur/ours", blurOurs, 0);
    add("blur/vips", blurVips, width, VipsBlur::Default);
    add("blur/vips_full", blurVips, width, VipsBlur::FullKernel);
    add("blur/ours_1", blurOurs, 1);
    add("blur/vips_1", blurVips, 1, VipsBlur::Default);
    add("blur/vips_full_1", blurVips, 1, VipsBlur::FullKernel);
    if (confined) {
        add("chain/steady_machine_pool", chainSteady, 0, false, &machineWide);
        add("chain/first_machine_pool", chainFirst, 0, false, &machineWide);
        add("chain/vips_machine", chainVips, machine);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    photoPixels();
    overlayPixels();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ms = [&](const char* name) { return reporter.ms(std::string(name) + "/real_time"); };
    const int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
    const std::string best = hwy::TargetName(targets & -targets); // lower bits are better targets
    bench::PairTable table("bench_fx");
    table.add("chain, steady state", ms("chain/steady"), width, "libvips", ms("chain/vips"), width);
    table.add("chain, first render (fresh context)", ms("chain/first"), width, "libvips", ms("chain/vips"),
              width);
    table.add("chain, steady state, one thread", ms("chain/steady_1"), 1, "libvips", ms("chain/vips_1"), 1);
    table.add("chain, first render, one thread", ms("chain/first_1"), 1, "libvips", ms("chain/vips_1"), 1);
    table.add("chain, steady, one thread, " + best + " loops", ms("chain/steady_1"), 1,
              "the same, SSE2 loops", ms("chain/steady_1_sse2"), 1);
    table.add("chain, first, one thread, " + best + " loops", ms("chain/first_1"), 1, "the same, SSE2 loops",
              ms("chain/first_1_sse2"), 1);
    const double copy = ms("copy");
    if (copy > 0 && g_traffic > 0) {
        // Bytes read and written per millisecond by the copy, and the time the chain's bytes take at
        // that speed.
        const double perMs = 2.0 * double(g_copyArrayBytes) / copy;
        const double bound = double(g_traffic) * kSide * kSide / perMs;
        char text[200];
        std::snprintf(text, sizeof text,
                      "floor: the bytes the render moves (%d per pixel) at the copy's %.1f GB/s (two %zu MiB "
                      "arrays, last-level cache %zu MiB); goal: ratio at least 0.67",
                      g_traffic, perMs / 1e6, g_copyArrayBytes >> 20, lastLevelCacheBytes() >> 20);
        table.add("chain, steady state", ms("chain/steady"), width, "memory bandwidth bound", bound, width,
                  text);
    }
    table.add("chain, steady state, scaling", ms("chain/steady"), width, "the same on one thread",
              ms("chain/steady_1"), 1, "ratio: how many times faster the pool's width runs it");
    table.add("copy over arrays beyond the cache, scaling", ms("copy"), width, "the same on one thread",
              ms("copy_1"), 1, "how far memory itself lets a pass scale");
    table.add("Gaussian blur, sigma 10", ms("blur/ours"), width, "libvips, whole Gaussian kernel",
              ms("blur/vips_full"), width, "kernel to a thousandth of its peak; its error and ours below");
    table.add("Gaussian blur, sigma 10, one thread", ms("blur/ours_1"), 1, "libvips, whole Gaussian kernel",
              ms("blur/vips_full_1"), 1);
    table.add("Gaussian blur, sigma 10", ms("blur/ours"), width, "libvips default gaussblur", ms("blur/vips"),
              width, "integers, kernel cut at a fifth of its peak: less exact (below)");
    table.add("Gaussian blur, sigma 10, one thread", ms("blur/ours_1"), 1, "libvips default gaussblur",
              ms("blur/vips_1"), 1);
    if (ms("blur/ours") > 0 || ms("blur/ours_1") > 0) noteBlurErrors(table);
    if (confined) {
        table.add("chain, steady, pool sized from usable CPUs", ms("chain/steady"), width,
                  "pool a thread per hardware thread", ms("chain/steady_machine_pool"), machine + 1);
        table.add("chain, first, pool sized from usable CPUs", ms("chain/first"), width,
                  "pool a thread per hardware thread", ms("chain/first_machine_pool"), machine + 1);
        table.add("libvips chain, usable CPUs", ms("chain/vips"), width, "libvips, a thread per hw thread",
                  ms("chain/vips_machine"), machine);
    }
    table.note("1600 x 1600 photo, every stage on; loops chosen for this processor: " + best +
               "; the SSE2 loops are the build for plain x86-64, whose loops the compiler vectorises with "
               "SSE2 (Highway calls it " +
               hwy::TargetName(HWY_STATIC_TARGET) +
               ": its own vector operations run a lane at a time there)");
    table.print();
    vips_shutdown();
    return 0;
}
