// The design editor on a phone (375 x 812 points at scale 2) with a saved design open: a 1600 x 1600
// photo with a 1600 x 1600 overlay, and three text elements whose two erase masks are 1200 x 600
// pixels each. The offscreen host draws what changed after each step, as the desktop window does.
//
// autosave: the editor's part of an autosave, what the main thread spends before the store's
// writer takes over: the save queue, the copy of the design into its project (the canvas's values
// and every element's design data) and the store's snapshot of the project. Goal: 2 ms at most
// (median), so an autosave never stalls a frame. Beside it, the store's part alone (saveProject of
// the same project). The writing is waited for outside the timed part.
//
// drag: one frame of an adjustment slider drag: the finger moves a point along the BRIGHTNESS
// slider, the panel reports, the editor sets the photo's brightness, the chain renders and the
// window is drawn. While the finger is down the editor asks the canvas for a live preview at the
// resolution the photo is shown at (the photo at fill zoom is shown at 750 x 750 pixels), and ends
// it when the finger lifts. The reference is the frame budget at 60 Hz (16.7 ms). Beside it: the same
// values sent to the editor without a finger on the slider (the canvas renders its preview at the
// shown resolution by itself once the zoom has settled, so the two are close), and the lift.

#include "PairTable.h"

#include "Percentile.h"
#include "app/SCBArchiveClasses.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBSubMenuBarView.h"
#include "model/SCBProjectsManager.h"
#include "panels/SCBAdjustmentsView.h"
#include "platform/core/Clock.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Parallel.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Window.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 1600;
constexpr int kFrames = 200;

// Pictures with some texture, so their PNGs and filters cost what real ones do.
gfx::ImagePtr picture(int width, int height, std::uint32_t seed) {
    auto image = gfx::Image::create(width, height).value();
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = image->row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t shade = (x * 255 / width + (random() & 15)) & 0xFF;
            row[x] = 0xFF000000u | shade << 16 | ((y * 255 / height) & 0xFF) << 8 | (seed * 40 & 0xFF);
        }
    }
    image->markDirty();
    return image;
}

SCBProjectPtr makeProject() {
    auto& styles = SCBTextStylesManager::sharedManager();
    auto project = SCBProjectsManager::createProject();
    project->sharedObject = std::make_shared<SCBSharedObject>();
    project->backgroundImage = picture(kSide, kSide, 1);
    project->dimensions = {kSide, kSide};
    project->backgroundZoomScale = 0; // fill
    project->overlay = std::make_shared<SCBOverlayItem>(picture(kSide, kSide, 3), SCBBlendModeOverlay);
    project->overlay->overlayID = "bench";
    project->overlayIntensity = 0.5;
    project->filterIntensity = 1;
    const char* texts[] = {"Hello summer friends", "The quiet morning light", "See you at the sea"};
    const std::vector<gfx::Color> colors{{1, 0.5, 0.25, 1}, {0, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        auto style = styles.allPresets()[std::size_t(i * 7) % styles.allPresets().size()];
        auto slab = std::make_shared<SCBSlabText>(style, texts[i], 262, colors, false);
        auto design = std::make_shared<SCBSlabTextElementViewDesignData>();
        design->text = texts[i];
        design->colors = colors;
        design->opacity = design->scale = 1;
        design->position = {90.0 + 100 * i, 120.0 + 120 * i};
        design->eraserSize = 25;
        design->eraserIntensity = 1;
        design->threeDPerspectiveValue = 0.5;
        design->eraseMaskImage = picture(1200, 600, 10 + i);
        design->highResolutionEraseMaskImage = picture(1200, 600, 20 + i);
        project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(slab, design));
    }
    return project;
}

using bench::median;

template <typename F> double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The editor with the design open in an offscreen phone, its first drawings faded in and drawn.
struct EditorScreen {
    core::ManualClockScope clock;
    host::OffscreenHost host{host::ScreenProfile::phone()};
    SCBProjectEditViewControllerPtr editor =
        SCBProjectEditViewController::createWithProject(makeProject(), {});

    EditorScreen() {
        host.setRootViewController(editor);
        settle(2);
        host.drawIfNeeded();
    }
    ~EditorScreen() {
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
        host.window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
    }
    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            host.runFor(0.1);
            host.window()->layoutIfNeeded();
        }
    }
    // Lets the writer finish and its completions run on the main queue.
    void finishWrites() {
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
    }
    // BACKGROUND, then its ADJUSTMENTS tab.
    void showAdjustments() {
        editor->mainMenuButtonViewCalledGestureRecognizer(*editor->backgroundMainMenuButtonView);
        settle(1);
        for (const auto& tab : editor->backgroundSubMenuBarView->tabButtons())
            if (tab->tag() == 3) editor->backgroundSubMenuBarView->tappedItemButton(*tab);
        settle(1);
        host.drawIfNeeded();
    }
    // The slider's thumb centre in the window.
    gfx::Point thumbCenter() {
        auto& slider = *editor->adjustmentsView->intensitySlider;
        const gfx::Rect track = slider.trackRectForBounds(slider.bounds());
        const gfx::Rect thumb = slider.thumbRectForBounds(slider.bounds(), track, slider.value());
        return slider.convertPointTo({thumb.midX(), thumb.midY()}, nullptr);
    }
    // One frame: what the step changed, the main queue's work (the render), the window drawn.
    double frame(const std::function<void()>& step) {
        return timeMs([&] {
            step();
            core::RunLoop::main().runUntilIdle();
            host.drawIfNeeded();
        });
    }
};

