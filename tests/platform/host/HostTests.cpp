#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/host/InputMapper.h"
#include "platform/host/OffscreenHost.h"
#include "platform/host/SdlHost.h"
#include "platform/host/WindowRenderer.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/View.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;
using Log = std::vector<std::string>;

class HostTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    host::OffscreenHost screen{host::ScreenProfile::phone()};
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();

    HostTest() { screen.setRootViewController(root); }
    ~HostTest() override { core::RunLoop::main().cancelAllTimers(); }
};

// A view that records what its recognisers and touches see.
struct Probe : ui::View {
    Log log;
    explicit Probe(const Rect& frame)
        : View(frame) {}
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override {
        log.push_back("began " + std::to_string(t.size()));
    }
    void touchesEnded(const ui::TouchSet& t, const ui::Event&) override {
        log.push_back("ended " + std::to_string(t.size()));
    }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log.push_back("cancelled"); }
};

TEST_F(HostTest, TheMouseIsOneFinger) {
    auto probe = std::make_shared<Probe>(Rect{50, 50, 100, 100});
    root->view()->addSubview(probe);
    screen.input().mouseDown({60, 60});
    screen.input().mouseMove({70, 70});
    screen.input().mouseUp({70, 70});
    // Moves and lifts without a press go nowhere.
    screen.input().mouseMove({80, 80});
    screen.input().mouseUp({80, 80});
    EXPECT_EQ(probe->log, (Log{"began 1", "ended 1"}));
    // Losing focus mid-press cancels the finger.
    screen.input().mouseDown({60, 60});
    screen.input().cancelAll();
    EXPECT_EQ(probe->log.back(), "cancelled");
}

TEST_F(HostTest, AltDragAndCtrlWheelPinchAboutTheRightPoint) {
    auto probe = std::make_shared<Probe>(Rect{100, 100, 200, 200}); // centre (200, 200)
    double scale = 1, rotation = 0;
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>(
        [&](ui::GestureRecognizer& r) { scale = static_cast<ui::PinchGestureRecognizer&>(r).scale(); });
    auto rotate = std::make_shared<ui::RotationGestureRecognizer>([&](ui::GestureRecognizer& r) {
        rotation = static_cast<ui::RotationGestureRecognizer&>(r).rotation();
    });
    struct Both : ui::GestureRecognizerDelegate {
        bool
        gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                            ui::GestureRecognizer&) override {
            return true;
        }
    };
    auto both = std::make_shared<Both>();
    pinch->setDelegate(both);
    rotate->setDelegate(both);
    pinch->setCancelsTouchesInView(false);
    rotate->setCancelsTouchesInView(false);
    probe->addGestureRecognizer(pinch);
    probe->addGestureRecognizer(rotate);
    root->view()->addSubview(probe);

    // Alt + drag from 50 points right of the centre to 100 points below it: the mirrored finger
    // doubles the spread and the line between them turns a quarter.
    screen.input().mouseDown({250, 200}, ui::KeyModifiers::Alt);
    for (int i = 1; i <= 10; ++i) {
        double a = M_PI / 2 * i / 10, r = 50 + 50.0 * i / 10;
        screen.input().mouseMove({200 + r * std::cos(a), 200 + r * std::sin(a)});
        clock.advance(0.016);
    }
    EXPECT_NEAR(scale, 2, 1e-6);
    EXPECT_NEAR(rotation, M_PI / 2, 1e-6);
    EXPECT_EQ(probe->log, (Log{"began 2"}));
    screen.input().mouseUp({200, 300});
    EXPECT_EQ(probe->log.back(), "ended 2");

    // Ctrl + wheel: two notches spread the fingers by 1.1 each, about the pointer; the fingers lift
    // when Ctrl is let go.
    probe->log.clear();
    screen.input().wheel({200, 200}, {0, 1}, ui::KeyModifiers::Control);
    clock.advance(0.05);
    screen.input().wheel({200, 200}, {0, 1}, ui::KeyModifiers::Control);
    EXPECT_NEAR(scale, 1.21, 1e-6);
    screen.input().modifiersChanged(ui::KeyModifiers::None);
    EXPECT_EQ(probe->log, (Log{"began 2", "ended 2"}));
    // Without Ctrl, they lift by themselves shortly after the last notch.
    screen.input().wheel({200, 200}, {0, -1}, ui::KeyModifiers::Control);
    clock.advance(0.5);
    EXPECT_EQ(probe->log.back(), "ended 2");
}

