// Runs under a virtual X display (xvfb-run): the real SDL window.

#include "platform/core/RunLoop.h"
#include "platform/host/SdlHost.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// What the display shows at a pixel of the window, as "r,g,b" (ShownPixel.cpp, apart from the
// X headers' macros).
std::string shownPixel(SDL_Window* window, int x, int y);
// Moves the pointer to a point of the window and clicks an X pointer button there
// (PointerButtons.cpp): 4 and 5 are the wheel up and down, 6 and 7 left and right.
bool clickPointerButton(SDL_Window* window, int x, int y, unsigned button);

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Launcher : ui::ApplicationDelegate {
    bool applicationDidFinishLaunchingWithOptions(ui::Application& app) override {
        auto root = std::make_shared<ui::ViewController>();
        root->view()->setBackgroundColor(gfx::Color::white());
        app.window()->setRootViewController(root);
        app.window()->makeKeyAndVisible();
        return true;
    }
};

TEST(Window, AnIdleWindowDrawsNoFramesAndSleeps) {
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::configured());
    ASSERT_TRUE(host.ok()) << host.error().description;
    ui::Application::shared().setDelegate(std::make_shared<Launcher>());
    long framesAtStart = -1, framesAtEnd = -1;
    double cpuAtStart = 0, cpuAtEnd = 0;
    // Let the first frames settle, then count over five seconds of doing nothing.
    auto start = core::RunLoop::main().postAfter(0.5, [&] {
        framesAtStart = (*host)->framesDrawn();
        cpuAtStart = cpuSeconds();
    });
    auto end = core::RunLoop::main().postAfter(5.5, [&] {
        framesAtEnd = (*host)->framesDrawn();
        cpuAtEnd = cpuSeconds();
        (*host)->quit();
    });
    EXPECT_TRUE((*host)->run().valueOr(false));
    EXPECT_GE(framesAtStart, 1);
    EXPECT_EQ(framesAtEnd, framesAtStart);
    // Sleeping in the event wait, not polling: well under a tenth of a core.
    EXPECT_LT(cpuAtEnd - cpuAtStart, 0.25);
    host->reset();
    ui::Application::shared().reset();
}

TEST(Window, PostingFromAnotherThreadWakesTheLoop) {
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::configured());
    ASSERT_TRUE(host.ok()) << host.error().description;
    ui::Application::shared().setDelegate(std::make_shared<Launcher>());
    std::thread poster;
    auto started = core::RunLoop::main().postAfter(
        0.2, [&] { poster = std::thread([&] { core::RunLoop::main().post([&] { (*host)->quit(); }); }); });
    auto guard = core::RunLoop::main().postAfter(10, [&] {
        ADD_FAILURE() << "not woken";
        (*host)->quit();
    });
    EXPECT_TRUE((*host)->run().ok());
    poster.join();
    guard->invalidate();
    host->reset();
    ui::Application::shared().reset();
}

// A block posted on the main thread while the window draws (a cell laid out for the first time asks
// for its thumbnail, and a thumbnail kept in memory answers on the main queue at once) runs in the
// next turn, not when the next event or timer happens to wake the loop: before, pictures kept in
// memory showed only seconds later, all at once. Here nothing else would wake the loop for
// seconds (the memory-return timer fires 5 s after the window's first events); the next turn takes
// milliseconds.
TEST(Window, ABlockPostedWhileDrawingRunsWithoutWaitingForAnEvent) {
    struct PostingView : ui::View {
        std::function<void()> onLayout;
        void layoutSubviews() override {
            ui::View::layoutSubviews();
            if (auto post = std::exchange(onLayout, nullptr)) post();
        }
    };
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::configured());
    ASSERT_TRUE(host.ok()) << host.error().description;
    ui::Application::shared().setDelegate(std::make_shared<Launcher>());
    auto view = std::make_shared<PostingView>();
    std::chrono::steady_clock::time_point posted, ran;
    auto laidOut = core::RunLoop::main().postAfter(0.5, [&] {
        ui::Application::shared().window()->rootViewController()->view()->addSubview(view);
        view->onLayout = [&] {
            posted = std::chrono::steady_clock::now();
            core::RunLoop::main().post([&] {
                ran = std::chrono::steady_clock::now();
                (*host)->quit();
            });
        };
        view->setNeedsLayout();
    });
    auto guard = core::RunLoop::main().postAfter(20, [&] {
        ADD_FAILURE() << "the block never ran";
        (*host)->quit();
    });
    EXPECT_TRUE((*host)->run().ok());
    guard->invalidate();
    ASSERT_NE(posted, std::chrono::steady_clock::time_point{}) << "not laid out";
    EXPECT_LT(std::chrono::duration<double>(ran - posted).count(), 1.0) << "waited for another wake";
    view->removeFromSuperview();
    host->reset();
    ui::Application::shared().reset();
}

