// The canvas with a preset (colour polynomial, tone curve, gradient, one photo effect), a screened
// overlay and two adjustments on.
//
// slider: one slider move on a 1600 x 1600 photo as the window sees it: the brightness changes, the
// chain renders the photo's preview, and the window's frame (a 375 x 500-point canvas at scale 2)
// is brought up to date. Its median must fit a 60 Hz frame (16.7 ms), the reference. At fill zoom
// the photo is shown at 1000 x 1000 pixels, and the preview is rendered at that size (the chain on
// a reduced copy of the photo); slider/live is the same with the live preview asked for, as while
// the user drags a slider; slider/zoomed has the photo zoomed in as far as it goes (1.25 screen
// pixels per photo pixel), so the chain renders at full resolution the part of the photo that is
// shown (600 x 800 of its pixels) and a margin around it. Run under
// taskset on two CPUs (tools/bench --cpus 0,1 canvas) for the two-thread figure.
//
// export: what the user makes with the save button at render quality 5: a 2048 x 2048 export of a
// 375 x 375-point canvas (at scale 2) holding three text elements, the first with part of it
// erased, and a text watermark, over the photo with the same preset. Two photos: a 2048 x 2048 one
// (the canvas shows all of it, so its cut is the chain's own output) and a 4000 x 3000 one, whose
// visible 3000 x 3000 square is cut and fitted to 2048 x 2048. Each iteration changes the
// brightness and times the parts in the order the export runs them: the photo's cut and fit (the
// chain rendered over the part of the photo that is cut, then fitted to the export's size), the
// layers (elements, masks, watermark), the composition and the PNG encode on the worker pool; then the same
// picture is encoded on one thread by ours and by libspng at zlib level 1 (SpngReference.h), back to back.
// The parts' sum is set against a quarter of libspng's encode (goal: ratio at least 1); the whole call, which
// also waits the element layer's fixed 10 ms pause on the main queue, is reported beside it.

#include "PairTable.h"
#include "SpngReference.h"

#include "Percentile.h"
#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "Views/ImageEditorView/SCBLayerSupport.h"
#include "Views/ImageEditorView/SCBMasksView.h"
#include "model/SCBFilter.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/gfx/Parallel.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/controls/Label.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kSide = 1600;
constexpr gfx::Size kCanvas{375, 500};
constexpr gfx::Size kSquareCanvas{375, 375};
constexpr double kScale = 2;
constexpr gfx::Size kExport{2048, 2048};
constexpr int kExportQuality = 5;

gfx::ImagePtr photoLike(uint32_t seed, int width = kSide, int height = kSide) {
    auto image = gfx::Image::create(width, height).value();
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image->row(y);
        for (int x = 0; x < width; ++x) {
            const float u = float(x) / width, v = float(y) / height;
            auto channel = [&](float base) {
                return uint32_t(std::clamp(base + noise(random), 0.0f, 255.0f));
            };
            const uint32_t r = channel(200 * u + 40 * std::sin(20 * v + float(seed)));
            const uint32_t g = channel(120 + 90 * std::sin(7 * u * v + 3 * u));
            const uint32_t b = channel(230 * (1 - v) * (0.6f + 0.4f * std::cos(40 * u)));
            row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    image->markDirty();
    return image;
}

std::shared_ptr<SCBFilter> preset() {
    auto f = std::make_shared<SCBFilter>();
    f->contrast = 1.1;
    f->saturation = 0.9;
    f->redColorLevel = core::ArchiveVector4{0.02, 0.9, 0.1, 0};
    f->greenColorLevel = core::ArchiveVector4{0, 1.05, -0.05, 0};
    f->blueColorLevel = core::ArchiveVector4{0.04, 0.85, 0.1, 0};
    f->alphaColorLevel = core::ArchiveVector4{0, 1, 0, 0};
    f->toneCurvePoint0 = {0, 0.03};
    f->toneCurvePoint1 = {0.25, 0.2};
    f->toneCurvePoint2 = {0.5, 0.5};
    f->toneCurvePoint3 = {0.75, 0.8};
    f->toneCurvePoint4 = {1, 0.97};
    f->gradientOpacity = 0.3;
    f->gradientVector2 = {1000, 1000};
    f->gradientColor1 = gfx::Color(1, 0.5, 0);
    f->gradientColor2 = gfx::Color(0, 0.2, 1);
    f->hasFadeEffect = true;
    return f;
}

// Erases a diagonal band across the element, as a stroke of the eraser leaves its mask.
void erasePart(SCBBaseElementView& element) {
    element.createEreasingMask();
    auto mask = element.highResolutionEraseMaskImage()->copy().value();
    const int w = mask->pixelWidth(), h = mask->pixelHeight();
    for (int y = 0; y < h; ++y) {
        const int from = std::clamp(y * w / h - w / 10, 0, w), to = std::clamp(y * w / h + w / 10, 0, w);
        std::fill(mask->row(y) + from, mask->row(y) + to, 0u);
    }
    mask->markDirty();
    element.setHighResolutionEraseMaskImage(mask);
    element.applyEraseMaskImage(mask);
}

SCBBaseElementViewPtr textElement(const gfx::Rect& frame, const char* text, double size) {
    auto element = std::make_shared<SCBBaseElementView>(frame);
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, frame.size.width, frame.size.height});
    label->setText(text);
    label->setFont(txt::FontRegistry::shared().boldSystemFont(size));
    label->setTextColor(gfx::Color::white());
    element->addSubview(label);
    return element;
}

