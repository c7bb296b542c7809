#pragma once
// The ERASER panel of the editor's text menu: the brush size (0 to 50) and intensity (0 to 1) of the
// eraser, and UNDO LAST ERASE. Either slider reports both values; the undo button reports every tap,
// whether or not there is anything to undo. The editor seeds the sliders directly, which reports
// nothing. Main thread only.

#include "foundation/SCBBaseView.h"

#include <memory>

class SCBButton;
class SCBLabel;
class SCBEraserOptionsView;

namespace ui {
class Slider;
}

class SCBEraserOptionsViewDelegate {
public:
    virtual ~SCBEraserOptionsViewDelegate() = default;
    virtual void eraserOptionsViewChangedSize(SCBEraserOptionsView& view, double size, double intensity) = 0;
    // After the button's pop has started.
    virtual void eraserOptionsViewTappedUndo(SCBEraserOptionsView& view) = 0;
};

class SCBEraserOptionsView : public SCBBaseView {
public:
    SCBEraserOptionsView();

    std::weak_ptr<SCBEraserOptionsViewDelegate> delegate;

    ui::ViewPtr containerView;
    std::shared_ptr<SCBLabel> eraserSizeLabel, eraserIntensityLabel;
    std::shared_ptr<ui::Slider> eraserSizeSlider, eraserIntensitySlider;
    std::shared_ptr<SCBButton> undoButton;

    void changedValueOfSlider();
    void tappedUndoButton();

protected:
    void updateConstraints() override;
};

using SCBEraserOptionsViewPtr = std::shared_ptr<SCBEraserOptionsView>;