// SIGTERM quits as closing the window does: the application terminates and run() returns.
TEST(Window, TheTerminationSignalQuits) {
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::configured());
    ASSERT_TRUE(host.ok()) << host.error().description;
    ui::Application::shared().setDelegate(std::make_shared<Launcher>());
    auto signal = core::RunLoop::main().postAfter(0.2, [] { std::raise(SIGTERM); });
    auto guard = core::RunLoop::main().postAfter(10, [&] {
        ADD_FAILURE() << "still running";
        (*host)->quit();
    });
    EXPECT_TRUE((*host)->run().valueOr(false));
    EXPECT_TRUE(ui::Application::shared().isTerminated());
    guard->invalidate();
    host->reset();
    ui::Application::shared().reset();
}

// The application launches and draws its first frame while the display is being reached, in the
// profile's size; a display lower than the profile gives a lower window, and the first frame shown
// is laid out for it: a box kept at the bottom edge shows at the window's bottom.
TEST(Window, ALowerDisplayGivesTheFirstFrameShownItsHeight) {
    ui::Application::shared().reset();
    host::ScreenProfile tall = host::ScreenProfile::configured();
    tall.size.height = 3000; // the virtual display is 1024 high
    auto host = host::SdlHost::create(tall);
    ASSERT_TRUE(host.ok()) << host.error().description;
    struct Root : ui::ViewController {
        ui::ViewPtr box = ui::View::create({{10, 0}, {40, 40}});
        void viewDidLoad() override {
            view()->setBackgroundColor(gfx::Color::white());
            box->setBackgroundColor(gfx::Color(1, 0, 0));
            view()->addSubview(box);
        }
        void viewDidLayoutSubviews() override {
            box->setFrame({{10, view()->bounds().size.height - 50}, {40, 40}});
        }
    };
    struct TallLauncher : ui::ApplicationDelegate {
        double launchedHeight = 0;
        bool applicationDidFinishLaunchingWithOptions(ui::Application& app) override {
            launchedHeight = app.window()->bounds().size.height;
            app.window()->setRootViewController(std::make_shared<Root>());
            app.window()->makeKeyAndVisible();
            return true;
        }
    };
    auto launcher = std::make_shared<TallLauncher>();
    ui::Application::shared().setDelegate(launcher);
    std::string bottom;
    int height = 0;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(60);
    core::TimerPtr timer;
    std::function<void()> look = [&] {
        int width = 0;
        SDL_GetWindowSize((*host)->sdlWindow(), &width, &height);
        bottom = shownPixel((*host)->sdlWindow(), 30, height - 30);
        if (bottom == "255,0,0" || Clock::now() > end) {
            (*host)->quit();
            return;
        }
        timer = core::RunLoop::main().postAfter(0.05, look);
    };
    timer = core::RunLoop::main().postAfter(0.05, look);
    EXPECT_TRUE((*host)->run().valueOr(false));
    EXPECT_EQ(launcher->launchedHeight, 3000);
    EXPECT_LE(height, 1024);
    EXPECT_EQ(ui::Application::shared().window()->bounds().size.height, height);
    EXPECT_EQ(bottom, "255,0,0");
    EXPECT_GE((*host)->framesDrawn(), 2); // the profile's height first, then the window's
    host->reset();
    ui::Application::shared().reset();
}

