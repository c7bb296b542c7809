#pragma once
// The application's button: a white title in the application font at 16 points, 10 points of
// title inset on the left and the right. Screens size it by textWidth plus their own margins.

#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <vector>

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

// The header bar of a full-screen screen with a text button at each end: the bar pinned to the
// root's top, left and right edges, 44 points high below `topInset`; each button against its end of
// the bar, as high as the bar below the inset and as wide as its title plus 30. Returned inactive,
// for the screen to activate with the rest of its constraints.
std::vector<ui::LayoutConstraintPtr> SCBHeaderBarConstraints(ui::View& root, ui::View& header,
                                                             SCBButton& leftButton, SCBButton& rightButton,
                                                             double topInset);
