#pragma once
// What a collection view asks of its data source: how many sections and items there are, the
// cell for an item (from CollectionView::dequeueReusableCell) and the supplementary view of a
// kind (from dequeueReusableSupplementaryView). A dequeued cell may be one used before, handed
// back exactly as it was left after its prepareForReuse: the data source sets again what it set.

#include "platform/ui/collection/IndexPath.h"

#include <memory>
#include <string>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                     const IndexPath&) = 0;
    virtual std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/,
                                                    const IndexPath&) {
        return nullptr;
    }
};

} // namespace ui
