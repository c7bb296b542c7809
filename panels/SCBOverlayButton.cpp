#include "panels/SCBOverlayButton.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/controls/ImageView.h"

SCBOverlayButton::SCBOverlayButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image)
    : SCBButton(frame) {
    const double width = frame.width(), height = frame.height();
    layer()->setBorderColor(*SCBUIManager::colorWithType(SCBColorTypeRed));

    overlayImageView = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, width, height});
    overlayImageView->setImage(std::move(image));
    overlayImageView->setContentMode(ui::ContentMode::ScaleToFill);
    overlayImageView->setUserInteractionEnabled(false);
    addSubview(overlayImageView);

    backgroundView = ui::View::create({0, 0, width, 30});
    backgroundView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorTypeDarkSlate)->withAlpha(0.3));
    backgroundView->setUserInteractionEnabled(false);
    addSubview(backgroundView);

    nameLabel = SCBLabel::create({5, 0, width - 10, 30});
    nameLabel->setText(SCBConstants::getLocalizedUpperCaseString(name));
    nameLabel->setTextColor(*SCBUIManager::colorWithType(SCBColorTypeWhite));
    nameLabel->setFont(SCBUIManager::fontWithSize(13));
    nameLabel->setTextAlignment(txt::TextAlignment::Center);
    nameLabel->setAdjustsFontSizeToFitWidth(true);
    nameLabel->setUserInteractionEnabled(false);
    addSubview(nameLabel);
}

void SCBOverlayButton::setSelected(bool selected) {
    SCBButton::setSelected(selected);
    layer()->setBorderWidth(selected ? 2 : 0);
    nameLabel->setHidden(!selected);
    backgroundView->setHidden(!selected);
}
