/*
 * Builds the font strip and the shadow row of the text-watermark look, and passes each choice to
 * the delegate. The constructor reads the font list from its source once and makes a button for
 * each named font. Taps go through tappedFontButton, which selects exactly one button and reports
 * the font its tag indexes. Slider moves go through changedValueOfShadowSliderForEvent as live or
 * final opacities, and a cancelled touch sends a final value too. Every report first locks the
 * weak delegate and is dropped if it has gone. updateConstraints builds the layout once, on its
 * first pass.
 */
#include "panels/SCBFontOptionsView.h"

#include "content/SCBContentManager.h"
#include "content/SCBFont.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIViewExtension.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutHelpers.h"

SCBFontOptionsView::FontsSource SCBFontOptionsView::defaultFonts() {
    // The returned function asks the content manager each time it is called, which happens once
    // per constructed view.
    return [] { return SCBContentManager::getFonts(); };
}

SCBFontOptionsView::SCBFontOptionsView(const FontsSource& source) {
    // An empty source gives an empty list and an empty strip. The list is read only here, so later
    // changes to what the source returns are never shown.
    fonts = source ? source() : std::vector<SCBFontPtr>{};

    fontsScrollView = SCBCustomScrollView::create();
    fontsScrollView->setShowsHorizontalScrollIndicator(false);
    fontsScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(fontsScrollView);

    for (size_t i = 0; i < fonts.size(); ++i) {
        const SCBFontPtr& font = fonts[i];
        // A skipped font still uses up its index, so each tag stays a valid index into `fonts`.
        // For example, fonts [A, unnamed, C] give two buttons, tagged 0 and 2.
        if (!font || !font->name) continue;
        auto button = SCBButton::create();
        button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White));
        button->layer()->setCornerRadius(5);
        button->setTitle(*font->name);
        txt::FontPtr titleFont;
        // Without a PostScript name, or when the registry finds no such font, the title falls back
        // to the UI font at the same listing size.
        if (font->postScriptName)
            titleFont =
                txt::FontRegistry::shared().fontWithName(*font->postScriptName, font->defaultListingSize);
        button->titleLabel()->setFont(titleFont ? titleFont
                                                : SCBUIManager::fontWithSize(font->defaultListingSize));
        button->setTitleColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
        // The selected state turns the title red, and tappedFontButton sets that state.
        button->setTitleColor(SCBUIManager::colorWithType(SCBColorType::Red), ui::ControlState::Selected);
        button->setTag(int(i));
        // The panel owns its buttons, so the action may hold it by address.
        button->addAction(ui::ControlEvents::TouchUpInside, [this](ui::Control& sender, const ui::Event*) {
            tappedFontButton(static_cast<SCBButton&>(sender));
        });
        fontsScrollView->addSubview(button);
    }

    shadowOptionsView = ui::View::create();
    addSubview(shadowOptionsView);

    shadowLabel = SCBLabel::create();
    shadowLabel->setText(SCBConstants::getLocalizedString("SHADOW"));
    shadowLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    shadowLabel->setTextAlignment(txt::TextAlignment::Left);
    shadowOptionsView->addSubview(shadowLabel);

    // The range is 0 to 1, the shadow opacity the delegate receives as a double.
    shadowSlider = std::make_shared<ui::Slider>();
    shadowSlider->setMinimumValue(0);
    shadowSlider->setMaximumValue(1);
    shadowSlider->setValue(0);
    shadowSlider->addAction(ui::ControlEvents::ValueChanged,
                            [this](ui::Control& sender, const ui::Event* event) {
                                changedValueOfShadowSliderForEvent(static_cast<ui::Slider&>(sender), event);
                            });
    // The slider sends nothing when its touch is cancelled, but the editor stores the watermark's
    // shadow only on a final value: a cancelled drag ends with the value the element shows.
    shadowSlider->addAction(ui::ControlEvents::TouchCancel, [this](ui::Control& sender, const ui::Event*) {
        if (auto listener = delegate.lock())
            listener->fontOptionsViewDidFinishChangingShadowOpacity(
                *this, double(static_cast<ui::Slider&>(sender).value()));
    });
    shadowOptionsView->addSubview(shadowSlider);
}

// The list is rebuilt on every call by filtering the strip's subviews by type, so any other
// subview of the scroll view is left out.
std::vector<std::shared_ptr<SCBButton>> SCBFontOptionsView::fontButtons() const {
    std::vector<std::shared_ptr<SCBButton>> buttons;
    for (const auto& view : fontsScrollView->subviews())
        if (auto button = std::dynamic_pointer_cast<SCBButton>(view)) buttons.push_back(button);
    return buttons;
}

void SCBFontOptionsView::setShadowOpacity(double opacity) {
    // Only the control moves; with no event behind it, the value-changed handler returns before
    // reporting.
    shadowSlider->setValue(float(opacity));
}