void BM_AutosaveEditorsPart(benchmark::State& state) {
    EditorScreen screen;
    auto& editor = *screen.editor;
    editor.beganEditing = true;
    editor.triggerAutoSaveCurrentDesignAsProject(); // the first save makes the folder
    screen.finishWrites();
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = timeMs([&] { editor.triggerAutoSaveCurrentDesignAsProject(); });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        screen.finishWrites();
    }
    if (!editor.startingProject) state.SkipWithError("the design was not saved");
    state.counters["median_ms"] = median(times);
}

void BM_StoresPartAlone(benchmark::State& state) {
    EditorScreen screen;
    auto& editor = *screen.editor;
    editor.beganEditing = true;
    editor.triggerAutoSaveCurrentDesignAsProject();
    screen.finishWrites();
    const auto project = editor.startingProject;
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = timeMs([&] { SCBProjectsManager::saveProject(project, nullptr); });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        screen.finishWrites();
    }
    state.counters["median_ms"] = median(times);
}

// A point a frame, back and forth over 60 points around where the thumb started.
struct Sweep {
    double offset = 0, direction = 1;
    double next() {
        if (offset >= 30 || offset <= -30) direction = -direction;
        offset += direction;
        return offset;
    }
};

void BM_AdjustmentDragFrame(benchmark::State& state) {
    EditorScreen screen;
    screen.showAdjustments();
    const gfx::Point start = screen.thumbCenter();
    screen.host.input().mouseDown(start);
    screen.frame([] {});
    Sweep sweep;
    std::vector<double> times;
    for (auto _ : state) {
        const double x = start.x + sweep.next();
        const double ms = screen.frame([&] { screen.host.input().mouseMove({x, start.y}); });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    screen.host.input().mouseUp({start.x + sweep.offset, start.y});
    state.counters["median_ms"] = median(times);
}

void BM_AdjustmentValuesWithoutAFinger(benchmark::State& state) {
    EditorScreen screen;
    screen.showAdjustments();
    auto& editor = *screen.editor;
    Sweep sweep;
    std::vector<double> times;
    for (auto _ : state) {
        const double value = sweep.next() / 300;
        const double ms =
            screen.frame([&] { editor.adjustmentsViewChangedValue(*editor.adjustmentsView, value, 0); });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
}

void BM_AdjustmentDragLift(benchmark::State& state) {
    EditorScreen screen;
    screen.showAdjustments();
    std::vector<double> times;
    double shift = 10;
    for (auto _ : state) {
        state.PauseTiming();
        const gfx::Point start = screen.thumbCenter();
        shift = -shift;
        screen.host.input().mouseDown(start);
        for (int step = 1; step <= 3; ++step)
            screen.frame([&] { screen.host.input().mouseMove({start.x + shift * step / 3, start.y}); });
        state.ResumeTiming();
        const double ms = screen.frame([&] { screen.host.input().mouseUp({start.x + shift, start.y}); });
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
}

} // namespace

BENCHMARK(BM_AutosaveEditorsPart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_StoresPartAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_AdjustmentDragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_AdjustmentValuesWithoutAFinger)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);
BENCHMARK(BM_AdjustmentDragLift)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    const auto home =
        std::filesystem::temp_directory_path() / ("scriblo-bench-editor-" + std::to_string(::getpid()));
    setenv("SCRIBLO_HOME", home.c_str(), 1);
    // As the application does: frame-sized buffers are reused rather than mapped afresh.
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);

    auto median = [&](const char* name, int iterations) {
        return reporter.counter(
            std::string(name) + "/iterations:" + std::to_string(iterations) + "/manual_time", "median_ms");
    };
    const int threads = gfx::parallelism();
    bench::PairTable table("bench_editor");
    table.add("autosave: the editor's part, median", median("BM_AutosaveEditorsPart", 40), 1, "goal", 2, 1,
              "goal: 2 ms at most");
    table.add("autosave: the editor's part, median", median("BM_AutosaveEditorsPart", 40), 1,
              "the store's part alone", median("BM_StoresPartAlone", 40), 1);
    table.add("adjustment drag frame, median", median("BM_AdjustmentDragFrame", kFrames), threads,
              "a frame at 60 Hz", 1000.0 / 60, threads, "goal: within the frame");
    table.add("adjustment drag frame, median", median("BM_AdjustmentDragFrame", kFrames), threads,
              "the same values without a finger", median("BM_AdjustmentValuesWithoutAFinger", kFrames),
              threads);
    table.add("the drag's lift, median", median("BM_AdjustmentDragLift", 20), threads, "a frame at 60 Hz",
              1000.0 / 60, threads);
    table.note("375 x 812 points at scale 2; a 1600 x 1600 photo with a 1600 x 1600 overlay and three text "
               "elements with two 1200 x 600 erase masks each; 200 drag frames of a point each");
    table.print();
    std::filesystem::remove_all(home);
    return 0;
}
