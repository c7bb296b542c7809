#pragma once
// The two-colour bar of the gradient panel: the start colour on the left half, the end colour on the
// right half, and a 40-point handle on the split between them. Dragging the handle moves the split
// between 20% and 80% of the bar's width and maps it to `sliderValue` in [sliderMinimumValue,
// sliderMaximumValue]; tapping a half asks for that end's colour. Every layout pass puts the split
// where `sliderValue` says, so what the bar shows is always the value it last reported.

#include "foundation/SCBBaseView.h"
#include "platform/gfx/Color.h"

#include <memory>
#include <optional>

class SCBButton;
class SCBGradientColorPickerView;

namespace ui {
class Control;
class ImageView;
class PanGestureRecognizer;
} // namespace ui

class SCBGradientColorPickerViewDelegate {
public:
    virtual ~SCBGradientColorPickerViewDelegate() = default;
    // On every callback of the handle's drag, after the halves were resized.
    virtual void gradientColorPickerChangedSliderValue(SCBGradientColorPickerView& view, double value) = 0;
    // 1 for the start half, 2 for the end half.
    virtual void gradientColorPickerPickColorType(SCBGradientColorPickerView& view, int type) = 0;
};

class SCBGradientColorPickerView : public SCBBaseView {
public:
    SCBGradientColorPickerView(std::optional<gfx::Color> startColor, std::optional<gfx::Color> endColor);

    std::weak_ptr<SCBGradientColorPickerViewDelegate> delegate;

    // Plain stores: nothing is redrawn or reported until the next layout pass or drag.
    float sliderMinimumValue = 0;
    float sliderMaximumValue = 1;
    float sliderValue = 0;

    const std::optional<gfx::Color>& startColor() const { return m_startColor; }
    const std::optional<gfx::Color>& endColor() const { return m_endColor; }
    // The half shows the colour with a black or white title, whichever reads on it, and an absent
    // other colour takes this one too. No colour leaves the half clear with its white title.
    void setStartColor(std::optional<gfx::Color> color);
    void setEndColor(std::optional<gfx::Color> color);

    ui::ViewPtr contentContainerView;
    std::shared_ptr<SCBButton> startColorButton, endColorButton;
    const double adjustmentViewWidth = 40;
    ui::ViewPtr adjustView;
    ui::ViewPtr verticalLineView;
    std::shared_ptr<ui::ImageView> adjustImageView;
    std::shared_ptr<ui::PanGestureRecognizer> panGestureRecognizer;

    void layoutSubviews() override;

    void colorButtonTapped(ui::Control& sender);
    void handlePanGestureRecognizer(ui::PanGestureRecognizer& recognizer);
    // Moves the split to x (bar coordinates), sets sliderValue from it and reports it.
    void setColorButtonsWidthWithXPosition(double x);

private:
    // The halves and the handle for a split at x; nothing else.
    void placeSplit(double x);

    std::optional<gfx::Color> m_startColor;
    std::optional<gfx::Color> m_endColor;
    double m_panStartCenterX = 0;
};

using SCBGradientColorPickerViewPtr = std::shared_ptr<SCBGradientColorPickerView>;
