/*
 * Builds the perspective panel: a caption, a slider from 0 to 1 and a reset button inside a
 * container, wired so that slider moves and button taps reach the delegate. Constraints are made
 * on the first updateConstraints pass, and didSetupConstraints keeps later passes from adding them
 * again. A slider move reports through changedValueOfPerspectiveSlider. A reset sets the slider,
 * starts the button's pop and only then reports.
 */
#include "panels/SCB3DOptionsView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "foundation/UIViewExtension.h"
#include "panels/SCBPanelControls.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutDimension.h"

namespace {

// The slider's resting place, where RESET 3D puts it back.
constexpr float kRestingPerspective = 0.5f;

} // namespace

SCB3DOptionsView::SCB3DOptionsView() {
    containerView = ui::View::create();
    addSubview(containerView);
    perspectiveSliderLabel = makePanelCaption("PERSPECTIVE", txt::TextAlignment::Left);
    perspectiveSlider = makePanelSlider(0, 1, kRestingPerspective);
    perspectiveSlider->addAction(ui::ControlEvents::ValueChanged,
                                 [this](ui::Control& sender, const ui::Event*) {
                                     // The sender is the slider this action was added to, so the
                                     // cast holds.
                                     changedValueOfPerspectiveSlider(static_cast<ui::Slider&>(sender));
                                 });
    resetButton = makePanelActionButton("RESET 3D");
    // When the button is narrow, its title breaks between characters.
    resetButton->titleLabel()->setLineBreakMode(txt::LineBreakMode::CharWrapping);
    resetButton->addAction(ui::ControlEvents::TouchUpInside,
                           [this](ui::Control&, const ui::Event*) { tappedResetButton(); });
    for (const ui::ViewPtr& view :
         std::initializer_list<ui::ViewPtr>{perspectiveSliderLabel, perspectiveSlider, resetButton})
        containerView->addSubview(view);
}

void SCB3DOptionsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    // The constraints are built once; later passes run only the base class's work.
    if (didSetupConstraints) return;
    auto& container = *containerView;
    auto& label = *perspectiveSliderLabel;
    auto& slider = *perspectiveSlider;
    auto& reset = *resetButton;
    // Only the label and the slider are switched away from autoresizing here.
    for (ui::View* view : std::initializer_list<ui::View*>{&label, &slider})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The container and reset constraints come first, and the label and slider constraints are
    // added after them.
    auto constraints = panelContainerConstraints(*this, container, reset);
    constraints.insert(constraints.end(),
                       {
                           label.widthAnchor().constraintEqualTo(label.textWidth() + 5),
                           label.heightAnchor().constraintEqualTo(40),
                           label.leftAnchor().constraintEqualTo(container.leftAnchor()),
                           label.centerYAnchor().constraintEqualTo(container.centerYAnchor()),

                           slider.heightAnchor().constraintEqualTo(40),
                           slider.leftAnchor().constraintEqualTo(label.rightAnchor(), 8),
                           slider.rightAnchor().constraintEqualTo(reset.leftAnchor(), -8),
                           slider.centerYAnchor().constraintEqualTo(container.centerYAnchor()),
                       });
    ui::LayoutConstraint::activate(constraints);
    didSetupConstraints = true;
}

double SCB3DOptionsView::perspectiveSliderValue() const {
    return perspectiveSlider->value();
}

void SCB3DOptionsView::setPerspectiveSliderValue(double value) {
    // The value is narrowed to the slider's single precision, so reading it back may differ
    // slightly from the value given.
    perspectiveSlider->setValue(float(value));
}

void SCB3DOptionsView::changedValueOfPerspectiveSlider(ui::Slider& sender) {
    // The value is read from the slider, widened to double and passed on as the perspective.
    if (auto target = delegate.lock()) target->threeDOptionsViewChangedPerspective(*this, sender.value());
}

void SCB3DOptionsView::tappedResetButton() {
    // The slider is set before the pop and the report, so the delegate already finds 0.5 in the
    // slider.
    perspectiveSlider->setValue(kRestingPerspective);
    animateWithPopScaleMultipler(*resetButton, 0.9, 0);
    if (auto target = delegate.lock()) target->threeDOptionsViewTappedReset(*this);
}
