/*
 * Draws the two-colour split bar: a bordered, clipped container holding two button halves and a
 * handle view made of a line and an icon. Colours enter through setStartColor and setEndColor,
 * which colour a half and fill in the other end when it is missing. The split travels two ways:
 * layoutSubviews places it from sliderValue through placeSplit, and a pan on the handle moves it,
 * turns it back into sliderValue and reports that value. Tapping a half reports 1 or 2.
 */
#include "panels/SCBGradientColorPickerView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIImageExtension.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>

namespace {

// This is the side of the square icon, which is centred in the handle both ways.
constexpr double kIconSide = 21;
// Title colour: black on a colour whose complement sums below this, white on any other.
constexpr double kTitleThreshold = 0.45;

std::shared_ptr<SCBButton> makeHalf(const char* title) {
    auto half = SCBButton::create();
    half->setContentMode(ui::ContentMode::Center);
    // If no font is returned, the label keeps its default font.
    if (auto font = SCBUIManager::fontWithSize(16)) half->titleLabel()->setFont(font);
    half->setTitle(std::string(title));
    // A long title shrinks to as little as 70% of its size to fit its half.
    half->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    half->titleLabel()->setMinimumScaleFactor(0.7);
    return half;
}

void showColor(SCBButton& half, const std::optional<gfx::Color>& color) {
    // An absent colour leaves the half clear.
    half.setBackgroundColor(color.value_or(gfx::Color::clear()));
    half.setTitleColor(color ? inverseColorWithBlackWhiteThreshold(*color, kTitleThreshold)
                             : SCBUIManager::colorWithType(SCBColorType::White));
}

} // namespace

SCBGradientColorPickerView::SCBGradientColorPickerView(std::optional<gfx::Color> startColor,
                                                       std::optional<gfx::Color> endColor) {
    contentContainerView = ui::View::create();
    contentContainerView->layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    contentContainerView->layer()->setBorderWidth(1);
    contentContainerView->layer()->setCornerRadius(5);
    contentContainerView->setClipsToBounds(true);
    addSubview(contentContainerView);

    startColorButton = makeHalf("Start Color");
    endColorButton = makeHalf("End Color");
    for (const auto& half : {startColorButton, endColorButton}) {
        // The bar owns its halves, so their actions may refer to it.
        half->addAction(ui::ControlEvents::TouchUpInside,
                        [this](ui::Control& sender, const ui::Event*) { colorButtonTapped(sender); });
        contentContainerView->addSubview(half);
    }

    adjustView = ui::View::create();
    // The high z position draws the handle over both halves.
    adjustView->layer()->setZPosition(9999);
    contentContainerView->addSubview(adjustView);
    verticalLineView = ui::View::create();
    verticalLineView->setAlpha(1);
    // If the hex string fails to parse, the line is drawn black.
    verticalLineView->setBackgroundColor(gfx::Color::fromHex("13546a").value_or(gfx::Color::black()));
    adjustView->addSubview(verticalLineView);
    adjustImageView = std::make_shared<ui::ImageView>(gfx::imageNamed("GradientAdjustIcon"));
    adjustImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    adjustView->addSubview(adjustImageView);

    panGestureRecognizer =
        std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& recognizer) {
            handlePanGestureRecognizer(static_cast<ui::PanGestureRecognizer&>(recognizer));
        });
    // Only the handle carries the pan, so dragging on a half never moves the split.
    adjustView->addGestureRecognizer(panGestureRecognizer);

    // Going through the setters lets one absent colour take the other. Two absent colours leave
    // both halves clear.
    setStartColor(startColor);
    setEndColor(endColor);
}

void SCBGradientColorPickerView::setStartColor(std::optional<gfx::Color> color) {
    // The member is stored before the cross call, so the nested setter sees this colour and stops.
    // For example, red with no end colour sets the end to red, and then returns.
    m_startColor = color;
    showColor(*startColorButton, color);
    // With both absent the setters stop here instead of calling each other without end.
    if (!m_endColor && color) setEndColor(color);
}

