// Images and drawing against the libraries they stand in for, measured in one run: JPEG decoding
// (full and 1/8) against libvips on one thread each; PNG encoding against libspng at zlib's
// fastest settings for photographs and the same row filters (one thread each, and ours on the
// pool's width), and against cairo_surface_write_to_png, which is what a Cairo program does (zlib's
// default level on one thread); Gaussian blur against libvips' gaussblur with the whole Gaussian
// kernel (out to a thousandth of its peak) and with its default kernel, our time including the
// copy of the input, as libvips writes a new image, with how far each result is from a true
// Gaussian (libvips' whole kernel in float arithmetic); and the projective warp against pixman's
// bilinear transform over the same pixels (the rows' runs that can see the source, as ours visits
// them), on one thread and in the same bands on the pool, with how far the two pictures differ.
// Where ours runs on the pool and the reference on one thread, ours is also timed on one thread.
// The program ends with the table of pairs.

#include "platform/gfx/Blur.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/gfx/Parallel.h"
#include "platform/gfx/Warp.h"

#include "LevelDifference.h"
#include "PairTable.h"
#include "SpngReference.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>
#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// libvips' default gaussblur: integer arithmetic for 8-bit input, the kernel cut where it falls
// below a fifth of its peak; the same with the kernel out to a thousandth of its peak; and the true
// Gaussian the errors are measured against: that kernel in float arithmetic, rounded to 8 bits.
enum class VipsBlur { Default, FullKernel, True };

std::vector<uint8_t> vipsBlurred(const Image& src, VipsBlur kind) {
    vips::VImage in = vips::VImage::new_from_memory(
        const_cast<uint8_t*>(src.data()), size_t(src.stride()) * src.pixelHeight(), src.pixelWidth(),
        src.pixelHeight(), 4, VIPS_FORMAT_UCHAR);
    vips::VImage out = in.gaussblur(kBlurSigma);
    if (kind == VipsBlur::FullKernel)
        out = in.gaussblur(kBlurSigma, vips::VImage::option()->set("min_ampl", 0.001));
    if (kind == VipsBlur::True)
        out = in.gaussblur(
                    kBlurSigma,
                    vips::VImage::option()->set("precision", VIPS_PRECISION_FLOAT)->set("min_ampl", 0.001))
                  .rint()
                  .cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    auto* pixels = static_cast<uint8_t*>(out.write_to_memory(&size));
    std::vector<uint8_t> bytes(pixels, pixels + size);
    g_free(pixels);
    return bytes;
}

void blurVips(benchmark::State& state, int threads, VipsBlur kind) {
    vips_concurrency_set(threads);
    for (auto _ : state)
        benchmark::DoNotOptimize(vipsBlurred(*photo2048(), kind).data());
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

// The pixels ours writes: on each row the run that can see the source (where the warp's result
// is not transparent), as a region pixman is clipped to, so that both sides do the same pixels.
struct WarpRuns {
    pixman_region32_t region;
    WarpRuns() {
        const ImagePtr out = *warpImage(*image1000(), tilt(), {0, 0, 1000, 1000});
        std::vector<pixman_box32_t> boxes;
        for (int y = 0; y < 1000; ++y) {
            const uint32_t* row = out->row(y);
            int lo = 0, hi = 1000;
            while (lo < hi && !(row[lo] >> 24))
                ++lo;
            while (hi > lo && !(row[hi - 1] >> 24))
                --hi;
            if (lo < hi) boxes.push_back({lo, y, hi, y + 1});
        }
        pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
    }
};
const WarpRuns& warpRuns() {
    static WarpRuns runs;
    return runs;
}

// Pixman's bilinear transform of the same pixels, in the bands of 8 rows ours uses, each band with
// images of its own; on one thread when `threads` is 1.
ImagePtr warpWithPixman(int threads) {
    const ImagePtr& src = image1000();
    // The inverse map in pixman's 16.16 fixed point, where the tilt's perspective entries (about
    // 1/1500) keep only a few digits and the picture drifts from the exact one towards the far side.
    // Scaled (a projective map may be) so that its largest entry is 1000, they keep more, and
    // pixman's sums stay in range (this scale gave the closest picture here).
    const Homography inv = *tilt().inverted();
    double largest = 0;
    for (double v : inv.m)
        largest = std::max(largest, std::abs(v));
    pixman_transform_t t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.matrix[i][j] = pixman_double_to_fixed(inv.m[i * 3 + j] * 1000 / largest);
    ImagePtr dst = *Image::create(1000, 1000);
    setParallelismLimit(threads);
    parallelFor(0, 1000, 8, [&](int r0, int r1) {
        pixman_image_t* s = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, 1000, 1000, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(src->data())),
            src->stride());
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1000, 1000,
                                                     reinterpret_cast<uint32_t*>(dst->data()), dst->stride());
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_clip_region32(d, const_cast<pixman_region32_t*>(&warpRuns().region));
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, r0, 0, 0, 0, r0, 1000, r1 - r0);
        pixman_image_unref(s);
        pixman_image_unref(d);
    });
    setParallelismLimit(0);
    dst->markDirty();
    return dst;
}

