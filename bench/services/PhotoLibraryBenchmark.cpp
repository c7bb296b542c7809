// The photo library over a Pictures folder of 10,000 photos (half JPEG with an EXIF date, half PNG
// dated by file time), made once by the program. Figures: the sorted fetch of a fresh library
// beside a floor that only lists and stats the files; the first scan of a fresh library with and
// without the date index of an earlier run, warm and with the pictures' bytes evicted from the
// page cache (cold); the first 60 thumbnails at 200 x 200 pixels on the
// worker pool beside decoding the same 60 pictures whole on one thread; the photo tab's first
// screen (24 copies of a 12 MP camera photo, thumbnails at the phone cell's 248 pixels) on the
// worker pool beside one whole decode of that photo on one thread, and one scaled decode of it
// (the work of one of those thumbnails) beside the same whole decode; how long a file added while the
// library is watched takes to reach an observer; the thumbnail cache's bytes after 2,000 requests
// against its budget.

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "tests/support/PictureFixtures.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr int kPhotos = 10000;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Pictures {
    fs::path root;
    fs::path defaultsFile;
    Pictures() {
        root =
            fs::temp_directory_path() / ("scriblo-bench-pictures-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "Camera");
        defaultsFile = root.parent_path() / (root.filename().string() + ".plist");
        std::mt19937 random(11);
        auto png = picture_fixtures::png(640, 480);
        for (int i = 0; i < kPhotos; ++i) {
            fs::path folder = i % 3 ? root / "Camera" : root;
            if (i % 2 == 0) {
                char date[32];
                std::snprintf(date, sizeof date, "20%02d:%02d:%02d 12:00:00", 10 + int(random() % 14),
                              1 + int(random() % 12), 1 + int(random() % 28));
                writeBytes(folder / ("IMG_" + std::to_string(i) + ".jpg"),
                           picture_fixtures::jpeg(640, 480, date));
            } else {
                fs::path file = folder / ("IMG_" + std::to_string(i) + ".png");
                writeBytes(file, png);
                timespec times[2];
                times[0].tv_sec = times[1].tv_sec = time_t(1300000000 + random() % 400000000);
                times[0].tv_nsec = times[1].tv_nsec = 0;
                ::utimensat(AT_FDCWD, file.c_str(), times, 0);
            }
        }
    }
    ~Pictures() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        fs::remove(defaultsFile, ignored);
        fs::remove(root.parent_path() / (root.filename().string() + ".dates"), ignored);
    }
};

Pictures& pictures() {
    static Pictures shared;
    return shared;
}

std::shared_ptr<services::FolderPhotoLibrary> freshLibrary(const fs::path& root = pictures().root) {
    static core::UserDefaults defaults(pictures().defaultsFile);
    return std::make_shared<services::FolderPhotoLibrary>(root, defaults);
}

// 24 copies of a 12 MP camera photo (4000 x 3000, textured with grain), the first screen of the
// photo tab on a phone.
constexpr int kBigPhotos = 24;
constexpr double kCellPixels = 248; // a phone cell, (375 - 4) / 3 points at scale 2

size_t g_bigPhotoBytes = 0; // the size of the photo once made

