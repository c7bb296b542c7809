// Frame times of the main road in the real window: the application as the program starts it, in
// its SDL window (on a virtual display: without $DISPLAY the program runs itself again under
// xvfb-run), driven by mouse events put into SDL's event queue as the desktop would. The road:
// a 1600 x 1600 photo dropped on the window opens on the crop screen, which zooms in and out
// (the scroll view's animated zoom: a pinch put into SDL's queue does not hold the modifier key,
// which SDL reads back from the X server); NEXT; five taps on text styles; the brightness slider of the
// background's adjustments dragged to and fro; OK, SHARE! and Save to Pictures (the export); back home, where
// the colour grid is flicked up and down.
//
// A frame's time is the main thread's work for it, from the moment the loop woke (an event or a
// timer due) through the events, the run loop's work, drawing and presenting (SdlHost's frame
// observer). Each step prints the frames it drew, their median, 99th percentile and worst, beside
// the budget of a 60 Hz display (16.7 ms); the export is shown beside it but is not held to it.
// Run it with tools/bench window (--cpus 0,1 for two CPUs).

#include "PairTable.h"

#include "app/SCBAppDelegate.h"
#include "app/SCBArchiveClasses.h"
#include "editor/SCBMainMenuButtonView.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBSharingOptionsView.h"
#include "editor/SCBSubMenuBarView.h"
#include "foundation/SCBButton.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBTextStylesListView.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/host/ScreenProfile.h"
#include "platform/host/SdlHost.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Editor = SCBProjectEditViewController;
using Home = SCBBackgroundSelectViewController;

constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr double kTick = 1.0 / 60; // the script moves the mouse at a display's pace

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A photo with detail everywhere (smooth gradients under a fine pattern), so that every filter
// and the scaling have real work, as with a camera picture.
std::vector<uint8_t> photo(int side) {
    auto context = gfx::Context::create({double(side), double(side)}, 1, gfx::Opaque::Yes);
    if (!context.ok()) return {};
    auto image = (*context)->target();
    for (int y = 0; y < side; ++y) {
        uint32_t* row = image->row(y);
        for (int x = 0; x < side; ++x) {
            const uint32_t r = uint32_t(255.0 * x / side), g = uint32_t(255.0 * y / side);
            const uint32_t b = uint32_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07));
            row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    auto bytes = gfx::encodeJPEG(*image);
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

// The script of the road: steps run one per tick of the main run loop; a step returns true when it
// is done. Mouse events go into SDL's queue, where the window's event loop takes them.
class Road {
public:
    using Step = std::function<bool()>;

    explicit Road(host::SdlHost& host)
        : m_host(host) {}

    void add(Step step) { m_steps.push_back(std::move(step)); }
    void start() {
        m_timer =
            core::Timer::scheduledTimer(kTick, core::Timer::Repeats::Yes, [this](core::Timer&) { tick(); });
    }
    bool failed() const { return !m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    const std::map<std::string, std::vector<double>>& frames() const { return m_frames; }
    std::vector<std::string> order() const { return m_order; }

    void frameShown(double seconds) {
        if (!m_measuring.empty()) m_frames[m_measuring].push_back(seconds * 1000);
    }

    // --- Steps ------------------------------------------------------------------------------------
    Step measure(std::string name) {
        return [this, name] {
            m_measuring = name;
            if (std::find(m_order.begin(), m_order.end(), name) == m_order.end()) m_order.push_back(name);
            return true;
        };
    }
    Step stopMeasuring() {
        return [this] {
            m_measuring.clear();
            return true;
        };
    }
    Step wait(double seconds) {
        auto until = std::make_shared<double>(0);
        return [until, seconds] {
            if (*until == 0) *until = steadySeconds() + seconds;
            return steadySeconds() >= *until;
        };
    }
    Step waitUntil(std::string what, std::function<bool()> condition, double seconds = 60) {
        auto until = std::make_shared<double>(0);
        return [this, until, what, condition, seconds] {
            if (*until == 0) *until = steadySeconds() + seconds;
            if (condition()) return true;
            if (steadySeconds() > *until) fail("waited " + std::to_string(int(seconds)) + " s for " + what);
            return false;
        };
    }
    Step run(std::function<void()> action) {
        return [action] {
            action();
            return true;
        };
    }
    // A click on the middle of the view found when the step runs.
    Step tap(std::string what, std::function<const ui::View*()> view) {
        return [this, what, view] {
            const ui::View* found = view();
            if (!found) {
                fail("no " + what + " to tap");
                return false;
            }
            const gfx::Point at = middle(*found);
            button(SDL_MOUSEBUTTONDOWN, at);
            button(SDL_MOUSEBUTTONUP, at);
            return true;
        };
    }
    // A drag from one point to another (given when the step runs) in `moves` moves, one a tick;
    // Alt held makes it two fingers.
    Step drag(std::function<std::pair<gfx::Point, gfx::Point>()> ends, int moves, bool alt = false) {
        auto state = std::make_shared<int>(-1);
        auto points = std::make_shared<std::pair<gfx::Point, gfx::Point>>();
        return [this, state, points, ends, moves, alt] {
            if (*state < 0) {
                *points = ends();
                SDL_SetModState(alt ? KMOD_LALT : KMOD_NONE);
                button(SDL_MOUSEBUTTONDOWN, points->first);
                *state = 0;
                return false;
            }
            const double t = double(++*state) / moves;
            const gfx::Point at{points->first.x + (points->second.x - points->first.x) * t,
                                points->first.y + (points->second.y - points->first.y) * t};
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = int(std::lround(at.x));
            event.motion.y = int(std::lround(at.y));
            SDL_PushEvent(&event);
            if (*state < moves) return false;
            button(SDL_MOUSEBUTTONUP, at);
            m_releaseModifiers = true;
            *state = -1;
            return true;
        };
    }
    // Drops a file on the window.
    Step drop(fs::path file) {
        return [file] {
            SDL_Event event{};
            event.type = SDL_DROPFILE;
            event.drop.file = SDL_strdup(file.c_str());
            SDL_PushEvent(&event);
            return true;
        };
    }

    static gfx::Point middle(const ui::View& view) {
        return view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2},
                                   ui::Application::shared().window());
    }

private:
    void fail(const std::string& why) {
        if (m_failure.empty()) m_failure = why;
        m_host.quit();
    }
    void button(Uint32 type, gfx::Point at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = int(std::lround(at.x));
        event.button.y = int(std::lround(at.y));
        SDL_PushEvent(&event);
    }
    void tick() {
        if (m_releaseModifiers) {
            // After the release of a drag with Alt has been handled.
            SDL_SetModState(KMOD_NONE);
            m_releaseModifiers = false;
        }
        while (!m_steps.empty() && !failed()) {
            if (!m_steps.front()()) return;
            m_steps.pop_front();
        }
        if (m_timer) m_timer->invalidate();
        m_host.quit();
    }

    host::SdlHost& m_host;
    std::deque<Step> m_steps;
    core::TimerPtr m_timer;
    std::string m_measuring;
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<double>> m_frames;
    std::string m_failure;
    bool m_releaseModifiers = false;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = size_t(std::ceil(p * double(values.size()))) - (p > 0 ? 1 : 0);
    return values[std::min(index, values.size() - 1)];
}

Editor* editorOnTop() {
    auto* window = ui::Application::shared().window();
    return window ? dynamic_cast<Editor*>(window->topmostPresentedViewController()) : nullptr;
}

