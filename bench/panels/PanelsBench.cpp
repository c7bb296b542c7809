// The panels' hot paths, at scale 2.
//
// BM_StyleStripScroll: the STYLES panel (375 x 115 points, every style of the table as a tinted
// preview) scrolled by 3 points a frame, back and forth over the strip; each frame is kept by
// ui::ScreenRenderer (only what changed is redrawn). BM_StyleStripScrollFullRedraw draws the
// same frame whole with ui::Renderer (the reference). Goal: at most 4 ms median.
//
// BM_SquareMove: one finger move on the colour square (359 x 120 points): the marker moves, the
// colour is picked, the frame is brought up to date. BM_HueMove: one move on the hue bar, which
// also redraws the whole square for the new hue. BM_SquareGradientFill: the square filled by two
// gfx::Context gradient draws (white to the hue across, clear white to black down), the
// reference. Goal: at most 4 ms median.

#include "foundation/SCBCustomScrollView.h"
#include "panels/QRVColorPickerView.h"
#include "panels/SCBTextStylesListView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Gradient.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/scroll/ScrollView.h"

#include "PanelBench.h"
#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr double kScale = 2;
constexpr gfx::Size kStripScreen{375, 115};
constexpr gfx::Size kPickerScreen{359, 156};

using bench::median;

template <typename Frame> void measureFrames(benchmark::State& state, Frame&& frame) {
    std::vector<double> times;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = median(times);
}

struct StripScreen {
    ui::ViewPtr root = ui::View::create({{0, 0}, kStripScreen});
    std::shared_ptr<SCBTextStylesListView> panel = SCBTextStylesListView::create();
    double direction = 1;

    StripScreen() {
        root->setBackgroundColor(gfx::Color::white());
        panel->setFrame({{0, 0}, kStripScreen});
        root->addSubview(panel);
        panel->textStylesScrollView->setContentOffset({0, 0});
        root->updateConstraintsIfNeeded();
        root->layoutIfNeeded();
    }
    void scroll() {
        auto& strip = *panel->textStylesScrollView;
        const double end = strip.contentSize().width - kStripScreen.width;
        double x = strip.contentOffset().x + direction * 3;
        if (x > end || x < 0) direction = -direction;
        strip.setContentOffset({std::clamp(x, 0.0, end), 0});
        root->layoutIfNeeded();
    }
};

void BM_StyleStripScroll(benchmark::State& state) {
    StripScreen screen;
    ui::ScreenRenderer renderer(kStripScreen, kScale);
    for (int i = 0; i < 5; ++i) {
        screen.scroll();
        renderer.render(*screen.root->layer());
    }
    measureFrames(state, [&] {
        screen.scroll();
        renderer.render(*screen.root->layer());
    });
    state.counters["styles"] = double(screen.panel->textStyles.size());
}

void BM_StyleStripScrollFullRedraw(benchmark::State& state) {
    StripScreen screen;
    auto context = gfx::Context::create(kStripScreen, kScale).value();
    measureFrames(state, [&] {
        screen.scroll();
        context->clearRect({{0, 0}, kStripScreen});
        ui::Renderer::render(*screen.root->layer(), *context);
    });
}

struct PickerScreen {
    ui::ViewPtr root = ui::View::create({{0, 0}, kPickerScreen});
    std::shared_ptr<QRVColorPickerView> picker = QRVColorPickerView::create();
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    ui::ScreenRenderer renderer{kPickerScreen, kScale};
    double x = 10;
    double direction = 1;

    PickerScreen() {
        root->setBackgroundColor(gfx::Color::black());
        picker->setTranslatesAutoresizingMaskIntoConstraints(true);
        picker->setFrame({0, 0, 359, 150});
        root->addSubview(picker);
        picker->setInputColor({0.9, 0.3, 0.1});
        root->layoutIfNeeded();
        renderer.render(*root->layer());
    }
    // One move of a finger that is down on the square (y in the square) or on the bar.
    void move(double y) {
        x += direction * 1.7;
        if (x > 350 || x < 5) direction = -direction;
        router->touchMove(1, {x, y});
        root->layoutIfNeeded();
        renderer.render(*root->layer());
    }
};

void BM_SquareMove(benchmark::State& state) {
    PickerScreen screen;
    screen.router->touchDown(1, {10, 60});
    measureFrames(state, [&] { screen.move(60); });
}

void BM_HueMove(benchmark::State& state) {
    PickerScreen screen;
    screen.router->touchDown(1, {10, 139});
    measureFrames(state, [&] { screen.move(139); });
}

void BM_SquareGradientFill(benchmark::State& state) {
    auto context = gfx::Context::create({359, 120}, kScale).value();
    const gfx::Color hue{1, 0.3, 0};
    gfx::Gradient across({{0.05, gfx::Color::white()}, {0.9, hue}});
    gfx::Gradient down({{0.1, gfx::Color::white(1, 0)}, {0.9, gfx::Color::black()}});
    measureFrames(state, [&] {
        context->drawLinearGradient(across, {0, 0}, {359, 0});
        context->drawLinearGradient(down, {0, 0}, {0, 120});
        benchmark::DoNotOptimize(context->target()->data());
    });
}

const char* const kStrip = "BM_StyleStripScroll/min_time:2.000/manual_time";
const char* const kStripWhole = "BM_StyleStripScrollFullRedraw/min_time:2.000/manual_time";
const char* const kSquare = "BM_SquareMove/min_time:2.000/manual_time";
const char* const kHue = "BM_HueMove/min_time:2.000/manual_time";
const char* const kFill = "BM_SquareGradientFill/min_time:2.000/manual_time";

const bool registered =
    panels_bench::addPair({"style strip scroll frame, kept, median", kStrip, "median_ms",
                           "the same frame drawn whole", kStripWhole, "median_ms"}) &&
    panels_bench::addPair({"colour square move (pick, frame), median", kSquare, "median_ms",
                           "square filled by two gradient draws", kFill, "median_ms"}) &&
    panels_bench::addPair({"hue bar move (square redrawn, frame), median", kHue, "median_ms",
                           "square filled by two gradient draws", kFill, "median_ms"}) &&
    panels_bench::addNote("scale 2; strip 375 x 115 points, square 359 x 120; goal 4 ms median");

} // namespace

BENCHMARK(BM_StyleStripScroll)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_StyleStripScrollFullRedraw)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_SquareMove)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_HueMove)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_SquareGradientFill)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
