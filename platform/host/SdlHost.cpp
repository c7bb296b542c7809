#include "platform/host/SdlHost.h"

#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/ThreadLocale.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/host/InputMapper.h"
#include "platform/host/InstanceChannel.h"
#include "platform/host/ThreadPrivateFiles.h"
#include "platform/host/WindowRenderer.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/TextInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The desktop's clipboard as the text inputs' clipboard.
class SdlClipboard final : public ui::Clipboard {
public:
    std::optional<std::u16string> text() const override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return std::nullopt;
        std::u16string text = txt::toUtf16(utf8);
        SDL_free(utf8);
        return text;
    }
    void setText(std::u16string_view text) override { SDL_SetClipboardText(txt::toUtf8(text).c_str()); }
};

ui::KeyModifiers modifiersOf(Uint16 mod) {
    auto m = ui::KeyModifiers::None;
    if (mod & KMOD_SHIFT) m = m | ui::KeyModifiers::Shift;
    if (mod & KMOD_CTRL) m = m | ui::KeyModifiers::Control;
    if (mod & KMOD_ALT) m = m | ui::KeyModifiers::Alt;
    if (mod & KMOD_GUI) m = m | ui::KeyModifiers::Super;
    return m;
}

// The key as the text inputs know it; plain typing arrives as text instead.
std::optional<ui::KeyPress> keyPressOf(const SDL_KeyboardEvent& e) {
    ui::KeyPress press;
    press.modifiers = modifiersOf(e.keysym.mod);
    press.repeat = e.repeat != 0;
    switch (e.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        press.key = ui::Key::Return;
        return press;
    case SDLK_TAB:
        press.key = ui::Key::Tab;
        return press;
    case SDLK_ESCAPE:
        press.key = ui::Key::Escape;
        return press;
    case SDLK_BACKSPACE:
        press.key = ui::Key::Backspace;
        return press;
    case SDLK_DELETE:
        press.key = ui::Key::Delete;
        return press;
    case SDLK_LEFT:
        press.key = ui::Key::Left;
        return press;
    case SDLK_RIGHT:
        press.key = ui::Key::Right;
        return press;
    case SDLK_UP:
        press.key = ui::Key::Up;
        return press;
    case SDLK_DOWN:
        press.key = ui::Key::Down;
        return press;
    case SDLK_HOME:
        press.key = ui::Key::Home;
        return press;
    case SDLK_END:
        press.key = ui::Key::End;
        return press;
    case SDLK_PAGEUP:
        press.key = ui::Key::PageUp;
        return press;
    case SDLK_PAGEDOWN:
        press.key = ui::Key::PageDown;
        return press;
    default:
        break;
    }
    // Shortcuts: a character key with Control, Alt or Super held.
    bool shortcut = (e.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
    if (shortcut && e.keysym.sym > 0 && e.keysym.sym < 0x110000 && !(e.keysym.sym & SDLK_SCANCODE_MASK)) {
        press.key = ui::Key::Character;
        char32_t c = char32_t(e.keysym.sym);
        press.character = c < 128 ? char32_t(std::tolower(int(c))) : c;
        return press;
    }
    return std::nullopt;
}

double nowSeconds() {
    return core::Clock::current().now();
}

// SDL's video drivers that draw into memory only, with no window on any screen.
bool isWindowlessDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Whether a process forked while other threads allocate can allocate in the child: with the C
// library's allocator it can, with the sanitizers' it may wait for good for a lock held by a thread
// that the child does not have.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kForkSafeAllocator = false;
#else
constexpr bool kForkSafeAllocator = true;
#endif

// Whether reaching the desktop's session bus makes the bus library start a bus of its own, which it
// does by forking a helper: no address given (or one that asks for that) and no bus in the user's
// runtime folder, where a desktop session's bus is found without an address.
bool sessionBusStartsOnDemand() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return std::strstr(address, "autolaunch:") != nullptr;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return true;
    struct stat bus {};
    const std::string path = std::string(runtime) + "/bus";
    return stat(path.c_str(), &bus) != 0 || !S_ISSOCK(bus.st_mode) || bus.st_uid != getuid();
}

} // namespace

