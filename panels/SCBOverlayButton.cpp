/*
 * Adds a translucent dark band, 30 points high across the button's top, behind the name label, and
 * shows it only while the button is selected.
 */
#include "panels/SCBOverlayButton.h"

#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"

SCBOverlayButton::SCBOverlayButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image)
    : SCBPreviewButton(frame, name, std::move(image), {5, 0, frame.width() - 10, 30}) {
    backgroundView = ui::View::create({0, 0, frame.width(), 30});
    backgroundView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate).withAlpha(0.3));
    backgroundView->setUserInteractionEnabled(false);
    insertSubviewBelow(backgroundView, nameLabel.get());
    nameLabel->setAdjustsFontSizeToFitWidth(true);
}

void SCBOverlayButton::setSelected(bool selected) {
    SCBPreviewButton::setSelected(selected);
    backgroundView->setHidden(!selected);
}
