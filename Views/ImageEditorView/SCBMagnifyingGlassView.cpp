#include "Views/ImageEditorView/SCBMagnifyingGlassView.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Renderer.h"

#include <cmath>

namespace {
constexpr double kZPosition = 10000;
} // namespace

SCBMagnifyingGlassView::SCBMagnifyingGlassView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    setBackgroundColor(gfx::Color::clear());
    layer()->setBorderColor(gfx::Color::white(2.0 / 3));
    layer()->setBorderWidth(3);
    layer()->setCornerRadius(frame.size.width / 2);
    setClipsToBounds(true);
    layer()->setZPosition(kZPosition);
}

void SCBMagnifyingGlassView::setTouchPoint(gfx::Point p) {
    m_touchPoint = p;
    const double w = frame().size.width, h = frame().size.height;
    const double sw = selfViewSize.width, sh = selfViewSize.height;
    // The canvas is taken as centred in the superview the loupe lives in.
    const double dx = (superViewSize.width - sw) / 2, dy = (superViewSize.height - sh) / 2;
    // The lower-right corner at the finger...
    gfx::Point centre{p.x + dx - w / 2, p.y + dy - h / 2};
    // ...kept inside the canvas...
    const double left = p.x - w, top = p.y - h;
    if (left < 0) centre.x += -left;
    if (left + w > sw) centre.x -= left - (sw - w);
    if (top < 0) centre.y += -top;
    if (top + h > sh) centre.y -= top - (sh - h);
    // ...and to the right of a finger near the top-left corner, where it would cover it.
    if (p.x < 150 && p.y < 150) centre.x = 200;

    const gfx::Point current = center();
    if (!shouldAnimate || (std::abs(centre.x - current.x) <= 25 && std::abs(centre.y - current.y) <= 25)) {
        setCenter(centre);
        return;
    }
    auto self = shared_from_this();
    ui::View::animate(0.25, [self, centre] { self->setCenter(centre); });
}

void SCBMagnifyingGlassView::drawRect(gfx::Context& context, const gfx::Rect&) {
    context.setFillColor(gfx::Color::black());
    context.fillRect(bounds());
    context.save();
    // The finger's point at the centre, twice its size.
    context.translate(bounds().size.width / 2, bounds().size.height / 2);
    context.scaleBy(2, 2);
    context.translate(-m_touchPoint.x, -m_touchPoint.y);
    auto view = viewToMagnify.lock();
    const gfx::Size size =
        backgroundImage ? backgroundImage->size() : (view ? view->bounds().size : gfx::Size{});
    if (backgroundImage) context.drawImage(*backgroundImage, {0, 0, size.width, size.height});
    if (view) {
        // The elements as they are now, their erase masks included.
        view->layoutIfNeeded();
        ui::Renderer::drawViewHierarchy(*view, context, {0, 0, size.width, size.height});
    }
    context.restore();
    // Set only when it changed: any change asks the window for another frame.
    if (layer()->zPosition() != kZPosition) layer()->setZPosition(kZPosition);
}
