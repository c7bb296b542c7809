#pragma once
// The saturation and brightness square of one hue, w x h: a gradient across from white (up to
// 0.05 w) to the hue (from 0.9 w), with a gradient down from clear white (up to 0.1 h) to opaque
// black (from 0.9 h) laid over it. The overlay's colour and alpha are blended unpremultiplied, so
// at u = clamp((y/h - 0.1) / 0.8) it is grey 1 - u at alpha u, and a point whose colour across is
// c shows (1 - u) (u + c): white at the left edge, the pure hue at the top right, black along the
// bottom, a soft grey-tinted middle. Drawing and picking use that one formula, at the middle of the
// device pixel that holds the point, so a pick is what the square shows there. Nothing is drawn
// below 1 x 1 point.
//
// A touch inside the square moves the marker there and reports the colour; a touch outside is
// ignored. Every layout pass puts the marker back at the top right corner (W - 2, 2).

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
    double m_drawnScale = 0;
    gfx::ImagePtr m_image;
    gfx::Size m_imageSize;
    gfx::Color m_imageColor;
};