struct Design {
    ui::ViewPtr root;
    SCBImageEditorViewPtr canvas;

    explicit Design(bool elements, gfx::Size size = kCanvas, gfx::ImagePtr photo = photoLike(1)) {
        root = ui::View::create({0, 0, size.width, size.height});
        canvas = SCBImageEditorView::create(photo, {}, true);
        canvas->setFrame(root->bounds());
        root->addSubview(canvas);
        canvas->setFilter(preset());
        canvas->setFilterIntensity(0.8);
        canvas->setOverlay(std::make_shared<SCBOverlayItem>(
            photoLike(2, photo->pixelWidth(), photo->pixelHeight()), SCBBlendModeScreen));
        canvas->setOverlayIntensity(0.6);
        canvas->mainImageView()->setExposure(0.2);
        canvas->mainImageView()->setBrightness(0.02);
        if (elements) {
            auto first = textElement({30, 60, 300, 60}, "Good morning", 44);
            canvas->addElementView(first);
            erasePart(*first);
            canvas->addElementView(textElement({40, 200, 280, 50}, "sunshine", 36));
            canvas->addElementView(textElement({60, 330, 250, 40}, "and coffee", 30));
            canvas->addWatermarkElementView(
                textElement({size.width - 125, size.height - 40, 110, 24}, "@scriblo", 14));
        }
        root->layoutIfNeeded();
        (void)canvas->mainImageView()->getOutputImage();
    }
};

using bench::median;

template <typename F> double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void sliderMove(benchmark::State& state, bool live, bool zoomed = false) {
    Design design(false);
    if (zoomed) {
        design.canvas->setMainImageViewZoomScale(2 * design.canvas->mainImageViewZoomScale());
        design.root->layoutIfNeeded();
    }
    if (live) design.canvas->beginLiveChanges();
    ui::ScreenRenderer screen(kCanvas, kScale);
    screen.render(*design.root->layer());
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const double ms = timeMs([&] {
            design.canvas->mainImageView()->setBrightness(0.02 + 0.001 * (++step % 50));
            design.canvas->mainImageView()->renderIfNeeded();
            design.root->layoutIfNeeded();
            screen.render(*design.root->layer());
        });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
}
void BM_SliderMove(benchmark::State& state) {
    sliderMove(state, false);
}
void BM_SliderMoveLive(benchmark::State& state) {
    sliderMove(state, true);
}
void BM_SliderMoveZoomed(benchmark::State& state) {
    sliderMove(state, false, true);
}

void BM_ChainOnly(benchmark::State& state) {
    Design design(false);
    int step = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = timeMs([&] {
            design.canvas->mainImageView()->setBrightness(0.02 + 0.001 * (++step % 50));
            benchmark::DoNotOptimize(design.canvas->mainImageView()->getOutputImage());
        });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
}

