#pragma once
// The hue bar: a spectrum (QRVSpectrumView) with a marker. A touch anywhere (above, below or
// beside the bar too) picks the column under its x, kept between 0 and W - 2, shows the marker
// there and reports the column's colour. Every layout pass puts the marker back on the left edge
// at mid-height.

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

#include <memory>

class QRVSpectrumView;
class QRVColorSpectrumView;

class QRVColorSpectrumViewDelegate {
public:
    virtual ~QRVColorSpectrumViewDelegate() = default;
    virtual void colorSpectrumViewPickedColor(QRVColorSpectrumView& view, const gfx::Color& color) = 0;
};

class QRVColorSpectrumView : public ui::View {
public:
    explicit QRVColorSpectrumView(const gfx::Rect& frame = {});

    std::weak_ptr<QRVColorSpectrumViewDelegate> delegate;
    std::shared_ptr<QRVSpectrumView> spectrumView;
    std::shared_ptr<ui::View> touchPointView;

    // Hides the marker (whatever the argument).
    void setTouchPointViewHidden(bool hidden);

    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void handleTouchWithEvent(const ui::Event& event);
};
