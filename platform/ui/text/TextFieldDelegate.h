#pragma once
// What a text field asks and tells its delegate. Every message is optional; the defaults allow.
// Ranges are UTF-16 code units of the text before the change; strings are UTF-8.
//
// Order: shouldBeginEditing, didBeginEditing (then the keyboard shows); per edit
// shouldChangeCharactersInRange (refusing drops the edit); Return asks shouldReturn; the clear
// button asks shouldClear; shouldEndEditing (unless editing is ended by force), didEndEditing.

#include "platform/ui/text/TextRange.h"

#include <string>

namespace ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange /*range*/,
                                                        const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

} // namespace ui
