/*
 * A colour picker that sets a gradient picker inside a rounded, bordered frame above a spectrum
 * strip. It acts as the delegate for both of them and reports the chosen colour to its own weak
 * delegate. A choice on the spectrum becomes the gradient's input colour, and the colour under the
 * gradient's touch point is what gets reported. Build it only through create, because the child
 * delegates need a shared pointer to the finished view.
 */
#include "panels/QRVColorPickerView.h"

#include "platform/ui/Layer.h"

std::shared_ptr<QRVColorPickerView> QRVColorPickerView::create() {
    auto view = std::make_shared<QRVColorPickerView>(Private{});
    // The delegate is set here and not in the constructor, because shared_from-style ownership
    // does not exist until make_shared returns.
    view->gradientPickerView->delegate = std::static_pointer_cast<QRVGradientPickerViewDelegate>(view);
    view->colorSpectrumView->delegate = std::static_pointer_cast<QRVColorSpectrumViewDelegate>(view);
    return view;
}

QRVColorPickerView::QRVColorPickerView(Private)
    : gradientPickerBorderView(ui::View::create())
    , gradientPickerView(std::make_shared<QRVGradientPickerView>())
    , colorSpectrumView(std::make_shared<QRVColorSpectrumView>()) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    gradientPickerBorderView->layer()->setCornerRadius(4);
    gradientPickerBorderView->layer()->setBorderColor(gfx::Color::white(2.0 / 3.0));
    gradientPickerBorderView->layer()->setBorderWidth(1);
    // Clipping makes the gradient inside follow the border view's rounded corners.
    gradientPickerBorderView->setClipsToBounds(true);
    gradientPickerBorderView->addSubview(gradientPickerView);
    addSubview(gradientPickerBorderView);
    colorSpectrumView->layer()->setCornerRadius(4);
    colorSpectrumView->setClipsToBounds(true);
    addSubview(colorSpectrumView);
}

void QRVColorPickerView::setInputColor(const gfx::Color& color) {
    m_inputColor = color;
    gradientPickerView->setInputColor(color);
    // A colour set from outside has no touch position, so both touch markers are hidden.
    gradientPickerView->setTouchPointViewHidden(true);
    colorSpectrumView->setTouchPointViewHidden(true);
}

void QRVColorPickerView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    // The gradient area leaves 30 points at the bottom. With a height of 200, the gradient fills 0
    // to 170, and the spectrum starts at 172 and runs 34 points to 206, so it reaches 6 points
    // past the bottom edge.
    gradientPickerBorderView->setFrame({0, 0, w, h - 30});
    gradientPickerView->setFrame({0, 0, w, h - 30});
    colorSpectrumView->setFrame({0, h - 30 + 2, w, 34});
}

void QRVColorPickerView::gradientPickerViewPickedColor(QRVGradientPickerView&, const gfx::Color& color) {
    if (auto listener = delegate.lock()) listener->colorPickerViewPickedColor(*this, color);
}

void QRVColorPickerView::colorSpectrumViewPickedColor(QRVColorSpectrumView&, const gfx::Color& color) {
    gradientPickerView->setInputColor(color);
    // Reports the gradient's colour at the touch point after the input colour has changed, not the
    // spectrum colour itself.
    if (auto listener = delegate.lock())
        listener->colorPickerViewPickedColor(*this, gradientPickerView->colorOfTouchPoint());
}
