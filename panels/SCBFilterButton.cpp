/*
 * Passes the preview base a full-width rect 30 points high and tints the name label dark slate at
 * 30% alpha.
 */
#include "panels/SCBFilterButton.h"

#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"

SCBFilterButton::SCBFilterButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image)
    : SCBPreviewButton(frame, name, std::move(image), {0, 0, frame.width(), 30}) {
    nameLabel->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate).withAlpha(0.3));
}
