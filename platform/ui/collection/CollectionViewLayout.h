#pragma once
// A CollectionViewLayout places the cells and supplementary views of one collection view. The
// collection view calls prepareLayout() after the layout was invalidated (and before it asks
// anything else), then asks for the content size and the attributes of what lies in a rectangle.
// A layout reads the number of sections and items from its collection view, which knows them as
// of its last reload or batch update.

#include "platform/gfx/Geometry.h"
#include "platform/ui/collection/CollectionViewLayoutAttributes.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    CollectionView* collectionView() const { return m_collectionView; }
    // The next layout pass of the collection view prepares this layout again.
    void invalidateLayout();

    virtual void prepareLayout() {}
    virtual gfx::Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const gfx::Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const std::string& /*kind*/,
                                               const IndexPath& /*indexPath*/) const {
        return std::nullopt;
    }
    // Whether a change of the collection view's bounds to `newBounds` needs a new layout.
    virtual bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& /*newBounds*/) const { return false; }

private:
    friend class CollectionView;
    CollectionView* m_collectionView = nullptr;
};

} // namespace ui
