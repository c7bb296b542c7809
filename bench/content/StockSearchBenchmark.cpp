// A stock search answered from the cache: from the call to the completion running on the main
// queue (the lookup and the reading of the stored list run on the background pool, as for any
// search). The cached answer is a page of 48 records. The reference is the same list read back
// from its archive on the calling thread, which is the floor of what a cache hit can cost.

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentArchiving.h"
#include "content/SCBContentManager.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ObjectCache.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

SCBContentManager::BackgroundList page() {
    SCBContentManager::BackgroundList records;
    for (int i = 0; i < 48; ++i) {
        auto record = std::make_shared<SCBBackgroundImageObject>();
        record->imageURL = "https://cdn.photos.example/get/" + std::to_string(100000 + i) + "_1920.jpg";
        record->thumbnailImageURL =
            "https://cdn.photos.example/photo/" + std::to_string(100000 + i) + "_150.jpg";
        record->author = "Photographer " + std::to_string(i);
        records.push_back(std::move(record));
    }
    return records;
}

struct Setup {
    fs::path home;
    Setup() {
        home = fs::temp_directory_path() / ("scriblo-bench-stock-" + std::to_string(std::random_device{}()));
        fs::create_directories(home);
        setenv("SCRIBLO_HOME", home.c_str(), 1);
        core::RunLoop::main().bindToCurrentThread();
        registerContentArchiveClasses();
        auto data = core::KeyedArchiver::archivedData(page());
        net::ObjectCache::shared().setObject(core::Value(*data),
                                             SCBContentManager::pixabayCacheKey("rock", 1, 48), 86400);
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

void BM_StockSearchCacheHitToMainQueue(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        std::size_t count = 0;
        SCBContentManager::searchPixabayImageWithSearchQuery("rock", 1, 48, [&](auto list, auto) {
            count = list ? list->size() : 0;
            core::RunLoop::main().stop();
        });
        // The main thread waits in its run loop, as the application's does between events.
        core::RunLoop::main().run();
        if (count != 48) state.SkipWithError("not answered from the cache");
    }
}
BENCHMARK(BM_StockSearchCacheHitToMainQueue)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadTheListOnTheCallingThread(benchmark::State& state) {
    setup();
    const auto data = *core::KeyedArchiver::archivedData(page());
    for (auto _ : state) {
        auto records = core::KeyedUnarchiver::unarchiveArrayOfClass<SCBBackgroundImageObject>(data);
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_ReadTheListOnTheCallingThread)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_stock");
    table.add("stock search, cache hit, to the main queue",
              reporter.ms("BM_StockSearchCacheHitToMainQueue/repeats:5/real_time"), 1,
              "the list read on the calling thread", reporter.ms("BM_ReadTheListOnTheCallingThread"), 1,
              "floor; ours adds the hop to a pool thread and back to the main queue (median of 5 runs)");
    table.note("a cached page of 48 records");
    table.print();
    return 0;
}
