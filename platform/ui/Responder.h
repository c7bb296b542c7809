#pragma once
// A Responder receives touches. Views are responders; a touch goes to the view it began in and,
// unless that view handles it, up the chain of next responders (superviews).
//
// One responder at a time is the first responder: the one that keyboard input goes to (the text
// field or text view being edited). There is one for the whole application, on the main thread.
// A responder that is destroyed while it is first responder stops being it without being asked.

#include "platform/ui/Forward.h"

#include <vector>

namespace ui {

using TouchSet = std::vector<TouchPtr>;

class Responder {
public:
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    // The defaults pass the touches to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // The current first responder, or null.
    static Responder* firstResponder();
    bool isFirstResponder() const { return firstResponder() == this; }
    virtual bool canBecomeFirstResponder() const { return false; }
    // Asked before resigning, unless the resignation is forced (View::endEditing(true)).
    virtual bool canResignFirstResponder() const { return true; }
    // Makes this the first responder. The old one is asked to resign first; false (and nothing
    // changes) when this cannot become first responder or the old one refuses to go.
    virtual bool becomeFirstResponder();
    // False when this is first responder and refuses to go; true otherwise.
    virtual bool resignFirstResponder();

    // What keys and typed text go to while this is first responder (text inputs only).
    virtual TextInputClient* textInputClient() { return nullptr; }

protected:
    // Called once the change is made, so isFirstResponder() already answers the new state.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

    // While becomeFirstResponder() makes the old first responder resign: the responder taking
    // its place (null at any other time). A text input uses it to tell whether the keyboard stays.
    static Responder* incomingFirstResponder();
    // Resigns without asking canResignFirstResponder().
    static void forceResignation(Responder& responder);
};

} // namespace ui
