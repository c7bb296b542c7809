/*
 * A segmented control that keeps a list of titles, a selected index and a pressed index, and draws
 * them as equal-width segments inside a rounded, tinted outline. Edits to the titles shift the
 * selection so it keeps pointing at the same title, and all of them go through segmentsDidChange
 * to clear the press and refresh the size and drawing. Tracking maps each touch to a segment with
 * segmentAtPoint and shows it as pressed. Lifting the finger over a different segment selects it
 * and sends ValueChanged, while setting the selection in code sends nothing. Title font and colour
 * come from per-state attributes, falling back to the Normal state and the tint.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include "platform/gfx/Context.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/Look.h"

#include <algorithm>
#include <cmath>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> items, const gfx::Rect& frame)
    : Control(frame)
    , m_titles(std::move(items)) {
    setContentMode(ContentMode::Redraw);
    // A frame with an empty size takes the intrinsic size; for example, three short titles give
    // 3·44 by 28.
    if (frame.size.isEmpty()) setFrame({frame.origin, intrinsicContentSize()});
}

std::string SegmentedControl::titleForSegment(int index) const {
    // An index out of range gives an empty string.
    return index >= 0 && index < numberOfSegments() ? m_titles[size_t(index)] : std::string();
}

void SegmentedControl::setTitle(std::string title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    m_titles[size_t(index)] = std::move(title);
    segmentsDidChange();
}

void SegmentedControl::insertSegment(std::string title, int index) {
    // The index is clamped, so a negative one inserts first and any large one appends. Example:
    // with selection 2, inserting at 1 makes the selection 3, still the same title.
    index = std::clamp(index, 0, numberOfSegments());
    m_titles.insert(m_titles.begin() + index, std::move(title));
    if (m_selected >= index) ++m_selected;
    segmentsDidChange();
}

void SegmentedControl::removeSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    m_titles.erase(m_titles.begin() + index);
    // Removing the selected segment clears the selection; removing one before it shifts the index
    // down by one.
    if (m_selected == index)
        m_selected = kNoSegment;
    else if (m_selected > index)
        --m_selected;
    segmentsDidChange();
}

void SegmentedControl::removeAllSegments() {
    m_titles.clear();
    m_selected = kNoSegment;
    segmentsDidChange();
}

void SegmentedControl::segmentsDidChange() {
    // After an edit the pressed index may no longer be valid, so it is cleared.
    m_pressed = kNoSegment;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Indexes out of range are ignored, and kNoSegment clears the selection. No action is sent.
    if (index != kNoSegment && (index < 0 || index >= numberOfSegments())) return;
    if (m_selected == index) return;
    m_selected = index;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(txt::FontPtr font, std::optional<gfx::Color> color,
                                              ControlState state) {
    // Keyed by the state's bit value, so a combined state such as Selected|Disabled has its own
    // entry, apart from Selected alone.
    m_titleStyles[unsigned(state)] = {std::move(font), color};
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

txt::FontPtr SegmentedControl::titleFont(ControlState state) const {
    // The exact state is tried first, then Normal, then the system font at 13 points.
    for (ControlState s : {state, ControlState::Normal}) {
        auto it = m_titleStyles.find(unsigned(s));
        if (it != m_titleStyles.end() && it->second.font) return it->second.font;
    }
    return txt::FontRegistry::shared().systemFont(look::kSegmentFontSize);
}

gfx::Color SegmentedControl::titleColor(ControlState state) const {
    auto it = m_titleStyles.find(unsigned(state));
    if (it != m_titleStyles.end() && it->second.color) return *it->second.color;
    // Any state containing Selected gets white, drawn on the tint fill, before the Normal colour
    // is tried.
    if (contains(state, ControlState::Selected)) return gfx::Color::white();
    it = m_titleStyles.find(unsigned(ControlState::Normal));
    if (it != m_titleStyles.end() && it->second.color) return *it->second.color;
    return tintColor();
}

int SegmentedControl::segmentAtPoint(gfx::Point point) const {
    const gfx::Rect b = bounds();
    if (m_titles.empty() || !b.contains(point)) return kNoSegment;
    // Segments have equal widths. In a 300-wide control with 3 segments, x = 250 gives 250/100 =
    // 2. The clamp keeps a point on the right edge in the last segment.
    int index = int((point.x - b.x()) / (b.width() / numberOfSegments()));
    return std::clamp(index, 0, numberOfSegments() - 1);
}

gfx::Size SegmentedControl::intrinsicContentSize() const {
    double widest = 0;
    // Titles are measured in both the Normal and Selected fonts, because either may be wider, and
    // every segment is sized to the widest.
    for (ControlState state : {ControlState::Normal, ControlState::Selected}) {
        txt::FontPtr font = titleFont(state);
        if (!font) continue;
        for (const auto& title : m_titles)
            widest = std::max(widest, txt::measureLine(*font, txt::toUtf16(title)).width);
    }
    // Example: widest 57.3 → ceil 58 + 20 = 78 per segment. A title narrower than 24 gets the
    // 44-point minimum.
    double segment = std::max(std::ceil(widest) + 2 * look::kSegmentTitlePadding, look::kSegmentMinimumWidth);
    return {segment * numberOfSegments(), look::kSegmentedHeight};
}

void SegmentedControl::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    const int count = numberOfSegments();
    if (count == 0 || b.isEmpty()) return;
    const gfx::Color tint = tintColor();
    const double line = look::kSegmentedBorderWidth;
    const double radius = look::kSegmentedCornerRadius;
    // The outline is inset by half the line width so the stroke lies inside the bounds.
    const gfx::Rect outline = b.insetBy(line / 2, line / 2);
    const double segmentWidth = b.width() / count;
    context.save();
    // When disabled, fills, outline and titles are dimmed by multiplying alpha by 0.35.
    if (!isEnabled()) context.setAlpha(context.alpha() * look::kDisabledAlpha);
    context.beginPath();
    context.addRoundedRect(outline, gfx::CornerRadii(radius));
    // The fills are clipped to the rounded outline so the end segments follow the corners.
    context.clip();
    for (int i = 0; i < count; ++i) {
        gfx::Rect segment{b.x() + i * segmentWidth, b.y(), segmentWidth, b.height()};
        if (i == m_selected) {
            context.setFillColor(tint);
            context.fillRect(segment);
        } else if (i == m_pressed) {
            context.setFillColor(tint.withAlpha(tint.alpha * 0.15));
            context.fillRect(segment);
        }
    }
    context.restore();
    // Restoring dropped the clip so the stroke is not cut in half at the corners, which means the
    // disabled alpha must be set again.
    context.save();
    if (!isEnabled()) context.setAlpha(context.alpha() * look::kDisabledAlpha);
    context.setStrokeColor(tint);
    context.setLineWidth(line);
    context.beginPath();
    context.addRoundedRect(outline, gfx::CornerRadii(radius));
    // Dividers go between segments only, so there are count − 1 of them.
    for (int i = 1; i < count; ++i) {
        double x = b.x() + i * segmentWidth;
        context.moveTo({x, b.y()});
        context.lineTo({x, b.maxY()});
    }
    context.strokePath();
    for (int i = 0; i < count; ++i) {
        ControlState state = i == m_selected  ? ControlState::Selected
                             : i == m_pressed ? ControlState::Highlighted
                                              : ControlState::Normal;
        // Disabled is combined with the other state; titleFont falls back to Normal when that
        // exact combination has no font.
        if (!isEnabled()) state = state | ControlState::Disabled;
        txt::FontPtr font = titleFont(state);
        if (!font) continue;
        const std::u16string title = txt::toUtf16(m_titles[size_t(i)]);
        const txt::LineMetrics metrics = txt::measureLine(*font, title);
        // Centred; a title wider than its segment starts at the padding and is cut at the edge.
        const double x = b.x() + i * segmentWidth +
                         std::max((segmentWidth - metrics.width) / 2,
                                  std::min(look::kSegmentTitlePadding, segmentWidth / 4));
        // Centres the ascent-plus-descent box vertically. With ascent 12 and descent 4 in a
        // control 28 high at y 0, baseline = 14 − 8 + 12 = 18.
        const double baseline = b.midY() - (metrics.ascent + metrics.descent) / 2 + metrics.ascent;
        context.save();
        // Each title is clipped to its own segment so a long one does not spill into the next.
        context.clipToRect({b.x() + i * segmentWidth, b.y(), segmentWidth, b.height()});
        txt::drawText(context, *font, title, {x, baseline}, titleColor(state));
        context.restore();
    }
    context.restore();
}

// Tracking.

void SegmentedControl::setPressed(int index) {
    // Redraws only when the pressed segment changes, so moves within one segment cost nothing.
    if (m_pressed == index) return;
    m_pressed = index;
    setNeedsDisplay();
}

bool SegmentedControl::beginTracking(const Touch& touch, const Event*) {
    // Returning true keeps tracking for the whole touch. A touch outside the bounds maps to no
    // segment and shows no press.
    setPressed(segmentAtPoint(touch.locationInView(this)));
    return true;
}

bool SegmentedControl::continueTracking(const Touch& touch, const Event*) {
    setPressed(segmentAtPoint(touch.locationInView(this)));
    return true;
}

void SegmentedControl::endTracking(const Touch& touch, const Event* event) {
    setPressed(kNoSegment);
    int index = segmentAtPoint(touch.locationInView(this));
    // Lifting outside the bounds, or on the segment already selected, changes nothing and sends no
    // action.
    if (index == kNoSegment || index == m_selected) return;
    m_selected = index;
    setNeedsDisplay();
    sendActions(ControlEvents::ValueChanged, event);
}

void SegmentedControl::cancelTracking(const Event*) {
    // Clears the press without selecting anything.
    setPressed(kNoSegment);
}

} // namespace ui
