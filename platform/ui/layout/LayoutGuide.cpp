/*
 * Turns a guide kind into insets from its view's bounds.
 */
#include "platform/ui/layout/LayoutGuide.h"

#include "platform/ui/View.h"

namespace ui {

gfx::EdgeInsets LayoutGuide::insetsFor(const View& view, LayoutItem::Guide kind) {
    if (kind == LayoutItem::Guide::None) return {};
    gfx::EdgeInsets insets = view.safeAreaInsets();
    // Margins stack inside the safe area: a top inset of 20 plus a top margin of 8 gives 28.
    if (kind == LayoutItem::Guide::Margins) {
        gfx::EdgeInsets margins = view.layoutMargins();
        insets.top += margins.top;
        insets.left += margins.left;
        insets.bottom += margins.bottom;
        insets.right += margins.right;
    }
    return insets;
}

} // namespace ui
