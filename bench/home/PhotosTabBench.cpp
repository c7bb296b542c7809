// The photo tab of the home screen on a phone (375 x 812 points at scale 2), over Pictures folders
// made by the program in a temporary folder:
// - BM_PhotosScrollFrameWhileDecoding: 90 camera-like photos of 1200 x 900; the grid moves 6 points
//   a frame, back and forth over its whole height, the thumbnails being decoded on the worker pool
//   as rows come into view (the thumbnail cache is dropped at each turn, so the workers decode all
//   along); a frame is the layout pass, the thumbnails that arrived applied and the window's
//   picture brought up to date. The median frame and the 90th percentile against the budget of
//   4 ms (a quarter of a 60 Hz frame); how many thumbnails arrived during the measured frames;
// - BM_AddedFileInserted: 10,000 small photos; one file written into the folder until the grid
//   holds its item (the watcher's quiet time, the look at the folder, the change applied), against
//   the budget of 1 s; the change applied by the screen (the diff of the fetch result and the
//   grid's batch) and the diff alone against the budget of 5 ms.

#include "home/SCBBackgroundSelectViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/host/OffscreenHost.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/PictureFixtures.h"

#include "PairTable.h"
#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kStep = 6;
constexpr int kScrollPhotos = 90;
constexpr int kManyPhotos = 10000;

using bench::percentile;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path dataFolder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("scriblo-bench-photos-" + std::to_string(::getpid()));
    return folder;
}

// A Pictures folder of `count` photos made once: camera-like ones (each its own) or small plain ones.
fs::path folderOf(const std::string& name, int count, bool cameraLike) {
    const fs::path root = dataFolder() / name;
    if (fs::exists(root)) return root;
    fs::create_directories(root);
    auto plain = picture_fixtures::jpeg(64, 48);
    for (int i = 0; i < count; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "20%02d:%02d:%02d 12:00:00", 10 + i % 14, 1 + i % 12, 1 + i % 28);
        auto bytes =
            cameraLike ? *gfx::encodeJPEG(*picture_fixtures::cameraLikeImage(1200, 900, unsigned(i))) : plain;
        picture_fixtures::insertSegment(bytes, 0xe1, picture_fixtures::exifWithDate(date));
        writeBytes(root / ("IMG_" + std::to_string(i) + ".jpg"), bytes);
    }
    return root;
}

// Lets the workers and the main queue finish what the screen started.
void drain() {
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
}

