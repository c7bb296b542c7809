/*
 * Draws a blurred copy of whatever lies behind the view, then lays the style's wash over the
 * bounds. drawRect walks up to the root layer and renders everything below this layer into a
 * half-resolution bitmap, using the inverse of the layer's presentation transform. It blurs that
 * bitmap and draws it over a padded area. The result is cached in m_backdrop under a key that
 * mixes Renderer::keyBelow with the transform and the area, and it is reused while the key
 * matches. The content view is an ordinary subview that layoutSubviews keeps at the bounds, so it
 * is drawn after the effect.
 */
#include "platform/ui/controls/BlurEffectView.h"

#include "platform/gfx/Blur.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace ui {

namespace {

// Backdrop pixels per point: the blur removes the detail a finer bitmap would keep.
constexpr double kBackdropScale = 0.5;

// The 2-D transform of a homography without perspective.
std::optional<gfx::AffineTransform> affinePart(const gfx::Homography& h) {
    const auto& m = h.m;
    // Only a matrix whose entries 6 and 7 are zero and whose entry 8 is non-zero has no
    // perspective. Dividing by entry 8 normalises it: with entry 8 equal to 2, all six affine
    // values are halved.
    if (m[6] != 0 || m[7] != 0 || m[8] == 0) return std::nullopt;
    return gfx::AffineTransform{m[0] / m[8], m[3] / m[8], m[1] / m[8], m[4] / m[8], m[2] / m[8], m[5] / m[8]};
}

} // namespace

BlurEffectView::BlurEffectView(BlurEffectStyle style, const gfx::Rect& frame)
    : View(frame)
    , m_style(style)
    , m_contentView(View::create({{0, 0}, frame.size})) {
    setClipsToBounds(true);
    setContentMode(ContentMode::Redraw);
    addSubview(m_contentView);
}

void BlurEffectView::setStyle(BlurEffectStyle style) {
    // An unchanged style returns early, so it costs no redraw.
    if (m_style == style) return;
    m_style = style;
    setNeedsDisplay();
}

gfx::Color BlurEffectView::washColor(BlurEffectStyle style) {
    switch (style) {
    case BlurEffectStyle::ExtraLight:
        return gfx::Color::white(0.97, 0.8);
    case BlurEffectStyle::Light:
        return gfx::Color::white(1, 0.3);
    // Dark falls out of the switch and shares the final return with any value outside the enum.
    case BlurEffectStyle::Dark:
        break;
    }
    return gfx::Color::white(0.11, 0.73);
}

void BlurEffectView::layoutSubviews() {
    m_contentView->setFrame(bounds());
}

void BlurEffectView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    if (b.isEmpty()) return;
    // The root of the layer tree this view is drawn in.
    const Layer* root = layer().get();
    // Climbing superlayer links ends at the topmost layer, which Renderer uses as the scene to
    // render below this one.
    while (root->superlayer())
        root = root->superlayer();
    // When this layer is itself the root, nothing lies behind it, so only the wash is drawn.
    if (root != layer().get()) {
        // What lies behind, in this view's bounds coordinates, padded so the blur has something
        // to draw from at the edges.
        const double pad = 3 * kBlurRadius;
        // With kBlurRadius 10 the pad is 30 points on each side, so a 100×40 bounds gives a
        // 160×100 area at (-30, -30).
        const gfx::Rect area = b.insetBy(-pad, -pad);
        auto fromRoot = layer()->transformToRoot(LayerTree::Presentation).inverted();
        // A transform that cannot be inverted, or one with perspective, leaves toView empty; then
        // no key is asked for and no backdrop is drawn.
        auto toView = fromRoot ? affinePart(*fromRoot) : std::nullopt;
        const std::optional<uint64_t> below = toView ? Renderer::keyBelow(*root, *layer()) : std::nullopt;
        uint64_t key = 0;
        if (below) {
            key = *below;
            // The transform and the area go into the key, so moving or resizing the view misses
            // the cache even when nothing behind it has changed.
            for (double value : {toView->a, toView->b, toView->c, toView->d, toView->tx, toView->ty, area.x(),
                                 area.y(), area.width(), area.height()})
                key = mixKey(key, std::bit_cast<uint64_t>(value));
        }
        gfx::ImagePtr blurred = below && m_backdrop && key == m_backdropKey ? m_backdrop : nullptr;
        if (!blurred && toView) {
            // The bitmap covers area.size points at 0.5 pixels per point. If the context cannot be
            // created, blurred stays null and only the wash is drawn.
            if (auto backdrop = gfx::Context::create(area.size, kBackdropScale); backdrop.ok()) {
                gfx::Context& ctx = **backdrop;
                // The translation is set before the concat, so a root point is first mapped into
                // view coordinates and then shifted, putting the area's origin at the bitmap's (0,
                // 0).
                ctx.translate(-area.x(), -area.y());
                ctx.concat(*toView);
                Renderer::renderBelow(*root, *layer(), ctx);
                blurred = ctx.target();
                // The radius is scaled to the bitmap's resolution, so 10 points become 5.
                gfx::gaussianBlur(*blurred, kBlurRadius * kBackdropScale);
            }
        }
        // Kept only while nothing behind animates.
        m_backdrop = below ? blurred : nullptr;
        // The key is stored even when keyBelow gave nothing; it is then 0, and m_backdrop is null,
        // so the next draw cannot reuse it.
        m_backdropKey = key;
        if (blurred) {
            context.save();
            context.setInterpolationQuality(gfx::InterpolationQuality::Default);
            // The half-resolution bitmap is stretched over the padded area in view points, so its
            // edges reach past the bounds.
            context.drawImage(*blurred, area);
            context.restore();
        }
    }
    // The wash is filled after the backdrop so it tints it.
    context.setFillColor(washColor(m_style));
    context.fillRect(b);
}

} // namespace ui
