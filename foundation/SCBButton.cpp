/*
 * Builds the application's button and the header-bar layout. The constructor sets the title
 * colour, font and insets. textWidth measures the current title in the label's font, so that
 * SCBHeaderBarConstraints can size each end button from its title.
 */
#include "foundation/SCBButton.h"

#include "foundation/SCBUIManager.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Label.h"

SCBButton::SCBButton(const gfx::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame) {
    setTitleColor(SCBUIManager::colorWithType(SCBColorType::White));
    // When the application font is unavailable, the label keeps the platform's default font.
    if (auto font = SCBUIManager::fontWithSize(16)) titleLabel()->setFont(font);
    setTitleEdgeInsets({0, 10, 0, 10});
}

double SCBButton::textWidth() const {
    auto title = currentTitle();
    const auto& font = titleLabel()->font();
    // A missing or empty title, or a missing font, measures as 0, so such a button is 30 wide in
    // the header bar.
    if (!title || title->empty() || !font) return 0;
    return txt::measureLine(*font, txt::toUtf16(*title)).width;
}

std::vector<ui::LayoutConstraintPtr> SCBHeaderBarConstraints(ui::View& root, ui::View& header,
                                                             SCBButton& leftButton, SCBButton& rightButton,
                                                             double topInset) {
    return {
        header.leftAnchor().constraintEqualTo(root.leftAnchor()),
        header.rightAnchor().constraintEqualTo(root.rightAnchor()),
        header.topAnchor().constraintEqualTo(root.topAnchor()),
        header.heightAnchor().constraintEqualTo(topInset + 44),
        leftButton.leftAnchor().constraintEqualTo(header.leftAnchor()),
        leftButton.topAnchor().constraintEqualTo(header.topAnchor(), topInset),
        leftButton.bottomAnchor().constraintEqualTo(header.bottomAnchor()),
        leftButton.widthAnchor().constraintEqualTo(leftButton.textWidth() + 30),
        rightButton.rightAnchor().constraintEqualTo(header.rightAnchor()),
        rightButton.topAnchor().constraintEqualTo(header.topAnchor(), topInset),
        rightButton.bottomAnchor().constraintEqualTo(header.bottomAnchor()),
        rightButton.widthAnchor().constraintEqualTo(rightButton.textWidth() + 30),
    };
}