// A home screen that times how it applies the library's changes.
class TimedHome : public SCBBackgroundSelectViewController {
public:
    TimedHome()
        : SCBBackgroundSelectViewController(1, 2, nullptr) {}
    std::vector<double> applied, diffs; // milliseconds
    void photoLibraryDidChange(const services::PhotoLibraryChange& change) override {
        {
            const auto start = std::chrono::steady_clock::now();
            auto details = change.changeDetailsForFetchResult(photoAssetsFetchResult);
            benchmark::DoNotOptimize(details);
            diffs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        const auto start = std::chrono::steady_clock::now();
        SCBBackgroundSelectViewController::photoLibraryDidChange(change);
        applied.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
};

// The home screen in an offscreen phone, opened on MY PHOTOS over `root` (access granted).
struct PhotosScreen {
    core::UserDefaults defaults{dataFolder() / "photo-defaults.plist"};
    std::shared_ptr<services::FolderPhotoLibrary> library;
    host::OffscreenHost host{host::ScreenProfile::phone()};
    std::shared_ptr<TimedHome> home;

    explicit PhotosScreen(const fs::path& root) {
        defaults.setInteger(int(services::PhotoAuthorizationStatus::Authorized),
                            services::FolderPhotoLibrary::kConsentKey);
        library = std::make_shared<services::FolderPhotoLibrary>(root, defaults);
        library->setChangeLatency(0.03);
        services::PhotoLibrary::setShared(library);
        home = std::make_shared<TimedHome>();
        host.setRootViewController(home);
        host.runFor(0.5);
        host.window()->layoutIfNeeded();
        drain();
        host.drawIfNeeded();
    }
    ~PhotosScreen() {
        host.window()->setRootViewController(nullptr);
        drain();
        services::PhotoLibrary::setShared(nullptr);
    }
};

void BM_PhotosScrollFrameWhileDecoding(benchmark::State& state) {
    const fs::path root = folderOf("scroll", kScrollPhotos, true);
    core::ManualClockScope clock;
    PhotosScreen screen(root);
    auto& grid = *screen.home->myPhotosCollectionView;
    const double end = std::max(0.0, grid.contentSize().height - grid.bounds().height());
    double direction = 1;
    size_t arrived = 0;
    auto frame = [&] {
        double y = grid.contentOffset().y + direction * kStep;
        if (y > end || y < 0) {
            direction = -direction;
            screen.library->stopCachingImagesForAllAssets(); // the next pass decodes again
        }
        grid.setContentOffset({0, std::clamp(y, 0.0, end)});
        screen.host.window()->layoutIfNeeded();
        arrived += core::RunLoop::main().runUntilIdle();
        screen.host.drawIfNeeded();
    };
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["main_queue_blocks"] = double(arrived);
    state.counters["rows_px"] = end;
}

void BM_AddedFileInserted(benchmark::State& state) {
    const fs::path root = folderOf("many", kManyPhotos, false);
    PhotosScreen screen(root);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the watcher's first look
    auto bytes = picture_fixtures::jpeg(64, 48, "2030:01:01 12:00:00");
    int n = 0;
    std::vector<double> applied;
    for (auto _ : state) {
        const size_t before = screen.home->photoAssetsFetchResult->count();
        const size_t changes = screen.home->applied.size();
        const auto start = std::chrono::steady_clock::now();
        writeBytes(root / ("added-" + std::to_string(n++) + ".jpg"), bytes);
        while (screen.home->photoAssetsFetchResult->count() == before ||
               screen.home->myPhotosCollectionView->numberOfItemsInSection(0) != int(before) + 2)
            core::RunLoop::main().runUntilIdle();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        for (size_t i = changes; i < screen.home->applied.size(); ++i)
            applied.push_back(screen.home->applied[i]);
    }
    state.counters["applied_ms"] = percentile(applied, 0.5);
    state.counters["applied_max_ms"] = percentile(applied, 1);
    state.counters["diff_ms"] = percentile(screen.home->diffs, 0.5);
    for (int i = 0; i < n; ++i)
        fs::remove(root / ("added-" + std::to_string(i) + ".jpg"));
}

} // namespace

BENCHMARK(BM_PhotosScrollFrameWhileDecoding)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);
BENCHMARK(BM_AddedFileInserted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    setenv("SCRIBLO_HOME", (dataFolder() / "home").c_str(), 1);
    core::RunLoop::main().bindToCurrentThread();
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_photos");
    const std::string scroll = "BM_PhotosScrollFrameWhileDecoding/iterations:600/manual_time";
    const std::string added = "BM_AddedFileInserted/iterations:10/manual_time";
    const int threads = int(core::WorkerPool::shared().width());
    table.add("photo grid scroll frame while decoding, median", reporter.counter(scroll, "median_ms"),
              threads, "the scroll frame budget", 4, 1,
              "the workers decode the thumbnails beside the main thread");
    table.add("photo grid scroll frame while decoding, 90th percentile", reporter.counter(scroll, "p90_ms"),
              threads, "the scroll frame budget", 4, 1);
    table.add("one added file, written until its grid item", reporter.ms(added), 1, "the insertion budget",
              1000, 1, "with the watcher's 30 ms of quiet");
    table.add("one added file, the change applied (diff and batch), median",
              reporter.counter(added, "applied_ms"), 1, "the diff budget", 5, 1, "10,000 photos");
    table.add("one added file, the change applied, slowest", reporter.counter(added, "applied_max_ms"), 1,
              "the diff budget", 5, 1);
    table.add("one added file, the fetch result's diff alone, median", reporter.counter(added, "diff_ms"), 1,
              "the diff budget", 5, 1, "the rest of the change is the grid's batch");
    table.note(
        "phone, 375 x 812 points at scale 2, cells of 248 pixels; scroll over 90 camera-like photos of "
        "1200 x 900 at 6 points a frame; " +
        reporter.medianOf());
    table.print();
    std::filesystem::remove_all(dataFolder());
    return 0;
}