// The content follows the wheel as in any desktop list: scrolled down (y < 0) it shows what lies
// below, scrolled right (x > 0) what lies to the right.
TEST_F(HostTest, TheWheelScrollsTheInnermostScrollViewThatCanMove) {
    auto outer = ui::ScrollView::create({0, 0, 300, 400});
    outer->setContentSize({300, 1000});
    auto inner = ui::ScrollView::create({0, 0, 300, 100}); // scrolls sideways only
    inner->setContentSize({600, 100});
    outer->addSubview(inner);
    root->view()->addSubview(outer);
    screen.input().wheel({50, 50}, {0, -2});
    EXPECT_EQ(inner->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(outer->contentOffset(), (Point{0, 80}));
    // The inner strip, moved up by 80: at its start, scrolling left shows nothing new and moves
    // nothing; scrolling right brings in what lies to the right, scrolling left takes it back.
    screen.input().wheel({50, 10}, {-1, 0});
    EXPECT_EQ(inner->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(outer->contentOffset(), (Point{0, 80}));
    screen.input().wheel({50, 10}, {2, 0});
    EXPECT_EQ(inner->contentOffset(), (Point{80, 0}));
    screen.input().wheel({50, 10}, {-1, 0});
    EXPECT_EQ(inner->contentOffset(), (Point{40, 0}));
    // Clamped at the ends of the range.
    screen.input().wheel({50, 10}, {100, 0});
    EXPECT_EQ(inner->contentOffset(), (Point{300, 0}));
    screen.input().wheel({200, 300}, {0, -100});
    EXPECT_EQ(outer->contentOffset(), (Point{0, 600}));
    screen.input().wheel({200, 300}, {0, 100});
    EXPECT_EQ(outer->contentOffset(), (Point{0, 0}));
}

// A stand-in for the text input being edited.
struct FakeInput : ui::View, ui::TextInputClient {
    Log log;
    bool canBecomeFirstResponder() const override { return true; }
    ui::TextInputClient* textInputClient() override { return this; }
    void insertText(std::u16string_view text) override {
        log.push_back("insert " + std::to_string(text.size()) + " units");
    }
    void setMarkedText(std::u16string_view text, size_t cursor) override {
        log.push_back("marked " + std::to_string(text.size()) + " cursor " + std::to_string(cursor));
    }
    bool keyDown(const ui::KeyPress& key) override {
        log.push_back("key " + std::to_string(int(key.key)));
        return key.key != ui::Key::Character;
    }
    Rect textInputRect() const override { return {}; }
};

TEST_F(HostTest, KeysAndTextGoToTheFirstResponderAndCtrlQQuits) {
    auto input = std::make_shared<FakeInput>();
    root->view()->addSubview(input);
    int quits = 0;
    ui::Application::shared().onQuitRequested = [&] { ++quits; };
    // Nothing is being edited: keys find no taker, but Ctrl+Q still quits.
    EXPECT_FALSE(screen.input().keyDown({ui::Key::Return}));
    ASSERT_TRUE(input->becomeFirstResponder());
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Backspace}));
    screen.input().textInput("h\xC3\xA9\xF0\x9F\x98\x80");          // "hé😀": 4 UTF-16 units
    screen.input().textEditing("\xE3\x81\x8B\xF0\x9F\x98\x80x", 2); // cursor after the emoji
    screen.input().textInput("");
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Character, U'q', ui::KeyModifiers::Control}));
    EXPECT_EQ(input->log, (Log{"key " + std::to_string(int(ui::Key::Backspace)), "insert 4 units",
                               "marked 4 cursor 3", "key " + std::to_string(int(ui::Key::Character))}));
    EXPECT_EQ(quits, 1);
    input->resignFirstResponder();
    ui::Application::shared().onQuitRequested = nullptr;
}

