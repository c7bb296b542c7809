// Images and drawing against the libraries they stand in for, measured in one run: JPEG decoding
// (full and 1/8) against libvips, PNG encoding against cairo_surface_write_to_png, Gaussian blur
// against libvips' gaussblur of the same sigma, and the projective warp against pixman's bilinear
// transform. After the usual table, each pair is printed as ours / reference / ratio.

#include "platform/gfx/Blur.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/gfx/Parallel.h"
#include "platform/gfx/Warp.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>
#include <vips/vips8>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace gfx;

namespace {

// A photo-like opaque image: smooth light and colour fields, some edges, and sensor noise.
ImagePtr photoLike(int w, int h) {
    ImagePtr image = *Image::create(w, h);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 2.5);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = image->row(y);
        for (int x = 0; x < w; ++x) {
            double u = double(x) / w, v = double(y) / h;
            double light = 0.55 + 0.35 * std::sin(u * 3.1 + v * 1.7) * std::cos(v * 2.3);
            double edge = (std::sin(u * 40 + std::sin(v * 9) * 3) > 0.6) ? 0.15 : 0;
            double r = 255 * (light * (0.8 + 0.2 * u) + edge) + noise(rng);
            double g = 255 * (light * (0.7 + 0.3 * v)) + noise(rng);
            double b = 255 * (light * (0.5 + 0.4 * (1 - u)) - edge) + noise(rng);
            auto c = [](double x) { return uint32_t(std::clamp(x, 0.0, 255.0)); };
            row[x] = 0xff000000u | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    image->markDirty();
    return image;
}

const ImagePtr& photo2048() {
    static ImagePtr image = photoLike(2048, 2048);
    return image;
}

const std::vector<uint8_t>& jpeg4000() {
    static std::vector<uint8_t> bytes = *encodeJPEG(*photoLike(4000, 3000), {.quality = 90});
    return bytes;
}

const ImagePtr& image1000() {
    static ImagePtr image = photoLike(1000, 1000);
    return image;
}

// The tilt the compositor gives a layer: rotated about a slanted axis, seen in perspective.
Homography tilt() {
    Transform3D perspective;
    perspective.m34 = -1.0 / 1500;
    return Transform3D::translation(-500, -500, 0)
        .concatenating(Transform3D::rotation(0.5, 1, 0.6, 0))
        .concatenating(perspective)
        .concatenating(Transform3D::translation(500, 500, 0))
        .homography();
}

constexpr double kBlurSigma = 10;

// ---- JPEG decoding ----

void jpegOurs(benchmark::State& state, int maxPixelSize) {
    for (auto _ : state) {
        auto image = decodeImage(jpeg4000(), {.maxPixelSize = maxPixelSize});
        if (!image) state.SkipWithError(image.error().description.c_str());
        benchmark::DoNotOptimize(image);
    }
}

void jpegVips(benchmark::State& state, int shrink) {
    const auto& bytes = jpeg4000();
    for (auto _ : state) {
        vips::VImage image = vips::VImage::jpegload_buffer(vips_blob_new(nullptr, bytes.data(), bytes.size()),
                                                           vips::VImage::option()->set("shrink", shrink));
        size_t size = 0;
        void* pixels = image.write_to_memory(&size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
    }
}

// ---- PNG encoding ----

size_t g_ourPngSize = 0, g_cairoPngSize = 0;

void pngOurs(benchmark::State& state) {
    for (auto _ : state) {
        auto png = encodePNG(*photo2048());
        g_ourPngSize = png->size();
        benchmark::DoNotOptimize(png);
    }
    state.counters["bytes"] = double(g_ourPngSize);
}

void pngCairo(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> out;
        cairo_surface_write_to_png_stream(
            photo2048()->surface(),
            [](void* closure, const unsigned char* data, unsigned int length) {
                auto* v = static_cast<std::vector<uint8_t>*>(closure);
                v->insert(v->end(), data, data + length);
                return CAIRO_STATUS_SUCCESS;
            },
            &out);
        g_cairoPngSize = out.size();
    }
    state.counters["bytes"] = double(g_cairoPngSize);
}

// ---- Blur ----

void blurOurs(benchmark::State& state) {
    ImagePtr work = *photo2048()->copy();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work->data(), photo2048()->data(), size_t(work->stride()) * work->pixelHeight());
        state.ResumeTiming();
        gaussianBlur(*work, kBlurSigma);
    }
}

