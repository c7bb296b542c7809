// scriblo_soak: random input against the real application (see SoakApp.h), seeded and replayable.
//
//   scriblo_soak [--seed N] [--events N] [--log FILE] [--hang-seconds S] [--regressions DIR]
//       Replays every DIR/*.txt first (each on a fresh application), then runs N events drawn
//       from the seed (default 1, 2000 events). Every event is written to the log (default
//       soak-SEED.log) before it runs, so the log of a run that failed ends with the event that
//       failed it, and the log is itself a replay. The resident memory is printed at every tenth
//       of the run; the end quits the application and loads every project folder.
//   scriblo_soak --replay FILE [--seed N] [--hang-seconds S]
//       Runs the events of a log (lines starting with # are comments).
//   scriblo_soak --reduce LOG --out FILE [--seed N] [--hang-seconds S]
//       Reduces a failing log to a shortest replay that still fails, running this program on
//       ever smaller parts of it (delta debugging), and writes it to FILE.
//
// The seed also drives the application's own random choices (the text styles drawn, the colours
// suggested). A log's first line names it (`# scriblo_soak --seed N ...`), and a replay or a
// reduction takes it from there unless --seed says otherwise (a file without it: seed 1); every
// replay, the kept regressions included, starts from its own seed.
//
// A failure is any crash or sanitizer report, a project folder that does not load (status 1), a
// break of the road's invariants (SoakDesigns.h), which ends the run at once naming the event
// after which it showed (status 3), or a hang: the application's main thread busy with one event
// for longer than --hang-seconds, which ends the run at once (abort) naming the event. The limit
// is 2 s in an optimised build; the sanitizers make the same work about five times slower, and a
// busy machine slower again, so a sanitizer build allows 15 times as long unless --hang-seconds is
// given.

#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "tests/support/TestSupport.h"
#include "tools/soak/SoakApp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Fontconfig keeps its configuration for the life of the process and loses a few hundred bytes
// once while parsing its files; that is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

namespace fs = std::filesystem;

// How much slower this build runs the application than an optimised one, as far as the hang
// limit goes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kBuildSlowdown = 15;
constexpr const char* kBuildName = "a sanitizer build";
#else
constexpr double kBuildSlowdown = 1;
constexpr const char* kBuildName = "an optimised build";
#endif

struct Options {
    std::optional<std::uint64_t> seed;
    long events = 2000;
    std::string log;
    double hangSeconds = 2 * kBuildSlowdown;
    std::string regressions;
    std::string replay;
    std::string reduce;
    std::string out;
};

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

double megabytes(std::size_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// What the allocator hands out now: the live blocks of the heap and the pictures on large pages.
std::size_t liveBytes() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd + core::largeBytesInUse();
}

// Watches the application's main thread: an event that keeps it busy for longer than the limit is
// a hang, and ends the run naming the event.
class Watchdog {
public:
    explicit Watchdog(double limit)
        : m_limit(limit)
        , m_thread([this] { watch(); }) {}
    ~Watchdog() {
        m_done = true;
        m_thread.join();
    }
    void watch(const soak::SoakApp* app, std::string event) {
        std::lock_guard lock(m_mutex);
        m_app = app;
        m_event = std::move(event);
    }

private:
    void watch() {
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(m_mutex);
            if (!m_app) continue;
            const double since = m_app->busySince();
            if (since > 0 && steadySeconds() - since > m_limit) {
                std::fprintf(stderr, "soak: hang: \"%s\" has kept the main thread for more than %.1f s\n",
                             m_event.c_str(), m_limit);
                std::fflush(nullptr);
                std::abort();
            }
        }
    }
    double m_limit;
    std::atomic<bool> m_done{false};
    std::mutex m_mutex;
    const soak::SoakApp* m_app = nullptr;
    std::string m_event;
    std::thread m_thread;
};

// A log's first line: the command that gives the run again.
std::string header(std::uint64_t seed, long events) {
    std::string line = "# scriblo_soak --seed " + std::to_string(seed);
    if (events >= 0) line += " --events " + std::to_string(events);
    return line;
}

// The events of a log, and the seed its first line names.
struct Log {
    std::optional<std::uint64_t> seed;
    std::vector<soak::Event> events;
};