// An alert on top takes every key: the text input behind it sees neither keys nor typed text,
// one inside the alert does; Escape and Return pressed while it is shown answer the alert first,
// their auto-repeat does not; Ctrl+Q still quits.
TEST_F(HostTest, AnAlertTakesEveryKeyFromTheTextInputBehindIt) {
    auto behind = std::make_shared<FakeInput>();
    root->view()->addSubview(behind);
    ASSERT_TRUE(behind->becomeFirstResponder());
    auto own = std::make_shared<FakeInput>();
    Log chosen;
    auto ask = [&] {
        auto alert = ui::AlertController::create("Rename", std::nullopt, ui::AlertControllerStyle::Alert);
        for (auto [title, style] : {std::pair{"Cancel", ui::AlertActionStyle::Cancel},
                                    std::pair{"Rename", ui::AlertActionStyle::Default}}) {
            auto action = ui::AlertAction::create(
                title, style,
                [&chosen, title = std::string(title)](ui::AlertAction&) { chosen.push_back(title); });
            alert->addAction(action);
            if (style == ui::AlertActionStyle::Default) alert->setPreferredAction(action);
        }
        EXPECT_TRUE(root->presentViewController(alert, false));
        screen.runFor(1);
        return alert;
    };
    int quits = 0;
    ui::Application::shared().onQuitRequested = [&] { ++quits; };

    auto alert = ask();
    EXPECT_TRUE(behind->isFirstResponder()) << "the text behind is still being edited";
    screen.input().textInput("abc");
    screen.input().textEditing("x", 1);
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Backspace}));
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Character, U'v', ui::KeyModifiers::Control}));
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Character, U'q', ui::KeyModifiers::Control}));
    EXPECT_EQ(quits, 1);
    // A key held down since before the alert came up repeats: that answers nothing, and reaches
    // nothing behind.
    for (ui::Key key : {ui::Key::Return, ui::Key::Escape})
        EXPECT_TRUE(screen.input().keyDown({key, 0, ui::KeyModifiers::None, true}));
    screen.runFor(1);
    EXPECT_EQ(root->presentedViewController(), alert.get());
    EXPECT_TRUE(behind->log.empty()) << behind->log.front();
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Return}));
    screen.runFor(1);
    EXPECT_EQ(chosen, (Log{"Rename"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // A text input of the alert's own types; Escape answers the alert even while it is edited.
    alert = ask();
    alert->view()->addSubview(own);
    ASSERT_TRUE(own->becomeFirstResponder());
    screen.input().textInput("ab");
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Backspace}));
    EXPECT_TRUE(screen.input().keyDown({ui::Key::Escape}));
    screen.runFor(1);
    EXPECT_EQ(own->log, (Log{"insert 2 units", "key " + std::to_string(int(ui::Key::Backspace))}));
    EXPECT_EQ(chosen, (Log{"Rename", "Cancel"}));
    EXPECT_TRUE(behind->log.empty());
    own->resignFirstResponder();
    ui::Application::shared().onQuitRequested = nullptr;
}

TEST_F(HostTest, DrawsOnlyWhenSomethingChangedOrMoves) {
    root->view()->setBackgroundColor(gfx::Color::white());
    EXPECT_TRUE(screen.drawIfNeeded());
    // Idle: no frame, however long.
    for (int i = 0; i < 5; ++i) {
        clock.advance(1);
        EXPECT_FALSE(screen.drawIfNeeded());
    }
    long before = screen.framesDrawn();
    auto box = ui::View::create({0, 0, 10, 10});
    root->view()->addSubview(box);
    EXPECT_TRUE(screen.drawIfNeeded());
    // An animation draws every frame until it ends, then nothing.
    ui::View::animate(0.5, [&] { box->setAlpha(0); });
    int frames = 0;
    for (int i = 0; i < 60; ++i) {
        clock.advance(1.0 / 60);
        frames += screen.drawIfNeeded();
    }
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 32);
    clock.advance(1);
    screen.drawIfNeeded();
    EXPECT_FALSE(screen.drawIfNeeded());
    EXPECT_GT(screen.framesDrawn(), before);
}

