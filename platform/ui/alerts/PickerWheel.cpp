/*
 * A vertical scroll view whose content is a column of one-line labels, each kRowHeight tall, with
 * top and bottom insets of half the view height less one row so that the first and last rows can
 * reach the middle band. offsetForRow and rowForOffset convert between offsets and rows. A drag
 * with its target adjusted, an animated turn after a tap, and a mouse-wheel snap all end in
 * settled(), which calls onSelectionChanged only when the row differs from the last one. Two
 * hairline bands follow the middle slot, and labels fade with their distance from the centre. The
 * wheel makes itself its own scroll delegate at its first layout, because shared_from_this cannot
 * be used while the object is still being constructed.
 */
#include "platform/ui/alerts/PickerWheel.h"

#include "platform/text/FontRegistry.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr gfx::Color kBandColor{0.235, 0.235, 0.263, 0.29};
// The alpha of a row one wheel-half away from the middle.
constexpr double kFarRowAlpha = 0.25;
} // namespace

PickerWheel::PickerWheel(const gfx::Rect& frame)
    : ScrollView(frame)
    , m_bandTop(View::create())
    , m_bandBottom(View::create()) {
    setShowsVerticalScrollIndicator(false);
    setShowsHorizontalScrollIndicator(false);
    setAlwaysBounceVertical(true);
    setDecelerationRate(kDecelerationRateFast);
    for (auto& band : {m_bandTop, m_bandBottom}) {
        band->setBackgroundColor(kBandColor);
        band->setUserInteractionEnabled(false);
        addSubview(band);
    }
    // A tap on a row turns the wheel to it (the point is in content coordinates: the bounds
    // origin is the offset).
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& tap) {
        if (tap.state() != GestureRecognizerState::Ended || m_rows.empty()) return;
        gfx::Point at = tap.locationInView(this);
        // The point includes the inset region, so a tap above the first row gives a negative y and
        // clamps to row 0. Example: y = 70 gives floor(70 / 32) = 2.
        int row = std::clamp(int(std::floor(at.y / kRowHeight)), 0, int(m_rows.size()) - 1);
        turnTo(row);
    }));
}

std::shared_ptr<PickerWheel> PickerWheel::create(const gfx::Rect& frame) {
    return std::make_shared<PickerWheel>(frame);
}

void PickerWheel::setRows(std::vector<std::string> rows) {
    m_rows = std::move(rows);
    for (auto& label : m_labels)
        label->removeFromSuperview();
    m_labels.clear();
    auto font = txt::FontRegistry::shared().systemFont(kFontSize);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto label = std::make_shared<Label>();
        label->setText(m_rows[i]);
        label->setFont(font);
        label->setTextAlignment(txt::TextAlignment::Center);
        label->setNumberOfLines(1);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        // Inserting at index 0 keeps the labels beneath the two band hairlines that the
        // constructor added.
        insertSubview(label, 0);
        m_labels.push_back(label);
    }
    setContentSize({bounds().width(), double(m_rows.size()) * kRowHeight});
    // Keeps the remembered row inside the new rows, so a later inset change does not scroll past
    // the end; with no rows it becomes -1.
    m_settledRow = m_rows.empty() ? -1 : std::clamp(m_settledRow, 0, int(m_rows.size()) - 1);
    setNeedsLayout();
}

double PickerWheel::offsetForRow(int row) const {
    // With the top inset equal to the middle slot's top, this offset puts the row's top on the
    // band. Example: a height of 216 gives an inset of (216 - 32) / 2 = 92, so row 3 needs 96 - 92
    // = 4.
    return row * kRowHeight - contentInset().top;
}

int PickerWheel::rowForOffset(double y) const {
    if (m_rows.empty()) return -1;
    // Rounds to the nearest row. Example: with an inset of 92 and y = 10, (10 + 92) / 32 = 3.19,
    // which gives row 3; the result is then clamped so overscroll still names an end row.
    int row = int(std::lround((y + contentInset().top) / kRowHeight));
    return std::clamp(row, 0, int(m_rows.size()) - 1);
}

int PickerWheel::selectedRow() const {
    return rowForOffset(contentOffset().y);
}

void PickerWheel::selectRow(int row, bool animated) {
    if (m_rows.empty()) return;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    m_settledRow = row;
    // offsetForRow reads the inset that layoutSubviews sets, so layout must run first or the
    // offset would use a stale or zero inset.
    layoutIfNeeded();
    if (animated) {
        turnTo(row);
    } else {
        setContentOffset({0, offsetForRow(row)});
    }
}

