#pragma once
// The GRADIENT panel of the editor's text menu: a two-colour bar with a draggable split, a DIRECTION
// slider (0 to 360 degrees) and a square toggle that switches the gradient on and off. It turns the
// direction and the split into two reference points in the element's unit square (0,0 top left,
// 1,1 bottom right) and reports every change the user makes; what the editor writes into it (the
// colours, the on/off state) reports nothing. Main thread only.

#include "foundation/SCBBaseView.h"
#include "panels/SCBGradientColorPickerView.h"
#include "platform/gfx/Geometry.h"

#include <memory>
#include <optional>

class SCBButton;
class SCBLabel;
class SCBGradientSettingsView;

namespace ui {
class Slider;
}

class SCBGradientSettingsViewDelegate {
public:
    virtual ~SCBGradientSettingsViewDelegate() = default;
    // After the direction slider moved or the bar's split was dragged.
    virtual void gradientSettingsViewStartReferencePoint(SCBGradientSettingsView& view, gfx::Point startPoint,
                                                         gfx::Point endPoint) = 0;
    // 1 for the start colour, 2 for the end colour.
    virtual void gradientSettingsViewPickedColorType(SCBGradientSettingsView& view, int type) = 0;
    // 1.0 when the toggle switched the gradient on, 0.0 when it switched it off.
    virtual void gradientSettingsViewChangedGradientOpacity(SCBGradientSettingsView& view,
                                                            double opacity) = 0;
};

class SCBGradientSettingsView : public SCBBaseView, public SCBGradientColorPickerViewDelegate {
public:
    SCBGradientSettingsView();

    std::weak_ptr<SCBGradientSettingsViewDelegate> delegate;

    const std::optional<gfx::Color>& gradientStartColor() const { return m_gradientStartColor; }
    const std::optional<gfx::Color>& gradientEndColor() const { return m_gradientEndColor; }
    // Store the colour and show it on the bar; nothing is reported.
    void setGradientStartColor(const gfx::Color& color);
    void setGradientEndColor(const gfx::Color& color);

    ui::ViewPtr containerView;
    SCBGradientColorPickerViewPtr gradientColorPickerView;
    std::shared_ptr<SCBLabel> directionLabel;
    std::shared_ptr<ui::Slider> directionSlider;
    std::shared_ptr<SCBButton> toggleButton;
    // The last points computed; (0, 0) until the user first moves the direction or the split.
    gfx::Point startPoint;
    gfx::Point endPoint;

    // Selects the toggle or not and dims the controls to match; nothing is reported.
    void toggleAbility(bool enabled);
    // Turns the direction slider and moves the bar's split to the values that give these points
    // (as the controls computed them for a design stored earlier); nothing is reported. Points
    // that name no direction (the end point at the centre) leave the controls as they are.
    void showReferencePoints(gfx::Point start, gfx::Point end);

    // The inner steps, in the order the controls run them.
    void toggleGradient(bool enabled);
    void tappedToggleButton();
    void changedValueOfSlider();
    void calculateGradientReferencePoints();
    // The point of the unit square's edge in the slider's direction: clockwise from the top centre
    // at 0 degrees, through the corners at 45, 135, 225 and 315.
    gfx::Point getPoint() const;
    // The point at `distance` from `center` on the far side from `point`.
    static gfx::Point getOppositePointAtCenter2(gfx::Point center, gfx::Point point, double distance);

    void gradientColorPickerChangedSliderValue(SCBGradientColorPickerView& view, double value) override;
    void gradientColorPickerPickColorType(SCBGradientColorPickerView& view, int type) override;

protected:
    void updateConstraints() override;

private:
    std::optional<gfx::Color> m_gradientStartColor;
    std::optional<gfx::Color> m_gradientEndColor;
    // The bar holds its delegate weakly: this handle to the panel lives exactly as long as the panel.
    std::shared_ptr<SCBGradientColorPickerViewDelegate> m_asBarDelegate;
};

using SCBGradientSettingsViewPtr = std::shared_ptr<SCBGradientSettingsView>;
