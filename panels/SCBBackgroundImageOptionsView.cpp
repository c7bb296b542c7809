/*
 * Builds three background option buttons across the panel and reports the tag of the one tapped.
 * Each button's tag is its background option number, 2, 3 or 4, and that tag is all the delegate
 * receives. Constraints are made once: fixed insets to the panel's top, bottom and left, then a
 * horizontal distribution of the three buttons with matched sizes.
 */
#include "panels/SCBBackgroundImageOptionsView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutHelpers.h"

namespace {

// The options' tags are the background option numbers.
constexpr int kMyPhotos = 2;
constexpr int kStockImages = 3;
constexpr int kColors = 4;
// In points, the gap at the panel's edges and between the buttons.
constexpr double kInset = 10;
// How far a title may shrink to keep its words whole in a narrow window.
constexpr double kMinimumTitleScale = 0.5;

// `lines` caps the number of lines in the title; the titles given here carry their own line
// breaks.
std::shared_ptr<SCBButton> makeOption(const char* title, int tag, int lines) {
    auto button = SCBButton::create();
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    button->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    button->titleLabel()->setNumberOfLines(lines);
    // A title wraps between words; it is set smaller before a word is broken.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(kMinimumTitleScale);
    button->setTitle(SCBConstants::getLocalizedString(title));
    button->setTag(tag);
    return button;
}

} // namespace

SCBBackgroundImageOptionsView::SCBBackgroundImageOptionsView() {
    myPhotosButton = makeOption("CHOOSE FROM\nMY PHOTOS", kMyPhotos, 3);
    // The stock-images title may take 4 lines, and the other two take 3.
    stockImagesButton = makeOption("SEARCH\nSTOCK IMAGES", kStockImages, 4);
    colorsButton = makeOption("CHOOSE\nA COLOR", kColors, 3);
    for (const auto& button : {myPhotosButton, stockImagesButton, colorsButton}) {
        button->addAction(ui::ControlEvents::TouchUpInside,
                          [this](ui::Control& sender, const ui::Event*) { tappedOptionButton(sender); });
        addSubview(button);
    }
}

void SCBBackgroundImageOptionsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    const std::vector<ui::ViewPtr> buttons{myPhotosButton, stockImagesButton, colorsButton};
    std::vector<ui::LayoutConstraintPtr> constraints{
        myPhotosButton->leftAnchor().constraintEqualTo(leftAnchor(), kInset)};
    for (const auto& button : buttons) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        constraints.push_back(button->topAnchor().constraintEqualTo(topAnchor(), kInset));
        // The negative constant puts each bottom kInset above the panel's bottom.
        constraints.push_back(button->bottomAnchor().constraintEqualTo(bottomAnchor(), -kInset));
    }
    ui::LayoutConstraint::activate(constraints);
    ui::distributeViews(buttons, {.axis = ui::LayoutAxis::Horizontal,
                                  .alignment = ui::LayoutAttribute::CenterY,
                                  .spacing = kInset,
                                  .insetEnds = true,
                                  .matchedSizes = true});
    didSetupConstraints = true;
}

void SCBBackgroundImageOptionsView::tappedOptionButton(ui::Control& sender) {
    // Reports only the tag, which is 2, 3 or 4 for the buttons made here; a tap changes nothing in
    // the panel itself.
    if (auto target = delegate.lock()) target->backgroundImageOptionsViewSelectedOption(*this, sender.tag());
}