Log readLog(const fs::path& file, bool& ok) {
    Log log;
    std::ifstream in(file);
    ok = bool(in);
    if (!ok) std::fprintf(stderr, "soak: cannot read %s\n", file.c_str());
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        if (first && line.starts_with("# scriblo_soak ")) {
            std::istringstream words(line.substr(2));
            std::string word;
            while (words >> word && word != "--seed") {
            }
            std::uint64_t seed = 0;
            if (word == "--seed" && words >> seed)
                log.seed = seed;
            else {
                std::fprintf(stderr, "soak: %s: the first line names no seed\n", file.c_str());
                ok = false;
            }
        }
        if (line.empty() || line[0] == '#') continue;
        auto event = soak::Event::parse(line);
        if (!event) {
            ok = false;
            continue;
        }
        log.events.push_back(*event);
    }
    return log;
}

// What the invariants were held to, and how far the reopen roads went.
void sayHeld(const soak::SoakApp& app) {
    std::printf("soak: invariants held over %s\n", app.designsHeld().c_str());
    std::printf("soak: %s\n", app.roadsTaken().c_str());
}

// An event after which one of the road's invariants broke ends the run at once, as a crash does,
// naming the event, after saying what was held until then.
[[noreturn]] void broke(const soak::SoakApp& app, const std::string& event, const std::string& what) {
    sayHeld(app);
    std::fprintf(stderr, "soak: break: after \"%s\": %s\n", event.c_str(), what.c_str());
    std::fflush(nullptr);
    std::_Exit(3);
}

// The application's random choices start again from the seed.
void seedRandom(std::uint64_t seed) {
    core::RandomSource::install(std::make_shared<core::SeededRandom>(seed));
}

// Runs the events on a fresh application from the seed; the number of projects at the end, -1 when
// one does not load.
int replay(const std::vector<soak::Event>& events, std::uint64_t seed, Watchdog& watchdog,
           const std::string& name) {
    seedRandom(seed);
    soak::SoakApp app;
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string line = events[i].line();
        watchdog.watch(&app, name + " line " + std::to_string(i + 1) + ": " + line);
        app.apply(events[i]);
        if (auto broken = app.checkDesigns())
            broke(app, name + " line " + std::to_string(i + 1) + ": " + line, *broken);
    }
    watchdog.watch(&app, name + ": the quit");
    const auto broken = app.quit();
    watchdog.watch(nullptr, {});
    if (broken) broke(app, name + ": the quit", *broken);
    sayHeld(app);
    return app.loadProjects();
}

