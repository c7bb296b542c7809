// The home screen on a phone (375 x 812 points at scale 2), opened on PROJECTS with 200 saved
// light projects (a record, a 400 x 300 thumbnail), in a temporary data folder:
// - BM_AppearanceUnchanged: the screen appears again after a full-screen screen closes (appearance
//   callbacks, the project list read again, the grids reloaded, the layout pass), nothing on disk
//   having changed; the budget is 5 ms. The list's reading alone (listing_ms) and the frame drawn
//   after the appearance (frame_ms) are reported beside;
// - BM_FirstAppearance: the screen made, shown as the window's root, laid out and its first frame
//   drawn, with every archive and thumbnail file replaced since the last listing (so the list is
//   read and the thumbnails of the first screen's 15 cells decoded afresh, on the workers, and
//   shown); the budget is 100 ms;
// - BM_ProjectsScrollFrame: the project grid moved by 1.5 points a frame, back and forth over its
//   first 2000 points, the main queue run, the layout pass run and the window's picture brought up
//   to date; the median frame against the budget of 4 ms (a quarter of a 60 Hz frame), the 90th
//   percentile beside. A warm-up pass over the range first decodes the thumbnails of its 63 projects
//   (about 21 MB, within the 32 MiB kept for the cells' thumbnails), so the timed frames take them
//   from that kept cache and decode nothing.

#include "app/SCBArchiveClasses.h"
#include "foundation/SCBConstants.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/Image.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/screens/Window.h"

#include "PairTable.h"
#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kProjects = 200;
constexpr double kStep = 1.5;

using bench::median;
using bench::percentile;

gfx::ImagePtr thumbnail(int seed) {
    auto image = gfx::Image::create(400, 300).value();
    auto context = gfx::Context::forImage(image);
    auto sky = gfx::Gradient::evenlySpaced(
        {gfx::Color(0.1 + 0.004 * seed, 0.3, 0.7), gfx::Color(0.9, 0.6, 0.3 + 0.003 * seed)});
    context->drawLinearGradient(sky, {0, 0}, {0, 300});
    context->setFillColor(gfx::Color(0.2, 0.15, 0.1));
    context->fillEllipse({double(seed % 200), 180, 300, 200});
    return image;
}

// 200 light projects, each with a thumbnail of its own; their ids.
const std::vector<std::string>& store() {
    static const std::vector<std::string> ids = [] {
        auto record = std::make_shared<SCBSharedObject>();
        for (int i = 0; i < kProjects; ++i) {
            auto project = SCBProjectsManager::createProject();
            if (!project) std::abort();
            project->sharedObject = record;
            project->thumbnailImage = thumbnail(i);
            project->dimensions = {1600, 1200};
            SCBProjectsManager::saveProject(project, {});
        }
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
        return SCBProjectsManager::getProjectIDs();
    }();
    return ids;
}

// Every archive and thumbnail file replaced since the last listing (their time moved on).
void touchProjects() {
    static int tick = 0;
    ++tick;
    const auto when = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(tick);
    for (const auto& id : store())
        for (const char* file : {"project.SCB", "thumbnailImage.png"})
            std::filesystem::last_write_time(SCBConstants::getApplicationProjectsDirectory() / id / file,
                                             when);
}

// Lets the workers and the main queue finish what the screen started (catalogue loads, and the
// thumbnails decoded on the workers and shown).
void drain() {
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
}

// The home screen in an offscreen phone on PROJECTS, its first frames drawn.
struct HomeScreen {
    core::ManualClockScope clock;
    host::OffscreenHost host{host::ScreenProfile::phone()};
    std::shared_ptr<SCBBackgroundSelectViewController> home;

    explicit HomeScreen(bool settle = true) {
        store();
        if (!settle) return;
        show();
        host.runFor(0.5);
        drain();
        host.window()->layoutIfNeeded();
        host.drawIfNeeded();
    }
    ~HomeScreen() { host.window()->setRootViewController(nullptr); }
    void show() {
        home = std::make_shared<SCBBackgroundSelectViewController>(1, 5, nullptr);
        host.setRootViewController(home);
        host.runFor(0.05); // what falls due at once (the manual clock does not wait)
        host.window()->layoutIfNeeded();
        drain();
    }
};

