/*
 * Shows either an empty-state area with instructions and a large add button, or a horizontal strip
 * with two fixed buttons followed by one option button per saved watermark; setMode picks which.
 * Tags tie the strip together: -2 and -1 mark the fixed buttons, and each option button's tag is
 * its index in the watermarks list last read by reloadDataRecreatingButtons. The view is the
 * delegate of its option buttons, spreading delete mode to all of them and rebuilding the strip
 * after a delete, while choices go out to its own weakly held delegate.
 */
#include "panels/SCBWatermarkSettingsView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBWatermarksManager.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutHelpers.h"

namespace {

// The look the two fixed buttons of the strip share.
std::shared_ptr<SCBButton> makeFixedButton(const gfx::Rect& frame, const char* title,
                                           SCBColorType titleColor) {
    auto button = SCBButton::create(frame);
    button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::LightGrey).withAlpha(0.4));
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    button->setTitle(SCBConstants::getLocalizedString(title));
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    button->setTitleEdgeInsets({0, 5, 0, 5});
    button->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    // Titles wrap to at most three lines inside 5-point side insets.
    button->titleLabel()->setNumberOfLines(3);
    button->titleLabel()->setFont(SCBUIManager::fontWithSize(15));
    button->setTitleColor(SCBUIManager::colorWithType(titleColor));
    return button;
}

} // namespace

SCBWatermarkSettingsView::SCBWatermarkSettingsView() {
    noWatermarksView = ui::View::create();
    addSubview(noWatermarksView);

    watermarkInstructionsLabel = SCBLabel::create();
    watermarkInstructionsLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    watermarkInstructionsLabel->setTextAlignment(txt::TextAlignment::Center);
    watermarkInstructionsLabel->setNumberOfLines(2);
    watermarkInstructionsLabel->setText(
        SCBConstants::getLocalizedString("You can add your own brand logo or name over your images\nand make "
                                         "it available for all your creations"));
    noWatermarksView->addSubview(watermarkInstructionsLabel);

    firstTimeAddWatermarkButton = SCBButton::create();
    firstTimeAddWatermarkButton->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    firstTimeAddWatermarkButton->titleLabel()->setFont(SCBUIManager::fontWithSize(20));
    firstTimeAddWatermarkButton->layer()->setCornerRadius(5);
    firstTimeAddWatermarkButton->setClipsToBounds(true);
    firstTimeAddWatermarkButton->setTitle(SCBConstants::getLocalizedString("LET ME ADD A WATERMARK"));
    // The panel owns its buttons, so their actions may hold it by address.
    firstTimeAddWatermarkButton->addAction(
        ui::ControlEvents::TouchUpInside,
        [this](ui::Control& sender, const ui::Event*) { tappedAddWatermarkButton(sender); });
    noWatermarksView->addSubview(firstTimeAddWatermarkButton);

    watermarksListScrollView = SCBCustomScrollView::create();
    watermarksListScrollView->setShowsHorizontalScrollIndicator(false);
    watermarksListScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(watermarksListScrollView);

    // Both fixed buttons are 95 points square at y 10, the second 105 points right of the first.
    listAddWatermarkButton = makeFixedButton({10, 10, 95, 95}, "ADD NEW\nWATERMARK", SCBColorType::DarkSlate);
    // Negative tags keep the fixed buttons out of watermarkAtTag and out of the removal in
    // reloadDataRecreatingButtons.
    listAddWatermarkButton->setTag(-2);
    listAddWatermarkButton->addAction(
        ui::ControlEvents::TouchUpInside,
        [this](ui::Control& sender, const ui::Event*) { tappedAddWatermarkButton(sender); });
    watermarksListScrollView->addSubview(listAddWatermarkButton);

    noWatermarkButton = makeFixedButton({115, 10, 95, 95}, "NO\nWATERMARK", SCBColorType::LightGrey);
    noWatermarkButton->setTag(-1);
    noWatermarkButton->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    noWatermarkButton->layer()->setBorderWidth(0);
    noWatermarkButton->addAction(
        ui::ControlEvents::TouchUpInside,
        [this](ui::Control& sender, const ui::Event*) { tappedNoWatermarkButton(sender); });
    watermarksListScrollView->addSubview(noWatermarkButton);
}

