// The overlays strip as the editor shows it (375 x 115 points at scale 2) with the catalogue's 99
// overlays and "No Overlay" (100 thumbnails of 240 pixels shown at 70 points):
//
// - BM_OverlayStripScrollFrame moves the strip by 1.5 points and brings the frame up to date with
//   ui::ScreenRenderer (the kept frame: what scrolled comes from the thumbnails' pictures);
//   BM_OverlayStripScrollFrameWhole draws the same frame whole with ui::Renderer, the reference.
//   Median frame time in milliseconds; the goal is 4 ms.
// - BM_OverlayFirstTap taps the largest overlay (a 1600 x 1600 JPEG of about 1.2 MB) on a record
//   that has no picture item yet, so the tap reads and decodes the file on the main thread and
//   reports the new item; BM_OverlayDecodeAlone decodes that file with gfx alone, the reference.
//   Median in milliseconds; the goal is 30 ms and 1.2 times the decode.

#include "content/SCBContentManager.h"
#include "content/SCBOverlay.h"
#include "model/SCBFilter.h"
#include "panels/SCBOverlayButton.h"
#include "panels/SCBOverlaysListView.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenRenderer.h"

#include "PanelBench.h"
#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr gfx::Size kPanel{375, 115};
constexpr double kScale = 2;
constexpr double kStep = 1.5;
constexpr const char* kLargestOverlay = "Vintage_Grain_Textures_7.jpg";

using bench::median;

// Times one call per iteration and reports the median in milliseconds.
template <typename Step> void measure(benchmark::State& state, Step&& step) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = median(times);
}

// The panel filled by the catalogue, whose answer comes on the main queue.
struct Strip {
    ui::ViewPtr root = ui::View::create({{0, 0}, kPanel});
    SCBOverlaysListViewPtr panel = SCBOverlaysListView::create();
    double direction = 1;

    Strip() {
        root->addSubview(panel);
        panel->setFrame({{0, 0}, kPanel});
        for (int i = 0; i < 600 && panel->overlayButtons().empty(); ++i)
            core::RunLoop::main().runFor(0.01);
        if (panel->overlayButtons().size() != 100) {
            std::fprintf(stderr, "the overlay catalogue did not answer with 99 overlays\n");
            std::exit(1);
        }
        root->updateConstraintsIfNeeded();
        root->layoutIfNeeded();
    }
    // One frame of scrolling, back and forth over the whole strip.
    void scroll() {
        auto& strip = *panel->overlaysScrollView;
        const double end = strip.contentSize().width - kPanel.width;
        double x = strip.contentOffset().x + direction * kStep;
        if (x > end || x < 0) direction = -direction;
        strip.setContentOffset({std::clamp(x, 0.0, end), 0});
        root->layoutIfNeeded();
    }
};

void BM_OverlayStripScrollFrame(benchmark::State& state) {
    Strip strip;
    ui::ScreenRenderer renderer(kPanel, kScale);
    for (int i = 0; i < 5; ++i) { // the first frames draw everything and make the pictures
        strip.scroll();
        renderer.render(*strip.root->layer());
    }
    measure(state, [&] {
        strip.scroll();
        renderer.render(*strip.root->layer());
    });
}

void BM_OverlayStripScrollFrameWhole(benchmark::State& state) {
    Strip strip;
    auto context = gfx::Context::create(kPanel, kScale).value();
    measure(state, [&] {
        strip.scroll();
        context->clearRect({{0, 0}, kPanel});
        ui::Renderer::render(*strip.root->layer(), *context);
    });
}

struct Reported : SCBOverlaysListViewDelegate {
    SCBOverlayItemPtr item;
    void overlaysListViewSelectedOverlay(SCBOverlaysListView&, const SCBOverlayPtr& overlay) override {
        item = overlay->overlayItem;
    }
    void overlaysListViewChangedIntensity(SCBOverlaysListView&, double) override {}
};

void BM_OverlayFirstTap(benchmark::State& state) {
    // One overlay, as the catalogue delivers it: without its picture item.
    auto record = std::make_shared<SCBOverlay>("Vintage_Grain_Textures_7", "Vintage Grain Textures 7",
                                               nullptr, kLargestOverlay, SCBBlendModeOverlay);
    auto panel = SCBOverlaysListView::create(
        [record](SCBContentManager::OverlaysCompletion completion) { completion({record}, std::nullopt); });
    panel->setFrame({{0, 0}, kPanel});
    auto reported = std::make_shared<Reported>();
    panel->delegate = reported;
    SCBOverlayButton& button = *panel->overlayButtons().at(1);
    measure(state, [&] {
        record->overlayItem = nullptr;
        panel->overlayButtonTapped(button);
        if (!reported->item) state.SkipWithError("the tap made no item");
    });
}

void BM_OverlayDecodeAlone(benchmark::State& state) {
    auto path = core::Resources::pathForResource("Vintage_Grain_Textures_7", "jpg");
    if (!path) {
        state.SkipWithError("the overlay picture is missing");
        return;
    }
    measure(state, [&] { benchmark::DoNotOptimize(gfx::decodeImageFile(*path).value()); });
}

} // namespace

BENCHMARK(BM_OverlayStripScrollFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_OverlayStripScrollFrameWhole)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_OverlayFirstTap)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_OverlayDecodeAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

static const bool kPairs =
    panels_bench::addPair(
        {"overlay strip scroll frame, kept frame, median",
         "BM_OverlayStripScrollFrame/min_time:2.000/manual_time", "median_ms", "the same frame drawn whole",
         "BM_OverlayStripScrollFrameWhole/min_time:2.000/manual_time", "median_ms", "goal: 4 ms"}) &&
    panels_bench::addPair({"first tap on the largest overlay, median",
                           "BM_OverlayFirstTap/min_time:2.000/manual_time", "median_ms",
                           "gfx decoding that file alone", "BM_OverlayDecodeAlone/min_time:2.000/manual_time",
                           "median_ms", "goal: 30 ms and 1.2 x the decode"}) &&
    panels_bench::addNote(
        "Overlays: 375 x 115 points at scale 2, 100 thumbnails (240 px shown at 70 points), "
        "1.5 points per frame; the tap decodes a 1600 x 1600 JPEG of 1.2 MB on the main thread.");