// Without a display the program runs itself again on a virtual one.
int underVirtualDisplay(int argc, char** argv) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    std::vector<std::string> arguments = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self.string()};
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    std::vector<char*> pointers;
    for (auto& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    setenv("SCRIBLO_BENCH_VIRTUAL_DISPLAY", "1", 1);
    execvp("xvfb-run", pointers.data());
    std::perror("xvfb-run");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("SCRIBLO_BENCH_VIRTUAL_DISPLAY"))
        return underVirtualDisplay(argc, argv);

    // A home, data and settings folder of its own; the export goes to its Pictures folder.
    char folderTemplate[] = "/tmp/scriblo-window-bench-XXXXXX";
    const fs::path root = mkdtemp(folderTemplate);
    for (const char* folder : {"home/Pictures", "data", "config"})
        fs::create_directories(root / folder);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("SCRIBLO_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path pictures = root / "home/Pictures";
    const fs::path photoFile = root / "photo.jpg";
    {
        const auto bytes = photo(1600);
        std::ofstream(photoFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    core::Config::shared().set("window.scale", core::Value(1)); // one window unit a point
    auto created = host::SdlHost::create(host::ScreenProfile::phone());
    if (!created.ok()) {
        std::fprintf(stderr, "bench_window: no window: %s\n", created.error().description.c_str());
        return 1;
    }
    auto host = std::move(*created);
    auto delegate = std::make_shared<SCBAppDelegate>();
    ui::Application::shared().setDelegate(delegate);

    Road road(*host);
    host->setFrameObserver([&road](double seconds) { road.frameShown(seconds); });
    auto home = [delegate]() -> Home* { return delegate->backgroundSelectViewController.get(); };
    auto crop = [] {
        auto* window = ui::Application::shared().window();
        return window ? dynamic_cast<SCBCropViewController*>(window->topmostPresentedViewController())
                      : nullptr;
    };
    auto savedPictures = [pictures] {
        std::error_code error;
        auto count = 0;
        for (auto it = fs::directory_iterator(pictures / "Scriblo", error);
             !error && it != fs::directory_iterator(); ++it)
            ++count;
        return count;
    };

    // The photo, dropped on the window, on the crop screen; zoomed by two fingers moving apart.
    road.add(road.waitUntil("the home screen", [&] { return home() && home()->isViewLoaded(); }));
    road.add(road.wait(2));
    road.add(road.drop(photoFile));
    road.add(road.waitUntil("the crop screen", [&] { return crop() != nullptr; }));
    road.add(road.wait(1.5));
    road.add(road.measure("crop zoom (animated)"));
    for (double zoom : {2.0, 1.0, 2.0, 1.0}) {
        road.add(road.run([&, zoom] {
            auto& scroll = *crop()->imageScrollView;
            scroll.setZoomScale(scroll.minimumZoomScale() * zoom, true);
        }));
        road.add(road.wait(0.8));
    }
    road.add(road.stopMeasuring());

    // NEXT, the editor; five text styles.
    road.add(
        road.tap("NEXT", [&]() -> const ui::View* { return crop() ? crop()->doneButton.get() : nullptr; }));
    road.add(road.waitUntil("the editor", [] { return editorOnTop() != nullptr; }));
    road.add(road.wait(2.5));
    road.add(road.measure("style tap"));
    for (size_t i = 1; i <= 5; ++i) {
        road.add(road.tap("a text style", [i]() -> const ui::View* {
            auto* editor = editorOnTop();
            if (!editor) return nullptr;
            const auto& buttons = editor->textStylesListView->styleButtons();
            return i < buttons.size() ? buttons[i].get() : nullptr;
        }));
        road.add(road.wait(1.2));
    }
    road.add(road.stopMeasuring());

    // BACKGROUND, ADJUSTMENTS, the first adjustment: its slider dragged right and back.
    road.add(road.tap("BACKGROUND", [] {
        return editorOnTop() ? editorOnTop()->backgroundMainMenuButtonView.get() : nullptr;
    }));
    road.add(road.wait(1));
    road.add(road.tap("ADJUSTMENTS", []() -> const ui::View* {
        auto* editor = editorOnTop();
        if (!editor) return nullptr;
        for (const auto& tab : editor->backgroundSubMenuBarView->tabButtons())
            if (tab->tag() == 3) {
                editor->backgroundSubMenuBarView->scrollRectToVisible(tab->frame(), false);
                return tab.get();
            }
        return nullptr;
    }));
    road.add(road.wait(1));
    road.add(road.tap("an adjustment", []() -> const ui::View* {
        auto* editor = editorOnTop();
        return editor && !editor->adjustmentsView->optionButtons.empty()
                   ? editor->adjustmentsView->optionButtons.front().get()
                   : nullptr;
    }));
    road.add(road.wait(1));
    road.add(road.measure("slider drag"));
    for (int direction : {1, -1, 1, -1}) {
        road.add(road.drag(
            [direction] {
                // From the thumb, where a drag takes hold of it, along the track.
                const auto& slider = *editorOnTop()->adjustmentsView->intensitySlider;
                const gfx::Rect track = slider.trackRectForBounds(slider.bounds());
                const gfx::Rect thumb = slider.thumbRectForBounds(slider.bounds(), track, slider.value());
                const gfx::Point from =
                    slider.convertPointTo({thumb.midX(), thumb.midY()}, ui::Application::shared().window());
                const double reach = track.width() * 0.4;
                return std::pair{from, gfx::Point{from.x + direction * reach, from.y}};
            },
            90));
        road.add(road.wait(0.5));
    }
    road.add(road.stopMeasuring());

    // OK, SHARE!, Save to Pictures (the folder's use allowed once): the export.
    road.add(
        road.tap("OK, SHARE!", [] { return editorOnTop() ? editorOnTop()->shareButton.get() : nullptr; }));
    road.add(road.wait(1.5));
    road.add(road.measure("export (Save to Pictures)"));
    road.add(road.tap("Save", []() -> const ui::View* {
        auto* editor = editorOnTop();
        return editor && editor->sharingOptionsView
                   ? editor->sharingOptionsView->shareButtons.at(SCBSharingOptionsView::Save).get()
                   : nullptr;
    }));
    road.add(road.wait(0.5));
    road.add(road.run([] {
        auto* window = ui::Application::shared().window();
        auto* alert =
            window ? dynamic_cast<ui::AlertController*>(window->topmostPresentedViewController()) : nullptr;
        if (!alert) return;
        for (const auto& action : alert->actions())
            if (action->title() == "OK") alert->chooseAction(action);
    }));
    road.add(road.waitUntil("the saved picture",
                            [&] { return savedPictures() > 0 && !ui::ProgressHUD::isVisible(); }));
    road.add(road.wait(1));
    road.add(road.stopMeasuring());

    // DONE, BACK: home, the colour grid flicked up and down.
    road.add(road.tap("DONE", [] { return editorOnTop() ? editorOnTop()->shareButton.get() : nullptr; }));
    road.add(road.wait(1));
    road.add(road.tap("BACK", [] { return editorOnTop() ? editorOnTop()->backButton.get() : nullptr; }));
    road.add(road.waitUntil("the home screen", [&] {
        auto* window = ui::Application::shared().window();
        return window && window->topmostPresentedViewController() == home();
    }));
    road.add(road.wait(2));
    road.add(road.run([&] { home()->tappedBackgroundOptionButton(home()->colorsButton); }));
    road.add(road.wait(1.5));
    road.add(road.measure("home grid scroll"));
    for (int i = 0; i < 6; ++i) {
        const bool up = i % 2 == 0;
        road.add(road.drag(
            [&, up] {
                const gfx::Point centre = Road::middle(*home()->backgroundColorsCollectionView);
                const gfx::Point high{centre.x, centre.y - 200}, low{centre.x, centre.y + 200};
                return up ? std::pair{low, high} : std::pair{high, low};
            },
            20));
        road.add(road.wait(1));
    }
    road.add(road.stopMeasuring());

    core::RunLoop::main().post([&road] { road.start(); });
    const double started = steadySeconds();
    if (auto ran = host->run(); !ran.ok()) {
        std::fprintf(stderr, "bench_window: %s\n", ran.error().description.c_str());
        return 1;
    }
    const double seconds = steadySeconds() - started;
    host.reset();
    std::error_code error;
    fs::remove_all(root, error);
    if (road.failed()) {
        std::fprintf(stderr, "bench_window: %s\n", road.failure().c_str());
        return 1;
    }

    const int threads = int(core::WorkerPool::shared().threadCount());
    bench::PairTable table("bench_window");
    std::printf("%-28s %7s %9s %9s %9s\n", "step", "frames", "p50 ms", "p99 ms", "worst ms");
    for (const auto& step : road.order()) {
        const auto found = road.frames().find(step);
        const std::vector<double> times =
            found == road.frames().end() ? std::vector<double>{} : found->second;
        const double p50 = percentile(times, 0.5), p99 = percentile(times, 0.99);
        const double worst = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
        std::printf("%-28s %7zu %9.2f %9.2f %9.2f\n", step.c_str(), times.size(), p50, p99, worst);
        const bool held = step.rfind("export", 0) != 0;
        for (const auto& [which, value] :
             {std::pair{"p50", p50}, std::pair{"p99", p99}, std::pair{"worst", worst}})
            table.add(step + " " + which + " frame", value, threads, "60 Hz frame budget", kFrameBudgetMs, 1,
                      held ? (std::string(which) == "p99" ? "target: p99 within the budget" : "")
                           : "not held to it");
    }
    table.note("road of " + std::to_string(int(seconds)) +
               " s in the SDL window, phone window "
               "375 x 812 at one pixel a point, 1600 x 1600 photo; " +
               std::to_string(threads) +
               " worker threads; a frame = the main thread's work from waking to present; one road a "
               "run (tools/bench --repeat does not repeat it: run the program again for another)");
    table.print();
    return 0;
}
