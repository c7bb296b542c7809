// Start-up: the time from exec to the first frame presented, and the resident memory then. Each
// sample is a fresh process, the four kinds started in turn:
//   app      this program with --child=app: what the scriblo executable does up to its first frame
//            (settings in a fresh folder, so every start is a first start), linked to the same
//            libraries; it quits after the frame;
//   later    the same in one folder that an earlier start has set up: a later start;
//   sdl      startup_minimal (beside this program, linked to SDL alone): a window, a renderer
//            (SDL's default: GL where there is one), one clear and one present: the reference;
//   surface  startup_minimal surface: the same presenting through the window's own surface.
// The parent starts each with posix_spawn and reads back the monotonic time of its first present
// and its VmRSS then. Needs a display: run under xvfb-run where there is none. Xvfb as xvfb-run
// starts it resets whenever its last client leaves, so there every start first waits for the
// reset the child before it caused (tens of milliseconds) until the display answers; an X server
// that does not reset (a desktop session, Xvfb -noreset) answers at once.

#include "PairTable.h"

#include "Percentile.h"
#include "app/SCBAppDelegate.h"
#include "app/SCBArchiveClasses.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Parallel.h"
#include "platform/host/SdlHost.h"
#include "platform/ui/screens/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kStartsPerRound = 7;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// What a child prints once its first frame is on the screen.
void report() {
    std::printf("first-frame %.3f %ld\n", nowMs(), residentKiB());
    std::fflush(stdout);
}

int runApp() {
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    auto created = host::SdlHost::create(host::ScreenProfile::configured());
    if (!created.ok()) return 1;
    std::unique_ptr<host::SdlHost> host = std::move(*created);
    ui::Application::shared().setDelegate(std::make_shared<SCBAppDelegate>());
    host::SdlHost* h = host.get();
    // Reported as the first present returns, before the work that waits for it.
    host->setFrameObserver([h, reported = false](double) mutable {
        if (reported) return;
        reported = true;
        report();
        h->quit();
    });
    if (!host->run().ok()) return 1;
    std::fflush(nullptr);
    std::_Exit(0); // as the executable does when work is still running: no teardown to time
}

struct Sample {
    double ms = 0;
    long kib = 0;
};

// One child: `program` with one argument; a sample of zero when it failed.
Sample spawn(const std::string& program, const char* argument, const std::string& home) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SCRIBLO_HOME=", 13) != 0) env.emplace_back(*e);
    env.push_back("SCRIBLO_HOME=" + home);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program, arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const double start = nowMs();
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    if (rc != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    Sample sample;
    double at = 0;
    const size_t found = text.find("first-frame ");
    if (found == std::string::npos ||
        std::sscanf(text.c_str() + found, "first-frame %lf %ld", &at, &sample.kib) != 2)
        return {};
    sample.ms = at - start;
    return sample;
}

using bench::median;

} // namespace

int main(int argc, char** argv) {
    // tools/bench --repeat N: N rounds of starts.
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child=app") == 0) return runApp();
        if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 24));
    }
    const int samples = kStartsPerRound * rounds;
    bench::PairTable table("bench_startup");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        table.note("no display: run under xvfb-run (xvfb-run -a tools/bench startup)");
        table.print();
        return 0;
    }
    char home[] = "/tmp/scriblo-bench-startup-XXXXXX";
    if (!mkdtemp(home)) return 1;
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return 1;
    exe[length] = 0;
    const std::string self = exe, minimal = self.substr(0, self.rfind('/') + 1) + "startup_minimal";
    std::vector<double> app, later, sdl, surface, appKiB, laterKiB, sdlKiB, surfaceKiB;
    const std::string laterHome = std::string(home) + "/later";
    if (spawn(self, "--child=app", laterHome).ms <= 0) {
        std::fprintf(stderr, "bench_startup: the first start of the later starts' folder failed\n");
        return 1;
    }
    // The roles take turns, so a change of the machine's load falls on all of them alike. Each
    // first start gets a settings folder of its own.
    for (int i = 0; i < samples; ++i) {
        const std::string appHome = std::string(home) + "/" + std::to_string(i);
        for (auto [program, argument, times, kib, folder] :
             {std::tuple{&self, "--child=app", &app, &appKiB, &appHome},
              std::tuple{&self, "--child=app", &later, &laterKiB, &laterHome},
              std::tuple{&minimal, "renderer", &sdl, &sdlKiB, &appHome},
              std::tuple{&minimal, "surface", &surface, &surfaceKiB, &appHome}}) {
            const Sample s = spawn(*program, argument, *folder);
            if (s.ms <= 0) {
                std::fprintf(stderr, "bench_startup: %s %s did not report a first frame\n", program->c_str(),
                             argument);
                return 1;
            }
            times->push_back(s.ms);
            kib->push_back(double(s.kib));
        }
    }
    const int threads = gfx::parallelism();
    table.add("start-up: exec to the first frame, median", median(app), threads,
              "minimal SDL program (window, renderer, one present)", median(sdl), 1,
              "goal: ratio at least 1/1.15");
    table.add("start-up: exec to the first frame, median", median(app), threads,
              "minimal SDL program presenting through the window surface", median(surface), 1);
    table.add("start-up, a later start: exec to the first frame, median", median(later), threads,
              "minimal SDL program presenting through the window surface", median(surface), 1);
    char line[256];
    std::snprintf(
        line, sizeof line,
        "resident memory at the first frame (median KiB): scriblo %.0f (a later start %.0f), minimal SDL "
        "with a renderer %.0f, through the window surface %.0f (goal: scriblo under 60 MB)",
        median(appKiB), median(laterKiB), median(sdlKiB), median(surfaceKiB));
    table.note(line);
    table.note("each figure the median of " + std::to_string(samples) +
               " starts per role, the roles in turn; a first start each (fresh settings folder) but "
               "for the later starts (one folder, set up by a start before them)");
    table.print();
    return 0;
}
