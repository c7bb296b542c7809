/*
 * Adjusts and renders views. The frame setters copy the frame, change one field and write it back
 * through changeFrame. The corner helper installs a shape-layer mask built from the bounds at the
 * time of the call, and the snapshot and colour helpers draw into offscreen contexts through the
 * renderer. The two animations chain animation blocks through their completion handlers; every
 * block holds the view by shared pointer, so the view lives until the chain ends.
 */
#include "foundation/UIViewExtension.h"

#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

#include <cmath>
#include <numbers>

namespace {

// One setFrame call per change, so the view sees a single frame update with only the chosen field
// altered.
void changeFrame(ui::View& view, const std::function<void(gfx::Rect&)>& change) {
    gfx::Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

// Sets the layer's 3-D transform as a view property: inside an animation block it animates.
void setLayerTransform(ui::View& view, const gfx::Transform3D& transform) {
    ui::Layer& layer = *view.layer();
    // The key-path values before and after are compared, and only a real change inside an
    // animation block is recorded for animation; otherwise the transform is simply set.
    auto from = layer.valueForKeyPath("transform");
    layer.setTransform(transform);
    auto to = layer.valueForKeyPath("transform");
    if (ui::ViewAnimation::isAnimating() && from && to && *from != *to)
        ui::ViewAnimation::record(layer, "transform", *from, *to);
}

} // namespace

void qrv_setVerticalPosition(ui::View& view, float y) {
    changeFrame(view, [y](gfx::Rect& f) { f.origin.y = y; });
}
void qrv_setHorizontalPosition(ui::View& view, float x) {
    changeFrame(view, [x](gfx::Rect& f) { f.origin.x = x; });
}
void qrv_setWidth(ui::View& view, float width) {
    changeFrame(view, [width](gfx::Rect& f) { f.size.width = width; });
}
void qrv_setHeight(ui::View& view, float height) {
    changeFrame(view, [height](gfx::Rect& f) { f.size.height = height; });
}
// For example, a frame at y 10 with height 40 has its bottom at 50; qrv_right does the same with x
// and width.
double qrv_bottom(const ui::View& view) {
    return view.frame().origin.y + view.frame().size.height;
}
double qrv_right(const ui::View& view) {
    return view.frame().origin.x + view.frame().size.width;
}

void qrv_roundCornersTopLeft(ui::View& view, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight,
                             float radius) {
    gfx::CornerRadii radii;
    if (topLeft && topRight && bottomLeft && bottomRight) {
        radii = gfx::CornerRadii(radius);
    } else if (topRight && bottomRight) {
        radii.topRight = radii.bottomRight = radius;
    } else if (topLeft && bottomLeft) {
        radii.topLeft = radii.bottomLeft = radius;
    } else if (bottomLeft && bottomRight) {
        radii.bottomLeft = radii.bottomRight = radius;
    } else if (topLeft && topRight) {
        radii.topLeft = radii.topRight = radius;
    } else if (bottomRight) {
        radii.bottomRight = radius;
    } else if (bottomLeft) {
        radii.bottomLeft = radius;
    } else if (topRight) {
        radii.topRight = radius;
    } else {
        radii.topLeft = radius;
    }
    // The path uses the current bounds, so the mask does not follow later size changes until this
    // is called again.
    gfx::Path path;
    path.addRoundedRect(view.bounds(), radii);
    auto mask = ui::ShapeLayer::create();
    mask->setFrame(view.bounds());
    mask->setPath(std::move(path));
    view.layer()->setMask(mask);
}

gfx::ImagePtr getSnapshotWithSize(const ui::View& view, gfx::Size size, double scale, bool useModernMethod) {
    // The renderer's snapshot needs both a system version of at least 11 and the flag; in either
    // path a failed result becomes null.
    if (core::SystemInfo::shared().systemVersionAtLeast(11) && useModernMethod) {
        auto image = ui::Renderer::snapshot(*view.layer(), scale, ui::LayerTree::Model);
        return image.ok() ? *image : nullptr;
    }
    auto context = gfx::Context::create(size, 1);
    if (!context.ok()) return nullptr;
    ui::Renderer::drawViewHierarchy(view, **context, {{0, 0}, size});
    auto image = (*context)->makeImage();
    return image.ok() ? *image : nullptr;
}

gfx::Color colorOfPoint(const ui::View& view, gfx::Point point) {
    auto context = gfx::Context::create({1, 1}, 1);
    if (!context.ok()) return gfx::Color::clear();
    gfx::Context& pixel = **context;
    // Shifting by the point moves it onto the context's only pixel: for point (30, 12), the
    // layer's content at (30, 12) lands at pixel (0, 0).
    pixel.translate(-point.x, -point.y);
    ui::Renderer::render(*view.layer(), pixel, ui::LayerTree::Model);
    const gfx::Image& image = *pixel.target();
    // Bytes run alpha, red, green, blue from high to low: 0x80FF0000 gives red 1, green 0, blue 0
    // and alpha 128/255, about 0.5.
    const std::uint32_t argb = image.pixel(0, 0);
    // The stored (premultiplied) components.
    return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
            ((argb >> 24) & 0xff) / 255.0};
}