// The export's parts, each timed, in the order the export runs them, then the same picture encoded
// on one thread by ours and by libspng.
void exportParts(benchmark::State& state, int photoWidth, int photoHeight) {
    Design design(true, kSquareCanvas, photoLike(1, photoWidth, photoHeight));
    SCBImageEditorView& canvas = *design.canvas;
    const gfx::Rect frame = canvas.visiblePhotoFrame();
    int step = 0;
    std::vector<double> cut, layers, composition, png, total, png1, spng;
    size_t bytes = 0, bytes1 = 0, spngBytes = 0;
    for (auto _ : state) {
        canvas.mainImageView()->setBrightness(0.02 + 0.001 * (++step % 50));
        gfx::ImagePtr photo, text, masks, watermark, result;
        const double k = timeMs(
            [&] { photo = canvas.mainImageView()->getOutputImageCroppingWithFrame(frame, kExport, true); });
        const double e = timeMs([&] {
            text = canvas.elementsView()->imageForExport(kExport);
            masks = canvas.masksView()->renderViewWithSize(kExport);
            watermark = canvas.watermarkElementsView()->renderViewWithSize(kExport);
        });
        const double m = timeMs([&] {
            const gfx::Rect all{0, 0, kExport.width, kExport.height};
            result = SCBImageEditorView::composeExport(
                std::move(photo),
                {{text, SCBLayerPaintedRect(*canvas.elementsView(), all)},
                 {masks, SCBLayerPaintedRect(*canvas.masksView(), all)},
                 {watermark, SCBLayerPaintedRect(*canvas.watermarkElementsView(), all)}},
                kExport, 1);
        });
        const double p = timeMs([&] { bytes = gfx::encodePNG(*result).value().size(); });
        const double p1 = timeMs([&] { bytes1 = gfx::encodePNG(*result, {.threads = 1}).value().size(); });
        const char* error = nullptr;
        const double s = timeMs([&] {
            spngBytes = bench::spngEncodeLevel1(
                result->pixelWidth(), result->pixelHeight(), [&](int y) { return result->row(y); }, &error);
        });
        if (!spngBytes) state.SkipWithError(error);
        cut.push_back(k);
        layers.push_back(e);
        composition.push_back(m);
        png.push_back(p);
        png1.push_back(p1);
        spng.push_back(s);
        total.push_back(k + e + m + p);
        state.SetIterationTime((k + e + m + p) / 1000);
    }
    state.counters["cut_ms"] = median(cut);
    state.counters["layers_ms"] = median(layers);
    state.counters["composition_ms"] = median(composition);
    state.counters["png_ms"] = median(png);
    state.counters["png1_ms"] = median(png1);
    state.counters["spng_ms"] = median(spng);
    state.counters["median_ms"] = median(total);
    state.counters["png_bytes"] = double(bytes);
    state.counters["png1_bytes"] = double(bytes1);
    state.counters["spng_bytes"] = double(spngBytes);
}

// The whole call as the editor makes it, pause and all, and the PNG encode after it.
void exportCall(benchmark::State& state, int photoWidth, int photoHeight) {
    Design design(true, kSquareCanvas, photoLike(1, photoWidth, photoHeight));
    int step = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = timeMs([&] {
            design.canvas->mainImageView()->setBrightness(0.02 + 0.001 * (++step % 50));
            gfx::ImagePtr result;
            design.canvas->getOutputImageAtResolution(kExport, true, false,
                                                      [&](gfx::ImagePtr i) { result = i; });
            while (!result)
                core::RunLoop::main().runFor(0.0005);
            benchmark::DoNotOptimize(gfx::encodePNG(*result).value());
        });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
}

} // namespace

