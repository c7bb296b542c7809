#pragma once
// The COLOR panel: a row of 45-point colour swatches above an OPACITY slider. The text colour
// panel (multi-colour entries and the spectrum button shown) starts its row with the spectrum
// button and ends it with a random entry marked by a dice, which draws new colours each time it
// is tapped; the watermark colour panel offers the single colours only. A colour is always
// reported as an entry of one or more colours. The slider reports live while the finger moves and
// once more when it lifts; values set from code report nothing. A drag scrolls the row wherever it
// begins: a swatch pressed a moment before the pointer moves, as a mouse's press usually is, gives
// its touch up to the drag and is not chosen.

#include "content/SCBContentManager.h"
#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"
#include "platform/gfx/Color.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <functional>
#include <memory>
#include <vector>

class SCBColorButton;
class SCBLabel;
namespace ui {
class Button;
class Event;
class Slider;
} // namespace ui

class SCBColorSettingsView;

class SCBColorSettingsViewDelegate {
public:
    virtual ~SCBColorSettingsViewDelegate() = default;
    virtual void colorSettingsViewSelectedSpectrum(SCBColorSettingsView& view) = 0;
    virtual void colorSettingsViewSelectedColor(SCBColorSettingsView& view,
                                                const std::vector<gfx::Color>& colors) = 0;
    virtual void colorSettingsViewChangedOpacity(SCBColorSettingsView& view, double opacity) = 0;
    virtual void colorSettingsViewDidFinishChangingOpacity(SCBColorSettingsView& view, double opacity) = 0;
};

class SCBColorSettingsView : public SCBBaseView {
    struct Private {};

public:
    using ColorEntry = SCBContentManager::ColorEntry;
    // What the panel reads of the catalogue once, when it is made.
    using ColorsSource = std::function<std::vector<ColorEntry>()>;

    static std::shared_ptr<SCBColorSettingsView>
    create(bool showsMultiColors, bool showsSpectrumButton,
           const ColorsSource& colors = SCBContentManager::getTextColors);
    explicit SCBColorSettingsView(Private) {}

    static constexpr double kSwatchSide = 45;

    std::weak_ptr<SCBColorSettingsViewDelegate> delegate;
    // Entry i belongs to the swatch with tag i; with multi-colour entries the last is the random one.
    std::vector<ColorEntry> colors;
    bool showsMultiColors = false;
    std::shared_ptr<SCBCustomScrollView> colorButtonsScrollView;
    ui::LayoutConstraintPtr colorButtonsScrollViewHeightConstraint;
    std::shared_ptr<SCBLabel> opacityLabel;
    std::shared_ptr<ui::Slider> opacitySlider;

    // The spectrum button, or null; the random entry's swatch, or null.
    const std::shared_ptr<ui::Button>& spectrumButton() const { return m_spectrumButton; }
    const std::shared_ptr<SCBColorButton>& randomColorButton() const { return m_randomButton; }

    void updateConstraints() override;
    // Reports nothing.
    void setOpacity(double opacity);
    void setHidesColorsList(bool hides);
    // 3 to 5 colours from the shared random source.
    static ColorEntry getRandomColor();
    void tappedSpectrumButton();
    void tappedColorButton(SCBColorButton& button);
    void changedValueOpacitySlider(ui::Slider& slider, const ui::Event* event);

private:
    void build(bool showsSpectrumButton, std::vector<ColorEntry> palette);
    std::shared_ptr<SCBColorButton> makeSwatch(size_t index, double x);

    std::shared_ptr<ui::Button> m_spectrumButton;
    std::shared_ptr<SCBColorButton> m_randomButton;
};