// The window's pixels on the display: the first frame, a change of a small part (only its
// rectangle is sent), and a larger window after a resize, drawn to its new edges.
TEST(Window, TheDisplayShowsTheFrameItsChangesAndAResize) {
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::configured());
    ASSERT_TRUE(host.ok()) << host.error().description;
    struct BoxLauncher : ui::ApplicationDelegate {
        ui::ViewPtr box = ui::View::create({{10, 10}, {40, 40}});
        bool applicationDidFinishLaunchingWithOptions(ui::Application& app) override {
            auto root = std::make_shared<ui::ViewController>();
            root->view()->setBackgroundColor(gfx::Color::white());
            box->setBackgroundColor(gfx::Color(1, 0, 0));
            root->view()->addSubview(box);
            app.window()->setRootViewController(root);
            app.window()->makeKeyAndVisible();
            return true;
        }
    };
    auto launcher = std::make_shared<BoxLauncher>();
    ui::Application::shared().setDelegate(launcher);
    SDL_Window* window = (*host)->sdlWindow();
    int width = 0, height = 0;
    std::string first, firstGround, changed, grown;
    // Each stage looks at the display every 50 ms until it shows what the stage waits for, then
    // makes the next change; a stage that waits longer than a loaded machine ever needs moves on
    // with what it saw, for the checks below to report. (Looking at fixed times failed on a loaded
    // machine: the turns of the loop came late and a look fell before the frame it was to see.)
    enum class Stage { First, Changed, Grown } stage = Stage::First;
    using Clock = std::chrono::steady_clock;
    auto stageEnd = Clock::now() + std::chrono::seconds(60);
    core::TimerPtr timer;
    std::function<void()> look = [&] {
        const bool late = Clock::now() > stageEnd;
        switch (stage) {
        case Stage::First:
            first = shownPixel(window, 30, 30);
            firstGround = shownPixel(window, 100, 100);
            if ((first == "255,0,0" && firstGround == "255,255,255") || late) {
                launcher->box->setBackgroundColor(gfx::Color(0, 0, 1));
                stage = Stage::Changed;
                stageEnd = Clock::now() + std::chrono::seconds(60);
            }
            break;
        case Stage::Changed:
            changed = shownPixel(window, 30, 30);
            if (changed == "0,0,255" || late) {
                SDL_GetWindowSize(window, &width, &height);
                SDL_SetWindowSize(window, width + 120, height - 60);
                stage = Stage::Grown;
                stageEnd = Clock::now() + std::chrono::seconds(60);
            }
            break;
        case Stage::Grown:
            grown = shownPixel(window, width + 110, height - 70);
            if ((grown == "255,255,255" &&
                 ui::Application::shared().window()->bounds().size.width == width + 120) ||
                late) {
                (*host)->quit();
                return;
            }
            break;
        }
        timer = core::RunLoop::main().postAfter(0.05, look);
    };
    timer = core::RunLoop::main().postAfter(0.05, look);
    EXPECT_TRUE((*host)->run().valueOr(false));
    EXPECT_EQ(first, "255,0,0");
    EXPECT_EQ(firstGround, "255,255,255");
    EXPECT_EQ(changed, "0,0,255");
    EXPECT_EQ(grown, "255,255,255");
    EXPECT_EQ(ui::Application::shared().window()->bounds().size.width, width + 120);
    host->reset();
    ui::Application::shared().reset();
}

// The wheel of the real display reaches the lists the way every desktop list takes it: the
// content follows the wheel, right and down showing what lies to the right and below.
TEST(Window, TheContentFollowsTheWheel) {
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::configured());
    ASSERT_TRUE(host.ok()) << host.error().description;
    struct ListsLauncher : ui::ApplicationDelegate {
        std::shared_ptr<ui::ScrollView> strip = ui::ScrollView::create({0, 0, 300, 100});
        std::shared_ptr<ui::ScrollView> list = ui::ScrollView::create({0, 100, 300, 300});
        bool applicationDidFinishLaunchingWithOptions(ui::Application& app) override {
            auto root = std::make_shared<ui::ViewController>();
            root->view()->setBackgroundColor(gfx::Color::white());
            strip->setContentSize({600, 100});
            list->setContentSize({300, 1000});
            root->view()->addSubview(strip);
            root->view()->addSubview(list);
            app.window()->setRootViewController(root);
            app.window()->makeKeyAndVisible();
            return true;
        }
    };
    auto launcher = std::make_shared<ListsLauncher>();
    ui::Application::shared().setDelegate(launcher);
    SDL_Window* window = (*host)->sdlWindow();
    // One wheel step each (40 points): the offsets of the strip and the list after it.
    const struct Step {
        int x, y;
        unsigned button;
        gfx::Point strip, list;
    } steps[] = {
        {50, 50, 7, {40, 0}, {0, 0}},   {50, 50, 7, {80, 0}, {0, 0}},  {50, 50, 6, {40, 0}, {0, 0}},
        {50, 200, 5, {40, 0}, {0, 40}}, {50, 200, 4, {40, 0}, {0, 0}},
    };
    std::vector<std::pair<gfx::Point, gfx::Point>> seen;
    // Each step waits for the offsets it expects, up to a time a loaded machine stays well within,
    // and moves on with what it saw for the checks below to report.
    using Clock = std::chrono::steady_clock;
    std::size_t step = 0;
    bool sent = false;
    auto stepEnd = Clock::now() + std::chrono::seconds(30);
    core::TimerPtr timer;
    std::function<void()> look = [&] {
        if (step == std::size_t(std::size(steps))) {
            (*host)->quit();
            return;
        }
        const Step& s = steps[step];
        if (!sent) {
            sent = (*host)->framesDrawn() > 0 && clickPointerButton(window, s.x, s.y, s.button);
        } else {
            const gfx::Point strip = launcher->strip->contentOffset(), list = launcher->list->contentOffset();
            if ((strip == s.strip && list == s.list) || Clock::now() > stepEnd) {
                seen.push_back({strip, list});
                ++step;
                sent = false;
                stepEnd = Clock::now() + std::chrono::seconds(30);
            }
        }
        timer = core::RunLoop::main().postAfter(0.05, look);
    };
    timer = core::RunLoop::main().postAfter(0.05, look);
    EXPECT_TRUE((*host)->run().valueOr(false));
    ASSERT_EQ(seen.size(), std::size(steps));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "button " << steps[i].button << " at step " << i);
        EXPECT_EQ(seen[i].first.x, steps[i].strip.x);
        EXPECT_EQ(seen[i].first.y, steps[i].strip.y);
        EXPECT_EQ(seen[i].second.x, steps[i].list.x);
        EXPECT_EQ(seen[i].second.y, steps[i].list.y);
    }
    host->reset();
    ui::Application::shared().reset();
}

} // namespace

