/*
 * Builds the subviews of the home screen's grid cells once, in each constructor, and places them
 * by frame in each layoutSubviews from the content view's current bounds. No cell uses
 * constraints, so every frame follows from the size the grid gives the cell. The background-image
 * cell reports taps on its credit button to a weakly held delegate, passing the button's tag.
 */
#include "home/SCBHomeCells.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

namespace {

// The alpha is applied on top of the theme colour, so a call without it keeps the theme colour
// fully opaque.
gfx::Color colour(SCBColorType type, double alpha = 1) {
    return SCBUIManager::colorWithType(type).withAlpha(alpha);
}

} // namespace

SCBProjectCell::SCBProjectCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    imageView = std::make_shared<ui::ImageView>();
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    contentView()->addSubview(imageView);
    // Only the border colour is set here; the width stays 0 until setSelected, so the red border
    // shows only on a selected cell.
    layer()->setBorderColor(colour(SCBColorType::Red));
}

void SCBProjectCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // The thumbnail is refitted to the full content bounds on every pass, so a resized cell stays
    // covered.
    imageView->setFrame(contentView()->bounds());
}

void SCBProjectCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    layer()->setBorderWidth(selected ? 2 : 0);
}

SCBCanvasOptionCell::SCBCanvasOptionCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    canvasSampleView = ui::View::create();
    canvasSampleView->setBackgroundColor(colour(SCBColorType::NearBlack, 0.3));
    canvasSampleView->layer()->setCornerRadius(4);
    canvasSampleView->setClipsToBounds(true);
    contentView()->addSubview(canvasSampleView);

    imageView = std::make_shared<ui::ImageView>();
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(imageView);

    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setTextColor(colour(SCBColorType::NearBlack, 0.3));
    nameLabel->setTextAlignment(txt::TextAlignment::Center);
    nameLabel->setFont(SCBUIManager::fontWithSize(13));
    nameLabel->setNumberOfLines(2);
    nameLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    contentView()->addSubview(nameLabel);
}

void SCBCanvasOptionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // Both squares share a centre 10 points above the middle. For a cell 80 wide and 122 high, cx
    // is 40 and cy is 51, so the 50-point sample starts at (15, 26) and the 30-point picture at
    // (25, 36).
    const double cx = b.width() / 2, cy = b.height() / 2 - 10;
    canvasSampleView->setFrame({cx - 25, cy - 25, 50, 50});
    imageView->setFrame({cx - 15, cy - 15, 30, 30});
    // The name takes the bottom 40 points at full width. Its two lines may overlap the sample
    // square in a short cell.
    nameLabel->setFrame({0, b.height() - 40, b.width(), 40});
}

SCBBackgroundImageCell::SCBBackgroundImageCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    imageView = std::make_shared<ui::ImageView>();
    // The picture starts invisible; only animate() brings it to full alpha.
    imageView->setAlpha(0);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    contentView()->addSubview(imageView);

    imageNewLabel = std::make_shared<ui::Label>();
    imageNewLabel->setText("NEW!");
    imageNewLabel->setBackgroundColor(colour(SCBColorType::DarkSlate));
    imageNewLabel->setTextColor(colour(SCBColorType::White));
    imageNewLabel->setTextAlignment(txt::TextAlignment::Center);
    imageNewLabel->setFont(SCBUIManager::fontWithSize(12));
    imageNewLabel->setAdjustsFontSizeToFitWidth(true);
    imageNewLabel->layer()->setCornerRadius(4);
    imageNewLabel->setClipsToBounds(true);
    imageNewLabel->setAlpha(0.9);
    contentView()->addSubview(imageNewLabel);

    authorButton = SCBButton::create();
    authorButton->setBackgroundColor(colour(SCBColorType::Black, 0.4));
    authorButton->titleLabel()->setFont(SCBUIManager::fontWithSize(13));
    authorButton->titleLabel()->setTextAlignment(txt::TextAlignment::Left);
    authorButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    authorButton->titleLabel()->setLineBreakMode(txt::LineBreakMode::TruncatingTail);
    authorButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // A tap is forwarded to tappedButton, which passes the button's tag on to the delegate.
    authorButton->addAction(ui::ControlEvents::TouchUpInside,
                            [this](ui::Control&, const ui::Event*) { tappedButton(); });
    contentView()->addSubview(authorButton);
}

void SCBBackgroundImageCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    imageView->setFrame(b);
    // The 32 by 18 mark sits 5 points in from the top and right edges. At a width of 100 its x is
    // 100 − 5 − 32 = 63.
    imageNewLabel->setFrame({b.width() - 5 - 32, 5, 32, 18});
    authorButton->setFrame({0, b.height() - 30, b.width(), 30});
}

void SCBBackgroundImageCell::animate(bool animate, float duration) {
    // A zero or negative duration counts as no animation, so the picture is shown at once.
    if (!animate || duration <= 0) {
        imageView->setAlpha(1);
        return;
    }
    // The shared pointer is copied into the animation block, so the view stays alive until the
    // block runs.
    auto picture = imageView;
    ui::View::animate(duration, [picture] { picture->setAlpha(1); });
}

void SCBBackgroundImageCell::tappedButton() {
    // The tag is read at tap time, so the grid must set it on the button when it fills the cell.
    // If the delegate is gone, the tap does nothing.
    if (auto d = delegate.lock()) d->backgroundImageCellTappedAuthorButtonWithTag(*this, authorButton->tag());
}

SCBImageTextCell::SCBImageTextCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    imageView = std::make_shared<ui::ImageView>();
    imageView->setAlpha(0.5);
    imageView->setContentMode(ui::ContentMode::Bottom);
    imageView->setClipsToBounds(true);
    contentView()->addSubview(imageView);

    textLabel = SCBLabel::create();
    textLabel->setAlpha(0.5);
    textLabel->setTextColor(colour(SCBColorType::White));
    textLabel->setTextAlignment(txt::TextAlignment::Center);
    textLabel->setFont(SCBUIManager::fontWithSize(17));
    textLabel->setNumberOfLines(2);
    contentView()->addSubview(textLabel);
}

void SCBImageTextCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // For a cell 200 high, the picture band is 90 points and the caption gets the remaining 110.
    const double imageHeight = b.height() * kImageHeightFraction;
    imageView->setFrame({0, 0, b.width(), imageHeight});
    textLabel->setFrame({0, imageHeight, b.width(), b.height() - imageHeight});
}