void SCBWatermarkSettingsView::setMode(int mode) {
    // Only modes 2 and 3 are acted on: 3 shows the strip, 2 the empty-state area; any other value
    // leaves both as they were.
    if (mode != 2 && mode != 3) return;
    watermarksListScrollView->setHidden(mode != 3);
    noWatermarksView->setHidden(mode != 2);
}

std::vector<SCBWatermarkOptionButtonPtr> SCBWatermarkSettingsView::optionButtons() const {
    std::vector<SCBWatermarkOptionButtonPtr> buttons;
    // Option buttons are picked by type, so the fixed buttons never appear in the result.
    for (const auto& view : watermarksListScrollView->subviews())
        if (auto button = std::dynamic_pointer_cast<SCBWatermarkOptionButton>(view))
            buttons.push_back(button);
    return buttons;
}

void SCBWatermarkSettingsView::reloadDataRecreatingButtons(bool recreateButtons) {
    // A missing list reads as empty. With recreateButtons false only this list is refreshed, and
    // the existing tiles keep their tags.
    watermarks = SCBWatermarksManager::getWatermarks().value_or(std::vector<SCBWatermarkPtr>{});
    if (!recreateButtons) return;

    std::vector<ui::ViewPtr> options;
    // Tiles, marked by non-negative tags, are gathered first and removed in a second pass after
    // the walk over subviews ends.
    for (const auto& view : watermarksListScrollView->subviews())
        if (view->tag() >= 0) options.push_back(view);
    for (const auto& view : options)
        view->removeFromSuperview();

    auto self = std::static_pointer_cast<SCBWatermarkSettingsView>(shared_from_this());
    for (size_t i = 0; i < watermarks.size(); ++i) {
        // Each tile is placed by index after the fixed buttons, kButtonStep apart; its 115-point
        // frame at y 0 puts its grey square, inset 10, level with the 95-point fixed buttons at y
        // 10.
        const double x = double(kFixedButtonCount + int(i)) * kButtonStep;
        auto button = std::make_shared<SCBWatermarkOptionButton>(gfx::Rect{x, 0, 115, 115}, watermarks[i]);
        button->addAction(ui::ControlEvents::TouchUpInside, [this](ui::Control& sender, const ui::Event*) {
            tappedWatermarkButton(static_cast<SCBWatermarkOptionButton&>(sender));
        });
        button->setTag(int(i));
        button->delegate = self;
        watermarksListScrollView->addSubview(button);
        // The content ends 10 points past the last tile; with no watermarks the content size is
        // left as it was.
        watermarksListScrollView->setContentSize(
            {button->frame().maxX() + 10, watermarksListScrollView->bounds().height()});
    }
    // NO WATERMARK stays hidden while the list is empty.
    noWatermarkButton->setHidden(watermarks.empty());
    selectWatermark(SCBWatermarksManager::getActiveWatermark());
}

void SCBWatermarkSettingsView::selectWatermark(const SCBWatermarkPtr& watermark) {
    // The no-watermark border is cleared first, so a null watermark leaves nothing highlighted.
    // Tiles match by identifier; each match is selected and scrolled to without animation.
    noWatermarkButton->layer()->setBorderWidth(0);
    for (const auto& button : optionButtons()) {
        const bool match =
            watermark && button->watermark() && button->watermark()->identifier() == watermark->identifier();
        button->setSelected(match);
        if (match) watermarksListScrollView->scrollRectToVisible(button->frame(), false);
    }
}

void SCBWatermarkSettingsView::toggleDeleteModeActive(bool active) {
    for (const auto& button : optionButtons())
        button->setDeleteModeActive(active);
}

SCBWatermarkPtr SCBWatermarkSettingsView::watermarkAtTag(int tag) const {
    // Negative tags, and tags past the end of the list last read, give null.
    if (tag < 0 || size_t(tag) >= watermarks.size()) return nullptr;
    return watermarks[size_t(tag)];
}

