#include "platform/host/InputMapper.h"

#include "platform/core/Memory.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"
#include "platform/ui/alerts/ModalDialog.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr int kMouseFinger = 1;
constexpr int kMirrorFinger = 2;
constexpr int kWheelFingerA = 3;
constexpr int kWheelFingerB = 4;
// Half the distance between the two fingers of a Ctrl + wheel pinch when it starts.
constexpr double kWheelPinchRadius = 50;
constexpr double kWheelPinchStep = 1.1;
constexpr double kWheelPinchLinger = 0.3;

gfx::Point mirror(gfx::Point p, gfx::Point center) {
    return center * 2 - p;
}

} // namespace

InputMapper::InputMapper(ui::WindowPtr window)
    : m_window(std::move(window))
    , m_router(ui::TouchRouter::create(m_window)) {}

InputMapper::~InputMapper() {
    if (m_wheelTimer) m_wheelTimer->invalidate();
}

// Mouse.

void InputMapper::mouseDown(gfx::Point at, ui::KeyModifiers modifiers) {
    core::noteActivity();
    if (m_mouseDown) return;
    endWheelPinch();
    m_mouseDown = true;
    m_twoFingers = ui::hasModifier(modifiers, ui::KeyModifiers::Alt);
    if (!m_twoFingers) {
        m_router->touchDown(kMouseFinger, at);
        return;
    }
    // The fingers mirror each other about the centre of the view under the pointer.
    ui::View* hit = m_window->ui::View::hitTest(at);
    m_mirrorCenter = hit ? hit->convertPointTo(hit->bounds().center(), m_window.get()) : at;
    m_router->dispatch({{kMouseFinger, at, ui::TouchPhase::Began},
                        {kMirrorFinger, mirror(at, m_mirrorCenter), ui::TouchPhase::Began}});
}

void InputMapper::mouseMove(gfx::Point at) {
    core::noteActivity();
    if (!m_mouseDown) return;
    if (!m_twoFingers) {
        m_router->touchMove(kMouseFinger, at);
        return;
    }
    m_router->dispatch({{kMouseFinger, at, ui::TouchPhase::Moved},
                        {kMirrorFinger, mirror(at, m_mirrorCenter), ui::TouchPhase::Moved}});
}

void InputMapper::mouseUp(gfx::Point at) {
    if (!m_mouseDown) return;
    m_mouseDown = false;
    if (!m_twoFingers) {
        m_router->touchUp(kMouseFinger, at);
        return;
    }
    m_router->dispatch({{kMouseFinger, at, ui::TouchPhase::Ended},
                        {kMirrorFinger, mirror(at, m_mirrorCenter), ui::TouchPhase::Ended}});
    m_twoFingers = false;
}

// Wheel.

void InputMapper::wheel(gfx::Point at, gfx::Point notches, ui::KeyModifiers modifiers) {
    core::noteActivity();
    if (ui::hasModifier(modifiers, ui::KeyModifiers::Control)) {
        if (notches.y == 0 || m_mouseDown) return;
        if (!m_wheelPinch) {
            if (m_window->isTransitioning()) return;
            m_wheelPinch = true;
            m_wheelCenter = at;
            m_wheelSpread = kWheelPinchRadius;
            m_router->dispatch({{kWheelFingerA, at - gfx::Point{m_wheelSpread, 0}, ui::TouchPhase::Began},
                                {kWheelFingerB, at + gfx::Point{m_wheelSpread, 0}, ui::TouchPhase::Began}});
        }
        m_wheelSpread = std::clamp(m_wheelSpread * std::pow(kWheelPinchStep, notches.y), 2.0, 4000.0);
        m_router->dispatch(
            {{kWheelFingerA, m_wheelCenter - gfx::Point{m_wheelSpread, 0}, ui::TouchPhase::Moved},
             {kWheelFingerB, m_wheelCenter + gfx::Point{m_wheelSpread, 0}, ui::TouchPhase::Moved}});
        if (m_wheelTimer) m_wheelTimer->invalidate();
        m_wheelTimer = core::RunLoop::main().postAfter(kWheelPinchLinger, [this] { endWheelPinch(); });
        return;
    }
    if (m_window->isTransitioning()) return;
    // The content follows the wheel as in any desktop list: scrolled down (y < 0) it shows what lies
    // below, scrolled right (x > 0) what lies to the right.
    gfx::Point delta{notches.x * kWheelStep, -notches.y * kWheelStep};
    // The innermost scroll view under the pointer that can move that way takes the whole step.
    for (ui::View* v = m_window->ui::View::hitTest(at); v; v = v->superview()) {
        auto* scroll = dynamic_cast<ui::ScrollView*>(v);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        gfx::Point min = scroll->minimumContentOffset(), max = scroll->maximumContentOffset();
        gfx::Point offset = scroll->contentOffset();
        gfx::Point target{std::clamp(offset.x + delta.x, min.x, std::max(min.x, max.x)),
                          std::clamp(offset.y + delta.y, min.y, std::max(min.y, max.y))};
        if (target == offset) continue;
        scroll->setContentOffset(target);
        return;
    }
}

