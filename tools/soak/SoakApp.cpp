/*
 * Runs the real application in an offscreen window for a soak run. The constructor builds a
 * temporary home, points the environment at it and writes sample files there. It also starts a
 * loopback HTTP server that answers the sign-in, database, remote-config and stock-photo requests,
 * points the configuration at that server and launches the application. apply plays one recorded
 * Event as mouse, wheel, key, text, resize, drop or socket input, then lets the run loop settle.
 * reopen and leave walk the screens with taps a person would make and count how far each road got.
 * Every stretch of application work runs inside a Busy, which tracks the longest one for a hang
 * watchdog. checkDesigns hands what is on screen to DesignWatch, though a break a road has already
 * recorded is reported first.
 */
#include "tools/soak/SoakApp.h"

#include "app/SCBAppDelegate.h"
#include "app/SCBArchiveClasses.h"
#include "editor/SCBEditTextViewController.h"
#include "editor/SCBProjectEditViewController.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBWebViewController.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "home/SCBInfoViewController.h"
#include "model/SCBProjectsManager.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/host/InstanceChannel.h"
#include "platform/host/OffscreenHost.h"
#include "platform/net/Reachability.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/alerts/ModalDialog.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"
#include "tools/soak/SoakDesigns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

namespace soak {

namespace fs = std::filesystem;

namespace {

// Only differences between these values are used. Busy treats 0 as "not busy", and any real
// reading is positive.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Addresses the application asks to open are counted, never opened.
struct CountingOpener : services::UrlOpener {
    // canOpenURL says yes to everything, so the application goes on to call openURL, which only
    // counts. Files are refused.
    int opened = 0;
    bool canOpenURL(std::string_view) override { return true; }
    bool openURL(std::string_view, services::OpenOrigin) override {
        ++opened;
        return true;
    }
    bool openFile(const fs::path&) override { return false; }
};

// The search restarts after the inserted text, so a replacement that contains `from` is not
// replaced again. For example, "a" becomes "aa" in "aa" to give "aaaa".
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<uint8_t> encoded(const gfx::ImagePtr& image, bool jpeg) {
    auto bytes = jpeg ? gfx::encodeJPEG(*image) : gfx::encodePNG(*image);
    // A failed encode gives an empty byte vector, and that empty vector is still written out as
    // the file.
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

ui::ViewController* topScreen() {
    const auto* window = ui::Application::shared().window();
    // Null when the application has no window yet.
    return window ? window->topmostPresentedViewController() : nullptr;
}

// The home screen, when it is on top with nothing over it.
SCBBackgroundSelectViewController* homeOnTop() {
    const auto* window = ui::Application::shared().window();
    ui::ViewController* top = topScreen();
    // The top screen must also be the window's root, so a home screen shown by the presentation of
    // another screen does not count.
    return top && top == window->rootViewController() ? dynamic_cast<SCBBackgroundSelectViewController*>(top)
                                                      : nullptr;
}

// The home screen's PROJECTS page.
constexpr std::int32_t kProjectsOption = 5;

SCBProjectEditViewController* editorOnTop() {
    return dynamic_cast<SCBProjectEditViewController*>(topScreen());
}

// The button a person takes to leave the screen: BACK (or DONE in share mode) in the editor, the
// cancel or close button of the screens it and the home screen present; none for the others.
ui::View* wayBack(ui::ViewController& screen) {
    if (auto* editor = dynamic_cast<SCBProjectEditViewController*>(&screen))
        return editor->isInShareMode() ? editor->shareButton.get() : editor->backButton.get();
    if (auto* text = dynamic_cast<SCBEditTextViewController*>(&screen)) return text->cancelButton.get();
    if (auto* crop = dynamic_cast<SCBCropViewController*>(&screen)) return crop->cancelButton.get();
    if (auto* picker = dynamic_cast<SCBBackgroundSelectViewController*>(&screen))
        return picker->cancelButton.get();
    if (auto* designer = dynamic_cast<SCBWatermarkDesignerViewController*>(&screen))
        return designer->cancelButton.get();
    if (auto* info = dynamic_cast<SCBInfoViewController*>(&screen)) return info->closeButton.get();
    if (auto* page = dynamic_cast<SCBWebViewController*>(&screen)) return page->closeButton.get();
    return nullptr;
}

// The middle of the view in the window, when that is where the window hands a tap to it (or to a
// view inside it): not hidden, covered or out of sight.
std::optional<gfx::Point> tapPoint(ui::View& view) {
    ui::Window* window = ui::Application::shared().window();
    if (!window) return std::nullopt;
    // The view's middle, turned into window coordinates.
    const gfx::Point at =
        view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2}, window);
    // Hit-tests the window there and walks up from the hit view. The tap reaches this view only if
    // it is the hit view or one of its ancestors. A hidden, covered or scrolled-away view never
    // is.
    for (const ui::View* hit = window->hitTest(at); hit; hit = hit->superview())
        if (hit == &view) return at;
    return std::nullopt;
}

// The first button in the tree titled so.
ui::Button* buttonTitled(ui::View& root, const std::string& title) {
    // The search is depth-first and checks the root before its children. The title must match
    // currentTitle exactly, so callers pass the localized text.
    if (auto* button = dynamic_cast<ui::Button*>(&root); button && button->currentTitle() == title)
        return button;
    for (const auto& child : root.subviews())
        if (auto* found = buttonTitled(*child, title)) return found;
    return nullptr;
}

// What the progress indicator says, while it shows.
std::string hudStatus() {
    // Empty both when the indicator is hidden and when it has no label. Callers then add nothing
    // to their message.
    if (!ui::ProgressHUD::isVisible()) return {};
    const auto& label = ui::ProgressHUD::shared()->statusLabel();
    return label ? label->text() : std::string();
}

} // namespace