// The connection to the display, made on a thread of its own while the application launches on
// the main thread: SDL's start (the display server's answer, its input method and extensions) and
// the window. Nothing else touches SDL until the host has taken it over (finishConnecting).
struct SdlHost::Connection {
    ScreenProfile profile;
    std::string title;
    double configuredScale = 0;
    SDL_Thread* thread = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<core::Error> error;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    double uiScale = 1; // points to window units
    double scale = 1;   // points to pixels
    gfx::Size size;     // the window's, in points
    double frameInterval = 1.0 / 60;

    void connect();
    void join() {
        if (thread) SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
    void wait() {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
};

void SdlHost::Connection::connect() {
    // What SDL and the display's libraries read while they start (the input method's compose table
    // above all) is opened, read and closed here.
    ThreadPrivateFiles privateFiles;
    auto fail = [this](std::string description) {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        error = core::platformError(-1, std::move(description));
    };
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail(std::string("SDL: ") + SDL_GetError());
        return;
    }
    // When the display cannot be reached (none set, or refused for a moment while the server
    // restarts), SDL goes on with a video driver that shows nothing; the program would then run
    // with no window at all. Those drivers are taken only when SDL_VIDEODRIVER asks for them.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && isWindowlessDriver(driver)) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || std::strstr(asked, driver) == nullptr) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            const char* display = std::getenv("DISPLAY");
            fail(std::string("no display could be reached (DISPLAY=") + (display ? display : "") + ")");
            return;
        }
    }
    // Points per window unit: the setting, else 2 on a dense display.
    float ddpi = 0;
    if (configuredScale > 0) {
        uiScale = std::clamp(configuredScale, 1.0, 4.0);
    } else if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi >= 192) {
        uiScale = 2;
    }
    size = profile.size;
    SDL_Rect usable{};
    // A screen smaller than the profile gets the same shape, smaller; the screens lay out for it. A
    // scale at which not even the smallest window fits is lowered first.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        const double fitting = ScreenProfile::scaleFitting({double(usable.w), double(usable.h)}, uiScale);
        if (fitting != uiScale)
            core::log("Window: at a scale of ", uiScale, " the window would not fit the screen's work area (",
                      usable.w, " x ", usable.h, "); it takes ", fitting);
        uiScale = fitting;
        size = profile.windowSizeFitting({std::floor(usable.w / uiScale), std::floor(usable.h / uiScale)});
    }
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              int(size.width * uiScale), int(size.height * uiScale),
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        fail(std::string("SDL window: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowMinimumSize(window, int(ScreenProfile::kSmallestWindow.width * uiScale),
                             int(ScreenProfile::kSmallestWindow.height * uiScale));
    // A desktop without window surfaces gets an SDL renderer instead.
    if (!SDL_GetWindowSurface(window)) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            fail(std::string("SDL renderer: ") + SDL_GetError());
            return;
        }
    }
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        frameInterval = 1.0 / mode.refresh_rate;
    int drawableWidth = 0, windowWidth = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &drawableWidth, &h);
    SDL_GetWindowSize(window, &windowWidth, &h);
    double pixelRatio = windowWidth > 0 ? double(drawableWidth) / windowWidth : 1;
    scale = uiScale * std::max(1.0, pixelRatio);
}