void BM_AppearanceUnchanged(benchmark::State& state) {
    HomeScreen screen;
    std::vector<double> frames, listings;
    for (auto _ : state) {
        auto cover = std::make_shared<ui::ViewController>();
        if (!screen.home->presentViewController(cover, false)) std::abort();
        screen.host.runFor(0.1);
        screen.host.drawIfNeeded();
        const auto start = std::chrono::steady_clock::now();
        screen.home->dismissViewControllerAnimated(false);
        screen.host.window()->layoutIfNeeded();
        drain();
        const auto appeared = std::chrono::steady_clock::now();
        screen.host.drawIfNeeded();
        const auto drawn = std::chrono::steady_clock::now();
        if (screen.home->projectsArray.size() != store().size()) std::abort();
        state.SetIterationTime(std::chrono::duration<double>(appeared - start).count());
        frames.push_back(std::chrono::duration<double, std::milli>(drawn - appeared).count());
        // The part of it that reads the list.
        const auto listing = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SCBProjectsManager::loadProjects());
        listings.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - listing).count());
    }
    state.counters["frame_ms"] = median(frames);
    state.counters["listing_ms"] = median(listings);
}

void BM_FirstAppearance(benchmark::State& state) {
    std::size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touchProjects();
        auto screen = std::make_unique<HomeScreen>(false);
        state.ResumeTiming();
        screen->show();
        screen->host.drawIfNeeded();
        state.PauseTiming();
        cells = screen->home->projectsCollectionView->visibleCells().size();
        if (cells == 0) std::abort();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(cells);
}

void BM_ProjectsScrollFrame(benchmark::State& state) {
    HomeScreen screen;
    auto& grid = *screen.home->projectsCollectionView;
    double direction = 1;
    // A turn of the window's loop: the main queue first (in the warm-up, the thumbnails that came
    // from the workers), then the grid moved, laid out and drawn.
    auto frame = [&] {
        core::RunLoop::main().runUntilIdle();
        double y = grid.contentOffset().y + direction * kStep;
        if (y > 2000 || y < 0) direction = -direction;
        grid.setContentOffset({0, std::clamp(y, 0.0, 2000.0)});
        screen.host.window()->layoutIfNeeded();
        screen.host.drawIfNeeded();
    };
    for (int i = 0; i < 2 * int(2000 / kStep) + 10; ++i) { // once over the range: thumbnails read
        frame();
        drain();
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = median(times);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["cells"] = double(grid.visibleCells().size());
}

} // namespace

BENCHMARK(BM_AppearanceUnchanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_FirstAppearance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ProjectsScrollFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);

int main(int argc, char** argv) {
    const auto data =
        std::filesystem::temp_directory_path() / ("scriblo-bench-" + std::to_string(::getpid()));
    setenv("SCRIBLO_HOME", data.c_str(), 1);
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_home");
    table.add("home screen appearance, nothing changed",
              reporter.ms("BM_AppearanceUnchanged/iterations:50/manual_time"), 1, "the appearance budget", 5,
              1);
    table.add("the list read again, within that appearance",
              reporter.counter("BM_AppearanceUnchanged/iterations:50/manual_time", "listing_ms"), 1,
              "the appearance budget", 5, 1);
    table.add("the frame drawn after that appearance",
              reporter.counter("BM_AppearanceUnchanged/iterations:50/manual_time", "frame_ms"), 1,
              "the appearance budget", 5, 1, "drawn by the window after the appearance, not part of it");
    table.add("first appearance: made, listed, laid out, first frame",
              reporter.ms("BM_FirstAppearance/iterations:10/real_time"),
              int(core::WorkerPool::shared().width()), "the first-appearance budget", 100, 1,
              "archives and thumbnails replaced before each run; thumbnails decoded on the workers");
    table.add("project grid scroll frame, median",
              reporter.counter("BM_ProjectsScrollFrame/iterations:600/manual_time", "median_ms"), 1,
              "the scroll frame budget", 4, 1);
    table.add("project grid scroll frame, 90th percentile",
              reporter.counter("BM_ProjectsScrollFrame/iterations:600/manual_time", "p90_ms"), 1,
              "the scroll frame budget", 4, 1);
    table.note("phone, 375 x 812 points at scale 2, PROJECTS with 200 light projects (400 x 300 thumbnails), "
               "data in a temporary folder; " +
               reporter.medianOf());
    table.print();
    std::filesystem::remove_all(data);
    return 0;
}