// Members are built in declaration order, so the temporary root exists before the variables that
// point into it. They are torn down in reverse, after the destructor's own steps. PATH names an
// empty folder, so no outside program can be found.
struct SoakApp::Parts {
    testing_support::TempDir root;
    testing_support::ScopedEnv home{"HOME", (root.path() / "home").string()};
    testing_support::ScopedEnv data{"SCRIBLO_HOME", (root.path() / "data").string()};
    testing_support::ScopedEnv config{"XDG_CONFIG_HOME", (root.path() / "config").string()};
    testing_support::ScopedEnv runtime{"XDG_RUNTIME_DIR", (root.path() / "run").string()};
    testing_support::ScopedEnv path{"PATH", (root.path() / "no-programs").string()};
    core::ManualClockScope clock;
    testing_support::LoopbackServer server;
    std::shared_ptr<CountingOpener> opener = std::make_shared<CountingOpener>();
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<SCBAppDelegate> delegate;
    std::unique_ptr<host::InstanceChannel> channel;
    fs::path socket;
    fs::path files;
    DesignWatch designs;
};

// Marks the application's own work for the hang watchdog.
struct SoakApp::Busy {
    // Only one start time is held. An inner Busy would reset it to 0 and the outer one would
    // record nothing, so the scopes in this file are kept apart, never nested.
    explicit Busy(SoakApp& app)
        : m_app(app) {
        m_app.m_busySince = steadySeconds();
    }
    ~Busy() {
        const double since = m_app.m_busySince;
        // The time is measured only if a start was recorded. Clearing it afterwards lets the
        // watchdog tell idle from busy.
        if (since > 0) m_app.m_longestBusy = std::max(m_app.m_longestBusy, steadySeconds() - since);
        m_app.m_busySince = 0;
    }
    SoakApp& m_app;
};