void SCBFontOptionsView::tappedFontButton(SCBButton& button) {
    // The pop animation plays before the selection changes.
    animateWithPopScaleMultipler(button, 0.9, 0);
    // Every button is cleared before the tapped one is set, so exactly one title is red at a time.
    for (const auto& other : fontButtons())
        other->setSelected(false);
    button.setSelected(true);
    // A tag outside the list still shows as selected but reports nothing.
    if (button.tag() < 0 || size_t(button.tag()) >= fonts.size()) return;
    if (auto listener = delegate.lock())
        listener->fontOptionsViewSelectedFont(*this, fonts[size_t(button.tag())]);
}

void SCBFontOptionsView::changedValueOfShadowSliderForEvent(ui::Slider& slider, const ui::Event* event) {
    // A change without touches, such as one from setShadowOpacity, is never reported.
    if (!event || event->allTouches().empty()) return;
    // Only the first touch's phase decides. Began and any other phase report nothing.
    const ui::TouchPhase phase = (*event->allTouches().begin())->phase();
    auto listener = delegate.lock();
    if (!listener) return;
    if (phase == ui::TouchPhase::Moved)
        listener->fontOptionsViewChangedShadowOpacity(*this, double(slider.value()));
    else if (phase == ui::TouchPhase::Ended)
        listener->fontOptionsViewDidFinishChangingShadowOpacity(*this, double(slider.value()));
}

void SCBFontOptionsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    // Later passes run only the base class. The anchors below are activated once, so adding more
    // buttons later would leave them without constraints.
    if (didSetupConstraints) return;
    for (ui::View* placed :
         {static_cast<ui::View*>(fontsScrollView.get()), shadowOptionsView.get(),
          static_cast<ui::View*>(shadowLabel.get()), static_cast<ui::View*>(shadowSlider.get())})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        fontsScrollView->leftAnchor().constraintEqualTo(leftAnchor()),
        fontsScrollView->rightAnchor().constraintEqualTo(rightAnchor()),
        fontsScrollView->topAnchor().constraintEqualTo(topAnchor()),
        fontsScrollView->heightAnchor().constraintEqualTo(70),
        shadowOptionsView->topAnchor().constraintEqualTo(fontsScrollView->bottomAnchor()),
        shadowOptionsView->widthAnchor().constraintEqualTo(300),
        shadowOptionsView->heightAnchor().constraintEqualTo(42),
        shadowOptionsView->centerXAnchor().constraintEqualTo(centerXAnchor()),
        shadowLabel->leftAnchor().constraintEqualTo(shadowOptionsView->leftAnchor()),
        shadowLabel->topAnchor().constraintEqualTo(shadowOptionsView->topAnchor()),
        shadowLabel->bottomAnchor().constraintEqualTo(shadowOptionsView->bottomAnchor()),
        shadowLabel->widthAnchor().constraintEqualTo(shadowLabel->textWidth() + 5),
        shadowSlider->topAnchor().constraintEqualTo(shadowOptionsView->topAnchor()),
        shadowSlider->bottomAnchor().constraintEqualTo(shadowOptionsView->bottomAnchor()),
        shadowSlider->rightAnchor().constraintEqualTo(shadowOptionsView->rightAnchor()),
        shadowSlider->leftAnchor().constraintEqualTo(shadowLabel->rightAnchor(), 5),
    });

    // The row of font buttons: each its own width, 10 apart and 10 from the ends; the first keeps
    // the row 10 below the strip's top and 10 above its bottom (50 of 70), the others share its
    // middle. Without a named font the strip stays empty.
    std::vector<ui::ViewPtr> row;
    // Each button is its title's width plus 30, so the strip's content grows with the titles and
    // scrolls when wider than the view.
    for (const auto& button : fontButtons()) {
        row.push_back(button);
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        ui::LayoutConstraint::activate({
            button->widthAnchor().constraintEqualTo(button->textWidth() + 30),
            button->heightAnchor().constraintEqualTo(50),
        });
    }
    // With no buttons the row is skipped, because there is no first button to pin.
    if (!row.empty()) {
        ui::distributeViews(row, {.axis = ui::LayoutAxis::Horizontal,
                                  .alignment = ui::LayoutAttribute::CenterY,
                                  .spacing = 10,
                                  .insetEnds = true,
                                  .matchedSizes = false});
        ui::LayoutConstraint::activate({
            row.front()->topAnchor().constraintEqualTo(fontsScrollView->topAnchor(), 10),
            row.front()->bottomAnchor().constraintEqualTo(fontsScrollView->bottomAnchor(), -10),
        });
    }
    // This is set only after everything above is active, so an early return above would redo the
    // whole setup on the next pass.
    didSetupConstraints = true;
}
