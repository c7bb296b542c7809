#include "tools/soak/SoakEvents.h"

#include "platform/host/ScreenProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace soak {

namespace {

struct KindName {
    Event::Kind kind;
    const char* name;
    size_t numbers; // how many numbers follow the name
};

constexpr KindName kKinds[] = {
    {Event::Kind::Tap, "tap", 2},       {Event::Kind::Double, "double", 2},
    {Event::Kind::Drag, "drag", 5},     {Event::Kind::Pinch, "pinch", 5},
    {Event::Kind::Wheel, "wheel", 4},   {Event::Kind::Zoom, "zoom", 3},
    {Event::Kind::Key, "key", 0},       {Event::Kind::Text, "text", 0},
    {Event::Kind::Resize, "resize", 2}, {Event::Kind::Drop, "drop", 0},
    {Event::Kind::Socket, "socket", 0}, {Event::Kind::Wait, "wait", 1},
    {Event::Kind::Reopen, "reopen", 1}, {Event::Kind::Leave, "leave", 0},
};

const KindName& kindName(Event::Kind kind) {
    for (const auto& entry : kKinds)
        if (entry.kind == kind) return entry;
    return kKinds[0];
}

// Numbers as short as they stay exact enough for a replay: points to a tenth.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string shown = text;
    if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0) shown.resize(shown.size() - 2);
    return shown;
}

} // namespace

std::string Event::line() const {
    std::string text = kindName(kind).name;
    for (double value : numbers)
        text += " " + number(value);
    if (!word.empty()) text += " " + word;
    return text;
}

std::optional<Event> Event::parse(const std::string& line) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    for (const auto& entry : kKinds) {
        if (name != entry.name) continue;
        Event event;
        event.kind = entry.kind;
        for (size_t i = 0; i < entry.numbers; ++i) {
            double value = 0;
            if (!(in >> value) || !std::isfinite(value)) {
                std::fprintf(stderr, "soak: a number is missing in \"%s\"\n", line.c_str());
                return std::nullopt;
            }
            event.numbers.push_back(value);
        }
        // The rest of the line, after one space, is the word (text keeps its own spaces).
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        event.word = rest;
        const bool needsWord = entry.kind == Kind::Key || entry.kind == Kind::Text ||
                               entry.kind == Kind::Drop || entry.kind == Kind::Socket ||
                               entry.kind == Kind::Leave;
        if (needsWord && event.word.empty()) {
            std::fprintf(stderr, "soak: \"%s\" names nothing\n", line.c_str());
            return std::nullopt;
        }
        if (entry.kind == Kind::Leave &&
            std::find(leaveWays().begin(), leaveWays().end(), event.word) == leaveWays().end()) {
            std::fprintf(stderr, "soak: \"%s\" names no way out of the editor\n", line.c_str());
            return std::nullopt;
        }
        return event;
    }
    std::fprintf(stderr, "soak: not an event: \"%s\"\n", line.c_str());
    return std::nullopt;
}

bool isInput(Event::Kind kind) {
    using Kind = Event::Kind;
    switch (kind) {
    case Kind::Tap:
    case Kind::Double:
    case Kind::Drag:
    case Kind::Pinch:
    case Kind::Wheel:
    case Kind::Zoom:
    case Kind::Key:
    case Kind::Text:
        return true;
    case Kind::Resize:
    case Kind::Drop:
    case Kind::Socket:
    case Kind::Wait:
    case Kind::Reopen:
    case Kind::Leave:
        return false;
    }
    return false;
}

const std::vector<std::string>& fileNames() {
    static const std::vector<std::string> names = {"photo.jpg", "square.png", "huge.png", "notes.txt",
                                                   "missing.jpg"};
    return names;
}

const std::vector<std::string>& keyNames() {
    static const std::vector<std::string> names = {
        "return", "tab",    "escape",   "backspace", "delete", "left", "right", "up", "down", "home",
        "end",    "pageup", "pagedown", "a",         "c",      "x",    "v",     "z",  "y"};
    return names;
}

const std::vector<std::string>& typedTexts() {
    static const std::vector<std::string> texts = {
        "Hello",
        "Good vibes only",
        "Crème brûlée à la carte, naïve façade",
        "Straße ÆØÅ İstanbul ﬁne",
        "😀",
        "👩‍👩‍👧‍👦 family",
        "👍🏽 thumbs 🇫🇷 flag",
        "مرحبا بالعالم",
        "שלום עולם",
        "abc مرحبا def 123",
        "e\u0301 a\u0308 o\u0303\u0323",
        "日本語のテキスト",
        "Ünïcödé  with   spaces",
        "A very long line of words that goes on and on so that the text has to break somewhere "
        "and then keeps going a while longer for the style to fit it",
        " ",
        "1234567890",
    };
    return texts;
}

const std::vector<std::string>& leaveWays() {
    static const std::vector<std::string> ways = {"back", "away", "edit"};
    return ways;
}

EventSource::EventSource(std::uint64_t seed, double width, double height)
    : m_engine(seed)
    , m_width(width)
    , m_height(height) {}

