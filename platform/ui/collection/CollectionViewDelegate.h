#pragma once
// What a collection view tells its delegate (beyond the scroll view's messages) and, for a flow
// layout, the per-section and per-item measures the delegate may give. Every message is optional;
// a flow-layout answer left empty falls back to the layout's own property.
//
// A touch on a cell highlights it (shouldHighlight, didHighlight) and, when it lifts inside,
// unhighlights and selects it (shouldSelect, then didDeselect for the item that loses the
// selection, then didSelect); a drag that takes the touch only unhighlights. Selecting or
// deselecting from code tells the delegate nothing.

#include "platform/gfx/Geometry.h"
#include "platform/ui/collection/IndexPath.h"
#include "platform/ui/scroll/ScrollViewDelegate.h"

#include <optional>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) {
        return true;
    }
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {
        return true;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual void collectionViewDidEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
};

class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<gfx::Size>
    collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<gfx::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<double>
    collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<double>
    collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                 int) {
        return std::nullopt;
    }
    virtual std::optional<gfx::Size>
    collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<gfx::Size>
    collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
};

} // namespace ui