void InputMapper::modifiersChanged(ui::KeyModifiers modifiers) {
    if (m_wheelPinch && !ui::hasModifier(modifiers, ui::KeyModifiers::Control)) endWheelPinch();
}

void InputMapper::endWheelPinch() {
    if (m_wheelTimer) {
        m_wheelTimer->invalidate();
        m_wheelTimer.reset();
    }
    if (!m_wheelPinch) return;
    m_wheelPinch = false;
    m_router->dispatch(
        {{kWheelFingerA, m_wheelCenter - gfx::Point{m_wheelSpread, 0}, ui::TouchPhase::Ended},
         {kWheelFingerB, m_wheelCenter + gfx::Point{m_wheelSpread, 0}, ui::TouchPhase::Ended}});
}

// Touchscreen.

int InputMapper::fingerId(long long finger) {
    for (auto& [device, id] : m_fingers) {
        if (device == finger) return id;
    }
    m_fingers.emplace_back(finger, m_nextFinger++);
    return m_fingers.back().second;
}

void InputMapper::fingerDown(long long finger, gfx::Point at) {
    core::noteActivity();
    m_router->touchDown(fingerId(finger), at);
}

void InputMapper::fingerMove(long long finger, gfx::Point at) {
    core::noteActivity();
    m_router->touchMove(fingerId(finger), at);
}

void InputMapper::fingerUp(long long finger, gfx::Point at) {
    int id = fingerId(finger);
    m_router->touchUp(id, at);
    std::erase_if(m_fingers, [&](const auto& f) { return f.first == finger; });
}

void InputMapper::cancelAll() {
    endWheelPinch();
    m_mouseDown = false;
    m_twoFingers = false;
    m_fingers.clear();
    m_router->cancelAllTouches();
}

// Keyboard.

namespace {

// The dialog on top of the key window, when one is shown, and its view.
struct ShownDialog {
    ui::ModalDialog* dialog = nullptr;
    ui::View* view = nullptr;
};

ShownDialog shownDialog() {
    ui::Window* window = ui::Window::keyWindow();
    ui::ViewController* top = window ? window->topmostPresentedViewController() : nullptr;
    auto* dialog = dynamic_cast<ui::ModalDialog*>(top);
    return dialog ? ShownDialog{dialog, top->viewIfLoaded()} : ShownDialog{};
}

// The text input that keys and typed text may reach: the first responder's, unless a dialog is
// shown and the text input is not inside it.
ui::TextInputClient* reachableTextInput(const ShownDialog& shown) {
    ui::TextInputClient* client = ui::activeTextInputClient();
    if (!client || !shown.dialog) return client;
    auto* input = dynamic_cast<ui::View*>(ui::Responder::firstResponder());
    return input && shown.view && input->isDescendantOfView(shown.view) ? client : nullptr;
}

bool isQuitShortcut(const ui::KeyPress& key) {
    return key.key == ui::Key::Character && key.character == U'q' &&
           ui::hasModifier(key.modifiers, ui::KeyModifiers::Control);
}

} // namespace

bool InputMapper::keyDown(const ui::KeyPress& key) {
    core::noteActivity();
    // A dialog on top answers Escape and Return first, even while a text field of its own is
    // being edited, and takes every key: the screens behind it see none. Only a key pressed while
    // it is shown answers it: the auto-repeat of a key held down since before never does.
    const ShownDialog shown = shownDialog();
    if (shown.dialog && !key.repeat && shown.dialog->chooseActionForKey(key.key)) return true;
    if (ui::TextInputClient* client = reachableTextInput(shown); client && client->keyDown(key)) return true;
    // Quitting is the application's, not a screen's: it works over a dialog too.
    if (isQuitShortcut(key)) {
        ui::Application::shared().requestQuit();
        return true;
    }
    return shown.dialog != nullptr;
}

void InputMapper::textInput(std::string_view utf8) {
    core::noteActivity();
    if (utf8.empty()) return;
    if (ui::TextInputClient* client = reachableTextInput(shownDialog()))
        client->insertText(txt::toUtf16(utf8));
}

void InputMapper::textEditing(std::string_view utf8, int cursor) {
    ui::TextInputClient* client = reachableTextInput(shownDialog());
    if (!client) return;
    std::u16string text = txt::toUtf16(utf8);
    // The cursor comes in code points; the client counts UTF-16 units.
    size_t units = 0;
    int points = 0;
    txt::forEachCodePoint(text, [&](char32_t, size_t index, size_t length) {
        if (points++ < cursor) units = index + length;
    });
    client->setMarkedText(text, std::min(units, text.size()));
}

} // namespace host
