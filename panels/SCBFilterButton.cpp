#include "panels/SCBFilterButton.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/controls/ImageView.h"

SCBFilterButton::SCBFilterButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image)
    : SCBButton(frame) {
    const double width = frame.width(), height = frame.height();
    layer()->setBorderColor(*SCBUIManager::colorWithType(SCBColorTypeRed));

    overlayImageView = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, width, height});
    overlayImageView->setImage(std::move(image));
    overlayImageView->setContentMode(ui::ContentMode::ScaleToFill);
    overlayImageView->setUserInteractionEnabled(false);
    addSubview(overlayImageView);

    nameLabel = SCBLabel::create({0, 0, width, 30});
    nameLabel->setBackgroundColor(
        SCBUIManager::colorWithType(SCBColorTypeDarkSlate)->withAlpha(0.3));
    nameLabel->setText(SCBConstants::getLocalizedUpperCaseString(name));
    nameLabel->setTextColor(*SCBUIManager::colorWithType(SCBColorTypeWhite));
    nameLabel->setFont(SCBUIManager::fontWithSize(13));
    nameLabel->setTextAlignment(txt::TextAlignment::Center);
    nameLabel->setUserInteractionEnabled(false);
    addSubview(nameLabel);
}

void SCBFilterButton::setSelected(bool selected) {
    SCBButton::setSelected(selected);
    layer()->setBorderWidth(selected ? 2 : 0);
    nameLabel->setHidden(!selected);
}
