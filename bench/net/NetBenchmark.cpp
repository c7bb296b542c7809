// The network layer's two promises. Reading a 200 KB value from the object cache (SQLite, a
// prepared statement, WAL) beside reading the same bytes from a plain file with one open/read/close.
// A hundred downloads at once from a loopback server, counting the threads the process gains while
// they run: the client runs every transfer on its one thread.

#include "platform/core/AtomicFile.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Url.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/socket.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kValueSize = 200 * 1024;

struct Folder {
    fs::path path;
    Folder() {
        path = fs::temp_directory_path() / ("scriblo-bench-net-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

core::Data randomBytes(std::size_t size) {
    std::mt19937 random(7);
    core::Data bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

void BM_ObjectCacheRead200KB(benchmark::State& state) {
    Folder folder;
    net::ObjectCache cache(folder.path / "objects.sqlite");
    const core::Data bytes = randomBytes(kValueSize);
    // Some other entries, so the read is not of the only row.
    for (int i = 0; i < 50; ++i)
        cache.setObject(core::Value(randomBytes(4096)), "other/" + std::to_string(i), 3600);
    cache.setObject(core::Value(bytes), "search/photos&query=rock&page=1&per_page=48", 3600);
    for (auto _ : state) {
        auto value = cache.objectForKey("search/photos&query=rock&page=1&per_page=48");
        if (!value || value->data()->size() != kValueSize) state.SkipWithError("value lost");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kValueSize));
}
BENCHMARK(BM_ObjectCacheRead200KB)->Unit(benchmark::kMicrosecond);

void BM_PlainFileRead200KB(benchmark::State& state) {
    Folder folder;
    const fs::path file = folder.path / "value.bin";
    const core::Data bytes = randomBytes(kValueSize);
    if (!core::writeFileAtomically(file, bytes)) state.SkipWithError("cannot write");
    for (auto _ : state) {
        auto read = core::readFileData(file, 1u << 20);
        if (!read || read->size() != kValueSize) state.SkipWithError("file lost");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kValueSize));
}
BENCHMARK(BM_PlainFileRead200KB)->Unit(benchmark::kMicrosecond);

int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

void BM_HundredDownloadsAtOnce(benchmark::State& state) {
    net::setAllowsLoopbackHttp(true);
    httplib::Server server;
    // One answer per connection: an idle kept-alive connection would hold one of the server's few
    // workers for seconds while other connections wait.
    server.set_keep_alive_max_count(1);
    const std::string body(100 * 1024, 'p');
    server.Get("/picture.jpg", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "image/jpeg");
    });
    // The library listens with a backlog of 5, which drops most of a hundred simultaneous
    // connections; listen again with a server-sized one.
    int listening = -1;
    server.set_socket_options([&](int socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ::listen(listening, 1024);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/picture.jpg";

    net::HttpClient client;
    // One download first: the server starts its pool and the client its transfer thread.
    std::atomic<bool> warm{false};
    client.start({.url = url}, [&](core::Result<net::HttpResponse>) { warm = true; });
    while (!warm)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int gained = 0;
    for (auto _ : state) {
        const int before = threadCount();
        std::atomic<int> done{0}, failed{0}, peak{0};
        for (int i = 0; i < 100; ++i) {
            client.start({.url = url}, [&](core::Result<net::HttpResponse> result) {
                if (!result || result->body.size() != body.size()) ++failed;
                ++done;
            });
        }
        while (done.load() < 100) {
            peak = std::max(peak.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (failed) state.SkipWithError("a download failed");
        gained = std::max(gained, peak.load() - before);
    }
    // Threads the process gains while a batch runs, at the busiest moment (the server's pool and
    // the client's one transfer thread exist before it).
    state.counters["threads_gained"] = gained;
    server.stop();
    serving.join();
}
BENCHMARK(BM_HundredDownloadsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_net");
    table.add("object cache read, 200 KB", reporter.ms("BM_ObjectCacheRead200KB"), 1, "plain file read",
              reporter.ms("BM_PlainFileRead200KB"), 1, "floor: one open, read and close");
    const std::string downloads = "BM_HundredDownloadsAtOnce/iterations:5";
    if (reporter.ms(downloads) > 0)
        table.note("a hundred downloads at once: " + std::to_string(reporter.ms(downloads)) +
                   " ms, threads the process gained meanwhile: " +
                   std::to_string(int(reporter.counter(downloads, "threads_gained"))));
    table.print();
    return 0;
}
