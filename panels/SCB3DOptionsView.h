#pragma once
// The 3D ROTATE panel of the editor's text menu: the PERSPECTIVE of the selected element's tilt
// (0 to 1, 0.5 at rest) and RESET 3D, which puts the slider back to 0.5 without reporting a
// perspective change and reports only the reset. Main thread only.

#include "foundation/SCBBaseView.h"

#include <memory>

class SCBButton;
class SCBLabel;
class SCB3DOptionsView;

namespace ui {
class Slider;
}

class SCB3DOptionsViewDelegate {
public:
    virtual ~SCB3DOptionsViewDelegate() = default;
    virtual void threeDOptionsViewChangedPerspective(SCB3DOptionsView& view, double perspective) = 0;
    // After the slider is back at 0.5 and the button's pop has started.
    virtual void threeDOptionsViewTappedReset(SCB3DOptionsView& view) = 0;
};

class SCB3DOptionsView : public SCBBaseView {
public:
    SCB3DOptionsView();

    std::weak_ptr<SCB3DOptionsViewDelegate> delegate;

    ui::ViewPtr containerView;
    std::shared_ptr<SCBLabel> perspectiveSliderLabel;
    std::shared_ptr<ui::Slider> perspectiveSlider;
    std::shared_ptr<SCBButton> resetButton;

    // The slider's value (single precision inside the slider); setting it reports nothing.
    double perspectiveSliderValue() const;
    void setPerspectiveSliderValue(double value);

    void changedValueOfPerspectiveSlider(ui::Slider& sender);
    void tappedResetButton();

protected:
    void updateConstraints() override;
};

using SCB3DOptionsViewPtr = std::shared_ptr<SCB3DOptionsView>;
