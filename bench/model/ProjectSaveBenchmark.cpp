// Saving a project: what the caller (the main thread) waits for, against encoding the whole
// archive there. The project: a 1600 x 1200 background, a 400 x 300 thumbnail, an overlay of
// 1600 x 1200, and three text items with real slab texts and two erase masks each (1200 x 600
// pixels, four per point of a 300 x 150 point element). The files go to a temporary data folder;
// the writing itself is waited for outside the timed part.

#include "app/SCBArchiveClasses.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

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

// Reference: archiving the whole project, erase masks and overlay encoded as PNG, on the calling
// thread, as saving did before.
void BM_ArchiveWholeProjectOnTheCallingThread(benchmark::State& state) {
    auto project = makeProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::KeyedArchiver::archivedData(project).value().size());
}
BENCHMARK(BM_ArchiveWholeProjectOnTheCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto home =
        std::filesystem::temp_directory_path() / ("scriblo-bench-" + std::to_string(::getpid()));
    setenv("SCRIBLO_HOME", home.c_str(), 1);
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
