#pragma once
// A Responder receives touches. Views are responders; a touch goes to the view it began in and,
// unless that view handles it, up the chain of next responders (superviews).

#include "platform/ui/Forward.h"

#include <vector>

namespace ui {

using TouchSet = std::vector<TouchPtr>;

class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    // The defaults pass the touches to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
};

} // namespace ui
