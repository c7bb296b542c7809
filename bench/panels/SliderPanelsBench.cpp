// Two frames of the slider panels under a finger, at 375 x 115 points and scale 2:
//
//   - a pan frame of the gradient bar: the touch move that drags the split, the halves resized,
//     the reference points worked out and reported, and the frame brought up to date;
//   - a slider frame of the adjustments panel: the touch move on the shared slider, the value
//     stored and reported, and the frame brought up to date.
//
// Each frame is kept by ui::ScreenRenderer (only what changed is drawn again) and paired with the
// same frame drawn whole by ui::Renderer. The median frame time is the counter "median_ms"; the
// goal is at most 1 ms for the kept frames.

#include "PanelBench.h"

#include "Percentile.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBGradientSettingsView.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/Slider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr gfx::Size kPanel{375, 115};
constexpr double kScale = 2;

class CountingDelegate : public SCBGradientSettingsViewDelegate, public SCBAdjustmentsViewDelegate {
public:
    long reports = 0;
    void gradientSettingsViewStartReferencePoint(SCBGradientSettingsView&, gfx::Point, gfx::Point) override {
        ++reports;
    }
    void gradientSettingsViewPickedColorType(SCBGradientSettingsView&, int) override {}
    void gradientSettingsViewChangedGradientOpacity(SCBGradientSettingsView&, double) override {}
    void adjustmentsViewChangedValue(SCBAdjustmentsView&, double, int32_t) override { ++reports; }
};

// A panel as the editor shows it, with a finger that moves back and forth along a line.
struct Scene {
    ui::ViewPtr root = ui::View::create({{0, 0}, kPanel});
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::shared_ptr<ui::TouchRouter> router;
    gfx::Point start;
    double span = 0;
    int step = 0;

    explicit Scene(const ui::ViewPtr& panel) {
        core::RunLoop::main().bindToCurrentThread();
        core::SystemInfo::shared().setScreenScale(kScale);
        root->setBackgroundColor(gfx::Color(0.03, 0.03, 0.02));
        panel->setFrame({{0, 0}, kPanel});
        root->addSubview(panel);
        layout();
        router = ui::TouchRouter::create(root);
    }
    void layout() {
        root->updateConstraintsIfNeeded();
        root->layoutIfNeeded();
    }
    // Down at `from`, then moves of 1.5 points over `width` points and back.
    void grab(gfx::Point from, double width) {
        start = from;
        span = width;
        router->touchDown(1, start);
    }
    void move() {
        const int steps = int(span / 1.5);
        const int phase = ++step % (2 * steps);
        const double dx = 1.5 * (phase < steps ? phase : 2 * steps - phase);
        router->touchMove(1, {start.x + dx, start.y});
        layout();
    }
    void release() { router->touchUp(1, start); }
};

using bench::median;

// Event, report and redraw per iteration; the draw is kept or whole.
void measure(benchmark::State& state, Scene& scene, bool kept) {
    ui::ScreenRenderer screen(kPanel, kScale);
    auto whole = gfx::Context::create(kPanel, kScale).value();
    auto draw = [&] {
        if (kept) {
            screen.render(*scene.root->layer());
        } else {
            whole->clearRect({{0, 0}, kPanel});
            ui::Renderer::render(*scene.root->layer(), *whole);
        }
        benchmark::ClobberMemory();
    };
    for (int i = 0; i < 5; ++i) { // the first frames draw everything
        scene.move();
        draw();
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        scene.move();
        draw();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    scene.release();
    state.counters["median_ms"] = median(times);
    state.counters["reports"] = double(scene.delegate->reports);
}

void gradientPan(benchmark::State& state, bool kept) {
    auto panel = std::make_shared<SCBGradientSettingsView>();
    Scene scene(panel);
    panel->delegate = scene.delegate;
    auto& bar = *panel->gradientColorPickerView;
    // From the handle on the split, 15 points left (the drag begins) and 90 points right of it.
    const gfx::Point handle = bar.convertPointTo({bar.bounds().width() / 2 - 15, 20}, scene.root.get());
    scene.grab(handle, 105);
    measure(state, scene, kept);
}

void adjustmentsSlide(benchmark::State& state, bool kept) {
    auto panel = std::make_shared<SCBAdjustmentsView>();
    Scene scene(panel);
    panel->delegate = scene.delegate;
    auto& slider = *panel->intensitySlider;
    // On the thumb (the middle of the track), then 120 points to the right and back.
    const gfx::Point thumb =
        slider.convertPointTo({slider.bounds().width() / 2, slider.bounds().height() / 2}, scene.root.get());
    scene.grab(thumb, 120);
    measure(state, scene, kept);
}

void BM_GradientPanFrame(benchmark::State& state) {
    gradientPan(state, true);
}
void BM_GradientPanFrameWhole(benchmark::State& state) {
    gradientPan(state, false);
}
void BM_AdjustmentsSliderFrame(benchmark::State& state) {
    adjustmentsSlide(state, true);
}
void BM_AdjustmentsSliderFrameWhole(benchmark::State& state) {
    adjustmentsSlide(state, false);
}

const bool kRegistered =
    panels_bench::addPair(
        {"gradient bar pan frame, kept frame, median", "BM_GradientPanFrame/min_time:1.000/manual_time",
         "median_ms", "the same frame drawn whole", "BM_GradientPanFrameWhole/min_time:1.000/manual_time",
         "median_ms", "goal: at most 1 ms"}) &&
    panels_bench::addPair(
        {"adjustments slider frame, kept frame, median",
         "BM_AdjustmentsSliderFrame/min_time:1.000/manual_time", "median_ms", "the same frame drawn whole",
         "BM_AdjustmentsSliderFrameWhole/min_time:1.000/manual_time", "median_ms", "goal: at most 1 ms"}) &&
    panels_bench::addNote(
        "slider panels: 375 x 115 points at scale 2; one frame = touch move, report, layout, "
        "redraw");

} // namespace

BENCHMARK(BM_GradientPanFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
BENCHMARK(BM_GradientPanFrameWhole)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
BENCHMARK(BM_AdjustmentsSliderFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
BENCHMARK(BM_AdjustmentsSliderFrameWhole)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
