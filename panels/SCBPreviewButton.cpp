/*
 * Builds the square preview button shared by the filter and overlay strips and switches its
 * selected look.
 */
#include "panels/SCBPreviewButton.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/controls/ImageView.h"

SCBPreviewButton::SCBPreviewButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image,
                                   const gfx::Rect& nameFrame)
    : SCBButton(frame) {
    // The colour is fixed here; only the border width changes with selection, and it is 0 when the
    // button is deselected.
    layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::Red));

    overlayImageView = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, frame.width(), frame.height()});
    overlayImageView->setImage(std::move(image));
    overlayImageView->setContentMode(ui::ContentMode::ScaleToFill);
    // Both subviews ignore touches, so the button itself receives the tap.
    overlayImageView->setUserInteractionEnabled(false);
    addSubview(overlayImageView);

    nameLabel = SCBLabel::create(nameFrame);
    nameLabel->setText(SCBConstants::getLocalizedUpperCaseString(name));
    nameLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    nameLabel->setFont(SCBUIManager::fontWithSize(13));
    nameLabel->setTextAlignment(txt::TextAlignment::Center);
    nameLabel->setUserInteractionEnabled(false);
    addSubview(nameLabel);
}

void SCBPreviewButton::setSelected(bool selected) {
    SCBButton::setSelected(selected);
    // The base state is updated first; the name label stays visible until the first setSelected
    // call.
    layer()->setBorderWidth(selected ? 2 : 0);
    nameLabel->setHidden(!selected);
}
