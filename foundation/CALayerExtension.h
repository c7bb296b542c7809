#pragma once
// Sets the contents scale of a layer tree, so that the whole tree renders at one scale (the
// export renderers set it before rendering).

namespace ui {
class Layer;
}

// The layer's contents scale, then each sublayer's in order, recursively.
void updateAllSublayersContentScaleTo(ui::Layer& layer, double scale);