namespace {

std::atomic<pid_t> g_mainThread{0};
std::atomic<int> g_forks{0}, g_forksOffTheMainThread{0};

// Under a sanitizer the bus is reached on the main thread before anything else runs; with the C
// library's allocator, which stays usable in a forked child, the display thread may reach it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kForkSafeAllocator = false;
#else
constexpr bool kForkSafeAllocator = true;
#endif

// A start that quits once its first frame is shown, in a death test's own process (SDL and the bus
// library reach the session bus once per process), with a bus of its own at `bus` when one is
// given. Returns 0 when the start went as `forks` says: whether a helper was forked, and (under a
// sanitizer) never from another thread than the main one.
int startAndQuit(const std::string& bus, bool forks) {
    g_mainThread = gettid();
    pthread_atfork(
        [] {
            ++g_forks;
            if (gettid() != g_mainThread) ++g_forksOffTheMainThread;
        },
        nullptr, nullptr);
    pid_t daemon = 0;
    if (!bus.empty()) {
        const std::string address = "--address=unix:path=" + bus;
        char program[] = "dbus-daemon", session[] = "--session", nofork[] = "--nofork";
        char* argv[] = {program, session, nofork, const_cast<char*>(address.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3); // not the death test's pipe
        const int spawned = posix_spawnp(&daemon, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return 20;
        for (int i = 0; i < 200 && !std::filesystem::exists(bus); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(bus)) return 21;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
        g_forks = 0;
    }
    int code = 0;
    {
        ui::Application::shared().reset();
        auto host = host::SdlHost::create(host::ScreenProfile::configured());
        if (!host.ok()) return 10;
        ui::Application::shared().setDelegate(std::make_shared<Launcher>());
        (*host)->setFrameObserver([h = host->get()](double) { h->quit(); });
        if (!(*host)->run().ok()) code = 11;
        host->reset();
        ui::Application::shared().reset();
    }
    if (daemon) {
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
    }
    if (code == 0 && !kForkSafeAllocator && g_forksOffTheMainThread > 0) code = 12;
    if (code == 0 && (g_forks > 0) != forks) code = 13;
    return code;
}

bool hasProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t from = 0; from <= dirs.size();) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        if (access((dirs.substr(from, to - from) + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

} // namespace

// SDL's start reaches the desktop's session bus. Where there is none, the bus library starts one by
// forking a helper: in a sanitizer build (as the tests are) that happens on the main thread before
// the display thread and the launch run (forked from the display thread beside the launch, the
// helper could stop in its first allocation and the window never came). With a bus nothing is
// forked. Either way the start shows its frame and the process ends cleanly (the leak check at
// exit included).
TEST(WindowDeathTest, TheSessionBusIsReachedBeforeTheLaunchRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); // holds no bus
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    struct Case {
        const char* name;
        std::string bus;
        bool forks;
    };
    for (const Case& c : {Case{"no bus to reach", "", true},
                          Case{"a bus of its own", (runtime.path() / "session-bus").string(), false}}) {
        SCOPED_TRACE(c.name);
        if (!c.bus.empty() && !hasProgram("dbus-daemon")) {
            std::printf("no dbus-daemon: the start with a session bus is not tried\n");
            continue;
        }
        EXPECT_EXIT(std::exit(startAndQuit(c.bus, c.forks)), testing::ExitedWithCode(0), "");
    }
}