void SCBWatermarkSettingsView::tappedAddWatermarkButton(ui::View& button) {
    animateWithPopScaleMultipler(button, 0.95, 0);
    if (auto listener = delegate.lock()) listener->watermarkSettingsViewAddButtonTapped(*this);
}

void SCBWatermarkSettingsView::tappedNoWatermarkButton(ui::View& button) {
    animateWithPopScaleMultipler(button, 0.95, 0);
    // Every tile loses its border and NO WATERMARK gains one; the delegate then gets a null
    // watermark.
    for (const auto& option : optionButtons())
        option->setSelected(false);
    noWatermarkButton->layer()->setBorderWidth(1);
    if (auto listener = delegate.lock()) listener->watermarkSettingsViewSelectedWatermark(*this, nullptr);
}

void SCBWatermarkSettingsView::tappedWatermarkButton(SCBWatermarkOptionButton& button) {
    // Delete mode ends on every tile before the lookup, so the tap leaves delete mode even when
    // its tag names no watermark.
    toggleDeleteModeActive(false);
    animateWithPopScaleMultipler(button, 0.95, 0);
    SCBWatermarkPtr watermark = watermarkAtTag(button.tag());
    if (!watermark) return;
    selectWatermark(watermark);
    if (auto listener = delegate.lock()) listener->watermarkSettingsViewSelectedWatermark(*this, watermark);
}

void SCBWatermarkSettingsView::didTapDeleteForWatermarkOptionButton(SCBWatermarkOptionButton& button) {
    // A tag outside the list last read names no watermark: nothing is deleted.
    SCBWatermarkPtr watermark = watermarkAtTag(button.tag());
    if (!watermark) return;
    if (auto listener = delegate.lock()) listener->watermarkSettingsViewDeletedWatermark(*this, watermark);
    // The rebuild reads the list again after the delegate call and replaces every tile, this
    // button among them.
    reloadDataRecreatingButtons(true);
}

void SCBWatermarkSettingsView::watermarkOptionButtonChangedDeleteModeActive(SCBWatermarkOptionButton&,
                                                                            bool active) {
    // A long press on any one tile sets delete mode on all of them.
    toggleDeleteModeActive(active);
}

void SCBWatermarkSettingsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    // Constraints are built once; later passes only run the base implementation.
    if (didSetupConstraints) return;
    ui::pinEdgesToSuperview(*noWatermarksView);
    for (ui::View* placed : {static_cast<ui::View*>(watermarkInstructionsLabel.get()),
                             static_cast<ui::View*>(firstTimeAddWatermarkButton.get()),
                             static_cast<ui::View*>(watermarksListScrollView.get())})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The instructions take the top half of the panel's height; the large add button is 230 by 55,
    // centred, 20 above the bottom; the strip fills the panel but leaves 30 points free at the
    // bottom.
    ui::LayoutConstraint::activate({
        watermarkInstructionsLabel->topAnchor().constraintEqualTo(noWatermarksView->topAnchor()),
        watermarkInstructionsLabel->leftAnchor().constraintEqualTo(noWatermarksView->leftAnchor(), 10),
        watermarkInstructionsLabel->rightAnchor().constraintEqualTo(noWatermarksView->rightAnchor(), -10),
        watermarkInstructionsLabel->heightAnchor().constraintEqualTo(heightAnchor() * 0.5),
        firstTimeAddWatermarkButton->centerXAnchor().constraintEqualTo(noWatermarksView->centerXAnchor()),
        firstTimeAddWatermarkButton->widthAnchor().constraintEqualTo(230),
        firstTimeAddWatermarkButton->heightAnchor().constraintEqualTo(55),
        firstTimeAddWatermarkButton->bottomAnchor().constraintEqualTo(noWatermarksView->bottomAnchor(), -20),
        watermarksListScrollView->topAnchor().constraintEqualTo(topAnchor()),
        watermarksListScrollView->leftAnchor().constraintEqualTo(leftAnchor()),
        watermarksListScrollView->rightAnchor().constraintEqualTo(rightAnchor()),
        watermarksListScrollView->bottomAnchor().constraintEqualTo(bottomAnchor(), -30),
    });
    didSetupConstraints = true;
}
