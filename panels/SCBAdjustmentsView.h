#pragma once
// The ADJUSTMENTS panel of the editor's background menu: a row of seven adjustment options above one
// shared slider (-0.5 to 0.5). The selected option decides which adjustment the slider edits, and
// the panel remembers the slider's last value for each of them: choosing an option shows its own
// value again without reporting it. What the editor writes into the panel (the stored values, the
// slider's value) reports nothing and moves nothing else. Main thread only.

#include "foundation/SCBBaseView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class SCBButton;
class SCBCustomScrollView;
class SCBAdjustmentsView;

namespace ui {
class Control;
class Slider;
} // namespace ui

class SCBAdjustmentsViewDelegate {
public:
    virtual ~SCBAdjustmentsViewDelegate() = default;
    // `option` is the one selected when the slider moved (0 brightness ... 6 blur).
    virtual void adjustmentsViewChangedValue(SCBAdjustmentsView& view, double value, int32_t option) = 0;
};

class SCBAdjustmentsView : public SCBBaseView {
public:
    // The option numbers: button tags, `selectedOption` and the reported option.
    enum Option : int32_t { Brightness = 0, Exposure, Contrast, Vibrancy, Saturation, Vignette, Blur };
    static constexpr int kOptionCount = 7;

    SCBAdjustmentsView();

    std::weak_ptr<SCBAdjustmentsViewDelegate> delegate;

    std::shared_ptr<SCBCustomScrollView> optionsScrollView;
    std::shared_ptr<ui::Slider> intensitySlider;
    // In option order, each tagged with its number.
    std::vector<std::shared_ptr<SCBButton>> optionButtons;
    int32_t selectedOption = Brightness;

    // The last slider value of each adjustment. Setting one is a plain store: the slider shows it
    // only when its option is next chosen.
    float brightnessValue = 0;
    float exposureValue = 0;
    float contrastValue = 0;
    float vibrancyValue = 0;
    float saturationValue = 0;
    float vignetteValue = 0;
    float blurValue = 0;

    // Stored in the slider in single precision; reports nothing.
    void setIntensitySliderValue(double value);

    void tappedOptionButton(ui::Control& sender);
    void changedValueOfSlider();

protected:
    void updateConstraints() override;

private:
    // The stored value of an option (0..6).
    float& valueOfOption(int32_t option);
};

using SCBAdjustmentsViewPtr = std::shared_ptr<SCBAdjustmentsView>;