// After the first frame a change is drawn again where it shows and nowhere else (device pixels).
TEST_F(HostTest, RedrawsOnlyThePixelsThatChanged) {
    using Rects = std::vector<gfx::IntRect>;
    root->view()->setBackgroundColor(gfx::Color::white());
    auto box = ui::View::create({20, 30, 10, 10});
    root->view()->addSubview(box);
    host::WindowRenderer renderer(screen.window(), 2);
    auto first = renderer.drawIfNeeded();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, (Rects{{0, 0, 750, 1624}}));

    box->setBackgroundColor(gfx::Color::fromBytes(255, 0, 0));
    auto second = renderer.drawIfNeeded();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, (Rects{{40, 60, 20, 20}}));
    EXPECT_EQ(renderer.image()->colorAt(50, 70), gfx::Color::fromBytes(255, 0, 0));
    EXPECT_EQ(renderer.image()->colorAt(30, 70), gfx::Color::white());
    EXPECT_TRUE(renderer.drawIfNeeded()->empty());

    // The screen lost its pixels: everything again.
    renderer.invalidate();
    EXPECT_EQ(*renderer.drawIfNeeded(), (Rects{{0, 0, 750, 1624}}));
    EXPECT_EQ(renderer.framesDrawn(), 3);
}

// A display that cannot be reached is an error at start, not a window drawn into memory that no
// one sees (SDL's fallback): the program says so and ends instead of running on unseen. The display
// is reached on a thread of its own while the application launches, so the run reports it, before
// anything is shown; a wide phone profile (a small display could make it a phone's window) waits
// for the display in create().
TEST(SdlHostStart, AnUnreachableDisplayIsAnError) {
    testing_support::ScopedEnv display("DISPLAY", ":999");
    testing_support::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    testing_support::ScopedEnv driver("SDL_VIDEODRIVER", "");
    ui::Application::shared().reset();
    auto host = host::SdlHost::create(host::ScreenProfile::phone());
    ASSERT_TRUE(host.ok()) << host.error().description;
    auto ran = (*host)->run();
    ASSERT_FALSE(ran.ok());
    EXPECT_NE(ran.error().description.find("DISPLAY=:999"), std::string::npos) << ran.error().description;
    EXPECT_EQ((*host)->sdlWindow(), nullptr);
    EXPECT_EQ((*host)->framesDrawn(), 1); // drawn while the display was being reached, never shown
    host->reset();
    ui::Application::shared().reset();

    auto wide = host::SdlHost::create({{800, 600}, 1, core::Idiom::Phone, {}});
    ASSERT_FALSE(wide.ok());
    EXPECT_NE(wide.error().description.find("DISPLAY=:999"), std::string::npos) << wide.error().description;
}

// An animation whose end comes between two frames (few frames on a loaded machine): once the
// end has passed, the next turn draws the view where its animation left it, not the frame before.
TEST_F(HostTest, AnAnimationsEndIsDrawnWhenNoFrameFellOnIt) {
    root->view()->setBackgroundColor(gfx::Color::white());
    auto box = ui::View::create({0, 100, 50, 50});
    box->setBackgroundColor(gfx::Color::fromBytes(255, 0, 0));
    root->view()->addSubview(box);
    host::WindowRenderer renderer(screen.window(), 1);
    ASSERT_TRUE(renderer.drawIfNeeded().ok());
    ui::View::animate(0.3, [&] { box->setFrame({200, 100, 50, 50}); });
    clock.advance(0.15);
    ASSERT_FALSE(renderer.drawIfNeeded()->empty());
    EXPECT_EQ(renderer.image()->colorAt(225, 125), gfx::Color::white()); // half-way

    clock.advance(0.5);
    core::RunLoop::main().runUntilIdle(); // the animation ends
    EXPECT_FALSE(host::WindowRenderer::isAnimating());
    ASSERT_FALSE(renderer.drawIfNeeded()->empty());
    EXPECT_EQ(renderer.image()->colorAt(225, 125), gfx::Color::fromBytes(255, 0, 0));
    EXPECT_EQ(renderer.image()->colorAt(125, 125), gfx::Color::white());
}

