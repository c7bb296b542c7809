// What designs that cost much to open cost the projects list and Edit (the designs of
// tools/fixtures/CostlyDesigns.h, written into a temporary data folder, the editor's open check
// installed as the application installs it at start-up):
//
// list: a first listing (every archive replaced since the last) of 40 copies of an archive whose
// text holds 200,000 references to one line, beside a real project, which must be listed; and of
// 100 projects of every kind (20 each of two tall texts without masks, twenty tall texts, a 1 MiB
// string shared by 1,000 records, 200,000 line references, and 100 texts 300 points wide with the
// masks an earlier build saved), with the thumbnails of a phone's first screen (18 cells) decoded
// (the grid itself is not drawn here). Goals: the first cells within 2 s; the whole program under
// 400 MB with the 40 + 1 listed, and at most 300 MB above an empty list with the 100.
//
// edit: Edit's read of a design, the home screen's own (the records surveyed with the pictures
// left out and checked, then read whole and checked), and the editor
// built on it in an offscreen phone with its texts faded in: the earlier build's 100 masked texts
// 300 points wide, which opens; two tall texts, which are refused before anything large is made.
// Goal: at most 512 MB resident for any archive.
//
// Each figure's peak resident size above its start (the kernel's high-water mark, reset before each
// run) is printed under the table.

#include "CostlyDesigns.h"
#include "PairTable.h"

#include "app/SCBArchiveClasses.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBProjectLimits.h"
#include "foundation/SCBConstants.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/screens/Window.h"
#include "textstyles/SCBSlabText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The peak resident size since the last reset (the kernel's high-water mark), in bytes.
double peakResident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
}

// How far the peak resident size rises over a step: the free memory the heap keeps (what earlier
// steps freed, which the step would reuse unseen) goes back to the system, and the high-water mark
// is brought down to what is resident then.
struct PeakRise {
    double start;
    PeakRise() {
        core::releaseFreeMemory();
        std::ofstream("/proc/self/clear_refs") << "5";
        start = peakResident();
    }
    double megabytes() const { return std::max(0.0, peakResident() - start) / (1 << 20); }
};

std::map<std::string, double> g_peakMB; // the largest rise of each benchmark's runs
double g_estimateMB = 0;                // what the check told the design that opens costs

void notePeak(const std::string& name, const PeakRise& rise) {
    g_peakMB[name] = std::max(g_peakMB[name], rise.megabytes());
}

fs::path projectsFolder() {
    return SCBConstants::getApplicationProjectsDirectory();
}

void emptyStore() {
    for (const auto& id : SCBProjectsManager::getProjectIDs())
        SCBProjectsManager::deleteProjectWithID(id);
}

// The case's design, laid out as the fixture tool lays it out (the same seed): the layouts of a
// text vary, and with them its height and what its masks cost.
std::string write(const std::string& caseName) {
    core::RandomSource::install(std::make_shared<core::SeededRandom>(1));
    const auto written = costly::writeDesign(caseName);
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().description.c_str());
        std::abort();
    }
    return *written;
}

// The case's design written once, then copied file by file into fresh project folders: `count`
// projects in all.
std::vector<std::string> writeCopies(const std::string& caseName, int count) {
    const std::string written = write(caseName);
    std::vector<std::string> ids{written};
    while (int(ids.size()) < count) {
        auto copy = SCBProjectsManager::createProject();
        if (!copy) std::abort();
        for (const auto& file : fs::directory_iterator(projectsFolder() / written))
            fs::copy_file(file.path(), projectsFolder() / copy->projectID / file.path().filename());
        ids.push_back(copy->projectID);
    }
    return ids;
}

// Every archive and thumbnail replaced since the last listing (its time moved on), so that the
// listing reads each again.
void touch(const std::vector<std::string>& ids) {
    static int tick = 0;
    ++tick;
    const auto when = fs::file_time_type::clock::now() + std::chrono::seconds(tick);
    for (const auto& id : ids)
        for (const char* file : {"project.SCB", "thumbnailImage.png"})
            if (fs::exists(projectsFolder() / id / file))
                fs::last_write_time(projectsFolder() / id / file, when);
}

// The listing and the first screen's thumbnails, as the home grid shows them.
std::size_t listWithFirstCells() {
    const auto projects = SCBProjectsManager::loadProjects();
    for (std::size_t i = 0; i < 18 && i < projects.size(); ++i)
        benchmark::DoNotOptimize(SCBProjectsManager::getThumbnailImageWithProjectID(projects[i]->projectID));
    return projects.size();
}

void BM_ListLineReferencesBesideARealProject(benchmark::State& state) {
    emptyStore();
    auto ids = writeCopies("line-refs", 40);
    const std::string real = write("earlier-300");
    ids.push_back(real);
    bool realAlone = true;
    for (auto _ : state) {
        state.PauseTiming();
        touch(ids);
        PeakRise rise;
        state.ResumeTiming();
        const auto projects = SCBProjectsManager::loadProjects();
        state.PauseTiming();
        notePeak("line-refs", rise);
        realAlone = realAlone && projects.size() == 1 && projects.front()->projectID == real;
        state.ResumeTiming();
    }
    if (!realAlone) state.SkipWithError("the real project is not listed alone");
}