void SCBGradientColorPickerView::setEndColor(std::optional<gfx::Color> color) {
    m_endColor = color;
    showColor(*endColorButton, color);
    if (!m_startColor && color) setStartColor(color);
}

void SCBGradientColorPickerView::layoutSubviews() {
    SCBBaseView::layoutSubviews();
    const gfx::Size size = bounds().size;
    contentContainerView->setFrame({0, 0, size.width, size.height});
    // For example, min −0.5, max 1.5 and value 0.5 give a fraction of 0.5, so a 220-wide bar
    // splits at 110. A zero range puts the split in the middle.
    const double range = double(sliderMaximumValue) - double(sliderMinimumValue);
    const double fraction = range != 0 ? (double(sliderValue) - double(sliderMinimumValue)) / range : 0.5;
    placeSplit(fraction * size.width);
}

void SCBGradientColorPickerView::placeSplit(double x) {
    const gfx::Size size = bounds().size;
    startColorButton->setFrame({0, 0, x, size.height});
    endColorButton->setFrame({x, 0, size.width - x, size.height});
    // The 40-wide handle is centred on x, and its 1-point line sits at the handle's own middle.
    adjustView->setFrame({x - adjustmentViewWidth / 2, 0, adjustmentViewWidth, size.height});
    verticalLineView->setFrame({adjustmentViewWidth / 2 - 0.5, 0, 1, size.height});
    adjustImageView->setFrame(
        {(adjustmentViewWidth - kIconSide) / 2, (size.height - kIconSide) / 2, kIconSide, kIconSide});
}

void SCBGradientColorPickerView::colorButtonTapped(ui::Control& sender) {
    // Any sender that is not the start half counts as the end half.
    const int type = &sender == startColorButton.get() ? 1 : 2;
    if (auto target = delegate.lock()) target->gradientColorPickerPickColorType(*this, type);
}

void SCBGradientColorPickerView::handlePanGestureRecognizer(ui::PanGestureRecognizer& recognizer) {
    const double width = bounds().size.width;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        // The translation is measured from the start of the pan, so it is always added to this
        // saved centre, not to the handle's current one.
        m_panStartCenterX = adjustView->center().x;
        break;
    case ui::GestureRecognizerState::Changed: {
        double x = m_panStartCenterX + recognizer.translationInView(contentContainerView.get()).x;
        // The outer bound is the superview's width, as the bar was first drawn; the 20%..80% band
        // of the bar's own width then decides.
        const double outer = superview() ? superview()->bounds().size.width : width;
        x = std::clamp(x, 0.0, std::max(0.0, outer));
        // The band is applied after the outer clamp. For example, with a width of 220, x = 30
        // (ratio 0.136) becomes 44, and x = 200 (ratio 0.909) becomes 176.
        if (width > 0 && x / width < 0.2) {
            x = 0.2 * width;
        } else if (width > 0 && x / width > 0.8) {
            x = 0.8 * width;
        }
        adjustView->setCenter({x, bounds().size.height / 2});
        break;
    }
    // Ended, Cancelled and other states leave the handle where it is, but still fall through and
    // report, so every callback of the drag reports.
    default:
        break;
    }
    // The split is read back from the handle's frame, so Began and Ended report the position it
    // already has.
    const gfx::Rect handle = adjustView->frame();
    setColorButtonsWidthWithXPosition(handle.origin.x + handle.size.width / 2);
}

void SCBGradientColorPickerView::setColorButtonsWidthWithXPosition(double x) {
    const double width = bounds().size.width;
    placeSplit(x);
    // For example, x = 44 on a width of 220 gives 0.2, which maps to 0.2 × 2 − 0.5 = −0.1 on a
    // −0.5..1.5 range. A zero width counts as the middle.
    const float fraction = width > 0 ? float(x) / float(width) : 0.5f;
    sliderValue = fraction * (sliderMaximumValue - sliderMinimumValue) + sliderMinimumValue;
    if (auto target = delegate.lock()) target->gradientColorPickerChangedSliderValue(*this, sliderValue);
}