core::Result<std::unique_ptr<SdlHost>> SdlHost::create(const ScreenProfile& profile, std::string title) {
    // Touches are handled as touches and the mouse as the mouse: no synthesised copies.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing the window is a request the application may refuse, not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Our renderer draws every pixel and hands over the changed rectangles: the window's own
    // surface shows them without loading a GL driver (on a machine without a GPU, a software
    // rasteriser of several threads and tens of megabytes).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // SDL's start switches the process's locale for a while (to open the input method) on the
    // thread that reaches the display; the launch meanwhile keeps the C conventions.
    core::useCLocaleOnThisThread();
    // SDL's start reaches the desktop's session bus first (for input methods and the screen saver).
    // Where there is none, the bus library starts one and forks a helper for it. A fork while other
    // threads run is only as safe as what they hold at that moment: the C library keeps its own
    // allocator usable in the child, the sanitizers' allocators do not, and the helper then stops
    // for good in its first allocation while SDL waits for it. SDL reaches the bus once per
    // process, so under a sanitizer it does it here, before the display thread and the launch run
    // (a few milliseconds on the main thread that a program with the C library's allocator keeps
    // on the display thread).
    if (!kForkSafeAllocator && sessionBusStartsOnDemand()) SDL_Init(0);
    std::unique_ptr<SdlHost> host(new SdlHost());
    host->m_profile = profile;
    host->m_connection = std::make_shared<Connection>();
    Connection& connection = *host->m_connection;
    const double configuredScale = core::Config::shared().numberWithin("window.scale", 0, 0, 4);
    connection.profile = profile;
    connection.title = std::move(title);
    connection.configuredScale = configuredScale;
    // An SDL thread: SDL frees what it keeps per thread (its error text) when its own threads end.
    connection.thread = SDL_CreateThread(
        [](void* data) {
            auto& connection = *static_cast<Connection*>(data);
            connection.connect();
            std::lock_guard lock(connection.mutex);
            connection.done = true;
            connection.finished.notify_all();
            return 0;
        },
        "display", &connection);
    if (!connection.thread) {
        connection.connect();
        connection.done = true;
    }

    // Until the display answers, the window is taken to be the profile's size at the configured
    // scale (1 when none); a display lower than the profile or of 192 dpi or more changes it before
    // the first frame is shown. The screen's scale is asked of the display itself, so whoever
    // needs it during the launch waits for the answer. Whether the window is a tablet's is known
    // from the profile, except for a wide phone profile that a small display may narrow: that
    // waits for the display here.
    gfx::Size size = profile.size;
    if (profile.idiom != core::Idiom::Pad && size.width >= 768) {
        connection.wait();
        if (connection.error) return *connection.error;
        size = connection.size;
    }
    host->m_uiScale = configuredScale > 0 ? std::clamp(configuredScale, 1.0, 4.0) : 1;
    host->m_scale = host->m_uiScale;
    core::SystemInfo::shared().setScreenScale([connection = host->m_connection] {
        connection->wait();
        return connection->scale >= 1.5 ? 2.0 : 1.0;
    });
    core::SystemInfo::shared().setIdiom(
        profile.idiom == core::Idiom::Pad || size.width >= 768 ? core::Idiom::Pad : core::Idiom::Phone);
    host->m_window = ui::Window::create({{0, 0}, size});
    host->m_window->setWindowSafeAreaInsets(profile.safeArea);
    host->m_input = std::make_unique<InputMapper>(host->m_window);
    host->m_renderer = std::make_unique<WindowRenderer>(host->m_window, host->m_scale);
    ui::Application::shared().setWindow(host->m_window);
    ui::Application::shared().onQuitRequested = [h = host.get()] { h->quit(); };
    return host;
}

void SdlHost::showStartMessage(const std::string& title, const std::string& message) {
    // The box does not wrap its text: a line longer than about 60 characters is broken at its last
    // space before that.
    constexpr std::size_t kLineLength = 60;
    std::string wrapped = message;
    std::size_t lineStart = 0, lastSpace = std::string::npos;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        if (wrapped[i] == '\n') {
            lineStart = i + 1;
            lastSpace = std::string::npos;
        } else if (wrapped[i] == ' ') {
            lastSpace = i;
        }
        if (i - lineStart >= kLineLength && lastSpace != std::string::npos) {
            wrapped[lastSpace] = '\n';
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
        }
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), wrapped.c_str(), nullptr) != 0)
        core::log("The message could not be shown in a window: ", SDL_GetError());
}

