/*
 * A selectable ratio button made of a bordered thumbnail image view stacked over a word-wrapped
 * name label, both recoloured together whenever the selection changes. The constructor builds both
 * subviews with touches disabled, so taps reach the button itself. It then calls
 * setSelected(false) to apply the unselected look. updateConstraints pins the subviews once,
 * guarded by didSetupConstraints.
 */
#include "home/SCBCanvasOptionButton.h"

#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIImageExtension.h"
#include "platform/gfx/Color.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/LayoutConstraint.h"

SCBCanvasOptionButton::SCBCanvasOptionButton(const std::string& name, gfx::ImagePtr image)
    : thumbnailImage(std::move(image)) {
    iconImageView = std::make_shared<ui::ImageView>(thumbnailImage);
    iconImageView->setContentMode(ui::ContentMode::Center);
    iconImageView->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::OffWhite));
    iconImageView->layer()->setBorderWidth(1);
    iconImageView->layer()->setCornerRadius(5);
    iconImageView->setUserInteractionEnabled(false);
    addSubview(iconImageView);

    nameLabel = SCBLabel::create();
    nameLabel->setText(name);
    nameLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    nameLabel->setNumberOfLines(3);
    nameLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::OffWhite));
    nameLabel->setFont(SCBUIManager::fontWithSize(14));
    nameLabel->setTextAlignment(txt::TextAlignment::Center);
    nameLabel->setUserInteractionEnabled(false);
    addSubview(nameLabel);

    // Without this call the thumbnail would show unmasked, as passed in, and the border and label
    // would keep the off-white set above until the first selection change.
    setSelected(false);
}

std::shared_ptr<SCBCanvasOptionButton> SCBCanvasOptionButton::create(const std::string& name,
                                                                     gfx::ImagePtr image) {
    return std::make_shared<SCBCanvasOptionButton>(name, std::move(image));
}

void SCBCanvasOptionButton::setSelected(bool selected) {
    ui::Button::setSelected(selected);
    const gfx::Color color =
        SCBUIManager::colorWithType(selected ? SCBColorType::OffWhite : SCBColorType::LightGrey);
    // Masks the stored thumbnailImage each time, not the image currently shown, so every toggle
    // tints from the untouched thumbnail. A null thumbnail leaves the image view empty.
    iconImageView->setImage(thumbnailImage ? qrv_maskWithColor(thumbnailImage, color) : nullptr);
    nameLabel->setTextColor(color);
    iconImageView->layer()->setBorderColor(color);
    iconImageView->layer()->setBorderWidth(selected ? 2 : 1);
}

void SCBCanvasOptionButton::updateConstraints() {
    // Constraints are added on the first pass only; later passes would otherwise activate
    // duplicates of the same constraints.
    if (!didSetupConstraints) {
        iconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
        nameLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Tying height to width keeps the icon square. The label sits 4 points below it and
        // reaches the button's bottom, so the button's height decides how much room the label
        // gets.
        ui::LayoutConstraint::activate({
            iconImageView->topAnchor().constraintEqualTo(topAnchor()),
            iconImageView->leftAnchor().constraintEqualTo(leftAnchor()),
            iconImageView->rightAnchor().constraintEqualTo(rightAnchor()),
            iconImageView->heightAnchor().constraintEqualTo(iconImageView->widthAnchor()),
            nameLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), 4),
            nameLabel->leftAnchor().constraintEqualTo(leftAnchor()),
            nameLabel->rightAnchor().constraintEqualTo(rightAnchor()),
            nameLabel->bottomAnchor().constraintEqualTo(bottomAnchor()),
        });
        didSetupConstraints = true;
    }
    ui::Button::updateConstraints();
}