int runSeeded(const Options& options, Watchdog& watchdog) {
    const std::uint64_t seed = options.seed.value_or(1);
    const std::string logName = options.log.empty() ? "soak-" + std::to_string(seed) + ".log" : options.log;
    std::FILE* log = std::fopen(logName.c_str(), "w");
    if (!log) {
        std::fprintf(stderr, "soak: cannot write %s\n", logName.c_str());
        return 2;
    }
    std::fprintf(log, "%s\n", header(seed, options.events).c_str());
    const double started = steadySeconds();
    seedRandom(seed);
    soak::SoakApp app;
    soak::EventSource source(seed, app.width(), app.height());
    const std::size_t atStart = residentBytes();
    std::printf("soak: seed %llu, %ld events, log %s; resident at start %.0f MB\n", (unsigned long long)seed,
                options.events, logName.c_str(), megabytes(atStart));
    const long tenth = std::max(1L, options.events / 10);
    std::size_t firstPeak = 0;
    // The event that kept the main thread longest in one go, in this tenth and in the whole run.
    struct Slowest {
        double seconds = 0;
        long index = 0;
        std::string line;
    } slowestInTenth, slowest;
    // The live heap sampled every few events over the tenth: its lowest is what the application
    // keeps whatever is on screen, the figure that must not grow with the projects made.
    std::size_t liveLow = SIZE_MAX;
    double liveSum = 0;
    long liveSamples = 0;
    testing_support::resetPeakResident();
    for (long i = 1; i <= options.events; ++i) {
        const soak::Event event = source.next();
        const std::string line = event.line();
        std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
        watchdog.watch(&app, "event " + std::to_string(i) + ": " + line);
        app.apply(event);
        if (auto broken = app.checkDesigns()) broke(app, "event " + std::to_string(i) + ": " + line, *broken);
        if (const double busy = app.takeLongestBusy(); busy > slowestInTenth.seconds)
            slowestInTenth = {busy, i, line};
        if (i % 10 == 0) {
            const std::size_t live = liveBytes();
            liveLow = std::min(liveLow, live);
            liveSum += double(live);
            ++liveSamples;
        }
        if (i % tenth == 0) {
            const double mb = megabytes(residentBytes());
            // Beside what the process holds, the live heap now, and its lowest and mean over the
            // tenth, and the projects made so far: memory that grows with them is data, not a leak.
            // Resident memory is about the live heap, the freed large blocks kept for reuse, and
            // what the heap's arenas keep free.
            const double live = megabytes(liveBytes());
            const double low = liveSamples ? megabytes(liveLow) : live;
            const double mean = liveSamples ? megabytes(std::size_t(liveSum / double(liveSamples))) : live;
            std::printf("soak: %ld events, %.0f s, resident %.0f MB, peak so far %.0f MB, allocated %.0f MB "
                        "(over the tenth: lowest %.0f, mean %.0f), large blocks kept %.0f MB, %zu projects; "
                        "slowest %.2f s (event %ld: %s)\n",
                        i, steadySeconds() - started, mb, megabytes(testing_support::peakResidentBytes()),
                        live, low, mean, megabytes(core::largeBytesKept()), app.projectCount(),
                        slowestInTenth.seconds, slowestInTenth.index, slowestInTenth.line.c_str());
            liveLow = SIZE_MAX;
            liveSum = 0;
            liveSamples = 0;
            if (slowestInTenth.seconds > slowest.seconds) slowest = slowestInTenth;
            slowestInTenth = {};
            std::fprintf(log, "# %ld events, resident %.0f MB\n", i, mb);
            std::fflush(stdout);
            if (i == tenth) {
                firstPeak = testing_support::peakResidentBytes();
                testing_support::resetPeakResident();
            }
        }
        if (i == options.events - tenth) testing_support::resetPeakResident();
    }
    const std::size_t lastPeak = testing_support::peakResidentBytes();
    const std::size_t atEnd = residentBytes();
    watchdog.watch(&app, "the quit");
    const auto broken = app.quit();
    watchdog.watch(nullptr, {});
    std::fclose(log);
    if (broken) broke(app, "the quit", *broken);
    sayHeld(app);
    const int projects = app.loadProjects();
    std::printf("soak: %ld events in %.0f s; resident %.0f MB at start, %.0f MB at the end; peak %.0f MB "
                "over the first tenth, %.0f MB over the last; crashes 0, hangs 0 (slowest %.2f s, event %ld: "
                "%s); %d projects%s\n",
                options.events, steadySeconds() - started, megabytes(atStart), megabytes(atEnd),
                megabytes(firstPeak), megabytes(lastPeak), slowest.seconds, slowest.index,
                slowest.line.c_str(), std::max(projects, 0),
                projects < 0 ? ", ONE DOES NOT LOAD" : ", every one loads");
    return projects < 0 ? 1 : 0;
}

// A replay file: the seed's line, then the events.
void writeReplay(const fs::path& file, std::uint64_t seed, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::trunc);
    out << header(seed, -1) << '\n';
    for (const auto& line : lines)
        out << line << '\n';
}

// Runs this program on the events from the seed, its output thrown away; true when it fails.
bool fails(const std::vector<std::string>& lines, std::uint64_t seed, const fs::path& scratch,
           double hangSeconds) {
    writeReplay(scratch, seed, lines);
    const std::string hang = std::to_string(hangSeconds);
    std::vector<std::string> arguments = {"/proc/self/exe", "--replay", scratch.string(), "--hang-seconds",
                                          hang};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "soak: cannot start a replay: %s\n", std::strerror(spawned));
        std::exit(2);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

