#pragma once
// The keyboard as screens see it. A desktop has no on-screen keyboard, but screens are written to
// follow one: when a text input becomes the first responder the keyboard "shows" (will show,
// then did show), and when editing ends without another text input taking over it "hides" (will
// hide, then did hide). Its frame is a strip of height 0 along the bottom of the screen (the root
// view), so what rides on top of the keyboard stays at the bottom edge.
//
// The notifications are posted on core::NotificationCenter::defaultCenter() with the text input
// view as sender. Their userInfo holds the begin and end frames (read them with keyboardFrame())
// and the animation duration in seconds.

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

#include <string_view>

namespace ui {

inline constexpr char kKeyboardWillShowNotification[] = "KeyboardWillShowNotification";
inline constexpr char kKeyboardDidShowNotification[] = "KeyboardDidShowNotification";
inline constexpr char kKeyboardWillHideNotification[] = "KeyboardWillHideNotification";
inline constexpr char kKeyboardDidHideNotification[] = "KeyboardDidHideNotification";

inline constexpr char kKeyboardFrameBeginUserInfoKey[] = "KeyboardFrameBegin";
inline constexpr char kKeyboardFrameEndUserInfoKey[] = "KeyboardFrameEnd";
inline constexpr char kKeyboardAnimationDurationUserInfoKey[] = "KeyboardAnimationDuration";

// A frame of a keyboard notification's userInfo, in the root view's coordinates; a null
// rectangle when the notification has none under `key`.
gfx::Rect keyboardFrame(const core::Notification& notification, std::string_view key);

class Keyboard {
public:
    static bool isVisible();
    // Posted by text inputs: show when one becomes first responder (again on every switch
    // between text inputs, as the phone platform does), hide when the last one resigns.
    static void show(View& input);
    static void hide(View& input);
    // For a text input that stopped being first responder: hides unless `next`, the responder
    // taking its place, is a text input too.
    static void textInputDidEnd(View& input, Responder* next);

    static constexpr double kAnimationDuration = 0.25;
};

} // namespace ui
