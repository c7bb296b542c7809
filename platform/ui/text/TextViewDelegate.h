#pragma once
// What a text view asks and tells its delegate, on top of what any scroll view tells. Every
// message is optional; the defaults allow. Ranges are UTF-16 code units of the text before the
// change; strings are UTF-8.
//
// Order: shouldBeginEditing, didBeginEditing (then the keyboard shows); per edit (typing, an
// input method's commit, Return, backspace, cut, paste, undo) shouldChangeTextInRange, and when
// allowed didChangeSelection and didChange; shouldEndEditing (unless editing is ended by force),
// didEndEditing. Setting the text from code is not reported.

#include "platform/ui/scroll/ScrollViewDelegate.h"
#include "platform/ui/text/TextRange.h"

#include <string>

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeTextInRange(TextView&, TextRange /*range*/,
                                                 const std::string& /*replacement*/) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

} // namespace ui