SoakApp::SoakApp()
    : m_parts(std::make_unique<Parts>()) {
    Parts& parts = *m_parts;
    const fs::path& root = parts.root.path();
    for (const char* folder : {"home/Pictures", "data", "config", "no-programs", "files"})
        fs::create_directories(root / folder);
    // Made on its own and limited to its owner, as a runtime folder must be. The instance socket
    // is made there.
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    parts.files = root / "files";

    // The prepared files: pictures of two kinds, one too large to open, a text file.
    const auto photo = encoded(imageFromColor(gfx::Color{0.8, 0.3, 0.2}, {1600, 1200}), true);
    const auto square = encoded(imageFromColor(gfx::Color{0.1, 0.5, 0.7}, {600, 600}), false);
    const auto huge = testing_support::streamedPng(9000, 9000);
    // Holds pointers to the byte vectors, so the list does not copy the large images. A failed
    // write is reported and the run continues without that file.
    for (const auto& [name, bytes] :
         {std::pair{"photo.jpg", &photo}, {"square.png", &square}, {"huge.png", &huge}}) {
        auto written = core::writeFileAtomically(parts.files / name, *bytes);
        if (!written.ok())
            std::fprintf(stderr, "soak: cannot write %s: %s\n", name, written.error().description.c_str());
    }
    testing_support::writeFile(parts.files / "notes.txt", "not a picture\n");
    // The Pictures folder holds two of them.
    fs::copy_file(parts.files / "photo.jpg", root / "home/Pictures/holiday.jpg");
    fs::copy_file(parts.files / "square.png", root / "home/Pictures/square.png");

    // The loopback stand-ins of the services.
    auto& http = parts.server.server();
    const std::string base = parts.server.url("");
    // Reads a stored answer and rewrites each listed host to the loopback base, so every link in
    // it leads back to this server, including the images that the catch-all route below serves.
    auto answer = [base](const char* fixture) {
        std::string json =
            testing_support::readFile(testing_support::testData(std::string("answers/") + fixture));
        for (const char* host :
             {"https://cdn.photos.example", "https://photos.example", "https://images.example",
              "https://site.example", "https://tracker.example", "http://ugmonk.example"})
            json = replaceAll(json, host, base);
        return json;
    };
    // Keyed by the exact request path, and looked up only by the catch-all route.
    const std::map<std::string, std::string> answers = {
        {"/pixabay/api/", answer("pixabay-search.json")},
        {"/unsplash/search/photos", answer("unsplash-search.json")},
        {"/unsplash/photos/random", answer("unsplash-random.json")},
    };
    // A fixed identity and token that expire after 3600 seconds, whatever is posted.
    http.Post("/signin", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"localId":"soak","idToken":"soak-token","expiresIn":"3600"})",
                             "application/json");
    });
    // The capture is the node path between /db/ and .json. A node with no answer gets the JSON
    // null.
    http.Get(R"(/db/(.*)\.json)", [](const httplib::Request& request, httplib::Response& response) {
        const std::string node = request.matches[1];
        std::string json = "null";
        // Two active quotes, the second of them right-to-left text with an emoji.
        if (node == "Quotes")
            json = R"({"q1":{"quoteText":"Every morning is a fresh page","isActive":true},)"
                   R"("q2":{"quoteText":"مرحبا بالعالم 👋","isActive":true}})";
        else if (node == "Settings/PrivacyPolicyAndToU")
            json = R"({"Version":1})";
        else if (node.rfind("Settings/DefaultImageSearch/", 0) == 0)
            json = R"({"keyword":"mountains"})";
        response.set_content(json, "application/json");
    });
    // The quality values are strings, as remote config sends them.
    http.Get("/config", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"entries":{"quality_old_device":"4","quality_new_device":"8"}})",
                             "application/json");
    });
    const std::string picture(photo.begin(), photo.end());
    // Registered after the specific routes, which cpp-httplib tries first. A path in the answers
    // map gets its JSON, and any other path, such as an image link, gets the photo's bytes.
    http.Get(".*", [answers, picture](const httplib::Request& request, httplib::Response& response) {
        auto found = answers.find(request.path);
        if (found != answers.end())
            response.set_content(found->second, "application/json");
        else
            response.set_content(picture, "image/jpeg");
    });
    // Started only once every route is in place.
    parts.server.start();

    auto& config = core::Config::shared();
    const std::pair<const char*, std::string> settings[] = {
        {"cloud.authURL", parts.server.url("/signin")},
        {"cloud.databaseURL", parts.server.url("/db")},
        {"cloud.apiKey", "soak-key"},
        {"cloud.email", "soak@example.com"},
        {"cloud.password", "soak-password"},
        {"cloud.remoteConfigURL", parts.server.url("/config")},
        {"content.seasonalBaseURL", parts.server.url("/seasonal/")},
        {"stock.pixabayURL", parts.server.url("/pixabay/api/")},
        {"stock.pixabayKey", "soak"},
        {"stock.unsplashURL", parts.server.url("/unsplash/")},
        {"stock.unsplashClientId", "soak"},
        {"stock.unsplashSiteURL", parts.server.url("/site/")},
    };
    // Every setting is stored as a string value. The URLs all point at the loopback server.
    for (const auto& [key, value] : settings)
        config.set(key, core::Value(value));
    // The application always sees a Wi-Fi connection, so it takes its online paths.
    net::Reachability::shared().setStatusProvider([] { return net::ReachableViaWiFi; });
    services::UrlOpener::setShared(parts.opener);

    // As the program starts.
    registerArchiveClasses();
    parts.screen = std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
    auto& application = ui::Application::shared();
    application.setWindow(parts.screen->window());
    // Ctrl+Q (typed with the text of a random key) is logged, not obeyed: the run goes on.
    application.onQuitRequested = [] { core::log("soak: a quit was asked for and left alone"); };
    parts.delegate = std::make_shared<SCBAppDelegate>();
    application.setDelegate(parts.delegate);
    // With no socket path, nothing listens. A listener passes each non-empty message on to
    // openURL, where Socket events arrive once they are handed off.
    if (auto socket = host::InstanceChannel::socketPath()) {
        parts.socket = *socket;
        auto listening = host::InstanceChannel::listen(parts.socket, [](const std::string& url) {
            if (!url.empty()) ui::Application::shared().openURL(url, {"scriblo"});
        });
        if (listening.ok()) parts.channel = std::move(*listening);
    }
    if (!parts.channel)
        std::fprintf(stderr, "soak: the instance socket does not listen; socket events do nothing\n");
    // Launching is application work, so it is timed like the rest.
    Busy busy(*this);
    application.finishLaunching();
    parts.screen->drawIfNeeded();
}