TEST_F(HostTest, ScreenshotIsAPngOfTheWindowAtItsScale) {
    root->view()->setBackgroundColor(gfx::Color::white());
    auto red = ui::View::create({0, 0, 100, 50});
    red->setBackgroundColor(gfx::Color::fromBytes(255, 0, 0));
    root->view()->addSubview(red);
    testing_support::TempDir dir;
    auto path = dir.path() / "screen.png";
    ASSERT_TRUE(screen.screenshot(path).ok());
    auto image = gfx::decodeImageFile(path);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ((*image)->pixelWidth(), 750);
    EXPECT_EQ((*image)->pixelHeight(), 1624);
    EXPECT_EQ((*image)->colorAt(10, 10), gfx::Color::fromBytes(255, 0, 0));
    EXPECT_EQ((*image)->colorAt(210, 10), gfx::Color::white());
}

TEST_F(HostTest, ProfilesSetIdiomScaleAndSafeArea) {
    EXPECT_EQ(core::SystemInfo::shared().idiom(), core::Idiom::Phone);
    EXPECT_EQ(root->safeAreaInsets(), (gfx::EdgeInsets{44, 0, 34, 0}));
    {
        host::OffscreenHost tablet(host::ScreenProfile::tablet());
        EXPECT_EQ(core::SystemInfo::shared().idiom(), core::Idiom::Pad);
        EXPECT_EQ(tablet.window()->bounds(), (Rect{0, 0, 768, 1024}));
    }
    screen.resize({812, 375});
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 812, 375}));
}

// The screen's insets are used up to a third of the window's height, whatever size it has now:
// a window lowered by the person keeps most of its height, and takes the insets back when raised.
TEST_F(HostTest, InsetsAreAtMostAThirdOfTheWindowAtEverySize) {
    screen.window()->setWindowSafeAreaInsets({200, 0, 250, 0});
    const struct {
        Size size;
        gfx::EdgeInsets used;
    } cases[] = {
        {{375, 812}, {200, 0, 250, 0}},
        {{320, 480}, {160, 0, 160, 0}},
        {{375, 675}, {200, 0, 225, 0}},
        {{375, 812}, {200, 0, 250, 0}},
    };
    for (const auto& c : cases) {
        screen.resize(c.size);
        EXPECT_EQ(root->view()->safeAreaInsets(), c.used) << c.size.width << " x " << c.size.height;
    }
}

TEST(ScreenProfile, ConfiguredInsetsAreAtMostAThirdOfTheWindow) {
    struct Case {
        const char* idiom;
        double top, bottom;
        gfx::EdgeInsets expected;
    };
    const Case cases[] = {
        {"phone", 44, 34, {44, 0, 34, 0}},
        {"phone", 1e308, -5, {812.0 / 3, 0, 0, 0}},
        {"tablet", 5000, 5000, {1024.0 / 3, 0, 1024.0 / 3, 0}},
    };
    auto& config = core::Config::shared();
    for (const Case& c : cases) {
        config.set("idiom", core::Value(c.idiom));
        config.set("safeArea.top", core::Value(c.top));
        config.set("safeArea.bottom", core::Value(c.bottom));
        EXPECT_EQ(host::ScreenProfile::configured().safeArea, c.expected) << c.idiom << " " << c.top;
    }
    config.reload();
}

// The first window on screens of every size: the profile's own size where it fits, else its shape
// scaled down, but never below the smallest window.
TEST(ScreenProfileWindow, FitsTheWorkAreaInProportion) {
    const struct {
        host::ScreenProfile profile;
        Size room, window;
    } cases[] = {
        {host::ScreenProfile::phone(), {1280, 1024}, {375, 812}},
        {host::ScreenProfile::phone(), {1366, 740}, {341, 740}},
        {host::ScreenProfile::phone(), {1024, 768}, {354, 768}},
        {host::ScreenProfile::phone(), {1024, 600}, {320, 600}},
        {host::ScreenProfile::phone(), {300, 400}, {320, 480}},
        {host::ScreenProfile::tablet(), {1280, 740}, {555, 740}},
        {host::ScreenProfile::phone(), {0, 0}, {375, 812}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.profile.windowSizeFitting(c.room), c.window) << c.room.width << " x " << c.room.height;
}

// The scale of the first window: the one asked for, or, where not even the smallest window would
// fit the work area (in window units) at it, the largest quarter step at which it does; the window
// then fits at every scale.
TEST(ScreenProfileWindow, TheScaleIsLoweredUntilTheWindowFits) {
    const struct {
        Size room;
        double wanted, scale;
    } cases[] = {
        {{1280, 1024}, 4, 2},    {{1280, 1024}, 2, 2}, {{1024, 768}, 4, 1.5},
        {{1024, 768}, 1.6, 1.6}, {{3840, 2160}, 4, 4}, {{2560, 1440}, 4, 3},
        {{1280, 1024}, 1, 1},    {{300, 400}, 2, 1},   {{0, 0}, 4, 4},
    };
    const auto phone = host::ScreenProfile::phone();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room.width << " x " << c.room.height << " at " << c.wanted);
        const double scale = host::ScreenProfile::scaleFitting(c.room, c.wanted);
        EXPECT_EQ(scale, c.scale);
        if (c.room.width < 320 || c.room.height < 480) continue;
        const Size window =
            phone.windowSizeFitting({std::floor(c.room.width / scale), std::floor(c.room.height / scale)});
        EXPECT_LE(window.width * scale, c.room.width);
        EXPECT_LE(window.height * scale, c.room.height);
    }
}

