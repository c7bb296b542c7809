#include "platform/ui/text/Keyboard.h"

#include "platform/ui/View.h"
#include "platform/ui/text/TextInput.h"

namespace ui {

namespace {

bool s_visible = false;

core::Value rectValue(const gfx::Rect& r) {
    return core::Value::Dictionary{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

void post(const char* name, View& input) {
    gfx::Rect screen = input.rootView()->bounds();
    // Width of the root view, height 0, top on its bottom edge: root bounds 0,0,800,600 give x 0,
    // y 600, width 800, height 0.
    gfx::Rect strip{screen.minX(), screen.maxY(), screen.width(), 0};
    core::Value::Dictionary info{{kKeyboardFrameBeginUserInfoKey, rectValue(strip)},
                                 {kKeyboardFrameEndUserInfoKey, rectValue(strip)},
                                 {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration}};
    core::NotificationCenter::defaultCenter().post(name, &input, std::move(info));
}

} // namespace

gfx::Rect keyboardFrame(const core::Notification& notification, std::string_view key) {
    const core::Value& frame = notification.userInfo[key];
    auto x = frame["x"].real(), y = frame["y"].real();
    auto width = frame["width"].real(), height = frame["height"].real();
    // If any of the four numbers is missing or not a real, the result is the null rectangle, never
    // a partial frame.
    if (!x || !y || !width || !height) return gfx::Rect::null();
    return {*x, *y, *width, *height};
}

bool Keyboard::isVisible() {
    return s_visible;
}

// Unlike hide, this posts even when the keyboard is already visible, so each switch between text
// inputs repeats will and did show.
void Keyboard::show(View& input) {
    auto keep = input.weak_from_this().lock(); // null while the input is being destroyed
    s_visible = true;
    post(kKeyboardWillShowNotification, input);
    post(kKeyboardDidShowNotification, input);
}

void Keyboard::hide(View& input) {
    // A second hide posts nothing.
    if (!s_visible) return;
    auto keep = input.weak_from_this().lock(); // null while the input is being destroyed
    s_visible = false;
    post(kKeyboardWillHideNotification, input);
    post(kKeyboardDidHideNotification, input);
}

void Keyboard::textInputDidEnd(View& input, Responder* next) {
    if (!next || !next->textInputClient()) hide(input);
}

} // namespace ui
