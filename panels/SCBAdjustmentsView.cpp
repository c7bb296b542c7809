/*
 * Builds the adjustments panel: a horizontally scrolling row of seven tagged option buttons above
 * one slider, with one stored float for each option. Tapping a button selects it, restyles the row
 * and loads that option's stored value into the slider. Moving the slider writes the value back
 * into the selected option's store and reports it with the option number. valueOfOption is the one
 * map from option number to store, and both paths use it. Constraints are made once, guarded by
 * didSetupConstraints.
 */
#include "panels/SCBAdjustmentsView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBUIManager.h"
#include "panels/SCBPanelControls.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutDimension.h"
#include "platform/ui/layout/LayoutHelpers.h"

namespace {

// Indexed by option number, so the order must follow the Option enum; each title is looked up as a
// localisation key.
constexpr const char* kTitles[SCBAdjustmentsView::kOptionCount] = {
    "BRIGHTNESS", "EXPOSURE", "CONTRAST", "VIBRANCY", "SATURATION", "VIGNETTE", "BLUR",
};

} // namespace

SCBAdjustmentsView::SCBAdjustmentsView() {
    // The slider starts at 0, which matches every stored value and the Brightness option selected
    // below.
    intensitySlider = makePanelSlider(-0.5f, 0.5f, 0);
    intensitySlider->addAction(ui::ControlEvents::ValueChanged,
                               [this](ui::Control&, const ui::Event*) { changedValueOfSlider(); });
    addSubview(intensitySlider);

    optionsScrollView = SCBCustomScrollView::create();
    optionsScrollView->setShowsHorizontalScrollIndicator(false);
    optionsScrollView->setShowsVerticalScrollIndicator(false);
    // The scroll view holds the buttons, and their constraints against its edges make its content.
    addSubview(optionsScrollView);

    for (int option = 0; option < kOptionCount; ++option) {
        auto button = SCBButton::create();
        button->setTitleEdgeInsets({0, 0, 0, 0});
        button->setTitle(SCBConstants::getLocalizedString(kTitles[option]));
        button->setTitleColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate), ui::ControlState::Normal);
        button->setTitleColor(SCBUIManager::colorWithType(SCBColorType::White), ui::ControlState::Selected);
        button->layer()->setCornerRadius(4);
        button->setClipsToBounds(true);
        // The tag is how tappedOptionButton learns the option number.
        button->setTag(option);
        button->addAction(ui::ControlEvents::TouchUpInside,
                          [this](ui::Control& sender, const ui::Event*) { tappedOptionButton(sender); });
        // Brightness starts selected, matching the initial selectedOption: a selected button has a
        // dark background and a white title, and the others have a white background and a dark
        // title.
        const bool selected = option == Brightness;
        button->setSelected(selected);
        button->setBackgroundColor(
            SCBUIManager::colorWithType(selected ? SCBColorType::DarkSlate : SCBColorType::White));
        optionsScrollView->addSubview(button);
        optionButtons.push_back(std::move(button));
    }
}

void SCBAdjustmentsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    auto& row = *optionsScrollView;
    auto& slider = *intensitySlider;
    row.setTranslatesAutoresizingMaskIntoConstraints(false);
    slider.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The slider sits under the 45-point row and below the 10-point top gap, fills the rest of the
    // height, and is centred and at least 300 points wide.
    std::vector<ui::LayoutConstraintPtr> constraints{
        row.heightAnchor().constraintEqualTo(45),
        row.topAnchor().constraintEqualTo(topAnchor(), 10),
        row.leftAnchor().constraintEqualTo(leftAnchor()),
        row.rightAnchor().constraintEqualTo(rightAnchor()),
        slider.widthAnchor().constraintGreaterThanOrEqualTo(300),
        slider.topAnchor().constraintEqualTo(row.bottomAnchor()),
        slider.bottomAnchor().constraintEqualTo(bottomAnchor()),
        slider.centerXAnchor().constraintEqualTo(centerXAnchor()),
    };
    std::vector<ui::ViewPtr> rowViews;
    for (const auto& button : optionButtons) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Against the scroll view's edges these are edges of its content.
        constraints.push_back(button->widthAnchor().constraintEqualTo(button->textWidth() + 15));
        constraints.push_back(button->topAnchor().constraintEqualTo(row.topAnchor()));
        constraints.push_back(button->bottomAnchor().constraintEqualTo(row.bottomAnchor()));
        rowViews.push_back(button);
    }
    ui::LayoutConstraint::activate(constraints);
    // Laid out after the activation: 10 points between the buttons and at both ends, each button
    // at its own width.
    ui::distributeViews(rowViews, {.axis = ui::LayoutAxis::Horizontal,
                                   .alignment = ui::LayoutAttribute::CenterY,
                                   .spacing = 10,
                                   .insetEnds = true,
                                   .matchedSizes = false});
    didSetupConstraints = true;
}

float& SCBAdjustmentsView::valueOfOption(int32_t option) {
    switch (option) {
    case Exposure:
        return exposureValue;
    case Contrast:
        return contrastValue;
    case Vibrancy:
        return vibrancyValue;
    case Saturation:
        return saturationValue;
    case Vignette:
        return vignetteValue;
    case Blur:
        return blurValue;
    // Any number outside 1 to 6, such as -1 or 7, falls to the brightness store.
    default:
        return brightnessValue;
    }
}

void SCBAdjustmentsView::setIntensitySliderValue(double value) {
    intensitySlider->setValue(float(value));
}

void SCBAdjustmentsView::tappedOptionButton(ui::Control& sender) {
    for (const auto& button : optionButtons) {
        // Every button is cleared, the sender included, and then the sender alone is marked.
        button->setSelected(false);
        button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::White));
    }
    sender.setSelected(true);
    sender.setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    // The tag is read back as the option, so the slider from now on edits that option's store.
    selectedOption = sender.tag();
    // Loads the new option's store into the slider; an option whose slider was never moved shows
    // 0.
    intensitySlider->setValue(valueOfOption(selectedOption));
}

void SCBAdjustmentsView::changedValueOfSlider() {
    const float value = intensitySlider->value();
    // The value is stored before the report, so a delegate reading the panel sees the new value;
    // the report widens it to double.
    valueOfOption(selectedOption) = value;
    if (auto target = delegate.lock()) target->adjustmentsViewChangedValue(*this, value, selectedOption);
}
