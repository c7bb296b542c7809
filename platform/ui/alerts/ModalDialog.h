#pragma once
// A screen that asks something and waits for the answer: an alert, an action sheet, the share
// sheet, the picker sheet, an application's own alert card. Every sheet with a cancel button is
// one, so that Escape answers them all alike. While one is the topmost presented screen it holds
// the keyboard as it holds the touches: the host hands it every key, and the screens behind it see
// no key and no typed text (a text field of its own still takes what it types).
//
// Escape answers its cancel button, or its only button. Return answers the button it draws as its
// default (in bold), or its only button; never a destructive button beside others, even one drawn
// as the default. Other keys answer nothing. A key repeated while held down answers no dialog
// (the host leaves repeats out): a Return held when a question comes up must not answer it.

#include "platform/ui/text/TextInput.h"

#include <cstddef>
#include <optional>

namespace ui {

class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    // Answers the dialog as the key says; whether the key chose a button.
    virtual bool chooseActionForKey(Key key) = 0;
};

// The button (its index among `count`) that the key answers, given which one is the cancel button
// and which one is drawn as the default, where there are such, and whether that one destroys
// something; none when the key answers none.
std::optional<size_t> dialogButtonForKey(Key key, size_t count, std::optional<size_t> cancel,
                                         std::optional<size_t> drawnDefault, bool defaultDestroys);

} // namespace ui
