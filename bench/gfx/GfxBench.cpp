// Images and drawing against the libraries they stand in for, measured in one run: JPEG decoding
// (full and 1/8) against libvips on one thread each; PNG encoding against libspng at zlib's
// fastest settings for photographs and the same row filters (one thread each, and ours on the
// pool's width), and
// against cairo_surface_write_to_png, which is what a Cairo program does (zlib's default level on
// one thread); Gaussian blur against libvips' gaussblur of the same sigma, our time including the
// copy of the input, as libvips writes a new image; and the projective warp against pixman's
// bilinear transform. Where ours runs on the pool and the reference on one thread, ours is also
// timed on one thread. The program ends with the table of pairs.

#include "platform/gfx/Blur.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/gfx/Parallel.h"
#include "platform/gfx/Warp.h"

#include "PairTable.h"
#include "SpngReference.h"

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
    vips_concurrency_set(1); // our decoder runs on the calling thread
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

size_t g_ourPngSize = 0, g_cairoPngSize = 0, g_spngSize = 0;

void pngOurs(benchmark::State& state, int threads) {
    setParallelismLimit(threads);
    for (auto _ : state) {
        auto png = encodePNG(*photo2048(), {.threads = threads});
        g_ourPngSize = png->size();
        benchmark::DoNotOptimize(png);
    }
    setParallelismLimit(0);
    state.counters["bytes"] = double(g_ourPngSize);
}

