// Saving a project: what the caller (the main thread) waits for, against encoding the whole
// archive there; and listing projects: a first listing of heavy projects against reading their
// archives' bytes, a listing with nothing changed, a first listing of 200 light ones with a
// phone's first screen of thumbnails. The project: a 1600 x 1200 background, a 400 x 300 thumbnail, an
// overlay of 1600 x 1200, and three text items with real slab texts and two erase masks each (1200 x 600
// pixels, four per point of a 300 x 150 point element). The files go to a temporary data folder;
// the writing itself is waited for outside the timed part.

#include "app/SCBArchiveClasses.h"
#include "foundation/SCBConstants.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// Pictures with some texture, so their PNGs cost what real ones do.
gfx::ImagePtr picture(int width, int height, std::uint32_t seed) {
    auto image = gfx::Image::create(width, height).value();
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t shade = (x * 255 / width + (random() & 15)) & 0xFF;
            image->setPixel(x, y,
                            0xFF000000u | shade << 16 | ((y * 255 / height) & 0xFF) << 8 | (seed & 0xFF));
        }
    image->markDirty();
    return image;
}

SCBProjectPtr makeProject() {
    static SCBTextStylesManager manager(12);
    auto project = SCBProjectsManager::createProject();
    project->sharedObject = std::make_shared<SCBSharedObject>();
    project->backgroundImage = picture(1600, 1200, 1);
    project->thumbnailImage = picture(400, 300, 2);
    project->dimensions = {1600, 1200};
    project->overlay = std::make_shared<SCBOverlayItem>(picture(1600, 1200, 3), SCBBlendModeOverlay);
    project->overlayIntensity = 0.5;
    const char* texts[] = {"Hello summer friends", "The quiet morning light", "See you at the sea"};
    for (int i = 0; i < 3; ++i) {
        auto style = manager.allPresets()[std::size_t(i * 7) % manager.allPresets().size()];
        auto slab = std::make_shared<SCBSlabText>(
            style, texts[i], 300, std::vector<gfx::Color>{{1, 0.5, 0.25, 1}, {0, 0, 0, 1}}, false);
        auto design = std::make_shared<SCBSlabTextElementViewDesignData>();
        design->text = texts[i];
        design->colors = {{1, 0.5, 0.25, 1}, {0, 0, 0, 1}};
        design->opacity = design->scale = 1;
        design->eraseMaskImage = picture(1200, 600, 10 + i);
        design->highResolutionEraseMaskImage = picture(1200, 600, 20 + i);
        project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(slab, design));
    }
    return project;
}

