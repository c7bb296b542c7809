#pragma once
// A BlurEffectView shows what lies behind it blurred and washed with its style's colour: darkened
// (dark), lightened (light) or whitened (extra light). Its own content goes into contentView,
// which fills it and is drawn sharp above the effect.
//
// The backdrop is rendered from the view's tree (everything drawn before this view, through any
// transforms) at a reduced resolution, which the blur hides. The blurred backdrop is kept and
// drawn again as it is while nothing behind the view, nor the view's place, has changed (what
// changes in front of it, a picture being pinched, then costs no new backdrop); it is made again
// at every frame while something behind animates.

#include "platform/gfx/Forward.h"
#include "platform/ui/View.h"

#include <cstdint>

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
    // The last blurred backdrop and what it was made from (Renderer::keyBelow and the view's place).
    gfx::ImagePtr m_backdrop;
    uint64_t m_backdropKey = 0;
};

} // namespace ui
