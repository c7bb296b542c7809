/*
 * Draws its colours as equal horizontal bands, stacked from the top, as subviews of the button
 * that take no touches.
 */
#include "foundation/SCBColorButton.h"

SCBColorButton::SCBColorButton(const gfx::Rect& frame, const std::vector<gfx::Color>& colors)
    : ui::Button(ui::ButtonType::Custom, frame) {
    const double width = frame.size.width, height = frame.size.height;
    // Three colours in a frame 30 points high give 10-point bands; with no colours no band is
    // added.
    const double bandHeight = colors.empty() ? 0 : height / double(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        auto band = ui::View::create({0, double(i) * bandHeight, width, bandHeight});
        band->setBackgroundColor(colors[i]);
        band->setUserInteractionEnabled(false);
        addSubview(band);
    }
}