void BM_SaveProject_CallersPart(benchmark::State& state) {
    auto project = makeProject();
    for (auto _ : state) {
        SCBProjectsManager::saveProject(project, [](bool success, std::optional<core::Error>) {
            if (!success) std::abort();
        });
        state.PauseTiming();
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
}
// The untimed writing takes far longer than the timed part: a fixed count of saves.
BENCHMARK(BM_SaveProject_CallersPart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The writer queue's part of an autosave: the archive finished, the pictures encoded and the folder
// written and swapped. Argument 0: the background picture is the one saved last time (its PNG is
// reused); 1: its pixels changed since (encoded again, as every save did before).
void BM_SaveProject_WritersPart(benchmark::State& state) {
    auto project = makeProject();
    const bool backgroundChanges = state.range(0) != 0;
    for (auto _ : state) {
        if (backgroundChanges) project->backgroundImage->markDirty();
        SCBProjectsManager::saveProject(project, [](bool success, std::optional<core::Error>) {
            if (!success) std::abort();
        });
        SCBProjectsManager::waitUntilAllWritesFinish();
        state.PauseTiming();
        core::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveProject_WritersPart)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// Reference: archiving the whole project, erase masks and overlay encoded as PNG, on the calling
// thread, as saving did before.
void BM_ArchiveWholeProjectOnTheCallingThread(benchmark::State& state) {
    auto project = makeProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::KeyedArchiver::archivedData(project).value().size());
}
BENCHMARK(BM_ArchiveWholeProjectOnTheCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Listing: a store of `count` projects saved once, heavy (as above) or light (pictures only).
std::vector<std::string> fillStore(int count, bool heavy) {
    for (const auto& old : SCBProjectsManager::getProjectIDs())
        SCBProjectsManager::deleteProjectWithID(old);
    auto light = std::make_shared<SCBSharedObject>();
    auto thumbnail = picture(400, 300, 2);
    for (int i = 0; i < count; ++i) {
        SCBProjectPtr project = heavy ? makeProject() : SCBProjectsManager::createProject();
        if (!heavy) {
            project->sharedObject = light;
            project->thumbnailImage = thumbnail;
            project->dimensions = {1600, 1200};
        }
        SCBProjectsManager::saveProject(project, {});
    }
    SCBProjectsManager::waitUntilAllWritesFinish();
    core::RunLoop::main().runUntilIdle();
    return SCBProjectsManager::getProjectIDs();
}

std::filesystem::path archiveOf(const std::string& id) {
    return SCBConstants::getApplicationProjectsDirectory() / id / "project.SCB";
}

// Every archive replaced since the last listing (its time moved on), so each is read again.
void touchArchives(const std::vector<std::string>& ids) {
    static int tick = 0;
    ++tick;
    for (const auto& id : ids)
        std::filesystem::last_write_time(archiveOf(id), std::filesystem::file_time_type::clock::now() +
                                                            std::chrono::seconds(tick));
}

// A first listing of 20 heavy projects (an overlay and six erase masks inside each archive).
void BM_ListHeavyProjects(benchmark::State& state) {
    const auto ids = fillStore(20, true);
    for (auto _ : state) {
        state.PauseTiming();
        touchArchives(ids);
        state.ResumeTiming();
        if (SCBProjectsManager::loadProjects().size() != ids.size()) std::abort();
    }
}
BENCHMARK(BM_ListHeavyProjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: reading the bytes of the same 20 archives.
void BM_ReadHeavyArchiveBytes(benchmark::State& state) {
    const auto ids = fillStore(20, true);
    for (auto _ : state)
        for (const auto& id : ids) {
            std::ifstream file(archiveOf(id), std::ios::binary);
            std::vector<char> bytes(std::filesystem::file_size(archiveOf(id)));
            file.read(bytes.data(), std::streamsize(bytes.size()));
            benchmark::DoNotOptimize(bytes.data());
        }
}
BENCHMARK(BM_ReadHeavyArchiveBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The home screen's appearance with nothing changed: 200 light projects listed again.
void BM_ListUnchangedProjects(benchmark::State& state) {
    const auto ids = fillStore(200, false);
    SCBProjectsManager::loadProjects();
    for (auto _ : state)
        if (SCBProjectsManager::loadProjects().size() != ids.size()) std::abort();
}
BENCHMARK(BM_ListUnchangedProjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// A first appearance on a phone: 200 light projects listed and the thumbnails of the 18 cells
// the first screen shows (400 x 300 PNG each) decoded.
void BM_FirstListingWithPhoneThumbnails(benchmark::State& state) {
    const auto ids = fillStore(200, false);
    for (auto _ : state) {
        state.PauseTiming();
        touchArchives(ids);
        for (const auto& id : ids) // new thumbnail files too
            std::filesystem::last_write_time(
                SCBConstants::getApplicationProjectsDirectory() / id / "thumbnailImage.png",
                std::filesystem::file_time_type::clock::now() + std::chrono::hours(1) +
                    std::chrono::seconds(state.iterations()));
        state.ResumeTiming();
        const auto projects = SCBProjectsManager::loadProjects();
        for (std::size_t i = 0; i < 18 && i < projects.size(); ++i)
            benchmark::DoNotOptimize(
                SCBProjectsManager::getThumbnailImageWithProjectID(projects[i]->projectID));
    }
}
BENCHMARK(BM_FirstListingWithPhoneThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const auto home =
        std::filesystem::temp_directory_path() / ("scriblo-bench-" + std::to_string(::getpid()));
    setenv("SCRIBLO_HOME", home.c_str(), 1);
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_model");
    table.add("save: the caller's part", reporter.ms("BM_SaveProject_CallersPart/iterations:40/real_time"), 1,
              "the whole archive on the calling thread",
              reporter.ms("BM_ArchiveWholeProjectOnTheCallingThread/real_time"), 1);
    table.add("autosave: the writer's part, background unchanged",
              reporter.ms("BM_SaveProject_WritersPart/0/iterations:20/real_time"), 1,
              "the same with the background changed (encoded again)",
              reporter.ms("BM_SaveProject_WritersPart/1/iterations:20/real_time"), 1);
    table.add("listing 20 heavy projects, archives replaced", reporter.ms("BM_ListHeavyProjects/real_time"),
              1, "reading the 20 archives' bytes", reporter.ms("BM_ReadHeavyArchiveBytes/real_time"), 1);
    table.add("listing 200 light projects, nothing changed",
              reporter.ms("BM_ListUnchangedProjects/real_time"), 1, "the appearance budget", 5, 1);
    table.add("first listing of 200 light projects + 18 thumbnails",
              reporter.ms("BM_FirstListingWithPhoneThumbnails/real_time"), 1, "the first-appearance budget",
              100, 1);
    table.note(
        "1600 x 1200 background and overlay, 400 x 300 thumbnail, three text items with two 1200 x 600 "
        "erase masks each; files in a temporary data folder");
    table.print();
    std::filesystem::remove_all(home);
    return 0;
}
