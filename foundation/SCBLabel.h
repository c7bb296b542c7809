#pragma once
// The application's label: white text in the application font at 16 points that shrinks to fit
// its width.

#include "platform/ui/controls/Label.h"

class SCBLabel : public ui::Label {
public:
    explicit SCBLabel(const gfx::Rect& frame = {});
    static std::shared_ptr<SCBLabel> create(const gfx::Rect& frame = {}) {
        return std::make_shared<SCBLabel>(frame);
    }

    // How far the font may shrink: far enough for any text a screen gives it.
    static constexpr double kMinimumScaleFactor = 0.1;

    // The width of the text in the label's font, on one line, unrounded; 0 without text.
    double textWidth() const;

    // The counter of characters left that the text entry screens show above the keyboard: white
    // text at 18 points, centred, on a faint dark band.
    static std::shared_ptr<SCBLabel> createRemainingCharacterCount();
};
