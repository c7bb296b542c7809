#pragma once
// One button of the editor's main menu: a section's icon and name. Selected, it shows a darker
// background, its icon raised and its name under it; deselected, its icon alone (dimmed when
// `dimsIconWhenDeselected`), centred in the part above the screen's bottom safe-area inset, and its
// name below the button's bottom edge.

#include "foundation/SCBBaseView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class SCBMainMenuButtonView : public SCBBaseView {
public:
    SCBMainMenuButtonView(const std::string& text, gfx::ImagePtr iconImage);
    static std::shared_ptr<SCBMainMenuButtonView> create(const std::string& text, gfx::ImagePtr iconImage) {
        return std::make_shared<SCBMainMenuButtonView>(text, std::move(iconImage));
    }

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // Animated: the change and an immediate layout inside one 0.3-second animation, so that the
    // icon and the name slide.
    void setSelected(bool selected, bool animated);

    double bottomInset = 0;
    bool dimsIconWhenDeselected = false;

    std::shared_ptr<ui::View> selectionBackgroundView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> textLabel;
    ui::LayoutConstraintPtr iconImageViewBottomPinConstrait;
    ui::LayoutConstraintPtr textLabelBottomPinConstraint;

    void updateConstraints() override;

private:
    bool m_selected = false;
};

using SCBMainMenuButtonViewPtr = std::shared_ptr<SCBMainMenuButtonView>;