void PickerWheel::turnTo(int row) {
    double target = offsetForRow(row);
    // When the wheel is already within a hundredth of a point of the target, no animation starts
    // and m_turning is left unchanged.
    if (std::abs(contentOffset().y - target) < 0.01) return;
    // While this is set, scrollViewDidScroll does not snap partway through the animation;
    // settled() clears it when the animation ends.
    m_turning = true;
    setContentOffset({0, target}, true);
}

void PickerWheel::layoutSubviews() {
    ScrollView::layoutSubviews();
    // This runs only once, at the first layout, where shared_from_this is usable; the wheel then
    // receives its own scroll callbacks.
    if (!m_delegateSet) {
        m_delegateSet = true;
        setDelegate(std::static_pointer_cast<PickerWheel>(shared_from_this()));
    }
    double width = bounds().width();
    double middle = (bounds().height() - kRowHeight) / 2;
    // A change of height moves every row relative to the band, so the offset is set again to keep
    // the remembered row in the middle.
    if (contentInset().top != middle) {
        setContentInset({middle, 0, middle, 0});
        if (m_settledRow >= 0) setContentOffset({0, offsetForRow(m_settledRow)});
    }
    // The content width follows the view's width, so the wheel never scrolls sideways.
    if (contentSize().width != width) setContentSize({width, double(m_rows.size()) * kRowHeight});
    // A label centres its whole line (ascender, descender and line gap); the eye reads a row by
    // its capitals, so each label moves down until their middle lies on the row's middle.
    double capitalsShift = 0;
    if (auto font = txt::FontRegistry::shared().systemFont(kFontSize)) {
        const txt::FontMetrics& m = font->metrics();
        // Centring the line puts the capitals' middle at (row - lineHeight) / 2 + ascender -
        // capHeight / 2; the shift moves that point to row / 2. Example: a lineHeight of 26,
        // ascender of 20 and capHeight of 15 give (26 - 40 + 15) / 2 = 0.5.
        capitalsShift = (m.lineHeight - 2 * m.ascender + m.capHeight) / 2;
    }
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setFrame(
            {8, double(i) * kRowHeight + capitalsShift, std::max(0.0, width - 16), kRowHeight});
    // This is the top of the middle slot in content coordinates: the visible top plus the
    // inset-sized gap.
    double y = contentOffset().y + middle;
    m_bandTop->setFrame({0, y, width, 0.5});
    m_bandBottom->setFrame({0, y + kRowHeight - 0.5, width, 0.5});
    fadeRows();
}

void PickerWheel::fadeRows() {
    double centre = contentOffset().y + bounds().height() / 2;
    // The height is floored at one row, so a very short wheel does not divide by a tiny
    // half-height.
    double half = std::max(bounds().height() / 2, kRowHeight);
    for (size_t i = 0; i < m_labels.size(); ++i) {
        // Example: with a height of 216, half is 108; a row centre 54 points from the middle gives
        // d = 0.5 and alpha 1 - 0.5 × 0.75 = 0.625, and one 108 or more away gets 0.25.
        double d = std::abs((double(i) + 0.5) * kRowHeight - centre) / half;
        m_labels[i]->setAlpha(std::clamp(1 - d * (1 - kFarRowAlpha), kFarRowAlpha, 1.0));
    }
}

void PickerWheel::scrollViewDidScroll(ScrollView&) {
    double width = bounds().width();
    double y = contentOffset().y + (bounds().height() - kRowHeight) / 2;
    m_bandTop->setFrame({0, y, width, 0.5});
    m_bandBottom->setFrame({0, y + kRowHeight - 0.5, width, 0.5});
    fadeRows();
    // A step of the mouse wheel (no finger, no motion of its own) lands on a row at once.
    if (!m_snapping && !m_turning && !isTracking() && !isDecelerating() && !isDragging()) {
        int row = selectedRow();
        double target = offsetForRow(row);
        // Only an offset that is off by less than one row is snapped; the 0.01 floor stops the
        // snap from repeating on its own result.
        if (row >= 0 && std::abs(contentOffset().y - target) > 0.01 &&
            std::abs(contentOffset().y - target) < kRowHeight) {
            m_snapping = true;
            setContentOffset({0, target});
            m_snapping = false;
            settled();
        }
    }
}

void PickerWheel::scrollViewWillEndDragging(ScrollView&, gfx::Point, gfx::Point& target) {
    // Rewrites the deceleration target to the nearest row's offset, so a flick always comes to
    // rest on a row.
    target.y = offsetForRow(rowForOffset(target.y));
}

void PickerWheel::settled() {
    // Any way of coming to rest ends an animated turn of ours.
    m_turning = false;
    int row = selectedRow();
    if (row == m_settledRow) return;
    m_settledRow = row;
    if (onSelectionChanged) onSelectionChanged(row);
}

} // namespace ui
