/*
 * Builds the slider panels' captions, sliders and action button, and computes the container frame
 * they share. Each builder returns a new object and leaves adding it to a view to the caller.
 * panelContainerConstraints returns its constraints without activating them, so the caller
 * activates them together with its own.
 */
#include "panels/SCBPanelControls.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutDimension.h"

std::shared_ptr<SCBLabel> makePanelCaption(const char* text, txt::TextAlignment alignment) {
    auto label = SCBLabel::create();
    // Localised but kept in its table's case, unlike the upper-cased strip titles.
    label->setText(SCBConstants::getLocalizedString(text));
    label->setTextColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<ui::Slider> makePanelSlider(float minimum, float maximum, float value) {
    auto slider = std::make_shared<ui::Slider>();
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(maximum);
    // The value is set after the range it must fall in.
    slider->setValue(value);
    return slider;
}

std::shared_ptr<SCBButton> makePanelActionButton(const char* title) {
    auto button = SCBButton::create();
    button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    // When no application font is found, the label keeps its default font.
    if (auto font = SCBUIManager::fontWithSize(13)) button->titleLabel()->setFont(font);
    button->titleLabel()->setNumberOfLines(3);
    button->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    button->setTitle(SCBConstants::getLocalizedString(title));
    button->setTitleEdgeInsets({0, 5, 0, 5});
    return button;
}

std::vector<ui::LayoutConstraintPtr> panelContainerConstraints(ui::View& panel, ui::View& container,
                                                               ui::View& squareButton) {
    container.setTranslatesAutoresizingMaskIntoConstraints(false);
    squareButton.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The square's side equals the container's height, which is the panel's height minus 40: a
    // panel 120 high gives an 80 by 80 button.
    return {
        container.widthAnchor().constraintEqualTo(300),
        container.centerXAnchor().constraintEqualTo(panel.centerXAnchor()),
        container.topAnchor().constraintEqualTo(panel.topAnchor(), 20),
        container.bottomAnchor().constraintEqualTo(panel.bottomAnchor(), -20),
        squareButton.widthAnchor().constraintEqualTo(squareButton.heightAnchor()),
        squareButton.topAnchor().constraintEqualTo(container.topAnchor()),
        squareButton.rightAnchor().constraintEqualTo(container.rightAnchor()),
        squareButton.bottomAnchor().constraintEqualTo(container.bottomAnchor()),
    };
}
