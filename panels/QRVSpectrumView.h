#pragma once
// The hue bar's picture: for a bar W points wide (whole points), column j (one point wide) runs
// red, yellow, green, cyan, blue, magenta and back towards red in six segments of t = 6j / W; every
// row is alike. The columns are drawn smoothed, so on a screen of more than one pixel a point the
// pixels between two column middles blend them. Nothing is drawn below 1 x 1 point.

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

#include <cstdint>

class QRVSpectrumView : public ui::View {
public:
    explicit QRVSpectrumView(const gfx::Rect& frame = {});

    // The bytes (red, green, blue) of column j of a bar `width` columns wide.
    struct Bytes {
        uint8_t red = 0, green = 0, blue = 0;
        bool operator==(const Bytes&) const = default;
    };
    static Bytes columnBytes(int column, int width);
    static gfx::Color columnColor(int column, int width);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
};