SoakApp::~SoakApp() {
    Parts& parts = *m_parts;
    // Teardown order matters. The indicator and socket go first, then the screens and the
    // application state. Workers and pending blocks are drained before timers are cancelled, so
    // their callbacks still run. The shared services are unset next. The server stops last because
    // late work may still call it.
    ui::ProgressHUD::dismiss();
    parts.channel.reset();
    parts.screen->window()->setRootViewController(nullptr);
    ui::Application::shared().reset();
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    core::RunLoop::main().cancelAllTimers();
    services::UrlOpener::setShared(nullptr);
    net::Reachability::shared().setStatusProvider({});
    parts.server.stop();
}

double SoakApp::width() const {
    return m_parts->screen->window()->bounds().width();
}

double SoakApp::height() const {
    return m_parts->screen->window()->bounds().height();
}

fs::path SoakApp::file(const std::string& name) const {
    return m_parts->files / name;
}

// Each turn waits for the workers, runs the main loop's ready blocks inside a Busy, advances the
// host by `turn` and redraws. For example, 0.5 seconds in 0.1 turns makes at most five turns. With
// untilStill, the first turn that draws nothing and has no transition running ends the wait early.
void SoakApp::settle(double seconds, double turn, bool untilStill) {
    auto& screen = *m_parts->screen;
    for (double passed = 0; passed < seconds; passed += turn) {
        core::WorkerPool::shared().waitIdle();
        Busy busy(*this);
        core::RunLoop::main().runUntilIdle();
        screen.runFor(turn);
        if (!screen.drawIfNeeded() && untilStill && !screen.window()->isTransitioning()) return;
    }
}

void SoakApp::finishWork() {
    // Bounded: a screen that posts a block every turn never becomes still.
    for (int turn = 0; turn < 100; ++turn) {
        core::WorkerPool::shared().waitIdle();
        Busy busy(*this);
        // A return of 0 means the loop found nothing to run, so the work is done.
        if (core::RunLoop::main().runUntilIdle() == 0) return;
    }
}

// The button goes down inside a Busy, and the host then runs for `seconds` before it comes up. A
// tap uses 0.05 and each half of a double tap uses 0.03.
void SoakApp::press(double x, double y, double seconds) {
    auto& input = m_parts->screen->input();
    {
        Busy busy(*this);
        input.mouseDown({x, y});
    }
    hold(seconds, [&] { input.mouseUp({x, y}); });
}

// The numbers are the start point, the end point and a step count, with at least one step. Each
// step holds 16 ms, then moves to the next point on the line. For example, (0,0) to (100,0) in 4
// steps moves through x = 25, 50, 75 and 100, then releases at the end. A pinch holds Alt as the
// second finger.
void SoakApp::move(const Event& event, bool twoFingers) {
    auto& input = m_parts->screen->input();
    const auto& n = event.numbers;
    const int steps = std::max(1, int(n[4]));
    {
        Busy busy(*this);
        input.mouseDown({n[0], n[1]}, twoFingers ? ui::KeyModifiers::Alt : ui::KeyModifiers::None);
    }
    for (int step = 1; step <= steps; ++step) {
        const double t = double(step) / steps;
        hold(0.016, [&] { input.mouseMove({n[0] + (n[2] - n[0]) * t, n[1] + (n[3] - n[1]) * t}); });
    }
    hold(0.016, [&] { input.mouseUp({n[2], n[3]}); });
}

void SoakApp::hold(double seconds, const std::function<void()>& then) {
    // What the input started on the workers is done before its next step, as on a display whose
    // frames wait for them; in a race with them a gesture would take another road in a replay.
    core::WorkerPool::shared().waitIdle();
    Busy busy(*this);
    m_parts->screen->runFor(seconds);
    then();
}

