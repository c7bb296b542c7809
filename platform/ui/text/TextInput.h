#pragma once
// How keyboard input reaches the text being edited. The window host turns its key and text
// events into the calls below and sends them to activeTextInputClient(): the first responder's
// text input (a text field or text view being edited), or null when nothing is being edited.
//
//   - Committed text (what a key types, or what an input method commits) goes to insertText().
//   - Pre-edit text of an input method (the composition not yet committed) goes to
//     setMarkedText(); it is shown at the caret, underlined, and is not part of the text until
//     committed. An empty pre-edit text ends the composition without committing anything.
//   - Keys that do not type (editing, moving, shortcuts) go to keyDown(). Return arrives here as
//     a key, never as the text "\n".
//
// Text and positions are UTF-16 code units. The host starts its platform text input while a
// client is active; the keyboard notifications (Keyboard.h) are posted when that changes.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Responder.h"

#include <cstddef>
#include <string_view>

namespace ui {

enum class Key {
    Other,
    Character, // a key that types a character; KeyPress::character says which (for shortcuts)
    Return,
    Tab,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
};

enum class KeyModifiers : unsigned { None = 0, Shift = 1, Control = 2, Alt = 4, Super = 8 };

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return KeyModifiers(unsigned(a) | unsigned(b));
}
constexpr bool hasModifier(KeyModifiers set, KeyModifiers modifier) {
    return (unsigned(set) & unsigned(modifier)) != 0;
}

struct KeyPress {
    Key key = Key::Other;
    // For Key::Character: the character of the unshifted key, lower case ('a' for Ctrl+A).
    char32_t character = 0;
    KeyModifiers modifiers = KeyModifiers::None;
    // Sent again by the keyboard's auto-repeat while the key is held down, not pressed anew.
    bool repeat = false;
};

class TextInputClient {
public:
    virtual ~TextInputClient() = default;

    // Replaces the selection (and ends any composition) with committed text, as typing does.
    virtual void insertText(std::u16string_view text) = 0;
    // Shows an input method's pre-edit text in place of the selection, with the input method's
    // cursor `cursor` units into it; empty text ends the composition.
    virtual void setMarkedText(std::u16string_view text, size_t cursor) = 0;
    // True when the key did something here; the host then does nothing else with it.
    // Editing: Backspace, Delete (with Control: a word), Return. Moving: Left, Right (with
    // Control: by word), Up, Down, Home, End (with Control: the whole text); Shift extends the
    // selection. Shortcuts with Control: A select all, C copy, X cut, V paste, Z undo, Shift+Z
    // and Y redo.
    virtual bool keyDown(const KeyPress& key) = 0;
    // The caret (or the pre-edit text) in the root view's coordinates, where an input method
    // places its candidate window.
    virtual gfx::Rect textInputRect() const = 0;
};

// The first responder's text input, or null.
inline TextInputClient* activeTextInputClient() {
    Responder* responder = Responder::firstResponder();
    return responder ? responder->textInputClient() : nullptr;
}

} // namespace ui