// The application's lifecycle messages, each once, in the platform's order.
struct Recorder : ui::ApplicationDelegate {
    Log log;
    bool applicationDidFinishLaunchingWithOptions(ui::Application&) override {
        log.push_back("launched");
        return true;
    }
    void applicationWillResignActive(ui::Application&) override { log.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { log.push_back("foreground"); }
    void applicationDidBecomeActive(ui::Application&) override { log.push_back("active"); }
    void applicationWillTerminate(ui::Application&) override { log.push_back("terminate"); }
    bool applicationOpenURL(ui::Application&, const std::string& url, const ui::OpenURLOptions&) override {
        log.push_back("open " + url);
        return true;
    }
};

TEST(Application, LifecycleMessagesFollowTheWindowStates) {
    auto& app = ui::Application::shared();
    app.reset();
    auto recorder = std::make_shared<Recorder>();
    app.setDelegate(recorder);
    app.deactivate(); // before launch: nothing
    app.finishLaunching();
    app.deactivate();
    app.deactivate(); // minimised after focus was lost: already in the background
    app.activate();
    app.activate();
    EXPECT_TRUE(app.openURL("scriblo://x"));
    EXPECT_TRUE(app.terminate(1));
    app.activate(); // after termination: nothing
    EXPECT_FALSE(app.openURL("scriblo://y"));
    EXPECT_EQ(recorder->log, (Log{"launched", "active", "resign", "background", "foreground", "active",
                                  "open scriblo://x", "resign", "background", "terminate"}));
    app.reset();
}

// Quitting lets a save running in the background (on either background queue) finish, with the
// completions it hands to the main queue and the work those start, before the delegate hears it
// terminate; work that never ends is given up on after the wait.
TEST(Application, QuittingLetsRunningSavesFinish) {
    auto& app = ui::Application::shared();
    auto recorder = std::make_shared<Recorder>();
    for (auto priority : {core::WorkerPool::Priority::Normal, core::WorkerPool::Priority::Low}) {
        app.reset();
        recorder = std::make_shared<Recorder>();
        app.setDelegate(recorder);
        app.finishLaunching();
        auto save = [recorder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            core::dispatchMain([recorder] {
                recorder->log.push_back("saved");
                core::dispatchBackground([recorder] {
                    core::dispatchMain([recorder] { recorder->log.push_back("cleaned up"); });
                });
            });
        };
        core::WorkerPool::shared().submit(save, priority);
        EXPECT_TRUE(app.terminate(10));
        EXPECT_EQ(recorder->log,
                  (Log{"launched", "active", "resign", "background", "saved", "cleaned up", "terminate"}));
    }
    app.reset();

    app.setDelegate(recorder);
    app.finishLaunching();
    std::atomic<bool> release = false;
    core::dispatchBackground([&release] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_FALSE(app.terminate(0.1));
    EXPECT_EQ(recorder->log.back(), "terminate");
    release = true;
    core::WorkerPool::shared().waitIdle();
    app.reset();
}

// A quit the user asks for may be refused by the delegate; one the system asks for (a signal) may
// only be put off: its reply quits whatever it says, a user request meanwhile changes nothing, a
// user request waiting for its reply becomes the system's, and a second request of the system
// quits at once, without the delegate.
TEST(Application, AQuitOfTheSystemIsPutOffNotRefused) {
    using Origin = ui::QuitOrigin;
    struct Asked : ui::ApplicationDelegate {
        std::vector<Origin> asked;
        ui::TerminateReply applicationShouldTerminate(ui::Application& app) override {
            asked.push_back(app.quitRequestOrigin());
            return ui::TerminateReply::Later;
        }
    };
    struct Case {
        const char* name;
        std::vector<Origin> requests;
        std::optional<bool> reply; // the delegate's reply after the requests, if any
        int quits;
    };
    const Case cases[] = {
        {"the user, refused", {Origin::User}, false, 0},
        {"the user, then again while waiting", {Origin::User, Origin::User}, true, 1},
        {"the system, refused", {Origin::System}, false, 1},
        {"the system, while the user waits", {Origin::User, Origin::System}, false, 1},
        {"the user, while the system waits", {Origin::System, Origin::User}, false, 1},
        {"the system twice", {Origin::System, Origin::System}, std::nullopt, 1},
    };
    auto& app = ui::Application::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        auto delegate = std::make_shared<Asked>();
        app.setDelegate(delegate);
        int quits = 0;
        app.onQuitRequested = [&] { ++quits; };
        for (Origin origin : c.requests)
            app.requestQuit(origin);
        EXPECT_EQ(delegate->asked, std::vector<Origin>{c.requests[0]});
        if (c.reply) app.replyToTerminateRequest(*c.reply);
        EXPECT_EQ(quits, c.quits);
        app.replyToTerminateRequest(true); // a late reply: nothing more
        EXPECT_EQ(quits, c.quits);
    }
    app.reset();
}

// A delegate that gave up waiting for its work keeps the termination from waiting for it again.
TEST(Application, AGivenUpWaitIsNotWaitedAgain) {
    auto& app = ui::Application::shared();
    for (bool limited : {false, true}) {
        app.reset();
        app.setDelegate(std::make_shared<Recorder>());
        app.finishLaunching();
        std::atomic<bool> ended = false;
        core::dispatchBackground([&ended] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ended = true;
        });
        if (limited) app.limitBackgroundWait(0.01);
        EXPECT_EQ(app.terminate(30), !limited);
        EXPECT_EQ(ended.load(), !limited);
        core::WorkerPool::shared().waitIdle();
    }
    app.reset();
}

