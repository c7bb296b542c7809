#pragma once
// A BlurEffectView shows what lies behind it blurred and washed with its style's colour: darkened
// (dark), lightened (light) or whitened (extra light). Its own content goes into contentView,
// which fills it and is drawn sharp above the effect.
//
// The backdrop is rendered from the view's tree (everything drawn before this view, through any
// transforms) at a reduced resolution, which the blur hides. The blurred backdrop is kept and drawn
// again as long as nothing behind the view and nothing of its place has changed (a change in front
// of it, such as an element fading in over a screen with this backdrop, reuses it); otherwise,
// and while anything behind it animates, it is made again when the view is drawn.

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <optional>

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
    // The blurred backdrop last made, and the key of what it was made from (none: not kept).
    gfx::ImagePtr m_backdrop;
    std::optional<uint64_t> m_backdropKey;
};

} // namespace ui