void SoakApp::key(const std::string& word) {
    static const std::map<std::string, ui::Key> kKeys = {
        {"return", ui::Key::Return},       {"tab", ui::Key::Tab},       {"escape", ui::Key::Escape},
        {"backspace", ui::Key::Backspace}, {"delete", ui::Key::Delete}, {"left", ui::Key::Left},
        {"right", ui::Key::Right},         {"up", ui::Key::Up},         {"down", ui::Key::Down},
        {"home", ui::Key::Home},           {"end", ui::Key::End},       {"pageup", ui::Key::PageUp},
        {"pagedown", ui::Key::PageDown},
    };
    ui::KeyPress press;
    // The first word names the key. An unknown name types its first character, and an empty one
    // types 'a'. The modifiers are only found as separate words after a space. For example, "q
    // ctrl" is Ctrl+Q, while "ctrl" alone types 'c'.
    const std::string name = word.substr(0, word.find(' '));
    if (auto found = kKeys.find(name); found != kKeys.end()) {
        press.key = found->second;
    } else {
        press.key = ui::Key::Character;
        press.character = name.empty() ? U'a' : char32_t(name[0]);
    }
    if (word.find(" ctrl") != std::string::npos)
        press.modifiers = press.modifiers | ui::KeyModifiers::Control;
    if (word.find(" shift") != std::string::npos) press.modifiers = press.modifiers | ui::KeyModifiers::Shift;
    Busy busy(*this);
    m_parts->screen->input().keyDown(press);
}

void SoakApp::apply(const Event& event) {
    Parts& parts = *m_parts;
    auto& input = parts.screen->input();
    const auto& n = event.numbers;
    using Kind = Event::Kind;
    // Work left over from the event before is finished first, so every event starts from the same
    // state in a replay.
    finishWork();
    // Sticky until checkDesigns next reads and clears it.
    m_inputSinceLook = m_inputSinceLook || isInput(event.kind);
    switch (event.kind) {
    case Kind::Tap:
        press(n[0], n[1], 0.05);
        break;
    case Kind::Double:
        // Two short presses 50 ms apart make a double tap.
        press(n[0], n[1], 0.03);
        settle(0.05);
        press(n[0], n[1], 0.03);
        break;
    case Kind::Drag:
    case Kind::Pinch:
        move(event, event.kind == Kind::Pinch);
        break;
    case Kind::Wheel: {
        Busy busy(*this);
        // A wheel at the point, moved by n[2] and n[3].
        input.wheel({n[0], n[1]}, {n[2], n[3]});
        break;
    }
    case Kind::Zoom: {
        {
            Busy busy(*this);
            // A Control-held wheel zooms. The modifier is let go 0.1 seconds later, as the key
            // would come up.
            input.wheel({n[0], n[1]}, {0, n[2]}, ui::KeyModifiers::Control);
        }
        hold(0.1, [&] { input.modifiersChanged(ui::KeyModifiers::None); });
        break;
    }
    case Kind::Key:
        key(event.word);
        break;
    case Kind::Text: {
        Busy busy(*this);
        input.textInput(event.word);
        break;
    }
    case Kind::Resize: {
        // As the desktop window takes it: never smaller than the smallest window.
        const gfx::Size smallest = host::ScreenProfile::kSmallestWindow;
        Busy busy(*this);
        // Each side is clamped to the smallest window on its own.
        parts.screen->resize({std::max(smallest.width, n[0]), std::max(smallest.height, n[1])});
        break;
    }
    case Kind::Drop:
        // As the desktop window takes a dropped file.
        if (auto url = host::InstanceChannel::argumentToMessage(file(event.word).string())) {
            Busy busy(*this);
            ui::Application::shared().openURL(*url);
        }
        break;
    case Kind::Socket:
        // As a later start hands its argument over.
        if (!parts.socket.empty()) {
            if (auto url = host::InstanceChannel::argumentToMessage(file(event.word).string())) {
                // The hand-off must both succeed and be taken. Without a listening socket, the
                // event is skipped.
                auto handed = host::InstanceChannel::handOff({*url}, parts.socket);
                if (!handed.ok() || !*handed)
                    std::fprintf(stderr, "soak: the instance socket did not take %s\n", url->c_str());
            }
        }
        break;
    case Kind::Wait:
        // A Wait only lets time pass, so it skips the final settle that every other event gets.
        settle(n[0]);
        return;
    case Kind::Reopen:
        reopen(n[0]);
        break;
    case Kind::Leave:
        leave(event.word);
        break;
    }
    settle(0.1);
}

void SoakApp::settleUntil(const std::function<bool()>& done, double seconds) {
    // done is checked before each turn, so a condition that already holds costs nothing. After
    // `seconds` the wait simply stops, and callers check again for themselves.
    for (double passed = 0; passed < seconds && !done(); passed += kRoadTurn)
        settle(kRoadTurn, kRoadTurn);
}

