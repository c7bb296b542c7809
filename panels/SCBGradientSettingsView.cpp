/*
 * Builds the gradient panel and translates between its controls and a pair of reference points.
 * Any change the user makes, to the direction slider or to the bar's split, runs
 * calculateGradientReferencePoints. That step reads both controls, computes startPoint and
 * endPoint, and reports them. showReferencePoints runs the mapping backwards to set the controls
 * from stored points. The toggle dims and disables the other controls and reports an opacity of 1
 * or 0. The panel is also the bar's delegate, reached through an aliasing handle.
 */
#include "panels/SCBGradientSettingsView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIImageExtension.h"
#include "panels/SCBPanelControls.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutDimension.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// Controls of a switched-off gradient.
constexpr double kDimmedAlpha = 0.3;
// The bar's first start colour: pure red, not the theme's.
constexpr gfx::Color kRed{1, 0, 0};

} // namespace

SCBGradientSettingsView::SCBGradientSettingsView()
    : m_asBarDelegate(std::make_shared<char>(), static_cast<SCBGradientColorPickerViewDelegate*>(this)) {
    containerView = ui::View::create();
    addSubview(containerView);

    gradientColorPickerView = std::make_shared<SCBGradientColorPickerView>(kRed, gfx::Color::black());
    // The range −0.5..1.5 and the bar's 20%..80% band let the split reach −0.1 to 1.1. The value
    // 0.5 starts it in the middle.
    gradientColorPickerView->sliderValue = 0.5f;
    gradientColorPickerView->sliderMinimumValue = -0.5f;
    gradientColorPickerView->sliderMaximumValue = 1.5f;
    gradientColorPickerView->delegate = m_asBarDelegate;
    containerView->addSubview(gradientColorPickerView);

    directionLabel = makePanelCaption("DIRECTION", txt::TextAlignment::Left);
    containerView->addSubview(directionLabel);

    directionSlider = makePanelSlider(0, 360, 0);
    directionSlider->addAction(ui::ControlEvents::ValueChanged,
                               [this](ui::Control&, const ui::Event*) { changedValueOfSlider(); });
    containerView->addSubview(directionSlider);

    toggleButton = makePanelActionButton("ENABLE GRADIENT");
    toggleButton->setTitle(SCBConstants::getLocalizedString("DISABLE GRADIENT"), ui::ControlState::Selected);
    toggleButton->addAction(ui::ControlEvents::TouchUpInside,
                            [this](ui::Control&, const ui::Event*) { tappedToggleButton(); });
    // The toggle starts selected, which means the gradient is on and the title reads DISABLE
    // GRADIENT.
    toggleButton->setSelected(true);
    containerView->addSubview(toggleButton);
}

void SCBGradientSettingsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    auto& container = *containerView;
    auto& bar = *gradientColorPickerView;
    auto& label = *directionLabel;
    auto& slider = *directionSlider;
    auto& toggle = *toggleButton;
    for (ui::View* view : std::initializer_list<ui::View*>{&bar, &label, &slider})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto constraints = panelContainerConstraints(*this, container, toggle);
    constraints.insert(constraints.end(),
                       {
                           bar.widthAnchor().constraintEqualTo(220),
                           bar.heightAnchor().constraintEqualTo(40),
                           bar.leftAnchor().constraintEqualTo(container.leftAnchor()),
                           bar.topAnchor().constraintEqualTo(container.topAnchor(), 1),

                           label.widthAnchor().constraintEqualTo(label.textWidth() + 5),
                           label.heightAnchor().constraintEqualTo(container.heightAnchor() * 0.5),
                           label.leftAnchor().constraintEqualTo(container.leftAnchor()),
                           label.bottomAnchor().constraintEqualTo(container.bottomAnchor(), 5),

                           slider.heightAnchor().constraintEqualTo(40),
                           slider.leftAnchor().constraintEqualTo(label.rightAnchor(), 8),
                           slider.rightAnchor().constraintEqualTo(toggle.leftAnchor(), -8),
                           slider.centerYAnchor().constraintEqualTo(label.centerYAnchor()),
                       });
    ui::LayoutConstraint::activate(constraints);
    didSetupConstraints = true;
}

void SCBGradientSettingsView::setGradientStartColor(const gfx::Color& color) {
    m_gradientStartColor = color;
    gradientColorPickerView->setStartColor(color);
}

void SCBGradientSettingsView::setGradientEndColor(const gfx::Color& color) {
    m_gradientEndColor = color;
    gradientColorPickerView->setEndColor(color);
}

void SCBGradientSettingsView::toggleAbility(bool enabled) {
    toggleButton->setSelected(enabled);
    toggleGradient(enabled);
}

void SCBGradientSettingsView::toggleGradient(bool enabled) {
    const double alpha = enabled ? 1.0 : kDimmedAlpha;
    gradientColorPickerView->setAlpha(alpha);
    directionLabel->setAlpha(alpha);
    directionSlider->setAlpha(alpha);
    // Only the direction slider and the bar stop taking touches; the toggle stays live so the
    // gradient can be switched back on.
    directionSlider->setUserInteractionEnabled(enabled);
    gradientColorPickerView->setUserInteractionEnabled(enabled);
}

void SCBGradientSettingsView::tappedToggleButton() {
    // The old state is reported before the selection flips. Turning the gradient off reports 0.0,
    // and turning it on reports 1.0.
    const bool wasOn = toggleButton->isSelected();
    toggleGradient(!wasOn);
    if (auto target = delegate.lock())
        target->gradientSettingsViewChangedGradientOpacity(*this, wasOn ? 0.0 : 1.0);
    toggleButton->setSelected(!wasOn);
}