void blurVips(benchmark::State& state) {
    const ImagePtr& src = photo2048();
    for (auto _ : state) {
        vips::VImage in = vips::VImage::new_from_memory(
            const_cast<uint8_t*>(src->data()), size_t(src->stride()) * src->pixelHeight(), src->pixelWidth(),
            src->pixelHeight(), 4, VIPS_FORMAT_UCHAR);
        vips::VImage out = in.gaussblur(kBlurSigma);
        size_t size = 0;
        void* pixels = out.write_to_memory(&size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
    }
}

// ---- Warp ----

void warpOurs(benchmark::State& state, int threads) {
    setParallelismLimit(threads);
    const Homography h = tilt();
    for (auto _ : state) {
        auto out = warpImage(*image1000(), h, {0, 0, 1000, 1000});
        benchmark::DoNotOptimize(out);
    }
    setParallelismLimit(0);
}

void warpPixman(benchmark::State& state) {
    const ImagePtr& src = image1000();
    Homography inv = *tilt().inverted();
    pixman_transform_t t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.matrix[i][j] = pixman_double_to_fixed(inv.m[i * 3 + j] / inv.m[8]);
    for (auto _ : state) {
        ImagePtr dst = *Image::create(1000, 1000);
        pixman_image_t* s = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, 1000, 1000, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(src->data())),
            src->stride());
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1000, 1000,
                                                     reinterpret_cast<uint32_t*>(dst->data()), dst->stride());
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 1000, 1000);
        pixman_image_unref(s);
        pixman_image_unref(d);
        benchmark::DoNotOptimize(dst);
    }
}

// Collects the real time per iteration of every run so pairs can be printed side by side.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

struct Pair {
    const char* what;
    const char* ours;
    const char* reference;
};

const Pair kPairs[] = {
    {"JPEG 4000x3000 decode, full", "jpeg_full/ours", "jpeg_full/vips"},
    {"JPEG 4000x3000 decode, 1/8", "jpeg_eighth/ours", "jpeg_eighth/vips"},
    {"PNG 2048x2048 encode", "png/ours", "png/cairo"},
    {"Gaussian blur 2048x2048, sigma 10", "blur/ours", "blur/vips"},
    {"Warp 1000x1000, bilinear projective", "warp/ours", "warp/pixman"},
    {"Warp 1000x1000, one thread", "warp/ours_1thread", "warp/pixman"},
};

} // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    benchmark::RegisterBenchmark("jpeg_full/ours", jpegOurs, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_full/vips", jpegVips, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_eighth/ours", jpegOurs, 500)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_eighth/vips", jpegVips, 8)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("png/ours", pngOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("png/cairo", pngCairo)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("blur/ours", blurOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("blur/vips", blurVips)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("warp/ours", warpOurs, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("warp/ours_1thread", warpOurs, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("warp/pixman", warpPixman)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    // Make the inputs before anything is timed.
    jpeg4000();
    photo2048();
    image1000();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-40s %12s %12s %10s\n", "work", "ours (ms)", "ref (ms)", "ref/ours");
    for (const Pair& p : kPairs) {
        auto a = reporter.times.find(p.ours), b = reporter.times.find(p.reference);
        if (a == reporter.times.end() || b == reporter.times.end()) continue; // filtered out
        std::printf("%-40s %12.2f %12.2f %9.2fx\n", p.what, a->second, b->second, b->second / a->second);
    }
    if (g_ourPngSize && g_cairoPngSize)
        std::printf("PNG size: ours %zu bytes, cairo %zu bytes (%+.1f%%)\n", g_ourPngSize, g_cairoPngSize,
                    100.0 * (double(g_ourPngSize) / double(g_cairoPngSize) - 1));
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
