#pragma once
// A colour swatch: a button that shows its colours as equal horizontal bands, the first at the
// top. The bands take no touches, so the whole swatch acts as the button.

#include "platform/gfx/Color.h"
#include "platform/ui/controls/Button.h"

#include <vector>

class SCBColorButton : public ui::Button {
public:
    SCBColorButton(const gfx::Rect& frame, const std::vector<gfx::Color>& colors);
    static std::shared_ptr<SCBColorButton> create(const gfx::Rect& frame,
                                                  const std::vector<gfx::Color>& colors) {
        return std::make_shared<SCBColorButton>(frame, colors);
    }
};
