#pragma once
// The colour picker panel the editor slides in for a colour the palettes do not offer: the title
// "CHOOSE COLOR", a DONE button at the top right and a picker (square and hue bar) below. Every
// pick is reported at once; DONE reports the last pick, or none before the first.

#include "foundation/SCBBaseView.h"
#include "panels/QRVColorPickerView.h"

#include <memory>
#include <optional>

namespace ui {
class Button;
class Label;
} // namespace ui

class SCBColorPickerView;

class SCBColorPickerViewDelegate {
public:
    virtual ~SCBColorPickerViewDelegate() = default;
    virtual void colorPickerViewPickedColor(SCBColorPickerView& view, const gfx::Color& color) = 0;
    virtual void colorPickerViewClosedWithColor(SCBColorPickerView& view,
                                                const std::optional<gfx::Color>& color) = 0;
};

class SCBColorPickerView : public SCBBaseView, public QRVColorPickerViewDelegate {
    struct Private {};

public:
    static std::shared_ptr<SCBColorPickerView> create();
    explicit SCBColorPickerView(Private);

    std::weak_ptr<SCBColorPickerViewDelegate> delegate;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<QRVColorPickerView> colorPickerView;
    std::optional<gfx::Color> pickedColor;

    // Seeds the picker; the panel keeps nothing of it and reports nothing.
    void setColor(const gfx::Color& color);
    void updateConstraints() override;
    void tappedCloseButton();
    void colorPickerViewPickedColor(QRVColorPickerView& view, const gfx::Color& color) override;
};
