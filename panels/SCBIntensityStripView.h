#pragma once
// What the filters and overlays panels share: a strip of preview buttons 71 points high along the
// top, scrolling sideways without indicators, and under it the INTENSITY row: a title and a 0..1
// slider that starts at 1, hidden (alpha 0) until a choice that has an intensity. With t the
// title's text width + 5, the slider is at least 295 - t wide and centred t/2 right of the panel's
// middle, and the title (t x 50) ends 10 left of it.

#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"

#include <functional>
#include <memory>
#include <vector>

class SCBLabel;
class SCBPreviewButton;
namespace ui {
class Slider;
}

class SCBIntensityStripView : public SCBBaseView {
public:
    std::shared_ptr<ui::View> intensitySliderContainerView;
    std::shared_ptr<SCBLabel> intensitySliderTitleLabel;
    std::shared_ptr<ui::Slider> intensitySlider;

    // Single precision, nothing reported.
    void setIntensitySliderValue(double value);
    // changedValueOfSlider: the slider's value went to the delegate.
    virtual void changedValueOfSlider() = 0;

protected:
    SCBIntensityStripView();

    const std::shared_ptr<SCBCustomScrollView>& strip() const { return m_strip; }
    // The strip's buttons of one kind, left to right.
    template <class Button> std::vector<std::shared_ptr<Button>> stripButtons() const {
        std::vector<std::shared_ptr<Button>> buttons;
        for (const auto& view : m_strip->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(view)) buttons.push_back(button);
        return buttons;
    }
    // Selects the strip's preview buttons that `matches` and deselects the others; a match shows
    // the intensity row at once.
    void markButtons(const std::function<bool(const SCBPreviewButton&)>& matches);
    void deselectAllButtons();
    // The row fades to `alpha` over 0.25 s.
    void fadeIntensityRow(double alpha);

    void updateConstraints() override;

private:
    std::shared_ptr<SCBCustomScrollView> m_strip;
};