bool SoakApp::tapView(ui::View& view) {
    const auto at = tapPoint(view);
    // Nothing is pressed when the view can't take a tap.
    if (!at) return false;
    press(at->x, at->y, 0.05);
    // Lets the tap's result show, for up to half a second, stopping early once the screen is
    // still.
    settle(0.5, kRoadTurn, true);
    return true;
}

bool SoakApp::bringIntoSight(ui::ScrollView& scroll, const gfx::Rect& frame) {
    ui::Window* window = ui::Application::shared().window();
    if (!window) return false;
    constexpr double kStep = host::InputMapper::kWheelStep;
    // How far the frame's middle lies outside the part shown, less a margin; in whole notches.
    auto notches = [&](double middle, double low, double high) {
        const double margin = std::min(kStep, (high - low) / 4);
        const double outside =
            middle - std::clamp(middle, low + margin, std::max(low + margin, high - margin));
        return std::clamp(outside > 0 ? std::ceil(outside / kStep) : std::floor(outside / kStep), -5.0, 5.0);
    };
    for (int turn = 0; turn < 200; ++turn) {
        const gfx::Rect shown = scroll.bounds();
        const double x = notches(frame.midX(), shown.minX(), shown.maxX());
        const double y = notches(frame.midY(), shown.minY(), shown.maxY());
        // Done once the middle lies within the margins on both axes.
        if (x == 0 && y == 0) return true;
        const gfx::Point before = scroll.contentOffset();
        {
            // Wheeled right (x > 0) the content shows what lies to the right; down (y < 0) below.
            Busy busy(*this);
            // The wheel goes at the middle of the shown area, in window coordinates.
            m_parts->screen->input().wheel(scroll.convertPointTo(shown.center(), window), {x, -y});
        }
        settle(0.05);
        if (scroll.contentOffset() == before) return false; // it goes no further
    }
    return false;
}

void SoakApp::lookAtDesigns() {
    // The first break is kept. No further check runs until checkDesigns hands it out.
    if (m_broken) return;
    m_broken = checkDesigns();
}

bool SoakApp::goHome() {
    const ui::Window* window = ui::Application::shared().window();
    if (!window) return false;
    // Goes back one screen per step, for at most 12 steps. A dialog is answered with Escape, and
    // any other screen is left through the button wayBack finds. It fails when no way back is
    // found or can be tapped.
    for (int step = 0; step < 12; ++step) {
        // What is on its way in or out, and the progress indicator over everything, first.
        settleUntil([&] { return !window->isTransitioning() && !ui::ProgressHUD::isVisible(); }, 10);
        if (homeOnTop()) return true;
        ui::ViewController* top = topScreen();
        if (!top) return false;
        if (dynamic_cast<ui::ModalDialog*>(top)) {
            key("escape");
            settle(0.5, kRoadTurn);
            if (topScreen() == top) return false; // it has no answer for Escape
            continue;
        }
        ui::View* way = wayBack(*top);
        if (!way || !tapView(*way)) return false;
    }
    return false;
}

