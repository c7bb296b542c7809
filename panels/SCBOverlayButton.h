#pragma once
// One entry of the overlays strip: the overlay's thumbnail filling the button and, while the
// button is selected, a 2-point red border and its name on a dark strip along the top. The "No
// Overlay" button has no overlay identifier and the tag -1; the others carry their index in the
// panel's list as tag.

#include "foundation/SCBButton.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
}
class SCBLabel;

class SCBOverlayButton : public SCBButton {
public:
    // initWithFrame:andName:andImage:
    SCBOverlayButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image);

    std::optional<std::string> overlayID;
    std::shared_ptr<ui::ImageView> overlayImageView;
    std::shared_ptr<ui::View> backgroundView;
    std::shared_ptr<SCBLabel> nameLabel;

    void setSelected(bool selected) override;
};

using SCBOverlayButtonPtr = std::shared_ptr<SCBOverlayButton>;
