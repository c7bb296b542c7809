#pragma once
// A screen that asks something and waits for the answer: an alert, an action sheet, an
// application's own alert card. While one is the topmost presented screen it holds the keyboard
// as it holds the touches: the host hands it every key, and the screens behind it see no key and
// no typed text (a text field of its own still takes what it types).
//
// Escape answers its cancel button, or its only button. Return answers its preferred button,
// else its only button, else, of two buttons, the one that is not cancel. Other keys answer
// nothing.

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
// and which the preferred one, where there are such; none when the key answers none.
std::optional<size_t> dialogButtonForKey(Key key, size_t count, std::optional<size_t> cancel,
                                         std::optional<size_t> preferred);

} // namespace ui