struct BigPhotos {
    fs::path root;
    BigPhotos() {
        root = fs::temp_directory_path() / ("scriblo-bench-big-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        auto image = picture_fixtures::cameraLikeImage(4000, 3000, 5);
        auto jpeg = *gfx::encodeJPEG(*image, {.quality = 95});
        g_bigPhotoBytes = jpeg.size();
        for (int i = 0; i < kBigPhotos; ++i)
            writeBytes(root / ("DSC_" + std::to_string(i) + ".jpg"), jpeg);
    }
    ~BigPhotos() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

BigPhotos& bigPhotos() {
    static BigPhotos shared;
    return shared;
}

void BM_FetchSorted10000(benchmark::State& state) {
    pictures();
    for (auto _ : state) {
        auto library = freshLibrary();
        auto result = library->fetchAssets();
        if (result->count() != size_t(kPhotos)) state.SkipWithError("pictures lost");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FetchSorted10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListAndStat10000(benchmark::State& state) {
    pictures();
    for (auto _ : state) {
        size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(pictures().root)) {
            struct stat st {};
            if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ListAndStat10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The date index an earlier run left (written by a first scan once).
const fs::path& dateIndex() {
    static const fs::path index = [] {
        const fs::path file =
            pictures().root.parent_path() / (pictures().root.filename().string() + ".dates");
        auto first = freshLibrary();
        first->setDateIndexFile(file);
        (void)first->fetchAssets(); // writes the index
        return file;
    }();
    return index;
}

// Takes the pictures' bytes out of the page cache (their folders and inodes stay cached), as after
// a restart of the computer: flushed first, so that the pages can go.
void evictPictures() {
    for (const auto& entry : fs::recursive_directory_iterator(pictures().root)) {
        if (!entry.is_regular_file()) continue;
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The first scan of a fresh library, with the date index of an earlier run (index 1: no picture's
// head is read) or without it; cold runs evict the pictures' bytes first.
void BM_FirstScan10000(benchmark::State& state) {
    const bool withIndex = state.range(0) == 1, cold = state.range(1) == 1;
    pictures();
    if (withIndex) dateIndex();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evictPictures();
            state.ResumeTiming();
        }
        auto library = freshLibrary();
        if (withIndex) library->setDateIndexFile(dateIndex());
        auto result = library->fetchAssets();
        if (result->count() != size_t(kPhotos)) state.SkipWithError("pictures lost");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FirstScan10000)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"index", "cold"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_First60Thumbnails200(benchmark::State& state) {
    auto library = freshLibrary();
    auto result = library->fetchAssets({"", false});
    for (auto _ : state) {
        library->stopCachingImagesForAllAssets();
        int delivered = 0;
        for (size_t i = 0; i < 60; ++i)
            library->requestImage(result->objectAtIndex(i), {200, 200},
                                  services::PhotoContentMode::AspectFill,
                                  [&](gfx::ImagePtr image, bool degraded) {
                                      if (image && !degraded) ++delivered;
                                  });
        while (delivered < 60) {
            core::RunLoop::main().runUntilIdle();
            std::this_thread::yield();
        }
    }
    state.counters["threads"] = core::WorkerPool::shared().width();
}
BENCHMARK(BM_First60Thumbnails200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decode60Whole(benchmark::State& state) {
    auto library = freshLibrary();
    auto result = library->fetchAssets({"", false});
    for (auto _ : state)
        for (size_t i = 0; i < 60; ++i)
            benchmark::DoNotOptimize(gfx::decodeImageFile(result->objectAtIndex(i).path));
}
BENCHMARK(BM_Decode60Whole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photo tab's first screen: 24 thumbnails of a 12 MP photo filling the phone's cells.
void BM_FirstScreenThumbnails12MP(benchmark::State& state) {
    auto library = freshLibrary(bigPhotos().root);
    auto result = library->fetchAssets({"", false});
    for (auto _ : state) {
        library->stopCachingImagesForAllAssets();
        int delivered = 0;
        for (size_t i = 0; i < result->count(); ++i)
            library->requestImage(result->objectAtIndex(i), {kCellPixels, kCellPixels},
                                  services::PhotoContentMode::AspectFill,
                                  [&](gfx::ImagePtr image, bool degraded) {
                                      if (image && !degraded) ++delivered;
                                  });
        while (delivered < int(result->count())) {
            core::RunLoop::main().runUntilIdle();
            std::this_thread::yield();
        }
    }
    state.counters["threads"] = core::WorkerPool::shared().width();
}
BENCHMARK(BM_FirstScreenThumbnails12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decode12MPWhole(benchmark::State& state) {
    const fs::path photo = bigPhotos().root / "DSC_0.jpg";
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::decodeImageFile(photo));
}
BENCHMARK(BM_Decode12MPWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thumbnail's own work on one thread: the decode scaled to the nearest eighth above the cell
// (500 x 375 for 331 pixels). 24 of them over 4 workers is the floor of the first screen.
void BM_Decode12MPScaledOne(benchmark::State& state) {
    const fs::path photo = bigPhotos().root / "DSC_0.jpg";
    gfx::DecodeOptions options;
    options.maxPixelSize = 331;
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::decodeImageFile(photo, options));
}
BENCHMARK(BM_Decode12MPScaledOne)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Waiter : services::PhotoLibraryChangeObserver {
    services::PhotoFetchResultPtr fetchResult;
    size_t inserted = 0;
    void photoLibraryDidChange(const services::PhotoLibraryChange& change) override {
        if (auto details = change.changeDetailsForFetchResult(fetchResult)) {
            inserted += details->insertedIndexes.size();
            fetchResult = details->fetchResultAfterChanges;
        }
    }
};

void BM_AddedFileReachesObserver(benchmark::State& state) {
    auto library = freshLibrary();
    auto waiter = std::make_shared<Waiter>();
    waiter->fetchResult = library->fetchAssets();
    library->registerChangeObserver(waiter);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the watcher's first look
    auto png = picture_fixtures::png(64, 64);
    int n = 0;
    for (auto _ : state) {
        size_t before = waiter->inserted;
        auto start = std::chrono::steady_clock::now();
        writeBytes(pictures().root / ("added-" + std::to_string(n++) + ".png"), png);
        while (waiter->inserted == before)
            core::RunLoop::main().runUntilIdle();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (waiter->inserted != before + 1) state.SkipWithError("not one inserted index");
    }
    for (int i = 0; i < n; ++i)
        fs::remove(pictures().root / ("added-" + std::to_string(i) + ".png"));
}
BENCHMARK(BM_AddedFileReachesObserver)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ThumbnailCacheAfter2000(benchmark::State& state) {
    auto library = freshLibrary();
    library->thumbnailCache().setBudget(32u << 20);
    auto result = library->fetchAssets();
    for (auto _ : state) {
        int delivered = 0;
        for (size_t i = 0; i < 2000; ++i)
            library->requestImage(result->objectAtIndex(i), {200, 200},
                                  services::PhotoContentMode::AspectFill,
                                  [&](gfx::ImagePtr, bool degraded) { delivered += !degraded; });
        while (delivered < 2000)
            core::RunLoop::main().runUntilIdle();
    }
    state.counters["cache_mib"] = double(library->thumbnailCache().bytesUsed()) / (1 << 20);
}
BENCHMARK(BM_ThumbnailCacheAfter2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_services");
    int threads = int(core::WorkerPool::shared().width());
    table.add("sorted fetch, 10,000 photos", reporter.ms("BM_FetchSorted10000/real_time"), 1, "list and stat",
              reporter.ms("BM_ListAndStat10000/real_time"), 1, "floor: no file read");
    auto scan = [&](int index, int cold) {
        return reporter.ms("BM_FirstScan10000/index:" + std::to_string(index) +
                           "/cold:" + std::to_string(cold) + "/iterations:5/real_time");
    };
    table.add("first scan, 10,000 photos, date index found", scan(1, 0), 1, "first scan without the index",
              scan(0, 0), 1, "the pictures' bytes in the page cache");
    table.add("cold first scan, date index found", scan(1, 1), 1, "cold first scan without the index",
              scan(0, 1), 1, "the pictures' bytes evicted from the page cache before each run");
    table.add("first 60 thumbnails, 200 x 200", reporter.ms("BM_First60Thumbnails200/real_time"), threads,
              "60 whole decodes", reporter.ms("BM_Decode60Whole/real_time"), 1);
    table.add("photo tab's first screen: 24 thumbnails of a 12 MP photo at 248 px",
              reporter.ms("BM_FirstScreenThumbnails12MP/real_time"), threads, "one whole decode",
              reporter.ms("BM_Decode12MPWhole/real_time"), 1,
              "target: within 1.4 x (a ratio of 0.71 or more)");
    table.add("one scaled decode of that photo (a thumbnail's own work)",
              reporter.ms("BM_Decode12MPScaledOne/real_time"), 1, "one whole decode",
              reporter.ms("BM_Decode12MPWhole/real_time"), 1,
              "the first screen's floor is 24 / threads x this (the entropy coding is read whole)");
    double added = reporter.ms("BM_AddedFileReachesObserver/iterations:10/manual_time");
    if (added > 0)
        table.note("a file added while watched reaches the observer in " + std::to_string(added) + " ms");
    const std::string cache = "BM_ThumbnailCacheAfter2000/iterations:1/real_time";
    if (g_bigPhotoBytes)
        table.note("the 12 MP photo: 4000 x 3000, " + std::to_string(g_bigPhotoBytes / 1000) + " kB");
    table.note("thumbnail cache after 2,000 requests: " +
               std::to_string(reporter.counter(cache, "cache_mib")) + " MiB of a 32 MiB budget");
    table.print();
    return 0;
}
