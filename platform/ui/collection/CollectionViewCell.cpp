/*
 * Gives each cell a content view as its subview and keeps it covering the cell's bounds at every
 * layout.
 */
#include "platform/ui/collection/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const gfx::Rect& frame)
    : CollectionReusableView(frame)
    , m_contentView(View::create({{0, 0}, frame.size})) {
    addSubview(m_contentView);
}

void CollectionViewCell::layoutSubviews() {
    // Bounds, not frame, so the origin stays at the cell's own corner.
    m_contentView->setFrame({{0, 0}, bounds().size});
}

} // namespace ui
