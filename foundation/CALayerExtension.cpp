/*
 * Walks a layer tree depth-first, setting one contents scale on the root and every descendant.
 */
#include "foundation/CALayerExtension.h"

#include "platform/ui/Layer.h"

void updateAllSublayersContentScaleTo(ui::Layer& layer, double scale) {
    layer.setContentsScale(scale);
    for (const auto& sublayer : layer.sublayers()) {
        sublayer->setContentsScale(scale);
        updateAllSublayersContentScaleTo(*sublayer, scale);
    }
}
