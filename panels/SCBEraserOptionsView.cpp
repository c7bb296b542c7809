/*
 * Builds the eraser panel from the shared panel helpers. Two caption and slider rows and the undo
 * button live in one container. Both sliders feed a single handler, which reports the current size
 * and intensity together. The undo button first pops and then notifies the delegate. The control
 * actions hold the panel by address, since the panel owns the controls. Constraints are made once,
 * on the first updateConstraints pass.
 */
#include "panels/SCBEraserOptionsView.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "foundation/UIViewExtension.h"
#include "panels/SCBPanelControls.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutDimension.h"

SCBEraserOptionsView::SCBEraserOptionsView() {
    containerView = ui::View::create();
    addSubview(containerView);
    eraserSizeLabel = makePanelCaption("ERASER SIZE", txt::TextAlignment::Right);
    // The size slider starts at 25, the middle of its range, and the intensity slider starts at
    // its maximum, 1.
    eraserSizeSlider = makePanelSlider(0, 50, 25);
    eraserIntensityLabel = makePanelCaption("INTENSITY", txt::TextAlignment::Right);
    eraserIntensitySlider = makePanelSlider(0, 1, 1);
    // One handler serves both sliders because each report carries both values.
    for (const auto& slider : {eraserSizeSlider, eraserIntensitySlider})
        slider->addAction(ui::ControlEvents::ValueChanged,
                          [this](ui::Control&, const ui::Event*) { changedValueOfSlider(); });
    undoButton = makePanelActionButton("UNDO LAST ERASE");
    undoButton->addAction(ui::ControlEvents::TouchUpInside,
                          [this](ui::Control&, const ui::Event*) { tappedUndoButton(); });
    for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{
             eraserSizeLabel, eraserSizeSlider, eraserIntensityLabel, eraserIntensitySlider, undoButton})
        containerView->addSubview(view);
}

void SCBEraserOptionsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    auto& container = *containerView;
    auto& sizeLabel = *eraserSizeLabel;
    auto& intensityLabel = *eraserIntensityLabel;
    auto& sizeSlider = *eraserSizeSlider;
    auto& intensitySlider = *eraserIntensitySlider;
    auto& undo = *undoButton;
    // Only the captions and sliders are switched here. The container and the undo button are
    // placed by the constraints from panelContainerConstraints, which the list below extends.
    for (ui::View* view :
         std::initializer_list<ui::View*>{&sizeLabel, &intensityLabel, &sizeSlider, &intensitySlider})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto constraints = panelContainerConstraints(*this, container, undo);
    // Each row is half the container's height, with size on top and intensity at the bottom. For a
    // 100-point container, each row is 50 high. The intensity caption copies the size caption's
    // width (that caption's text width plus 5), so both sliders start at the same x, 10 past the
    // captions. Both sliders end 10 before the undo button.
    constraints.insert(constraints.end(),
                       {
                           sizeLabel.widthAnchor().constraintEqualTo(sizeLabel.textWidth() + 5),
                           sizeLabel.heightAnchor().constraintEqualTo(container.heightAnchor() * 0.5),
                           sizeLabel.leftAnchor().constraintEqualTo(container.leftAnchor()),
                           sizeLabel.topAnchor().constraintEqualTo(container.topAnchor()),

                           intensityLabel.widthAnchor().constraintEqualTo(sizeLabel.widthAnchor()),
                           intensityLabel.heightAnchor().constraintEqualTo(container.heightAnchor() * 0.5),
                           intensityLabel.leftAnchor().constraintEqualTo(container.leftAnchor()),
                           intensityLabel.bottomAnchor().constraintEqualTo(container.bottomAnchor()),

                           sizeSlider.heightAnchor().constraintEqualTo(sizeLabel.heightAnchor()),
                           sizeSlider.leftAnchor().constraintEqualTo(sizeLabel.rightAnchor(), 10),
                           sizeSlider.rightAnchor().constraintEqualTo(undo.leftAnchor(), -10),
                           sizeSlider.topAnchor().constraintEqualTo(container.topAnchor()),

                           intensitySlider.heightAnchor().constraintEqualTo(intensityLabel.heightAnchor()),
                           intensitySlider.leftAnchor().constraintEqualTo(intensityLabel.rightAnchor(), 10),
                           intensitySlider.rightAnchor().constraintEqualTo(undo.leftAnchor(), -10),
                           intensitySlider.bottomAnchor().constraintEqualTo(container.bottomAnchor()),
                       });
    ui::LayoutConstraint::activate(constraints);
    didSetupConstraints = true;
}

void SCBEraserOptionsView::changedValueOfSlider() {
    // The values are read at report time, so moving either slider reports the other slider's
    // current value unchanged.
    if (auto target = delegate.lock())
        target->eraserOptionsViewChangedSize(*this, eraserSizeSlider->value(),
                                             eraserIntensitySlider->value());
}

void SCBEraserOptionsView::tappedUndoButton() {
    // A scale of 0.9 makes the pop shrink the button rather than grow it.
    animateWithPopScaleMultipler(*undoButton, 0.9, 0);
    if (auto target = delegate.lock()) target->eraserOptionsViewTappedUndo(*this);
}
