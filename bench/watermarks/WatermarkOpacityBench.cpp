// The watermark opacity slider in the editor: what one move of the finger costs (the element
// follows; the store is left alone) and what the end of the drag costs (the active watermark
// written to the store with the list, and the list panel reloaded), against the bare store write
// of the same watermark. The editor stands on the offscreen phone screen (375 x 812 points at
// scale 2) with a 1600 x 1600 photo, a text watermark active and four more watermarks stored; its
// data folder, and so its keychain file, is a temporary folder on the build's disk.

#include "editor/SCBProjectEditViewController.h"
#include "model/SCBProject.h"
#include "model/SCBSharedObject.h"
#include "model/SCBWatermark.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/ImageOps.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/screens/Window.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

class EditorWithWatermark {
public:
    EditorWithWatermark()
        : m_folder(fs::current_path() / "bench-watermark-home") {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        setenv("SCRIBLO_HOME", m_folder.c_str(), 1);
        registerModelArchiveClasses();
        host::ScreenProfile phone;
        phone.size = {375, 812};
        phone.scale = 2;
        m_screen = std::make_unique<host::OffscreenHost>(phone);
        editor = SCBProjectEditViewController::create(*gfx::solidColorImage({1600, 1600}, {0.3, 0.5, 0.8, 1}),
                                                      std::make_shared<SCBSharedObject>(), {});
        m_screen->setRootViewController(editor);
        settle();
        SCBWatermarkDesignerViewController designer;
        for (const char* text : {"NORTH", "EAST", "SOUTH", "WEST", "SUNNY STUDIO"})
            editor->watermarkDesignerViewControllerDismissedWithText(designer, text);
        settle();
    }
    ~EditorWithWatermark() {
        m_screen->window()->setRootViewController(nullptr);
        editor.reset();
        core::RunLoop::main().cancelAllTimers();
        m_screen.reset();
        fs::remove_all(m_folder);
    }
    void settle() {
        m_clock.advance(1);
        m_screen->window()->updateConstraintsIfNeeded();
        m_screen->window()->layoutIfNeeded();
    }

    SCBProjectEditViewControllerPtr editor;

private:
    core::ManualClockScope m_clock;
    fs::path m_folder;
    std::unique_ptr<host::OffscreenHost> m_screen;
};

EditorWithWatermark& bench() {
    static EditorWithWatermark shared;
    return shared;
}

double value(std::int64_t i) {
    return 0.2 + 0.6 * double(i % 7) / 6;
}

void BM_OpacityMove(benchmark::State& state) {
    auto& editor = *bench().editor;
    std::int64_t i = 0;
    for (auto _ : state)
        editor.watermarkColorSettingsViewChangedOpacity(value(i++));
}
BENCHMARK(BM_OpacityMove)->Unit(benchmark::kMillisecond);

void BM_OpacityDragEnd(benchmark::State& state) {
    auto& editor = *bench().editor;
    std::int64_t i = 0;
    for (auto _ : state)
        editor.watermarkColorSettingsViewDidFinishChangingOpacity(value(i++));
}
BENCHMARK(BM_OpacityDragEnd)->Unit(benchmark::kMillisecond);

// The reference: the store write alone (the active entry and the list, two flushed writes).
void BM_StoreWriteOfTheActiveWatermark(benchmark::State& state) {
    bench();
    auto active = SCBWatermarksManager::getActiveWatermark();
    std::int64_t i = 0;
    for (auto _ : state) {
        active->opacity = value(i++);
        SCBWatermarksManager::updateWatermark(active, true);
    }
}
BENCHMARK(BM_StoreWriteOfTheActiveWatermark)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter, 5);

    bench::PairTable table("bench_watermarkopacity");
    const double store = reporter.ms("BM_StoreWriteOfTheActiveWatermark");
    const double move = reporter.ms("BM_OpacityMove");
    const double end = reporter.ms("BM_OpacityDragEnd");
    table.add("one opacity move (the element follows, nothing written)", move, 1,
              "the store write of the active watermark", store, 1,
              move > 4 ? "ABOVE the 4 ms goal" : "goal: at most 4 ms");
    table.add("the end of the drag: the store written, the list reloaded", end, 1,
              "the store write of the active watermark", store, 1, "once per drag");
    table.note("five text watermarks stored, one active; keychain file in the build folder; each figure " +
               reporter.medianOf());
    table.print();
    return 0;
}
