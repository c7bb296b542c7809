#pragma once
// Turns desktop input into what the screens understand, the same way for the real window and the
// offscreen host (whose tests send the same events):
// - the mouse is one finger;
// - Alt + drag is two fingers mirrored about the centre of the view under the pointer, one under
//   the pointer and one opposite it, so moving the mouse pinches and rotates;
// - Ctrl + wheel is a pinch about the pointer (each notch spreads or closes two fingers by 10 %;
//   the fingers lift 0.3 s after the last notch or when Ctrl is let go);
// - the wheel scrolls the innermost view under the pointer that scrolls that way, its content
//   following the wheel as in any desktop list (down and right show what lies below and right);
// - touchscreen fingers are fingers;
// - keys, committed text and pre-edit text go to the first responder's text input; while a dialog
//   (an alert, an action sheet: ui::ModalDialog) is on top, it answers Escape and Return pressed
//   while it is shown (not their auto-repeat) and no text input outside it sees a key or any
//   text; Ctrl+Q (when no text input takes it) asks the application to quit, over a dialog too.
// Every input also tells the heap that the user is active (core::noteActivity): memory freed
// goes back to the system only once input has been quiet for a while.
// Points are in the window's coordinates.

#include "platform/core/RunLoop.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/text/TextInput.h"

#include <memory>
#include <string_view>

namespace host {

class InputMapper {
public:
    explicit InputMapper(ui::WindowPtr window);
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    const std::shared_ptr<ui::TouchRouter>& router() const { return m_router; }

    // Left button.
    void mouseDown(gfx::Point at, ui::KeyModifiers modifiers = ui::KeyModifiers::None);
    void mouseMove(gfx::Point at);
    void mouseUp(gfx::Point at);
    // Wheel notches as the desktop reports them: positive y scrolled up (away from the user), which
    // moves the content down; positive x scrolled right, which moves the content to the left.
    void wheel(gfx::Point at, gfx::Point notches, ui::KeyModifiers modifiers = ui::KeyModifiers::None);
    // Every key let go; ends a Ctrl + wheel pinch when Ctrl is no longer held.
    void modifiersChanged(ui::KeyModifiers modifiers);

    // Touchscreen fingers, by the device's finger id.
    void fingerDown(long long finger, gfx::Point at);
    void fingerMove(long long finger, gfx::Point at);
    void fingerUp(long long finger, gfx::Point at);

    // True when something took the key.
    bool keyDown(const ui::KeyPress& key);
    void textInput(std::string_view utf8);
    // Pre-edit text of an input method; `cursor` in code points from its start.
    void textEditing(std::string_view utf8, int cursor);

    // The window lost focus or the pointer left it: every finger is lifted as cancelled.
    void cancelAll();

    // Points the wheel moves per notch.
    static constexpr double kWheelStep = 40;

private:
    void endWheelPinch();
    int fingerId(long long finger);

    ui::WindowPtr m_window;
    std::shared_ptr<ui::TouchRouter> m_router;
    bool m_mouseDown = false;
    bool m_twoFingers = false;
    gfx::Point m_mirrorCenter;
    // Ctrl + wheel pinch in progress.
    bool m_wheelPinch = false;
    gfx::Point m_wheelCenter;
    double m_wheelSpread = 0;
    core::TimerPtr m_wheelTimer;
    std::vector<std::pair<long long, int>> m_fingers;
    int m_nextFinger = 100;
};

} // namespace host
