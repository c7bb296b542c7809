#pragma once
// The square button of the filters and overlays strips: a picture filling it and, while it is
// selected, a 2-point red border and its upper-case name in white at 13 points along its top.

#include "foundation/SCBButton.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}
class SCBLabel;

class SCBPreviewButton : public SCBButton {
public:
    // The name is shown in `nameFrame`.
    SCBPreviewButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image,
                     const gfx::Rect& nameFrame);

    std::shared_ptr<ui::ImageView> overlayImageView;
    std::shared_ptr<SCBLabel> nameLabel;

    void setSelected(bool selected) override;
};