int reduce(const Options& options) {
    std::vector<std::string> lines;
    std::uint64_t seed = 1;
    {
        bool ok = true;
        const Log log = readLog(options.reduce, ok);
        if (!ok) return 2;
        for (const auto& event : log.events)
            lines.push_back(event.line());
        seed = options.seed.value_or(log.seed.value_or(1));
    }
    const fs::path scratch = options.out + ".trying";
    int runs = 0;
    auto attempt = [&](const std::vector<std::string>& candidate) {
        ++runs;
        return fails(candidate, seed, scratch, options.hangSeconds);
    };
    if (!attempt(lines)) {
        std::fprintf(stderr, "soak: the %zu events of %s do not fail again\n", lines.size(),
                     options.reduce.c_str());
        fs::remove(scratch);
        return 1;
    }
    // Delta debugging: take out ever smaller chunks while what is left still fails.
    size_t chunks = 2;
    while (lines.size() >= 2) {
        const size_t size = (lines.size() + chunks - 1) / chunks;
        bool removed = false;
        for (size_t start = 0; start < lines.size(); start += size) {
            std::vector<std::string> rest(lines.begin(), lines.begin() + long(start));
            rest.insert(rest.end(), lines.begin() + long(std::min(lines.size(), start + size)), lines.end());
            if (!rest.empty() && attempt(rest)) {
                lines = std::move(rest);
                chunks = std::max<size_t>(chunks - 1, 2);
                removed = true;
                std::printf("soak: %zu events still fail (%d runs)\n", lines.size(), runs);
                std::fflush(stdout);
                break;
            }
        }
        if (removed) continue;
        if (chunks >= lines.size()) break;
        chunks = std::min(lines.size(), chunks * 2);
    }
    fs::remove(scratch);
    writeReplay(options.out, seed, lines);
    std::printf("soak: %zu events fail; written to %s after %d runs\n", lines.size(), options.out.c_str(),
                runs);
    return 0;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: %s wants a value\n", name.c_str());
            return false;
        }
        const std::string value = argv[++i];
        try {
            if (name == "--seed")
                options.seed = std::stoull(value);
            else if (name == "--events")
                options.events = std::stol(value);
            else if (name == "--log")
                options.log = value;
            else if (name == "--hang-seconds")
                options.hangSeconds = std::stod(value);
            else if (name == "--regressions")
                options.regressions = value;
            else if (name == "--replay")
                options.replay = value;
            else if (name == "--reduce")
                options.reduce = value;
            else if (name == "--out")
                options.out = value;
            else {
                std::fprintf(stderr, "soak: unknown argument %s\n", name.c_str());
                return false;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "soak: %s %s is not a number\n", name.c_str(), value.c_str());
            return false;
        }
    }
    if (!options.reduce.empty() && options.out.empty()) {
        std::fprintf(stderr, "soak: --reduce wants --out\n");
        return false;
    }
    return options.events >= 0 && options.hangSeconds > 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;
    std::printf("soak: hang limit %g s (%s)\n", options.hangSeconds, kBuildName);
    std::fflush(stdout);
    if (!options.reduce.empty()) return reduce(options);

    // As the program starts: the heap keeps large blocks for reuse, the main thread runs the loop.
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    Watchdog watchdog(options.hangSeconds);

    if (!options.replay.empty()) {
        bool ok = true;
        const Log log = readLog(options.replay, ok);
        if (!ok) return 2;
        const std::uint64_t seed = options.seed.value_or(log.seed.value_or(1));
        const int projects = replay(log.events, seed, watchdog, options.replay);
        std::printf("soak: %zu events of %s replayed from seed %llu; %d projects%s\n", log.events.size(),
                    options.replay.c_str(), (unsigned long long)seed, std::max(projects, 0),
                    projects < 0 ? ", ONE DOES NOT LOAD" : "");
        return projects < 0 ? 1 : 0;
    }

    if (!options.regressions.empty()) {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(options.regressions, error))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            bool ok = true;
            const Log log = readLog(file, ok);
            if (!ok) return 2;
            if (replay(log.events, log.seed.value_or(1), watchdog, file.filename().string()) < 0) return 1;
            std::printf("soak: regression %s (%zu events) passes\n", file.filename().c_str(),
                        log.events.size());
        }
    }
    return runSeeded(options, watchdog);
}