// A photograph as zlib writes it fastest, with libspng (SpngReference.h).
void pngSpng(benchmark::State& state) {
    const Image& image = *photo2048();
    const char* error = nullptr;
    for (auto _ : state) {
        g_spngSize = bench::spngEncodeLevel1(
            image.pixelWidth(), image.pixelHeight(), [&](int y) { return image.row(y); }, &error);
        if (!g_spngSize) state.SkipWithError(error);
    }
    state.counters["bytes"] = double(g_spngSize);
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

// The blur works in place, so the copy of the input is timed with it: libvips writes a new image.
void blurOurs(benchmark::State& state, int threads) {
    setParallelismLimit(threads);
    ImagePtr work = *photo2048()->copy();
    for (auto _ : state) {
        std::memcpy(work->data(), photo2048()->data(), size_t(work->stride()) * work->pixelHeight());
        gaussianBlur(*work, kBlurSigma);
        benchmark::DoNotOptimize(work->data());
    }
    setParallelismLimit(0);
}

// libvips' gaussblur: by default an integer mask cut at 0.2 of its peak; `exact`: a true Gaussian,
// a float mask cut at 0.001 on the picture in float, rounded back to bytes.
vips::VImage vipsGaussian(const vips::VImage& in, bool exact) {
    if (!exact) return in.gaussblur(kBlurSigma);
    return in.cast(VIPS_FORMAT_FLOAT)
        .gaussblur(kBlurSigma,
                   vips::VImage::option()->set("precision", VIPS_PRECISION_FLOAT)->set("min_ampl", 0.001))
        .round(VIPS_OPERATION_ROUND_RINT)
        .cast(VIPS_FORMAT_UCHAR);
}

void blurVips(benchmark::State& state, int threads, bool exact) {
    vips_concurrency_set(threads);
    const ImagePtr& src = photo2048();
    for (auto _ : state) {
        vips::VImage in = vips::VImage::new_from_memory(
            const_cast<uint8_t*>(src->data()), size_t(src->stride()) * src->pixelHeight(), src->pixelWidth(),
            src->pixelHeight(), 4, VIPS_FORMAT_UCHAR);
        vips::VImage out = vipsGaussian(in, exact);
        size_t size = 0;
        void* pixels = out.write_to_memory(&size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
    }
}

// The blurs' error against a true Gaussian (vipsGaussian exact) on the same picture. Compared away from the
// edges (4 sigma), where every blur treats the picture's border its own way. libvips' own default (an integer
// mask cut at 0.2) is measured the same way, for scale.
std::string blurError() {
    const ImagePtr& src = photo2048();
    const int w = src->pixelWidth(), h = src->pixelHeight();
    auto vipsBlur = [&](bool exact) {
        vips::VImage in = vips::VImage::new_from_memory(
            const_cast<uint8_t*>(src->data()), size_t(src->stride()) * h, w, h, 4, VIPS_FORMAT_UCHAR);
        vips::VImage out = vipsGaussian(in, exact);
        size_t size = 0;
        void* pixels = out.write_to_memory(&size);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(pixels), static_cast<uint8_t*>(pixels) + size);
        g_free(pixels);
        return bytes;
    };
    const std::vector<uint8_t> truth = vipsBlur(true), vipsDefault = vipsBlur(false);
    ImagePtr ours = *src->copy();
    gaussianBlur(*ours, kBlurSigma);
    const int margin = int(4 * kBlurSigma);
    auto error = [&](auto&& at) {
        int most = 0;
        double sum = 0;
        long count = 0;
        for (int y = margin; y < h - margin; ++y)
            for (int x = margin; x < w - margin; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int d = std::abs(int(at(x, y, c)) - int(truth[(size_t(y) * w + x) * 4 + c]));
                    most = std::max(most, d);
                    sum += d;
                    ++count;
                }
        return std::pair{most, sum / double(count)};
    };
    const auto [oursMost, oursMean] =
        error([&](int x, int y, int c) { return ours->data()[size_t(y) * ours->stride() + x * 4 + c]; });
    const auto [vipsMost, vipsMean] =
        error([&](int x, int y, int c) { return vipsDefault[(size_t(y) * w + x) * 4 + c]; });
    char line[240];
    std::snprintf(
        line, sizeof line,
        "blur error against a true Gaussian (libvips, float mask to 0.001 of its peak), away from the edges: "
        "ours at most %d level(s) (mean %.3f); libvips' default gaussblur at most %d (mean %.3f)",
        oursMost, oursMean, vipsMost, vipsMean);
    return line;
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

// The same warp by pixman: the inverse mapping in 16.16 fixed point, bilinear, transparent outside.
ImagePtr pixmanWarp(const pixman_transform_t& t) {
    const ImagePtr& src = image1000();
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
    dst->markDirty();
    return dst;
}

// The tilt's inverse for pixman, in its 16.16 fixed point.
pixman_transform_t pixmanTilt() {
    Homography inv = *tilt().inverted();
    pixman_transform_t t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.matrix[i][j] = pixman_double_to_fixed(inv.m[i * 3 + j] / inv.m[8]);
    return t;
}

void warpPixman(benchmark::State& state) {
    const pixman_transform_t t = pixmanTilt();
    for (auto _ : state)
        benchmark::DoNotOptimize(pixmanWarp(t));
}

// How far our warp's pixels are from pixman's: the largest channel difference and the pixels that
// differ by more than 2 levels, so the table says whether the pair makes the same picture. Pixman
// holds the transform in 16.16 fixed point, where the tilt's perspective entries (about 1/1500)
// keep only a few digits: its picture drifts from the exact one by pixels towards the far side.
// Without the perspective the two agree to within a few levels at the edges.
std::string warpDifference() {
    const ImagePtr ours = *warpImage(*image1000(), tilt(), {0, 0, 1000, 1000});
    const ImagePtr theirs = pixmanWarp(pixmanTilt());
    int largest = 0;
    long beyondTwo = 0;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int((ours->row(y)[x] >> shift) & 255) -
                                               int((theirs->row(y)[x] >> shift) & 255)));
            largest = std::max(largest, most);
            beyondTwo += most > 2;
        }
    char line[160];
    std::snprintf(
        line, sizeof line,
        "warp: same picture as pixman's to within %d levels; %ld of 1,000,000 pixels differ by more than 2",
        largest, beyondTwo);
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    vips_cache_set_max(0);
    const int width = parallelism();
    auto add = [](const char* name, auto&& fn, auto... args) {
        benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { fn(s, args...); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("jpeg_full/ours", jpegOurs, 0);
    add("jpeg_full/vips", jpegVips, 1);
    add("jpeg_eighth/ours", jpegOurs, 500);
    add("jpeg_eighth/vips", jpegVips, 8);
    add("png/ours", pngOurs, 0);
    add("png/ours_1", pngOurs, 1);
    add("png/spng", [](benchmark::State& s) { pngSpng(s); });
    add("png/cairo", [](benchmark::State& s) { pngCairo(s); });
    add("blur/ours", blurOurs, 0);
    add("blur/vips", blurVips, width, false);
    add("blur/ours_1", blurOurs, 1);
    add("blur/vips_1", blurVips, 1, false);
    add("blur/vips_exact", blurVips, width, true);
    add("warp/ours", warpOurs, 0);
    add("warp/ours_1", warpOurs, 1);
    add("warp/pixman", [](benchmark::State& s) { warpPixman(s); });
    benchmark::Initialize(&argc, argv);
    // Make the inputs before anything is timed.
    jpeg4000();
    photo2048();
    image1000();
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ms = [&](const char* name) { return reporter.ms(std::string(name) + "/real_time"); };
    bench::PairTable table("bench_gfx");
    table.add("JPEG 4000x3000 decode, full", ms("jpeg_full/ours"), 1, "libvips", ms("jpeg_full/vips"), 1);
    table.add("JPEG 4000x3000 decode, 1/8", ms("jpeg_eighth/ours"), 1, "libvips", ms("jpeg_eighth/vips"), 1);
    table.add("PNG 2048x2048 photo encode", ms("png/ours_1"), 1, "libspng, zlib level 1 RLE, same filters",
              ms("png/spng"), 1);
    table.add("PNG 2048x2048 photo encode", ms("png/ours"), width, "libspng, zlib level 1 RLE, same filters",
              ms("png/spng"), 1, "libspng compresses on one thread only");
    table.add("PNG 2048x2048 photo encode", ms("png/ours"), width, "cairo_surface_write_to_png",
              ms("png/cairo"), 1, "what a Cairo program does: zlib's default level 6, one thread");
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours"), width, "libvips gaussblur",
              ms("blur/vips"), width);
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours_1"), 1, "libvips gaussblur",
              ms("blur/vips_1"), 1);
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours"), width,
              "libvips gaussblur, true Gaussian (float mask to 0.001)", ms("blur/vips_exact"), width,
              "as exact as ours: see the error below");
    table.add("Warp 1000x1000, bilinear projective", ms("warp/ours"), width, "pixman", ms("warp/pixman"), 1,
              "pixman transforms on one thread");
    table.add("Warp 1000x1000, bilinear projective", ms("warp/ours_1"), 1, "pixman", ms("warp/pixman"), 1);
    if (ms("blur/ours") > 0 && ms("blur/vips") > 0) table.note(blurError());
    if (ms("warp/ours") > 0 && ms("warp/pixman") > 0) table.note(warpDifference());
    if (g_ourPngSize && g_cairoPngSize && g_spngSize) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "PNG size: ours %zu bytes, libspng %zu (%+.1f%%), cairo %zu (%+.1f%%)", g_ourPngSize,
                      g_spngSize, 100.0 * (double(g_ourPngSize) / double(g_spngSize) - 1), g_cairoPngSize,
                      100.0 * (double(g_ourPngSize) / double(g_cairoPngSize) - 1));
        table.note(line);
    }
    table.print();
    vips_shutdown();
    return 0;
}
