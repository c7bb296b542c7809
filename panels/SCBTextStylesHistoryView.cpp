/*
 * Keeps the history list and rebuilds every thumbnail from it after each addition. addNewStyleItem
 * appends and trims the list to kMaximumItems, and then calls bindItemsArray. bindItemsArray drops
 * the old buttons, lays out one 80-point button with a numbered badge per item, and animates the
 * strip toward its end. A tap finds the item by the button's tag and reports it to the delegate.
 */
#include "panels/SCBTextStylesHistoryView.h"

#include "foundation/SCBUIManager.h"
#include "foundation/UIViewExtension.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutHelpers.h"

#include <string>

std::shared_ptr<SCBTextStylesHistoryView> SCBTextStylesHistoryView::create() {
    return std::make_shared<SCBTextStylesHistoryView>(Private{});
}

SCBTextStylesHistoryView::SCBTextStylesHistoryView(Private)
    : styleItemsScrollView(SCBCustomScrollView::create()) {
    styleItemsScrollView->setShowsHorizontalScrollIndicator(false);
    styleItemsScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(styleItemsScrollView);
}

void SCBTextStylesHistoryView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    ui::pinEdgesToSuperview(*styleItemsScrollView);
    didSetupConstraints = true;
}

void SCBTextStylesHistoryView::addNewStyleItem(const std::shared_ptr<SCBSlabText>& item) {
    if (!item) return;
    slabTextItemsArray.push_back(item);
    // Items are added one at a time, so at most one item is over the cap and one erase at the
    // front brings the list back to 15.
    if (slabTextItemsArray.size() > kMaximumItems) slabTextItemsArray.erase(slabTextItemsArray.begin());
    bindItemsArray();
}

void SCBTextStylesHistoryView::bindItemsArray() {
    // Every button is rebuilt from scratch, so tags and badge numbers always match the items'
    // current positions.
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();

    const gfx::Color badgeColor = SCBUIManager::colorWithType(SCBColorType::LightGrey);
    const gfx::Color white = SCBUIManager::colorWithType(SCBColorType::White);
    const auto font = SCBUIManager::fontWithSize(13);
    // The actions hold the panel weakly because the buttons belong to the panel's own strip; a
    // strong capture would keep the panel alive through its buttons.
    std::weak_ptr<SCBTextStylesHistoryView> weak =
        std::static_pointer_cast<SCBTextStylesHistoryView>(shared_from_this());
    double targetOffset = 0;
    for (size_t i = 0; i < slabTextItemsArray.size(); ++i) {
        // Item i sits at x = 10 + 90i, so the third item (i = 2) spans 190 to 270.
        auto button = ui::Button::create(ui::ButtonType::Custom, {10 + 90.0 * double(i), 5, 80, 80});
        button->setImage(slabTextItemsArray[i]->snapshotImage, ui::ControlState::Normal);
        button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        // Clipping stays off so the badge at y 83, below the 80-point button, remains visible.
        button->setClipsToBounds(false);
        button->setTag(int(i));
        button->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control& sender, const ui::Event*) {
            if (auto self = weak.lock()) self->styleItemButtonTapped(static_cast<ui::Button&>(sender));
        });
        styleItemsScrollView->addSubview(button);
        m_buttons.push_back(button);

        auto badge = std::make_shared<ui::Label>(gfx::Rect{30, 83, 20, 20});
        badge->setBackgroundColor(badgeColor);
        badge->layer()->setCornerRadius(10);
        badge->setClipsToBounds(true);
        badge->setTextAlignment(txt::TextAlignment::Center);
        badge->setText(std::to_string(i + 1));
        badge->setTextColor(white);
        if (font) badge->setFont(font);
        button->addSubview(badge);

        // With three items the last right edge is 270, so the content is 280 wide. The offset is
        // recomputed on each pass, so only the last button decides it, and it stays 0 while the
        // content fits the strip.
        const double right = qrv_right(*button);
        styleItemsScrollView->setContentSize({right + 10, styleItemsScrollView->bounds().height()});
        // 5 points past the end of the content: the scroll view keeps an offset set out of range.
        if (right + 10 > styleItemsScrollView->bounds().width())
            targetOffset = right + 15 - styleItemsScrollView->bounds().width();
    }
    auto strip = styleItemsScrollView;
    ui::ViewAnimation::animate(
        0.3, 0, ui::AnimationOptions::None,
        [strip, targetOffset] {
            strip->setContentOffset({targetOffset, 0});
        },
        nullptr);
}

void SCBTextStylesHistoryView::styleItemButtonTapped(ui::Button& button) {
    const int tag = button.tag();
    // A tag that no longer indexes the list reports nothing.
    if (tag < 0 || size_t(tag) >= slabTextItemsArray.size()) return;
    // Holds the panel for the rest of the call in case the delegate lets go of it.
    auto keep = shared_from_this();
    animateWithPopScaleMultipler(button, 1.1, 0);
    if (auto listener = delegate.lock())
        listener->textStylesHistoryViewSelectedStyleItem(*this, slabTextItemsArray[size_t(tag)]);
}
