#pragma once
// One canvas ratio in the crop screen's strip: the ratio's thumbnail, centred and unscaled in a
// square with a rounded border, over its name in up to three lines. The thumbnail and the name take
// the theme's light colour with a 2-point border when the button is selected, the muted colour with
// a 1-point border when it is not.

#include "platform/ui/controls/Button.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}
class SCBLabel;

class SCBCanvasOptionButton : public ui::Button {
public:
    // initWithName:image:
    SCBCanvasOptionButton(const std::string& name, gfx::ImagePtr image);
    static std::shared_ptr<SCBCanvasOptionButton> create(const std::string& name, gfx::ImagePtr image);

    gfx::ImagePtr thumbnailImage;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<SCBLabel> nameLabel;
    bool didSetupConstraints = false;

    void setSelected(bool selected) override;
    void updateConstraints() override;
};
