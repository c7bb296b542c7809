#pragma once
// The look of a text watermark: a strip of buttons, one per watermark font that has a display
// name, each titled with that name set in its own font, and under it a SHADOW slider. A button's
// tag is its font's index in the full list, unnamed fonts counted. A drag scrolls the strip wherever
// it begins: a button pressed a moment before the pointer moves, as a mouse's press usually is,
// gives its touch up to the drag and is not chosen. The slider reports live values while the
// finger moves and a final value when it lifts or the touch is cancelled; values the editor writes
// into it are not reported.

#include "content/Forward.h"
#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"

#include <functional>
#include <memory>
#include <vector>

class SCBButton;
class SCBFontOptionsView;
class SCBLabel;
namespace ui {
class Event;
class Slider;
} // namespace ui

class SCBFontOptionsViewDelegate {
public:
    virtual ~SCBFontOptionsViewDelegate() = default;
    virtual void fontOptionsViewSelectedFont(SCBFontOptionsView& view, const SCBFontPtr& font) = 0;
    virtual void fontOptionsViewChangedShadowOpacity(SCBFontOptionsView& view, double opacity) = 0;
    virtual void fontOptionsViewDidFinishChangingShadowOpacity(SCBFontOptionsView& view, double opacity) = 0;
};

class SCBFontOptionsView : public SCBBaseView {
public:
    using FontsSource = std::function<std::vector<SCBFontPtr>()>;
    explicit SCBFontOptionsView(const FontsSource& source = defaultFonts());
    static std::shared_ptr<SCBFontOptionsView> create(const FontsSource& source = defaultFonts()) {
        return std::make_shared<SCBFontOptionsView>(source);
    }
    static FontsSource defaultFonts();

    std::weak_ptr<SCBFontOptionsViewDelegate> delegate;
    std::vector<SCBFontPtr> fonts;
    std::shared_ptr<SCBCustomScrollView> fontsScrollView;
    std::shared_ptr<ui::View> shadowOptionsView;
    std::shared_ptr<SCBLabel> shadowLabel;
    std::shared_ptr<ui::Slider> shadowSlider;

    // Moves the slider (single precision); nothing is reported.
    void setShadowOpacity(double opacity);
    void tappedFontButton(SCBButton& button);
    void changedValueOfShadowSliderForEvent(ui::Slider& slider, const ui::Event* event);
    // The strip's font buttons, left to right.
    std::vector<std::shared_ptr<SCBButton>> fontButtons() const;

protected:
    void updateConstraints() override;
};

using SCBFontOptionsViewPtr = std::shared_ptr<SCBFontOptionsView>;