core::Result<void> SdlHost::finishConnecting() {
    if (m_sdlWindow) return {};
    Connection& connection = *m_connection;
    connection.join();
    if (connection.error) return *connection.error;
    m_sdlWindow = connection.window;
    m_sdlRenderer = connection.renderer;
    m_uiScale = connection.uiScale;
    m_frameInterval = connection.frameInterval;
    core::SystemInfo::shared().setScreenScale(connection.scale >= 1.5 ? 2.0 : 1.0);
    if (connection.scale != m_scale) {
        m_scale = connection.scale;
        m_renderer->setScale(m_scale);
    }
    if (connection.size != m_window->bounds().size) m_window->transitionToSize(connection.size);
    ui::Clipboard::setGeneral(std::make_shared<SdlClipboard>());
    // Posting from another thread wakes the event wait.
    m_wakeEvent = SDL_RegisterEvents(1);
    if (m_wakeEvent != Uint32(-1)) {
        Uint32 type = m_wakeEvent;
        core::RunLoop::main().setWakeHandler([type] {
            SDL_Event wake{};
            wake.type = type;
            SDL_PushEvent(&wake);
        });
    }
    SDL_StopTextInput();
    return {};
}

SdlHost::~SdlHost() {
    m_connection->join();
    if (!m_sdlWindow) {
        m_sdlWindow = m_connection->window;
        m_sdlRenderer = m_connection->renderer;
    }
    core::RunLoop::main().setWakeHandler(nullptr);
    auto& app = ui::Application::shared();
    app.onQuitRequested = nullptr;
    if (m_window && app.window() == m_window.get()) app.setWindow(nullptr);
    ui::Clipboard::setGeneral(nullptr);
    m_input.reset();
    m_renderer.reset();
    if (m_window) m_window->setRootViewController(nullptr);
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_sdlWindow) SDL_DestroyWindow(m_sdlWindow);
    // SDL itself stays initialised until the process ends: hosts made one after another (tests)
    // share it, and the display libraries it loaded keep their caches reachable to the end.
}

long SdlHost::framesDrawn() const {
    return m_renderer ? m_renderer->framesDrawn() : 0;
}

SDL_Window* SdlHost::sdlWindow() {
    (void)finishConnecting();
    return m_sdlWindow;
}

void SdlHost::raise() {
    if (!finishConnecting().ok()) return;
    SDL_RestoreWindow(m_sdlWindow);
    SDL_RaiseWindow(m_sdlWindow);
}

gfx::Point SdlHost::toPoints(double x, double y) const {
    return {x / m_uiScale, y / m_uiScale};
}

core::Result<bool> SdlHost::run() {
    auto& app = ui::Application::shared();
    // The settings the launch changes are written once, after the first frame (or at once when
    // the run ends before it).
    m_settingsHold = core::UserDefaults::holdWrites();
    app.finishLaunching();
    // The first frame is drawn while the display may still be answering; it is shown as soon as
    // the window exists (drawn again first if the display's scale or size was not the one taken).
    // That frame shows the application as the launch left it, animations where they were then.
    core::RunLoop::main().runUntilIdle();
    bool drawnEarly = false;
    if (!m_quitRequested) {
        auto drawn = m_renderer->drawIfNeeded();
        if (!drawn.ok()) core::log("Drawing the window failed: ", drawn.error().description);
        drawnEarly = drawn.ok() && !drawn->empty();
    }
    const gfx::Size drawnSize = m_window->bounds().size;
    const double drawnScale = m_scale;
    if (auto connected = finishConnecting(); !connected.ok()) return connected.error();
    SDL_ShowWindow(m_sdlWindow);
    m_turnStart = nowSeconds();
    if (drawnEarly && m_window->bounds().size == drawnSize && m_scale == drawnScale) present({});
    while (!m_quitRequested) {
        core::RunLoop::main().runUntilIdle();
        if (m_quitRequested) break;
        updateTextInput();
        drawIfNeeded();
        int timeout = waitTimeoutMilliseconds();
        SDL_Event event;
        bool got = timeout < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0;
        m_turnStart = nowSeconds();
        if (!got) continue;
        handle(event);
        while (!m_quitRequested && SDL_PollEvent(&event))
            handle(event);
    }
    core::RunLoop::main().holdNextTurn(false);
    m_input->cancelAll();
    const bool finished = app.terminate();
    m_settingsHold.reset();
    return finished;
}