void SoakApp::reopen(double pick) {
    // Each counter rises only when its stage is reached, so the counts fall from taken through
    // home and listed to opened.
    ++m_roads.taken;
    if (!goHome()) return;
    ++m_roads.home;
    SCBBackgroundSelectViewController* home = homeOnTop();
    if (home->selectedBackgroundOption != kProjectsOption) {
        auto& tab = *home->projectsButton;
        auto& row = *home->optionButtonsScrollView;
        // The option row is scrolled until the PROJECTS tab can be tapped. The road ends if the
        // home screen was replaced or the page did not change.
        if (!bringIntoSight(row, tab.convertRectTo(tab.bounds(), &row)) || !tapView(tab)) return;
        if (home != homeOnTop() || home->selectedBackgroundOption != kProjectsOption) return;
    }
    // Waits up to 10 seconds for the listing's progress indicator to go away.
    settleUntil([] { return !ui::ProgressHUD::isVisible(); }, 10);
    if (home->projectsArray.empty()) return;
    ++m_roads.listed;
    // The pick counts in the order the projects were made, which a replay repeats (the one saved
    // on the way home too).
    lookAtDesigns();
    // Indices of the listed projects, in the order DesignWatch saw them made. For example, pick 7
    // with three of them chooses the second. If none of them is listed, pick indexes the whole
    // list, so 7 of 5 projects chooses index 2.
    std::vector<size_t> items;
    for (const auto& id : m_parts->designs.projectsSeen())
        for (size_t i = 0; i < home->projectsArray.size(); ++i)
            if (home->projectsArray[i]->projectID == id) items.push_back(i);
    const size_t item =
        items.empty() ? size_t(pick) % home->projectsArray.size() : items[size_t(pick) % items.size()];
    const std::string projectID = home->projectsArray[item]->projectID;
    auto& grid = *home->projectsCollectionView;
    const ui::IndexPath path = ui::IndexPath::forItem(int(item), 0);
    // Laid out before the item's frame is asked for, and again after scrolling so the cell exists
    // at the new offset.
    grid.layoutIfNeeded();
    const auto placed = grid.layoutAttributesForItemAtIndexPath(path);
    if (!placed || !bringIntoSight(grid, placed->frame)) return;
    grid.layoutIfNeeded();
    auto cell = grid.cellForItemAtIndexPath(path);
    if (!cell || !tapView(*cell)) return;

    // The project's sheet: Edit.
    ui::ViewController* sheet = topScreen();
    if (!sheet || sheet == home) return;
    // The sheet shown over the home screen; its Edit button is found by its localized title.
    ui::Button* edit = buttonTitled(*sheet->view(), SCBConstants::getLocalizedString("Edit"));
    if (!edit || !tapView(*edit)) return;
    // As a person waits for the design to be built again, behind the progress indicator.
    settleUntil(
        [&] {
            auto* editor = editorOnTop();
            return (editor && !editor->isRestoringProject() && !ui::ProgressHUD::isVisible()) ||
                   (homeOnTop() && !ui::ProgressHUD::isVisible());
        },
        30);
    if (auto* editor = editorOnTop()) {
        // Counted only when the editor holds the project that was picked.
        if (editor->startingProject && editor->startingProject->projectID == projectID) ++m_roads.opened;
        return;
    }
    // A project the editor saved opens again: Edit refusing it is a break.
    if (homeOnTop() || ui::ProgressHUD::isVisible()) {
        const std::string status = hudStatus();
        if (!m_broken)
            m_broken = "project " + projectID + ", listed, does not open with Edit" +
                       (status.empty() ? std::string() : ": " + status);
    }
}

void SoakApp::leave(const std::string& way) {
    // Only an editor on top, once the indicator is gone, starts a leave road. A word other than
    // "edit" or "away" goes straight to BACK.
    settleUntil([] { return !ui::ProgressHUD::isVisible(); }, 10);
    SCBProjectEditViewController* editor = editorOnTop();
    if (!editor) return;
    ++m_roads.left;
    if (way == "edit") {
        // A text style tapped: the selected text takes it, or a new text comes with it. Where
        // another panel shows, the TEXT menu and its STYLES tab first.
        auto styleInSight = [&]() -> ui::View* {
            for (const auto& button : editor->textStylesListView->styleButtons())
                if (tapPoint(*button)) return button.get();
            return nullptr;
        };
        // The TEXT menu is opened only when no style button can be tapped already, and every tab
        // titled STYLES is then tapped.
        if (!styleInSight() && tapView(*editor->textMainMenuButtonView)) {
            for (const auto& tab : editor->textSubMenuBarView->tabButtons())
                if (tab->currentTitle() == SCBConstants::getLocalizedString("STYLES")) tapView(*tab);
        }
        ui::View* style = styleInSight();
        if (!style || !tapView(*style)) return;
        // The designs are looked at after the style takes effect.
        lookAtDesigns();
    } else if (way == "away") {
        // The window loses the focus and gets it back: the application goes into the background,
        // where the editor saves as on the way out of a quit, and comes back.
        auto& application = ui::Application::shared();
        {
            Busy busy(*this);
            // Pressed input is dropped before the application loses focus.
            m_parts->screen->input().cancelAll();
            application.deactivate();
        }
        settle(0.5, kRoadTurn);
        // Checked while the application is in the background, after its save.
        lookAtDesigns();
        {
            Busy busy(*this);
            application.activate();
        }
        settle(0.5, kRoadTurn);
    }
    // BACK (after DONE in share mode), and the save it makes when the design changed.
    for (int step = 0; step < 2 && !m_broken && editorOnTop() == editor; ++step) {
        if (!tapView(*wayBack(*editor))) return;
        settleUntil([&] { return !ui::ProgressHUD::isVisible(); }, 10);
    }
}

double SoakApp::takeLongestBusy() {
    // Reset on reading, so each call covers only the time since the one before.
    return std::exchange(m_longestBusy, 0.0);
}