void BM_ListHundredOfEveryKind(benchmark::State& state) {
    emptyStore();
    std::vector<std::string> ids;
    for (const char* kind : {"tall", "tall-many", "shared-string", "line-refs", "earlier-300-masked"}) {
        const auto written = writeCopies(kind, 20);
        ids.insert(ids.end(), written.begin(), written.end());
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touch(ids);
        PeakRise rise;
        state.ResumeTiming();
        listed = listWithFirstCells();
        state.PauseTiming();
        notePeak("every kind", rise);
        state.ResumeTiming();
    }
    state.counters["listed"] = double(listed);
}

void edit(benchmark::State& state, const char* kind, bool opens) {
    emptyStore();
    const std::string written = write(kind);
    for (auto _ : state) {
        state.PauseTiming();
        PeakRise rise;
        state.ResumeTiming();
        // Edit's read, as the home screen runs it on its background queue.
        const auto project = SCBBackgroundSelectViewController::readProjectForEditor(written);
        if (!project.error != opens) {
            state.SkipWithError(opens ? "refused" : "not refused");
            break;
        }
        if (opens) {
            core::ManualClockScope clock;
            host::OffscreenHost host{host::ScreenProfile::phone()};
            auto editor = SCBProjectEditViewController::createWithProject(project.project, {});
            host.setRootViewController(editor);
            // Every text built (a few each turn), then three seconds: the texts faded in.
            const std::size_t texts = project.project->slabTextItems.size();
            const auto built = [&] { return editor->imageEditorView->elementsView()->subviews().size(); };
            for (int step = 0; step < 600 && built() < texts; ++step)
                host.runFor(0.1);
            for (int step = 0; step < 30; ++step) {
                host.runFor(0.1);
                host.window()->layoutIfNeeded();
            }
            host.drawIfNeeded();
            state.counters["texts built"] = double(built());
            state.PauseTiming();
            notePeak(kind, rise);
            std::uint64_t estimate = 0; // what the check told the design costs
            for (const auto& item : project.project->slabTextItems)
                if (auto slab = std::dynamic_pointer_cast<SCBSlabText>(item->slabText))
                    estimate += SCBProjectLimits::cost(*slab, item->designData.get());
            g_estimateMB = double(estimate) / (1 << 20);
            host.window()->setRootViewController(nullptr);
            core::RunLoop::main().cancelAllTimers();
            state.ResumeTiming();
        } else {
            notePeak(kind, rise);
        }
    }
}

void BM_EditEarlierMaskedDesign(benchmark::State& state) {
    edit(state, "earlier-300-masked", true);
}

void BM_EditTallTexts(benchmark::State& state) {
    edit(state, "tall", false);
}

} // namespace

BENCHMARK(BM_ListLineReferencesBesideARealProject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ListHundredOfEveryKind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EditEarlierMaskedDesign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_EditTallTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    const auto home = fs::temp_directory_path() / ("scriblo-bench-costly-" + std::to_string(::getpid()));
    setenv("SCRIBLO_HOME", home.c_str(), 1);
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    SCBProjectsManager::setOpenCheck(&SCBProjectLimits::check);
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_costly");
    table.add("first listing: 40 archives of 200,000 line references + a real project",
              reporter.ms("BM_ListLineReferencesBesideARealProject/iterations:3/real_time"), 1,
              "the first-cells goal", 2000, 1);
    table.add("first listing of 100 costly projects + 18 thumbnails",
              reporter.ms("BM_ListHundredOfEveryKind/iterations:3/real_time"), 1, "the first-cells goal",
              2000, 1);
    char line[300];
    std::snprintf(line, sizeof line,
                  "Edit: 100 masked texts 300 points wide read and opened in %.0f ms, two tall texts refused "
                  "in %.1f ms",
                  reporter.ms("BM_EditEarlierMaskedDesign/iterations:2/real_time"),
                  reporter.ms("BM_EditTallTexts/iterations:3/real_time"));
    table.note(line);
    std::snprintf(line, sizeof line,
                  "peak resident above the start: listing the 40 + 1 %.0f MB (goal: the program under 400), "
                  "the 100 %.0f MB (goal 300); Edit of the masked design %.0f MB (told %.0f MB), of the tall "
                  "texts %.0f MB (goal: the program under 512)",
                  g_peakMB["line-refs"], g_peakMB["every kind"], g_peakMB["earlier-300-masked"], g_estimateMB,
                  g_peakMB["tall"]);
    table.note(line);
    table.note("design budget " + std::to_string(SCBProjectLimits::kDesignBudget >> 20) +
               " MiB; data in a temporary folder");
    table.print();
    fs::remove_all(home);
    return 0;
}
