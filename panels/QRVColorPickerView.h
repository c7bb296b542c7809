#pragma once
// A colour picker: a saturation and brightness square framed by a thin border, above a hue bar.
// A pick on the square reports its colour; a pick on the bar turns the square to that hue and
// reports the square's colour at its marker. Made with create().

#include "panels/QRVColorSpectrumView.h"
#include "panels/QRVGradientPickerView.h"

#include <memory>

class QRVColorPickerView;

class QRVColorPickerViewDelegate {
public:
    virtual ~QRVColorPickerViewDelegate() = default;
    virtual void colorPickerViewPickedColor(QRVColorPickerView& view, const gfx::Color& color) = 0;
};

class QRVColorPickerView : public ui::View,
                           public QRVGradientPickerViewDelegate,
                           public QRVColorSpectrumViewDelegate {
    struct Private {};

public:
    static std::shared_ptr<QRVColorPickerView> create();
    explicit QRVColorPickerView(Private);

    std::weak_ptr<QRVColorPickerViewDelegate> delegate;
    ui::ViewPtr gradientPickerBorderView;
    std::shared_ptr<QRVGradientPickerView> gradientPickerView;
    std::shared_ptr<QRVColorSpectrumView> colorSpectrumView;

    // As last given; the square takes it normalised and both markers hide. Reports nothing.
    const gfx::Color& inputColor() const { return m_inputColor; }
    void setInputColor(const gfx::Color& color);

    void layoutSubviews() override;
    void gradientPickerViewPickedColor(QRVGradientPickerView& view, const gfx::Color& color) override;
    void colorSpectrumViewPickedColor(QRVColorSpectrumView& view, const gfx::Color& color) override;

private:
    gfx::Color m_inputColor{1, 0, 0};
};
