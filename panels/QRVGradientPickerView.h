#pragma once
// The saturation and brightness square of one hue. The colour at a point (x, y) of a square w x h
// is the hue at saturation clamp((x/w - 0.05) / 0.85) and brightness 1 - clamp((y/h - 0.1) / 0.8):
// white at the left edge, the pure hue at the top right, black along the bottom. Drawing and
// picking use that one formula, at the middle of the device pixel that holds the point, so a
// pick is what the square shows there. Nothing is drawn below 1 x 1 point.
//
// A touch inside the square moves the marker there and reports the colour; a touch outside is
// ignored. A new size puts the marker back at the top right corner (W - 2, 2).

#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/View.h"

#include <memory>

class QRVGradientPickerView;

class QRVGradientPickerViewDelegate {
public:
    virtual ~QRVGradientPickerViewDelegate() = default;
    virtual void gradientPickerViewPickedColor(QRVGradientPickerView& view, const gfx::Color& color) = 0;
};

class QRVGradientPickerView : public ui::View {
public:
    explicit QRVGradientPickerView(const gfx::Rect& frame = {});

    std::weak_ptr<QRVGradientPickerViewDelegate> delegate;
    std::shared_ptr<ui::View> touchPointView;
    // The marker's centre and the point whose colour is reported.
    gfx::Point touchPoint;

    // The hue the square is drawn for: the given colour normalised (the largest component becomes
    // 1, the smallest 0, the middle one stays), opaque.
    const gfx::Color& inputColor() const { return m_inputColor; }
    void setInputColor(const gfx::Color& color);
    static gfx::Color normalizedColor(const gfx::Color& color);

    // What the square shows at a point of its bounds (drawn at `scale` pixels a point).
    gfx::Color colorAtPoint(gfx::Point point, double scale) const;
    gfx::Color colorOfTouchPoint() const;

    // Hides the marker (whatever the argument).
    void setTouchPointViewHidden(bool hidden);

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void handleTouchWithEvent(const ui::Event& event);

private:
    double pickScale() const;

    // The square's pixels for one size, scale and hue, made once: a moving marker has the square
    // drawn again under it on every move.
    gfx::ImagePtr squareImage(gfx::Size size, double scale);

    gfx::Color m_inputColor{1, 0, 0};
    gfx::Size m_laidOutSize{-1, -1};
    double m_drawnScale = 0;
    gfx::ImagePtr m_image;
    gfx::Size m_imageSize;
    gfx::Color m_imageColor;
};