std::optional<std::string> SoakApp::checkDesigns() {
    // A break found on a road is handed out first, and it is cleared without looking at the
    // screen.
    if (m_broken) return std::exchange(m_broken, std::nullopt);
    Sight sight;
    sight.input = std::exchange(m_inputSinceLook, false);
    // The editor on screen: the window's root or a screen it presents, or one that screen presents.
    const auto* window = ui::Application::shared().window();
    // Follows the presentation chain from the root and stops at the first editor found.
    for (ui::ViewController* shown = window ? window->rootViewController() : nullptr; shown && !sight.editor;
         shown = shown->presentedViewController())
        if (auto* found = dynamic_cast<SCBProjectEditViewController*>(shown))
            sight.editor = std::static_pointer_cast<SCBProjectEditViewController>(found->shared_from_this());
    // The PROJECTS page on top, still: its listing read (what the next event would find done), and
    // what its grid shows as that listing filled it.
    if (homeOnTop() && !window->isTransitioning()) {
        // Pending work is finished first, and the screen checked again, because that work may have
        // changed what is on top.
        finishWork();
        SCBBackgroundSelectViewController* home = homeOnTop();
        if (home && home->selectedBackgroundOption == kProjectsOption) {
            auto& grid = *home->projectsCollectionView;
            // A hidden grid shows nothing. The IDs read are capped by both the grid's item count
            // and the listing, and `listed` is set only on the PROJECTS page, even if it is empty.
            const size_t shown = grid.isHidden() ? 0 : size_t(std::max(0, grid.numberOfItemsInSection(0)));
            sight.listed.emplace();
            for (size_t i = 0; i < std::min(shown, home->projectsArray.size()); ++i)
                sight.listed->push_back(home->projectsArray[i]->projectID);
        }
    }
    return m_parts->designs.check(sight);
}

std::string SoakApp::designsHeld() const {
    const auto& held = m_parts->designs.counts();
    // A sentence for the run's report, built from DesignWatch's counts.
    return std::to_string(held.written) + " archives written and opened again, " +
           std::to_string(held.listings) + " looks at the PROJECTS list finding every project written, " +
           std::to_string(held.opened) + " projects opened again, " + std::to_string(held.records) +
           " saves of those without an edit (" + std::to_string(held.thumbnails) + " with their thumbnails)";
}

std::string SoakApp::roadsTaken() const {
    // A sentence for the run's report, built from the road counters.
    return std::to_string(m_roads.taken) + " reopen roads: " + std::to_string(m_roads.home) +
           " reached the home screen, " + std::to_string(m_roads.listed) + " found projects listed, " +
           std::to_string(m_roads.opened) + " opened one in the editor; " + std::to_string(m_roads.left) +
           " leave roads found the editor";
}

size_t SoakApp::projectCount() const {
    return SCBProjectsManager::getProjectIDs().size();
}

std::optional<std::string> SoakApp::quit() {
    // The application is asked, as the window's host asks it: it keeps the design being edited,
    // the progress indicator up and the run loop turning, and answers once it is saved; then the
    // run ends.
    auto& application = ui::Application::shared();
    bool answered = false;
    // Replaces the logging handler, so the application's answer only sets the flag.
    application.onQuitRequested = [&answered] { answered = true; };
    {
        Busy busy(*this);
        application.requestQuit(ui::QuitOrigin::User);
    }
    // Waits one second longer than the application's own save wait, so the application's limit
    // runs out before this one.
    settleUntil([&] { return answered; }, SCBAppDelegate::kQuitSaveWaitSeconds + 1);
    application.onQuitRequested = nullptr;
    if (!answered) {
        // Its save failed or did not end: the window stays and says so.
        const std::string status = hudStatus();
        return "the quit was not answered" + (status.empty() ? std::string() : ": " + status);
    }
    {
        Busy busy(*this);
        m_parts->screen->input().cancelAll();
        // Once the quit is answered, input is dropped and the application ends. Workers and
        // pending blocks are then drained before the designs are checked.
        application.terminate();
    }
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    return checkDesigns();
}

int SoakApp::loadProjects() {
    int count = 0;
    for (const auto& id : SCBProjectsManager::getProjectIDs()) {
        auto project = SCBProjectsManager::loadProjectWithID(id);
        if (!project.ok()) {
            std::fprintf(stderr, "soak: project %s does not load: %s\n", id.c_str(),
                         project.error().description.c_str());
            // Stops at the first project that does not load, after naming it, and returns -1.
            // Otherwise it returns how many loaded.
            return -1;
        }
        ++count;
    }
    return count;
}

} // namespace soak
