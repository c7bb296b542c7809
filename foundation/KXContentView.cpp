/*
 * A two-label row that sizes itself: each layout places both labels from the two offsets, then
 * grows or shrinks its own height to fit the right label.
 */
#include "foundation/KXContentView.h"

#include "foundation/UIImageExtension.h"
#include "foundation/UILabelExtension.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/controls/Label.h"

KXContentView::KXContentView(const gfx::Rect& frame)
    : ui::View(frame) {
    labelLeft = std::make_shared<ui::Label>();
    labelLeft->setTextColor(kx_lightTextColor());
    labelLeft->setFont(txt::FontRegistry::shared().systemFont(12));
    addSubview(labelLeft);
    labelRight = std::make_shared<ui::Label>();
    labelRight->setTextColor(kx_darkTextColor());
    labelRight->setFont(txt::FontRegistry::shared().boldSystemFont(16));
    addSubview(labelRight);
    separator = ui::View::create();
    separator->setBackgroundColor(gfx::Color::white(240.0 / 255));
    addSubview(separator);
}

void KXContentView::setOffsetRightLabel(double offset) {
    // The row is laid out at once, so its height is current when the setter returns.
    m_offsetRightLabel = offset;
    setNeedsLayout();
    layoutIfNeeded();
}

void KXContentView::setOffsetVertical(double offset) {
    m_offsetVertical = offset;
    setNeedsLayout();
    layoutIfNeeded();
}

void KXContentView::layoutSubviews() {
    const double width = bounds().size.width;
    const double rightX = m_offsetRightLabel > 0 ? m_offsetRightLabel : width / 2;
    // An empty right text is given one space before kx_adjustHeight measures the label.
    if (labelRight->text().empty()) labelRight->setText(" ");
    labelRight->setFrame({rightX, m_offsetVertical, width - rightX, labelRight->frame().size.height});
    const double rightHeight = kx_adjustHeight(*labelRight);
    // A width of 320 with no offset puts the right label at 160 and gives the left label 155, at
    // the right label's height.
    labelLeft->setFrame({0, m_offsetVertical, std::max(rightX - kColumnGap, 0.0), rightHeight});
    const double height = rightHeight + 2 * m_offsetVertical + 1;
    separator->setFrame({0, height - 1, width, 1});
    // With offset 8 and a right height of 20, the row is 37 high and the separator sits at 36. The
    // frame is set only when the height changes, so a layout that already fits leaves it alone.
    if (frame().size.height != height) {
        gfx::Rect own = frame();
        own.size.height = height;
        setFrame(own);
    }
}
