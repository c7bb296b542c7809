/*
 * Measures a label's text and fits the label to it, either by setting the frame height or by
 * picking a font size. Every path goes through textHeight, which lays the text out in a given
 * font, wrapped at the frame's current width with no practical height limit, so each result
 * depends on the width set beforehand.
 */
#include "foundation/UILabelExtension.h"

#include "platform/text/AttributedString.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Label.h"

#include <limits>

namespace {

// The height of the label's text in `font` laid out within the label's width.
double textHeight(const ui::Label& label, const txt::FontPtr& font) {
    txt::TextAttributes attributes;
    attributes.font = font;
    txt::AttributedString text(txt::toUtf16(label.text()), attributes);
    // The largest float stands for no height limit, so only the width wraps lines.
    gfx::Size within{label.frame().size.width, double(std::numeric_limits<float>::max())};
    return txt::boundingRect(text, within).size.height;
}

void setHeight(ui::Label& label, double height) {
    gfx::Rect frame = label.frame();
    frame.size.height = height;
    label.setFrame(frame);
}

} // namespace

double kx_adjustHeight(ui::Label& label) {
    double height = textHeight(label, label.font());
    setHeight(label, height);
    label.setNumberOfLines(2147483647);
    return height;
}

void qrv_resizeHeightDependingOnText(ui::Label& label) {
    setHeight(label, textHeight(label, label.font()));
}

void qrv_adjustFontSizeToFillItsContents(ui::Label& label) {
    const txt::FontPtr& current = label.font();
    if (!current) return;
    const double available = label.frame().size.height;
    // Sizes are tried largest first, so the first one whose height fits is the largest that fits;
    // that is at most 32 full layouts.
    for (int size = 35; size >= 4; --size) {
        txt::FontPtr font = current->withSize(size);
        if (!font) return;
        if (textHeight(label, font) <= available) {
            label.setFont(font);
            return;
        }
    }
}
