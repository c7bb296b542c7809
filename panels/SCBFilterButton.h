#pragma once
// One look of the filters strip: its preview picture filling the button and, while the button is
// selected, a 2-point red border and its name on a dark strip along the top. The tag is the look's
// index in the panel's list.

#include "foundation/SCBButton.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}
class SCBLabel;

class SCBFilterButton : public SCBButton {
public:
    // initWithFrame:andName:andImage:
    SCBFilterButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image);

    std::string filterID;
    std::shared_ptr<ui::ImageView> overlayImageView;
    std::shared_ptr<SCBLabel> nameLabel;

    void setSelected(bool selected) override;
};

using SCBFilterButtonPtr = std::shared_ptr<SCBFilterButton>;
