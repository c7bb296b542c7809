/*
 * Sets up the application's label style and measures text. The constructor applies the theme's
 * white, font and shrink-to-fit; the counter factory starts from that style and overrides the
 * size, alignment and background.
 */
#include "foundation/SCBLabel.h"

#include "foundation/SCBUIManager.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"

SCBLabel::SCBLabel(const gfx::Rect& frame)
    : ui::Label(frame) {
    setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    // The font is set only when the font file loaded; otherwise the label keeps the font it
    // already had.
    if (auto font = SCBUIManager::fontWithSize(16)) setFont(font);
    setAdjustsFontSizeToFitWidth(true);
    setMinimumScaleFactor(kMinimumScaleFactor);
}

double SCBLabel::textWidth() const {
    if (text().empty() || !font()) return 0;
    // Measured as UTF-16 on one unwrapped line, so the width can exceed the label's bounds.
    return txt::measureLine(*font(), txt::toUtf16(text())).width;
}

std::shared_ptr<SCBLabel> SCBLabel::createRemainingCharacterCount() {
    auto label = create();
    label->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.2));
    label->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    label->setFont(SCBUIManager::fontWithSize(18));
    label->setTextAlignment(txt::TextAlignment::Center);
    return label;
}
