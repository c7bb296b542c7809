/*
 * A spinning activity indicator whose square size depends on its style. It starts hidden and
 * ignores touches. startAnimating schedules a repeating timer that advances m_step one spoke per
 * tick and redraws. drawRect strokes the spokes around the centre, with the spoke at m_step
 * strongest and each other spoke fainter the further it trails. The timer holds the view only
 * weakly, and stopAnimating and the destructor invalidate it.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"

#include "platform/gfx/Context.h"
#include "platform/ui/controls/Look.h"

#include <cmath>

namespace ui {

namespace {

double sideOf(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? look::kActivityLargeSide
                                                           : look::kActivitySmallSide;
}

} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View({0, 0, sideOf(style), sideOf(style)})
    , m_style(style) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (m_timer) m_timer->invalidate();
}

// The centre is saved and restored so that the view grows or shrinks about it.
void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
    if (m_style == style) return;
    m_style = style;
    gfx::Point c = center();
    double side = sideOf(style);
    setBounds({0, 0, side, side});
    setCenter(c);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// An explicit colour wins, and setting nullopt returns to the style's default.
gfx::Color ActivityIndicatorView::color() const {
    if (m_color) return *m_color;
    return m_style == ActivityIndicatorViewStyle::Gray ? look::kActivityGray : gfx::Color::white();
}

void ActivityIndicatorView::setColor(std::optional<gfx::Color> color) {
    m_color = color;
    setNeedsDisplay();
}

// While animating, only the flag changes; it takes effect at the next stop.
void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    if (!isAnimating()) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    setHidden(false);
    // A second start only unhides the view; the running timer and its step carry on.
    if (m_timer) return;
    // The timer keeps only a weak reference, so it cannot keep the view alive. The cast is valid
    // because the pointer comes from this view.
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = core::Timer::scheduledTimer(
        look::kActivityPeriod / look::kActivitySpokes, core::Timer::Repeats::Yes, [weak](core::Timer&) {
            auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
            if (!self) return;
            self->m_step = (self->m_step + 1) % look::kActivitySpokes;
            self->setNeedsDisplay();
        });
}

void ActivityIndicatorView::stopAnimating() {
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
    // Resetting the step makes the next start begin at spoke 0.
    m_step = 0;
    if (m_hidesWhenStopped) setHidden(true);
    setNeedsDisplay();
}

gfx::Size ActivityIndicatorView::intrinsicContentSize() const {
    double side = sideOf(m_style);
    return {side, side};
}

void ActivityIndicatorView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    // The spoke runs from 45% of the radius to the rim, with a line width of 20% of the radius.
    const double inner = radius * 0.45, width = radius * 0.2;
    const gfx::Color c = color();
    context.save();
    context.translate(b.midX(), b.midY());
    context.setLineWidth(width);
    context.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < look::kActivitySpokes; ++i) {
        // The current spoke is brightest; the ones behind it fade out.
        int behind = (m_step - i + look::kActivitySpokes) % look::kActivitySpokes;
        // Spoke 0 points toward negative y, and the angle grows with i.
        double angle = 2 * M_PI * i / look::kActivitySpokes;
        double sx = std::sin(angle), sy = -std::cos(angle);
        context.setStrokeColor(c.withAlpha(c.alpha * (1 - 0.75 * behind / (look::kActivitySpokes - 1))));
        context.beginPath();
        context.moveTo({sx * inner, sy * inner});
        // The end is pulled in by half the line width, so the round cap stays within the radius.
        context.lineTo({sx * (radius - width / 2), sy * (radius - width / 2)});
        context.strokePath();
    }
    context.restore();
}

} // namespace ui