int SdlHost::waitTimeoutMilliseconds() const {
    // Work left for the next turn runs now, after the frame this turn drew (unless that frame is
    // still to come); so do blocks that drawing it posted (a cell laid out for the first time asks
    // for its thumbnail, and a kept one answers on the main queue at once).
    if (core::RunLoop::main().hasWorkForNextTurn() || core::RunLoop::main().hasPostedBlocks()) return 0;
    double now = nowSeconds();
    double until = -1;
    if (WindowRenderer::isAnimating()) until = std::max(now, m_lastFrameTime + m_frameInterval);
    if (auto fire = core::RunLoop::main().nextFireTime()) until = until < 0 ? *fire : std::min(until, *fire);
    if (until < 0) return -1;
    return int(std::clamp(std::ceil((until - now) * 1000), 0.0, 3600000.0));
}

void SdlHost::drawIfNeeded() {
    // Animations draw at the display's pace, not faster; the next turn's work waits for that frame.
    const bool tooSoon =
        WindowRenderer::isAnimating() && nowSeconds() < m_lastFrameTime + m_frameInterval - 0.001;
    core::RunLoop::main().holdNextTurn(tooSoon);
    if (tooSoon) return;
    auto drawn = m_renderer->drawIfNeeded();
    if (!drawn.ok()) {
        core::log("Drawing the window failed: ", drawn.error().description);
        return;
    }
    present(*drawn);
}

void SdlHost::present(const std::vector<gfx::IntRect>& changed) {
    if (changed.empty() && !m_presentPending) return;
    const gfx::ImagePtr& image = m_renderer->image();
    if (!image) return;
    if (!m_sdlRenderer) {
        presentOnSurface(*image, changed);
        return;
    }
    if (!m_texture || m_textureWidth != image->pixelWidth() || m_textureHeight != image->pixelHeight()) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      image->pixelWidth(), image->pixelHeight());
        if (!m_texture) {
            core::log("SDL texture: ", SDL_GetError());
            return;
        }
        // Copied as it is: where the picture is transparent the window shows black.
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
        m_textureWidth = image->pixelWidth();
        m_textureHeight = image->pixelHeight();
        m_presentPending = true;
    }
    // Only the changed pixels travel to the texture; the whole texture is shown, as the window's
    // back buffer holds nothing after a present.
    auto upload = [&](const gfx::IntRect& rect) {
        SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
        const uint8_t* pixels = image->data() + size_t(rect.y) * image->stride() + size_t(rect.x) * 4;
        SDL_UpdateTexture(m_texture, &r, pixels, image->stride());
    };
    if (m_presentPending) {
        upload({0, 0, m_textureWidth, m_textureHeight});
    } else {
        for (const gfx::IntRect& rect : changed)
            upload(rect);
    }
    SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_sdlRenderer);
    framePresented();
}