void animateWithPopScaleMultipler(ui::View& view, double multiplier, int count) {
    // The shared pointer captured in every block keeps the view alive for the whole chain.
    auto kept = view.shared_from_this();
    const auto options = ui::AnimationOptions::AllowUserInteraction;
    ui::View::animate(
        0.1, 0, options,
        [kept, multiplier] { kept->setTransform(kept->transform().scaledBy(multiplier, multiplier)); },
        [kept, multiplier, count, options](bool) {
            ui::View::animate(
                0.1, 0, options,
                [kept, multiplier] {
                    // Scaling by the inverse returns the transform to where this pop started, up
                    // to rounding, so the pops do not compound.
                    kept->setTransform(kept->transform().scaledBy(1 / multiplier, 1 / multiplier));
                },
                [kept, multiplier, count](bool) {
                    // The next pop starts only after the shrink finishes, so pops never overlap; a
                    // count of 0 plays this one pop and stops.
                    if (count >= 1) animateWithPopScaleMultipler(*kept, multiplier - 0.04, count - 1);
                });
        });
}

void animateWithPop(ui::View& view) {
    animateWithPopScaleMultipler(view, 1.2, 5);
}

void animateWithFromView(ui::View& from, ui::View& to, double waitTime, std::function<void()> completion) {
    auto first = from.shared_from_this();
    auto second = to.shared_from_this();
    first->setHidden(false);
    second->setHidden(true);
    gfx::Transform3D perspective = gfx::Transform3D::identity();
    // A small negative m34 adds perspective, so the quarter turn about the vertical axis shows
    // depth instead of a flat squeeze.
    perspective.m34 = -0.003;
    const double quarter = std::numbers::pi / 2;
    gfx::Transform3D firstEnd = perspective.rotatedBy(quarter, 0, -1, 0);
    // The second view starts turned a quarter the other way, set directly outside any animation,
    // so its later turn to identity continues from where the first view ends edge-on.
    second->layer()->setTransform(perspective.rotatedBy(quarter, 0, 1, 0));
    ui::View::animate(
        0.3, waitTime, ui::AnimationOptions::CurveLinear,
        [first, firstEnd] { setLayerTransform(*first, firstEnd); },
        [first, second, completion](bool) {
            // The views swap visibility only once the first is edge-on; the first keeps its
            // rotated transform while hidden.
            first->setHidden(true);
            second->setHidden(false);
            ui::View::animate(
                0.3, 0, ui::AnimationOptions::CurveLinear,
                [second] { setLayerTransform(*second, gfx::Transform3D::identity()); },
                [completion](bool) {
                    if (completion) completion();
                });
        });
}
