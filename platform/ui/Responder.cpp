/*
 * Keeps the application's single first responder in file-level pointers and passes touches up the
 * next-responder chain by default. becomeFirstResponder asks the current holder to resign while
 * s_incoming names the newcomer, then restores the outer value so nested hand-overs unwind.
 * forceResignation sets s_forcing around the resignation so canResignFirstResponder is skipped,
 * then strips the status itself if an override kept it. The destructor clears both pointers so
 * neither is left pointing at a destroyed responder.
 */
#include "platform/ui/Responder.h"

namespace ui {

namespace {
Responder* s_firstResponder = nullptr;
Responder* s_incoming = nullptr;
// True only while forceResignation is running.
bool s_forcing = false;
} // namespace

Responder::~Responder() {
    if (s_firstResponder == this) s_firstResponder = nullptr;
    if (s_incoming == this) s_incoming = nullptr;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesCancelled(touches, event);
}

Responder* Responder::firstResponder() {
    return s_firstResponder;
}

Responder* Responder::incomingFirstResponder() {
    return s_incoming;
}

bool Responder::becomeFirstResponder() {
    // Already first: succeeds without calling didBecomeFirstResponder a second time.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (Responder* old = s_firstResponder) {
        Responder* outer = s_incoming;
        s_incoming = this;
        bool resigned = old->resignFirstResponder();
        // Restored rather than cleared, so an outer hand-over still in progress keeps its incoming
        // responder.
        s_incoming = outer;
        // The old one's callbacks may have made another responder first meanwhile.
        if (!resigned || s_firstResponder) return false;
    }
    s_firstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!s_forcing && !canResignFirstResponder()) return false;
    // Cleared before the callback, so didResignFirstResponder already sees isFirstResponder()
    // false.
    s_firstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

void Responder::forceResignation(Responder& responder) {
    bool outer = s_forcing;
    s_forcing = true;
    responder.resignFirstResponder();
    // Restored rather than set to false, so a nested forced resignation does not end an outer one
    // early.
    s_forcing = outer;
    // A subclass that overrides resignFirstResponder() and declines still loses the status.
    if (s_firstResponder == &responder) {
        s_firstResponder = nullptr;
        responder.didResignFirstResponder();
    }
}

} // namespace ui