int main(int argc, char** argv) {
    // The render quality is the user's setting: kept in a settings folder of the run's own.
    char home[] = "/tmp/scriblo-bench-canvas-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("SCRIBLO_HOME", home, 1);
    core::UserDefaults::standard().setInteger(kExportQuality, "user_selected_quality");
    core::UserDefaults::standard().setBool(true, "quality_disclaimer_accepted");
    // As the application does: frame-sized buffers are reused rather than mapped afresh.
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    core::SystemInfo::shared().setScreenScale(kScale);
    add("slider", BM_SliderMove);
    add("slider/live", BM_SliderMoveLive);
    add("slider/zoomed", BM_SliderMoveZoomed);
    add("chain", BM_ChainOnly);
    for (auto [name, w, h] : {std::tuple{"2048", 2048, 2048}, std::tuple{"4000x3000", 4000, 3000}}) {
        const int width = w, height = h;
        benchmark::RegisterBenchmark((std::string("export/parts/") + name).c_str(),
                                     [=](benchmark::State& s) { exportParts(s, width, height); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("export/call/") + name).c_str(),
                                     [=](benchmark::State& s) { exportCall(s, width, height); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);

    const int threads = gfx::parallelism();
    auto counter = [&](const char* name, const char* c) {
        return reporter.counter(std::string(name) + "/manual_time", c);
    };
    const double frame = 1000.0 / 60;
    bench::PairTable table("bench_canvas");
    table.add("slider move: chain + window frame, median", counter("slider", "median_ms"), threads,
              "a 60 Hz frame", frame, threads, "budget, not a program");
    table.add("slider move, live preview, median", counter("slider/live", "median_ms"), threads,
              "a 60 Hz frame", frame, threads, "budget, not a program");
    table.add("slider move zoomed in, chain at full resolution over the part shown, median",
              counter("slider/zoomed", "median_ms"), threads, "a 60 Hz frame", frame, threads,
              "budget, not a program");
    table.add("chain alone after a change, median", counter("chain", "median_ms"), threads, "a 60 Hz frame",
              frame, threads, "budget, not a program");
    for (const char* photo : {"2048", "4000x3000"}) {
        const std::string parts = std::string("export/parts/") + photo,
                          call = std::string("export/call/") + photo;
        const std::string from = std::string(" (") + photo + " photo)";
        const double spng = counter(parts.c_str(), "spng_ms");
        table.add("export 2048 q5, parts summed" + from, counter(parts.c_str(), "median_ms"), threads,
                  "1/4 of libspng level 1 encode", spng / 4, 1, "goal: ratio at least 1");
        table.add("export 2048 q5, call + 10 ms pause + PNG" + from, counter(call.c_str(), "median_ms"),
                  threads, "1/4 of libspng level 1 encode", spng / 4, 1);
        table.add("PNG encode of the export, one thread" + from, counter(parts.c_str(), "png1_ms"), 1,
                  "libspng level 1 RLE, same picture", spng, 1, "goal: ratio at least 1");
        auto fixed = [](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", v);
            return std::string(text);
        };
        const double bytes1 = counter(parts.c_str(), "png1_bytes"),
                     spngBytes = counter(parts.c_str(), "spng_bytes");
        if (!(counter(parts.c_str(), "median_ms") > 0)) continue; // filtered out of this run
        table.note(
            std::string("export ") + photo + " photo, parts (median ms): chain over the cut, cut and fit " +
            fixed(counter(parts.c_str(), "cut_ms")) + ", elements + masks + watermark " +
            fixed(counter(parts.c_str(), "layers_ms")) + ", composition " +
            fixed(counter(parts.c_str(), "composition_ms")) + ", PNG encode on the pool " +
            fixed(counter(parts.c_str(), "png_ms")) + " (" +
            std::to_string(size_t(counter(parts.c_str(), "png_bytes"))) + " bytes); one thread: ours " +
            fixed(counter(parts.c_str(), "png1_ms")) + " ms, " + std::to_string(size_t(bytes1)) +
            " bytes, libspng " + fixed(spng) + " ms, " + std::to_string(size_t(spngBytes)) + " bytes (ours " +
            (spngBytes > 0 ? fixed(100.0 * (bytes1 - spngBytes) / spngBytes) : std::string("?")) +
            " % larger)");
    }
    table.note(
        "slider: 1600 x 1600 photo, preset + screened overlay + two adjustments; canvas 375 x 500 points "
        "at scale 2, photo at fill zoom (preview 1000 x 1000, its 750 x 1000 shown rendered) or zoomed in to "
        "1.25 screen pixels per photo pixel (preview 1600 x 1600, its 600 x 800 shown rendered; each with "
        "a margin of 32 pixels). export: 375 x 375-point canvas at scale 2, render quality " +
        std::to_string(kExportQuality) +
        ", three text elements (one partly erased) and a text watermark, 2048 x 2048 PNG. Each figure " +
        reporter.medianOf() + " (each repetition itself a median of its iterations)");
    table.print();
    return 0;
}
