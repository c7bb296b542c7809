#include "foundation/SCBButton.h"

#include "foundation/SCBUIManager.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Label.h"

SCBButton::SCBButton(const gfx::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame) {
    setTitleColor(SCBUIManager::colorWithType(SCBColorType::White));
    if (auto font = SCBUIManager::fontWithSize(16)) titleLabel()->setFont(font);
    setTitleEdgeInsets({0, 10, 0, 10});
}

double SCBButton::textWidth() const {
    auto title = currentTitle();
    const auto& font = titleLabel()->font();
    if (!title || title->empty() || !font) return 0;
    return txt::measureLine(*font, txt::toUtf16(*title)).width;
}