// A save that waits for a delayed block (the thumbnail render) before handing its copy to the
// background holds a token; quitting runs the delayed block and the write before it ends. A token
// never released is given up on after the wait.
TEST(Application, QuittingWaitsForHeldBackgroundTasks) {
    for (bool manualClock : {true, false}) {
        SCOPED_TRACE(manualClock ? "manual clock" : "system clock");
        std::optional<core::ManualClockScope> clock;
        if (manualClock) clock.emplace();
        auto& app = ui::Application::shared();
        app.reset();
        auto recorder = std::make_shared<Recorder>();
        app.setDelegate(recorder);
        app.finishLaunching();
        auto token = app.beginBackgroundTask();
        EXPECT_EQ(app.backgroundTaskCount(), 1);
        auto rendered = core::dispatchMainAfter(0.01, [recorder, token] {
            recorder->log.push_back("rendered");
            core::dispatchBackground([recorder, token] {
                core::dispatchMain([recorder, token] { recorder->log.push_back("written"); });
            });
        });
        token.reset();
        EXPECT_TRUE(app.terminate(10));
        EXPECT_EQ(app.backgroundTaskCount(), 0);
        EXPECT_EQ(recorder->log,
                  (Log{"launched", "active", "resign", "background", "rendered", "written", "terminate"}));
        app.reset();

        app.setDelegate(recorder);
        app.finishLaunching();
        auto held = app.beginBackgroundTask();
        EXPECT_FALSE(app.terminate(0.05));
        EXPECT_EQ(recorder->log.back(), "terminate");
        held.reset();
        EXPECT_EQ(app.backgroundTaskCount(), 0);
        app.reset();
    }
}

} // namespace