void SdlHost::presentOnSurface(const gfx::Image& image, const std::vector<gfx::IntRect>& changed) {
    // Fetched at every frame: a resize gives the window a new surface.
    SDL_Surface* surface = SDL_GetWindowSurface(m_sdlWindow);
    if (!surface) {
        core::log("SDL window surface: ", SDL_GetError());
        return;
    }
    const gfx::IntRect bounds = gfx::IntRect{0, 0, image.pixelWidth(), image.pixelHeight()}.intersection(
        {0, 0, surface->w, surface->h});
    std::vector<SDL_Rect> rects;
    auto add = [&](const gfx::IntRect& rect) {
        const gfx::IntRect r = rect.intersection(bounds);
        if (!r.isEmpty()) rects.push_back({r.x, r.y, r.width, r.height});
    };
    if (m_presentPending)
        add(bounds);
    else
        for (const gfx::IntRect& rect : changed)
            add(rect);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // Copied as they are: where the picture is transparent the window shows black.
    const Uint32 format = surface->format->format;
    const bool same = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    for (const SDL_Rect& r : rects) {
        const uint8_t* from = image.data() + size_t(r.y) * image.stride() + size_t(r.x) * 4;
        uint8_t* to = static_cast<uint8_t*>(surface->pixels) + size_t(r.y) * surface->pitch +
                      size_t(r.x) * surface->format->BytesPerPixel;
        if (same) {
            for (int y = 0; y < r.h; ++y)
                std::memcpy(to + size_t(y) * surface->pitch, from + size_t(y) * image.stride(),
                            size_t(r.w) * 4);
        } else {
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, image.stride(), format, to,
                              surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(m_sdlWindow, rects.data(), int(rects.size()));
    framePresented();
}

void SdlHost::framePresented() {
    m_presentPending = false;
    m_lastFrameTime = nowSeconds();
    if (m_frameObserver) m_frameObserver(m_lastFrameTime - m_turnStart);
    if (!m_firstFramePresented) {
        m_firstFramePresented = true;
        // The launch work that waited for the first frame runs next; the settings it and the
        // launch changed are written once after it.
        ui::Application::shared().firstFrameShown();
        (void)core::RunLoop::main().postAfter(0,
                                              [hold = std::move(m_settingsHold)]() mutable { hold.reset(); });
    }
}

void SdlHost::updateTextInput() {
    ui::TextInputClient* client = ui::activeTextInputClient();
    if (client) {
        gfx::Rect caret = client->textInputRect();
        SDL_Rect r{int(caret.x() * m_uiScale), int(caret.y() * m_uiScale),
                   std::max(1, int(caret.width() * m_uiScale)), std::max(1, int(caret.height() * m_uiScale))};
        SDL_SetTextInputRect(&r);
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

void SdlHost::windowSizeChanged() {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_sdlWindow, &w, &h);
    int dw = 0, dh = 0;
    SDL_GetWindowSizeInPixels(m_sdlWindow, &dw, &dh);
    double pixelRatio = w > 0 ? double(dw) / w : 1;
    m_scale = m_uiScale * std::max(1.0, pixelRatio);
    m_renderer->setScale(m_scale);
    m_window->transitionToSize({w / m_uiScale, h / m_uiScale});
    m_renderer->invalidate();
    m_presentPending = true;
}

void SdlHost::handle(const SDL_Event& e) {
    auto& app = ui::Application::shared();
    switch (e.type) {
    case SDL_QUIT:
        // Only a signal (SIGTERM, SIGINT) or the session ending: the program ends, once the
        // application has finished what it must (within its own bound); a second one ends it now.
        app.requestQuit(ui::QuitOrigin::System);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            windowSizeChanged();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_presentPending = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_input->cancelAll();
            app.deactivate();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            app.activate();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            app.requestQuit();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            m_input->mouseDown(toPoints(e.button.x, e.button.y), modifiersOf(SDL_GetModState()));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) m_input->mouseMove(toPoints(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            m_input->mouseUp(toPoints(e.button.x, e.button.y));
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Taken as the desktop reports them (x > 0 scrolled right, y > 0 scrolled up). With natural
        // scrolling the desktop has already turned them round and says so with
        // SDL_MOUSEWHEEL_FLIPPED; turning them back would undo the user's choice for the lists,
        // which follow the values as given, as every desktop list does.
        m_input->wheel(toPoints(x, y), {double(e.wheel.preciseX), double(e.wheel.preciseY)},
                       modifiersOf(SDL_GetModState()));
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        gfx::Size size = m_window->bounds().size;
        gfx::Point at{e.tfinger.x * size.width, e.tfinger.y * size.height};
        long long finger = (long long)e.tfinger.fingerId;
        if (e.type == SDL_FINGERDOWN) m_input->fingerDown(finger, at);
        if (e.type == SDL_FINGERMOTION) m_input->fingerMove(finger, at);
        if (e.type == SDL_FINGERUP) m_input->fingerUp(finger, at);
        break;
    }
    case SDL_KEYDOWN:
        m_input->modifiersChanged(modifiersOf(e.key.keysym.mod));
        if (auto press = keyPressOf(e.key)) m_input->keyDown(*press);
        break;
    case SDL_KEYUP:
        m_input->modifiersChanged(modifiersOf(e.key.keysym.mod));
        break;
    case SDL_TEXTINPUT:
        m_input->textInput(e.text.text);
        break;
    case SDL_TEXTEDITING:
        m_input->textEditing(e.edit.text, e.edit.start);
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            if (auto url = InstanceChannel::argumentToMessage(e.drop.file)) app.openURL(*url);
            SDL_free(e.drop.file);
        }
        break;
    case SDL_DROPTEXT:
        if (e.drop.file) SDL_free(e.drop.file);
        break;
    default:
        break;
    }
}

} // namespace host