int EventSource::below(int count) {
    return int(m_engine() % std::uint64_t(count));
}

double EventSource::between(double low, double high) {
    return low + (high - low) * double(m_engine() >> 11) * 0x1.0p-53;
}

double EventSource::x() {
    return std::round(between(0, m_width) * 10) / 10;
}

double EventSource::y() {
    return std::round(between(0, m_height) * 10) / 10;
}

Event EventSource::resize() {
    // The desktop window is never smaller than the smallest window, the last of these.
    constexpr gfx::Size smallest = host::ScreenProfile::kSmallestWindow;
    static constexpr double kSizes[][2] = {{375, 812},  {320, 568}, {414, 896}, {768, 1024},
                                           {1024, 768}, {812, 375}, {320, 480}};
    static_assert(kSizes[6][0] == smallest.width && kSizes[6][1] == smallest.height);
    if (below(3) == 0) {
        m_width = std::max(smallest.width, std::round(between(120, 1400)));
        m_height = std::max(smallest.height, std::round(between(120, 1400)));
    } else {
        const auto& size = kSizes[below(int(std::size(kSizes)))];
        m_width = size[0];
        m_height = size[1];
    }
    Event event;
    event.kind = Event::Kind::Resize;
    event.numbers = {m_width, m_height};
    return event;
}

// A saved project opened again, maybe seen at another window size, and taken out of the editor
// with BACK (nothing saved unless it changed), after the save on leaving the foreground (a save
// without an edit: the invariants compare it with what was opened), after a small edit, or left
// open for the events that follow (and the quit's save at the end).
void EventSource::planReopen() {
    Event reopen;
    reopen.kind = Event::Kind::Reopen;
    reopen.numbers = {double(below(1000))};
    m_planned.push_back(reopen);

    // BACK, the save on leaving the foreground, a small edit, or none.
    static constexpr std::pair<const char*, int> kLeaves[] = {
        {"back", 3}, {"away", 4}, {"edit", 2}, {nullptr, 1}};
    std::optional<Event> leave;
    if (const char* way = weighted(kLeaves)) {
        leave = Event{};
        leave->kind = Event::Kind::Leave;
        leave->word = way;
    }

    if (below(2) == 0) {
        const double width = m_width, height = m_height;
        m_planned.push_back(resize());
        // Now and then it leaves at the other size.
        if (leave && below(3) == 0) m_planned.push_back(*std::exchange(leave, std::nullopt));
        m_width = width;
        m_height = height;
        Event back;
        back.kind = Event::Kind::Resize;
        back.numbers = {width, height};
        m_planned.push_back(back);
    }
    if (leave) m_planned.push_back(*leave);
}

Event EventSource::next() {
    if (!m_planned.empty()) {
        Event planned = std::move(m_planned.front());
        m_planned.pop_front();
        return planned;
    }
    using Kind = Event::Kind;
    // Weights: mostly taps and drags, as people use the screens; the rare events now and then. A
    // reopen road opens the editor on a saved project, which costs about as much as 20 other events.
    static constexpr std::pair<Kind, int> kWeights[] = {
        {Kind::Tap, 300},   {Kind::Double, 60}, {Kind::Drag, 120}, {Kind::Pinch, 50},  {Kind::Wheel, 80},
        {Kind::Zoom, 40},   {Kind::Key, 80},    {Kind::Text, 60},  {Kind::Resize, 20}, {Kind::Drop, 15},
        {Kind::Socket, 15}, {Kind::Wait, 40},   {Kind::Reopen, 5},
    };
    const Kind kind = weighted(kWeights);

    Event event;
    event.kind = kind;
    switch (kind) {
    case Kind::Tap:
    case Kind::Double:
        event.numbers = {x(), y()};
        break;
    case Kind::Drag:
    case Kind::Pinch:
        event.numbers = {x(), y(), x(), y(), double(2 + below(12))};
        break;
    case Kind::Wheel:
        event.numbers = {x(), y(), double(below(5) - 2), double(below(9) - 4)};
        break;
    case Kind::Zoom:
        event.numbers = {x(), y(), double(below(9) - 4)};
        break;
    case Kind::Key: {
        event.word = keyNames()[size_t(below(int(keyNames().size())))];
        const bool character = event.word.size() == 1;
        // The letters are the editing shortcuts: with Ctrl, and Shift now and then.
        if (character || below(4) == 0) event.word += " ctrl";
        if (below(5) == 0) event.word += " shift";
        break;
    }
    case Kind::Text:
        event.word = typedTexts()[size_t(below(int(typedTexts().size())))];
        break;
    case Kind::Resize:
        return resize();
    case Kind::Reopen:
        planReopen();
        return next();
    case Kind::Leave:
        break; // only as part of a reopen's road
    case Kind::Drop:
    case Kind::Socket:
        event.word = fileNames()[size_t(below(int(fileNames().size())))];
        break;
    case Kind::Wait:
        event.numbers = {std::round(between(0.1, 12) * 10) / 10};
        break;
    }
    return event;
}

} // namespace soak
