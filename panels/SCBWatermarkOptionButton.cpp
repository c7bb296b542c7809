/*
 * Draws one saved watermark as a square tile and turns its own gestures into delegate calls: a
 * long press asks for delete mode, and the corner control reports a delete tap. The panel in turn
 * calls setDeleteModeActive and setSelected, which change only the wiggle, the delete control's
 * visibility and the border.
 */
#include "panels/SCBWatermarkOptionButton.h"

#include "content/SCBContentManager.h"
#include "foundation/SCBUIManager.h"
#include "model/SCBWatermarksManager.h"
#include "platform/core/Random.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/controls/ImageView.h"

SCBWatermarkOptionButton::SCBWatermarkOptionButton(const gfx::Rect& frame, SCBWatermarkPtr watermark)
    : ui::Button(ui::ButtonType::Custom, frame)
    , m_watermark(std::move(watermark)) {
    // Geometry follows the frame's width alone, so the frame must be square. Example: width 115
    // gives a background at {10, 10, 95, 95}, an image at {3, 3, 89, 89} inside it, and a 25-point
    // delete control at x 90, y 1.
    const double w = frame.width();

    backgroundView = ui::View::create({10, 10, w - 20, w - 20});
    backgroundView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::LightGrey).withAlpha(0.4));
    backgroundView->layer()->setCornerRadius(5);
    backgroundView->setClipsToBounds(true);
    backgroundView->setUserInteractionEnabled(false);
    backgroundView->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    backgroundView->layer()->setBorderWidth(0);
    addSubview(backgroundView);

    const double b = backgroundView->bounds().width();
    listingImageView = std::make_shared<ui::ImageView>(gfx::Rect{3, 3, b - 6, b - 6});
    // Without a watermark the image stays empty and aspect fill is used; text watermarks are
    // fitted whole, others fill the square and are clipped.
    if (m_watermark)
        listingImageView->setImage(SCBWatermarksManager::getWatermarkImageWithWatermarkID(
            m_watermark->identifier() + "_listingImage"));
    listingImageView->setClipsToBounds(true);
    listingImageView->layer()->setCornerRadius(5);
    listingImageView->setContentMode(m_watermark && m_watermark->isTextWatermark()
                                         ? ui::ContentMode::ScaleAspectFit
                                         : ui::ContentMode::ScaleAspectFill);
    backgroundView->addSubview(listingImageView);

    deleteButton = ui::Button::create(ui::ButtonType::Custom, {w - 25, 1, 25, 25});
    deleteButton->setImage(SCBContentManager::resourceImageNamed("ElementDeleteIcon"));
    deleteButton->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    deleteButton->setHidden(true);
    deleteButton->addAction(ui::ControlEvents::TouchUpInside,
                            [this](ui::Control&, const ui::Event*) { tappedDeleteButton(); });
    addSubview(deleteButton);

    // Every state of the press (its start, each movement, its end) is passed on.
    addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([](ui::GestureRecognizer& press) {
        // The handler finds its button through the recognizer's view, so it captures nothing.
        if (auto* button = dynamic_cast<SCBWatermarkOptionButton*>(press.view()))
            button->calledLongPressGestureRecognizer();
    }));
}

void SCBWatermarkOptionButton::setSelected(bool selected) {
    ui::Button::setSelected(selected);
    backgroundView->layer()->setBorderWidth(selected ? 1 : 0);
}

void SCBWatermarkOptionButton::setDeleteModeActive(bool active) {
    deleteModeActive = active;
    // Every animation on the layer goes, not only the wiggle, so a repeated call never stacks a
    // second wiggle.
    layer()->removeAllAnimations();
    deleteButton->setHidden(!active);
    if (!active) return;
    // The low bit of a random 32-bit value picks left or right with even odds on each call.
    const bool negative = (core::RandomSource::shared().next32() & 1u) == 1u;
    auto wiggle = ui::Animation::create("transform");
    // No start value: the wiggle starts from the transform the button has.
    wiggle->toValue = gfx::Transform3D::rotation(negative ? -kWiggleAngle : kWiggleAngle, 0, 0, 1);
    wiggle->autoreverses = true;
    wiggle->duration = kWiggleDuration;
    // With 10000 repeats the wiggle keeps going until delete mode is turned off.
    wiggle->repeatCount = 10000;
    layer()->addAnimation(wiggle, kWiggleAnimationKey);
}

void SCBWatermarkOptionButton::calledLongPressGestureRecognizer() {
    // Only ever reports true; turning delete mode off comes from the panel.
    if (auto listener = delegate.lock()) listener->watermarkOptionButtonChangedDeleteModeActive(*this, true);
}

void SCBWatermarkOptionButton::tappedDeleteButton() {
    // The panel rebuilds its buttons while this runs, this one among them.
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->didTapDeleteForWatermarkOptionButton(*this);
}
