// Runs under a virtual X display (xvfb-run): the real SDL window.

#include "platform/core/RunLoop.h"
#include "platform/host/SdlHost.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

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
    EXPECT_TRUE((*host)->run());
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
    (*host)->run();
    poster.join();
    guard->invalidate();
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
    EXPECT_TRUE((*host)->run());
    EXPECT_TRUE(ui::Application::shared().isTerminated());
    guard->invalidate();
    host->reset();
    ui::Application::shared().reset();
}

} // namespace
