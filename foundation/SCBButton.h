#pragma once
// The application's button: a white title in the application font at 16 points, 10 points of
// title inset on the left and the right. Screens size it by textWidth plus their own margins.

#include "platform/ui/controls/Button.h"

class SCBButton : public ui::Button {
public:
    explicit SCBButton(const gfx::Rect& frame = {});
    static std::shared_ptr<SCBButton> create(const gfx::Rect& frame = {}) {
        return std::make_shared<SCBButton>(frame);
    }

    // The width of the current title in the title label's font, on one line, unrounded; 0 without
    // a title.
    double textWidth() const;
};