void SCBGradientSettingsView::changedValueOfSlider() {
    calculateGradientReferencePoints();
}

gfx::Point SCBGradientSettingsView::getPoint() const {
    const float v = directionSlider->value();
    float x = 0.5f, y = 0;
    // Each edge is a linear stretch of the angle. For example, 30 gives (0.833, 0), 90 gives (1,
    // 0.5), 180 gives (0.5, 1), 270 gives (0, 0.5), and 360 gives (0.5, 0), the same as 0.
    if (v == 0) {
        x = 0.5f;
        y = 0;
    } else if (v <= 45) {
        x = 0.5f * (v / 45.0f) + 0.5f;
        y = 0;
    } else if (v <= 135) {
        x = 1;
        y = (v - 45.0f) / 90.0f;
    } else if (v <= 225) {
        x = 0.5f * ((v - 135.0f) / -45.0f) + 1.0f;
        y = 1;
    } else if (v <= 315) {
        x = 0;
        y = (v - 225.0f) / -90.0f + 1.0f;
    } else {
        x = 0.5f * ((v - 315.0f) / 45.0f);
        y = 0;
    }
    return {x, y};
}

gfx::Point SCBGradientSettingsView::getOppositePointAtCenter2(gfx::Point center, gfx::Point point,
                                                              double distance) {
    const double dx = point.x - center.x, dy = point.y - center.y;
    // A point at the centre has no direction, so the centre itself is returned.
    const double length = std::abs(std::hypot(dx, dy));
    if (length == 0) return center;
    return {center.x - dx * distance / length, center.y - dy * distance / length};
}

void SCBGradientSettingsView::calculateGradientReferencePoints() {
    const gfx::Point center{0.5, 0.5};
    const gfx::Point point = getPoint();
    // This value is replaced below. Only its distance from the centre, r, is still used after this
    // point.
    startPoint = point;
    const float r = float(QRVGeometry::qrv_distanceBetweenPoint(center, point));
    endPoint = getOppositePointAtCenter2(center, point, r);
    const float s = gradientColorPickerView->sliderValue;
    // As the split grows, the start moves towards the centre. For example, at 90 degrees the edge
    // point (1, 0.5) lies 0.5 from the centre; a split of 0.5 gives k = 0.25, a split of 1 gives
    // 0, and −0.1 gives 0.55, past the edge.
    const float k = r - s * r;
    const float a = float(double(directionSlider->value()) * kPi / 180);
    // The angle is measured clockwise from straight up because y grows downwards. For example, 90
    // degrees with k = 0.25 gives a start of (0.75, 0.5).
    startPoint = {0.5f + k * std::sin(a), 0.5f - k * std::cos(a)};
    if (auto target = delegate.lock())
        target->gradientSettingsViewStartReferencePoint(*this, startPoint, endPoint);
}

void SCBGradientSettingsView::showReferencePoints(gfx::Point start, gfx::Point end) {
    // The edge point of the direction lies opposite the end point, through the centre.
    const double dx = 0.5 - end.x, dy = 0.5 - end.y;
    const double reach = std::max(std::abs(dx), std::abs(dy));
    // A reach of zero or NaN names no direction.
    if (!(reach > 0) || !std::isfinite(reach)) return;
    const double x = 0.5 + dx * 0.5 / reach, y = 0.5 + dy * 0.5 / reach;
    // getPoint read backwards, edge by edge, clockwise from the top centre.
    double degrees = 0;
    if (std::abs(dy) >= std::abs(dx))
        degrees = dy < 0 ? (x >= 0.5 ? 90 * (x - 0.5) : 315 + 90 * x) : 135 + 90 * (1 - x);
    else
        degrees = dx > 0 ? 45 + 90 * y : 225 + 90 * (1 - y);
    // The start point lies on the ray at that angle, at the fraction 1 - split of the edge distance.
    const double r = std::hypot(x - 0.5, y - 0.5);
    const double a = degrees * kPi / 180;
    const double along = (start.x - 0.5) * std::sin(a) - (start.y - 0.5) * std::cos(a);
    auto& bar = *gradientColorPickerView;
    const double low = bar.sliderMinimumValue, span = double(bar.sliderMaximumValue) - low;
    // For example, an end of (0, 0.5) and a start of (0.75, 0.5) give 90 degrees, r = 0.5, and
    // along = 0.25, so the split is 0.5. The clamp keeps the split inside the bar's drag band,
    // −0.1..1.1 here.
    const double split = std::clamp(1 - along / r, low + 0.2 * span, low + 0.8 * span);

    directionSlider->setValue(float(degrees));
    bar.sliderValue = float(split);
    // Only the stored value changes here; the next layout pass moves the split from sliderValue.
    bar.setNeedsLayout();
    // The given points are kept as they are, not recomputed from the controls, which may round
    // them.
    startPoint = start;
    endPoint = end;
}

void SCBGradientSettingsView::gradientColorPickerChangedSliderValue(SCBGradientColorPickerView&, double) {
    // The bar's own value is read back, as every other change reads the controls.
    calculateGradientReferencePoints();
}

void SCBGradientSettingsView::gradientColorPickerPickColorType(SCBGradientColorPickerView&, int type) {
    // The type is passed through unchanged: 1 means the start colour and 2 means the end colour.
    if (auto target = delegate.lock()) target->gradientSettingsViewPickedColorType(*this, type);
}
