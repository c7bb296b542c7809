/*
 * Drives the hue bar. It lays the spectrum over its whole bounds, turns the x of each touch into a
 * column of that spectrum, and hands the column's colour to the delegate. The spectrum takes no
 * touches itself, so every touch lands on this view. The marker starts hidden, and the first touch
 * that is handled shows it.
 */
#include "panels/QRVColorSpectrumView.h"

#include "panels/QRVSpectrumView.h"
#include "panels/QRVTouchPointView.h"

#include <algorithm>
#include <cmath>

QRVColorSpectrumView::QRVColorSpectrumView(const gfx::Rect& frame)
    : ui::View(frame)
    , spectrumView(std::make_shared<QRVSpectrumView>())
    , touchPointView(QRVMakeTouchPointView()) {
    setUserInteractionEnabled(true);
    spectrumView->setUserInteractionEnabled(false);
    addSubview(spectrumView);
    touchPointView->setHidden(true);
    addSubview(touchPointView);
}

void QRVColorSpectrumView::setTouchPointViewHidden(bool) {
    touchPointView->setHidden(true);
}

void QRVColorSpectrumView::layoutSubviews() {
    ui::View::layoutSubviews();
    const gfx::Size size = bounds().size;
    spectrumView->setFrame({0, 0, size.width, size.height});
    spectrumView->setNeedsDisplay();
    // The marker is 18 points square and centred on x = 0 at mid-height; with W = 200 and H = 40
    // its frame is (-9, 11, 18, 18).
    touchPointView->setFrame({-9, (size.height - 18) / 2, 18, 18});
}

void QRVColorSpectrumView::touchesBegan(const ui::TouchSet&, const ui::Event& event) {
    handleTouchWithEvent(event);
}

void QRVColorSpectrumView::touchesMoved(const ui::TouchSet&, const ui::Event& event) {
    handleTouchWithEvent(event);
}

void QRVColorSpectrumView::handleTouchWithEvent(const ui::Event& event) {
    const auto location = QRVTouchLocation(event, *this);
    const int width = int(bounds().width());
    if (!location || width < 1) return;
    touchPointView->setHidden(false);
    // The x is kept between 0 and W - 2, and the column is also capped at W - 1; for W = 200 a
    // touch at x = 250 gives x = 198 and column 198, and a touch at -5 gives column 0.
    const double x = std::max(0.0, std::min(location->x, bounds().width() - 2));
    const gfx::Color color = QRVSpectrumView::columnColor(std::min(int(x), width - 1), width);
    touchPointView->setCenter({x, touchPointView->center().y});
    if (auto listener = delegate.lock()) listener->colorSpectrumViewPickedColor(*this, color);
}
