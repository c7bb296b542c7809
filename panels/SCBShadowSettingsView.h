#pragma once
// The SHADOW panel of the editor's text menu: a row of 45-point shadow colour swatches above four
// sliders, OPACITY and X-POSITION on the left half, BLUR and Y-POSITION on the right half. It keeps
// one shadow record and reports it, with the opacity, after every change the user makes. Values the
// editor writes into it (the colour, the sliders' values) report nothing. A drag scrolls the row of
// swatches wherever it begins: a swatch pressed a moment before the pointer moves, as a mouse's
// press usually is, gives its touch up to the drag and is not chosen. Main thread only.

#include "content/SCBContentManager.h"
#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"
#include "panels/SCBShadow.h"

#include <functional>
#include <memory>
#include <vector>

class SCBLabel;
class SCBShadowSettingsView;

namespace ui {
class Slider;
}

class SCBShadowSettingsViewDelegate {
public:
    virtual ~SCBShadowSettingsViewDelegate() = default;
    // `shadow` is the panel's own record, the same object every time.
    virtual void shadowSettingsViewSelectedShadow(SCBShadowSettingsView& view, const SCBShadowPtr& shadow,
                                                  double opacity) = 0;
};

class SCBShadowSettingsView : public SCBBaseView {
public:
    using ColorsSource = std::function<std::vector<SCBContentManager::ColorEntry>()>;

    // The swatches come from `colors` (the catalogue's shadow colours by default).
    explicit SCBShadowSettingsView(const ColorsSource& colors = &SCBContentManager::getShadowColors);

    std::weak_ptr<SCBShadowSettingsViewDelegate> delegate;
    // Created once; black, without offset or blur, until the user changes it.
    const SCBShadowPtr selectedShadow;
    // Entry i belongs to the swatch with tag i.
    const std::vector<SCBContentManager::ColorEntry> colors;

    std::shared_ptr<SCBCustomScrollView> colorButtonsScrollView;
    ui::ViewPtr firstHalfView, secondHalfView;
    std::shared_ptr<SCBLabel> opacityLabel, xPositionLabel, blurRadiusLabel, yPositionLabel;
    // The editor seeds these directly; setting a value from code reports nothing.
    std::shared_ptr<ui::Slider> opacitySlider, xPositionSlider, yPositionSlider, blurRadiusSlider;

    // Shows the selected element's shadow colour; reports nothing.
    void setSelectedColor(const gfx::Color& color);

    // The actions of the swatches and of the four sliders.
    void tappedColorButton(ui::View& button);
    void changedValueOfSlider();

protected:
    void updateConstraints() override;

private:
    // Offset and blur from the sliders: (X - 10, Y - 10) in single precision, and BLUR.
    void takeSliderValues();
    void report();
};

using SCBShadowSettingsViewPtr = std::shared_ptr<SCBShadowSettingsView>;