void warpPixman(benchmark::State& state, int threads) {
    warpRuns();
    for (auto _ : state)
        benchmark::DoNotOptimize(warpWithPixman(threads));
}

// How far our warp and pixman's differ, in 8-bit levels per channel.
std::string warpDifference() {
    const ImagePtr ours = *warpImage(*image1000(), tilt(), {0, 0, 1000, 1000});
    const ImagePtr theirs = warpWithPixman(1);
    int worst = 0;
    long differing = 0, pixels = 0;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            const uint32_t a = ours->row(y)[x], b = theirs->row(y)[x];
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8)
                d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            worst = std::max(worst, d);
            differing += d > 1;
            pixels += (a | b) != 0;
        }
    char line[200];
    std::snprintf(line, sizeof line,
                  "warp: %ld pixels drawn; ours and pixman differ by 2+ levels in %ld of them, by at most %d",
                  pixels, differing, worst);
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
    add("blur/vips", blurVips, width, VipsBlur::Default);
    add("blur/vips_full", blurVips, width, VipsBlur::FullKernel);
    add("blur/ours_1", blurOurs, 1);
    add("blur/vips_1", blurVips, 1, VipsBlur::Default);
    add("blur/vips_full_1", blurVips, 1, VipsBlur::FullKernel);
    add("blur/vips_exact", blurVips, width, VipsBlur::True);
    add("warp/ours", warpOurs, 0);
    add("warp/ours_1", warpOurs, 1);
    add("warp/pixman", warpPixman, 0);
    add("warp/pixman_1", warpPixman, 1);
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
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours"), width,
              "libvips, whole Gaussian kernel", ms("blur/vips_full"), width,
              "kernel to a thousandth of its peak; its error and ours below");
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours_1"), 1,
              "libvips, whole Gaussian kernel", ms("blur/vips_full_1"), 1);
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours"), width,
              "libvips gaussblur, true Gaussian (float, kernel to 0.001)", ms("blur/vips_exact"), width,
              "the reference of the errors below");
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours"), width, "libvips default gaussblur",
              ms("blur/vips"), width, "integers, kernel cut at a fifth of its peak: less exact (below)");
    table.add("Gaussian blur 2048x2048 sigma 10 + copy", ms("blur/ours_1"), 1, "libvips default gaussblur",
              ms("blur/vips_1"), 1);
    table.add("Warp 1000x1000, bilinear projective", ms("warp/ours"), width, "pixman, same pixels",
              ms("warp/pixman"), width, "pixman in the same bands on the same pool");
    table.add("Warp 1000x1000, bilinear projective", ms("warp/ours_1"), 1, "pixman, same pixels",
              ms("warp/pixman_1"), 1);
    if (g_ourPngSize && g_cairoPngSize && g_spngSize) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "PNG size: ours %zu bytes, libspng %zu (%+.1f%%), cairo %zu (%+.1f%%)", g_ourPngSize,
                      g_spngSize, 100.0 * (double(g_ourPngSize) / double(g_spngSize) - 1), g_cairoPngSize,
                      100.0 * (double(g_ourPngSize) / double(g_cairoPngSize) - 1));
        table.note(line);
    }
    if (ms("blur/ours") > 0 || ms("blur/ours_1") > 0) {
        ImagePtr ours = *photo2048()->copy();
        gaussianBlur(*ours, kBlurSigma);
        const std::vector<uint8_t> truth = vipsBlurred(*photo2048(), VipsBlur::True);
        // Compared further than 4 sigma from the edges: ours counts outside as transparent, libvips
        // repeats the edge.
        auto error = [&](const char* name, const uint8_t* pixels, size_t stride) {
            table.note(bench::levelDifference(name, "the true Gaussian", pixels, stride, truth.data(),
                                              2048 * 4, 2048, 2048, int(4 * kBlurSigma)));
        };
        error("blur: ours", ours->data(), size_t(ours->stride()));
        error("blur: libvips whole kernel", vipsBlurred(*photo2048(), VipsBlur::FullKernel).data(), 2048 * 4);
        error("blur: libvips default", vipsBlurred(*photo2048(), VipsBlur::Default).data(), 2048 * 4);
    }
    if (ms("warp/ours") > 0 || ms("warp/ours_1") > 0) table.note(warpDifference());
    table.print();
    vips_shutdown();
    return 0;
}
