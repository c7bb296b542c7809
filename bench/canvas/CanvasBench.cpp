// The canvas on a 1600 x 1600 photo with a preset (colour polynomial, tone curve, gradient, one
// photo effect), a screened overlay and two adjustments on.
//
// slider: one slider move as the window sees it: the brightness changes, the chain renders the
// photo at full resolution, and the window's frame (a 375 x 500-point canvas at scale 2, the photo
// at fill zoom) is brought up to date. Its median must fit a 60 Hz frame (16.7 ms), the reference.
// slider/live is the same with the preview rendered at the resolution it is shown at (the photo at
// fill zoom is shown at 1000 x 1000 pixels), as while the user drags a slider.
// Run under taskset on two CPUs (tools/bench --cpus 0,1 canvas) for the two-thread figure.
//
// export: a quality-5 export of the design at 1600 x 1600 with three text elements and a text
// watermark, split into its parts: the chain (the photo re-rendered after a change), the cut and
// fit of the photo, the element and watermark renders, the composition and the PNG encode. The
// canvas is square like the photo (the editor sizes it to the photo's proportions), 375 x 375
// points, showing all of the photo. The parts' sum is set against the chain alone (goal: at most
// 4x); the whole call, which also waits the element layer's fixed 10 ms pause on the main queue,
// is reported beside it.

#include "PairTable.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "Views/ImageEditorView/SCBLayerSupport.h"
#include "Views/ImageEditorView/SCBMasksView.h"
#include "model/SCBFilter.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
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
#include <random>
#include <vector>

namespace {

constexpr int kSide = 1600;
constexpr gfx::Size kCanvas{375, 500};
constexpr gfx::Size kSquareCanvas{375, 375};
constexpr double kScale = 2;
constexpr gfx::Size kExport{1600, 1600};

gfx::ImagePtr photoLike(uint32_t seed) {
    auto image = gfx::Image::create(kSide, kSide).value();
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < kSide; ++y) {
        uint32_t* row = image->row(y);
        for (int x = 0; x < kSide; ++x) {
            const float u = float(x) / kSide, v = float(y) / kSide;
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

    explicit Design(bool elements, gfx::Size size = kCanvas) {
        root = ui::View::create({0, 0, size.width, size.height});
        canvas = SCBImageEditorView::create(photoLike(1), {}, true);
        canvas->setFrame(root->bounds());
        root->addSubview(canvas);
        canvas->setFilter(preset());
        canvas->setFilterIntensity(0.8);
        canvas->setOverlay(std::make_shared<SCBOverlayItem>(photoLike(2), SCBBlendModeScreen));
        canvas->setOverlayIntensity(0.6);
        canvas->mainImageView()->setExposure(0.2);
        canvas->mainImageView()->setBrightness(0.02);
        if (elements) {
            canvas->addElementView(textElement({30, 60, 300, 60}, "Good morning", 44));
            canvas->addElementView(textElement({40, 200, 280, 50}, "sunshine", 36));
            canvas->addElementView(textElement({60, 330, 250, 40}, "and coffee", 30));
            canvas->addWatermarkElementView(
                textElement({size.width - 125, size.height - 40, 110, 24}, "@scriblo", 14));
        }
        root->layoutIfNeeded();
        (void)canvas->mainImageView()->getOutputImage();
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F> double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void sliderMove(benchmark::State& state, bool live) {
    Design design(false);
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

// The export's parts, each timed, in the order the export runs them.
void BM_ExportParts(benchmark::State& state) {
    Design design(true, kSquareCanvas);
    SCBImageEditorView& canvas = *design.canvas;
    int step = 0;
    std::vector<double> chain, cut, elements, composition, png, total;
    for (auto _ : state) {
        canvas.mainImageView()->setBrightness(0.02 + 0.001 * (++step % 50));
        gfx::ImagePtr photo, text, masks, watermark, result;
        const double c = timeMs([&] { benchmark::DoNotOptimize(canvas.mainImageView()->getOutputImage()); });
        const double k = timeMs([&] {
            photo =
                canvas.mainImageView()->getOutputImageCroppingWithFrame({0, 0, kSide, kSide}, kExport, true);
        });
        const double e = timeMs([&] {
            text = SCBRenderLayerView(*canvas.elementsView(), kExport);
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
        size_t bytes = 0;
        const double p = timeMs([&] { bytes = gfx::encodePNG(*result).value().size(); });
        state.counters["png_bytes"] = double(bytes);
        chain.push_back(c);
        cut.push_back(k);
        elements.push_back(e);
        composition.push_back(m);
        png.push_back(p);
        total.push_back(c + k + e + m + p);
        state.SetIterationTime((c + k + e + m + p) / 1000);
    }
    state.counters["chain_ms"] = median(chain);
    state.counters["cut_ms"] = median(cut);
    state.counters["elements_ms"] = median(elements);
    state.counters["composition_ms"] = median(composition);
    state.counters["png_ms"] = median(png);
    state.counters["median_ms"] = median(total);
}

// The whole call as the editor makes it, pause and all, and the PNG encode after it.
void BM_ExportCall(benchmark::State& state) {
    Design design(true, kSquareCanvas);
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
    // As the application does: frame-sized buffers are reused rather than mapped afresh.
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    core::SystemInfo::shared().setScreenScale(kScale);
    add("slider", BM_SliderMove);
    add("slider/live", BM_SliderMoveLive);
    add("chain", BM_ChainOnly);
    add("export/parts", BM_ExportParts);
    add("export/call", BM_ExportCall);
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
    table.add("slider move, preview at the shown resolution, median", counter("slider/live", "median_ms"),
              threads, "a 60 Hz frame", frame, threads, "budget, not a program");
    table.add("chain alone after a change, median", counter("chain", "median_ms"), threads, "a 60 Hz frame",
              frame, threads, "budget, not a program");
    const double chain = counter("export/parts", "chain_ms");
    table.add("export parts summed, median", counter("export/parts", "median_ms"), threads,
              "4 x the chain alone", 4 * chain, threads, "goal: ratio at least 1");
    table.add("export call with its 10 ms pause + PNG, median", counter("export/call", "median_ms"), threads,
              "4 x the chain alone", 4 * chain, threads);
    table.note("export parts (median ms): chain " + std::to_string(chain) + ", photo cut and fit " +
               std::to_string(counter("export/parts", "cut_ms")) + ", elements + masks + watermark " +
               std::to_string(counter("export/parts", "elements_ms")) + ", composition " +
               std::to_string(counter("export/parts", "composition_ms")) + ", PNG encode " +
               std::to_string(counter("export/parts", "png_ms")) + " (" +
               std::to_string(int(counter("export/parts", "png_bytes"))) + " bytes)");
    table.note(
        "1600 x 1600 photo, preset + screened overlay + two adjustments; canvas 375 x 500 points at scale 2 "
        "(export: 375 x 375); export 1600 x 1600 at quality 5 with three text elements and a watermark");
    table.print();
    return 0;
}
