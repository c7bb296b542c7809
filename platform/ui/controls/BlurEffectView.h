#pragma once
// A BlurEffectView shows what lies behind it blurred and washed with its style's colour: darkened
// (dark), lightened (light) or whitened (extra light). Its own content goes into contentView,
// which fills it and is drawn sharp above the effect.
//
// The backdrop is rendered from the view's tree (everything drawn before this view, through any
// transforms) each time the view is drawn, so it follows what changes behind it; it is rendered at
// a reduced resolution, which the blur hides.

#include "platform/ui/View.h"

namespace ui {

enum class BlurEffectStyle { ExtraLight, Light, Dark };

class BlurEffectView : public View {
public:
    explicit BlurEffectView(BlurEffectStyle style, const gfx::Rect& frame = {});

    BlurEffectStyle style() const { return m_style; }
    void setStyle(BlurEffectStyle style);
    const ViewPtr& contentView() const { return m_contentView; }

    // The blur's standard deviation, in points.
    static constexpr double kBlurRadius = 10;
    // The wash laid over the blurred backdrop for a style.
    static gfx::Color washColor(BlurEffectStyle style);

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    BlurEffectStyle m_style;
    ViewPtr m_contentView;
};

} // namespace ui
