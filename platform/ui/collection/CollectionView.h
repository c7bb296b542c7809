#pragma once
// A CollectionView is a scroll view that shows the items of its data source as cells placed by
// its layout. It makes cells only for what is visible: a cell that scrolls out is taken off and
// kept in a queue per reuse identifier, and dequeueReusableCell hands it out again (after its
// prepareForReuse) before it makes a new one from the registered class.
//
// The collection view knows the number of sections and items as of its last reloadData or batch
// update. Changes to the data go through reloadData (everything anew, on the next layout pass) or
// through batch updates, which move the cells that stay to their new places, fade new cells in
// and old ones out, and keep the selection on the items it was on. A batch that does not match the
// data source's counts is refused: the call returns the error, writes it to the log, and the
// collection view reloads everything instead, so it still shows what the data source holds.
//
// Selection: a tap selects an item (one at a time, or several with allowsMultipleSelection;
// none without allowsSelection), highlighting it while the finger is down.

#include "platform/core/Error.h"
#include "platform/ui/collection/CollectionViewCell.h"
#include "platform/ui/collection/CollectionViewDataSource.h"
#include "platform/ui/collection/CollectionViewDelegate.h"
#include "platform/ui/collection/CollectionViewLayout.h"
#include "platform/ui/collection/CollectionViewUpdate.h"
#include "platform/ui/scroll/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// Where scrollToItem puts the item; the vertical and horizontal choices combine.
enum class CollectionViewScrollPosition : unsigned {
    None = 0,
    Top = 1u << 0,
    CenteredVertically = 1u << 1,
    Bottom = 1u << 2,
    Left = 1u << 3,
    CenteredHorizontally = 1u << 4,
    Right = 1u << 5,
};

constexpr CollectionViewScrollPosition operator|(CollectionViewScrollPosition a,
                                                 CollectionViewScrollPosition b) {
    return CollectionViewScrollPosition(unsigned(a) | unsigned(b));
}

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const gfx::Rect& frame)>;
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>(const gfx::Rect& frame)>;

    CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    static std::shared_ptr<CollectionView> create(const gfx::Rect& frame,
                                                  std::shared_ptr<CollectionViewLayout> layout) {
        return std::make_shared<CollectionView>(frame, std::move(layout));
    }

    // How long batch updates animate (seconds).
    static constexpr double kUpdateDuration = 0.3;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    const std::weak_ptr<CollectionViewDataSource>& dataSource() const { return m_dataSource; }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    // Also the scroll view's delegate.
    const std::weak_ptr<CollectionViewDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // Registration and reuse. Dequeuing an identifier nobody registered writes to the log and
    // gives a plain cell (or view), so the screen goes on.
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    template <typename Cell> void registerClass(const std::string& reuseIdentifier) {
        registerClass([](const gfx::Rect& frame) { return std::make_shared<Cell>(frame); }, reuseIdentifier);
    }
    void registerClassForSupplementaryViewOfKind(ViewFactory factory, const std::string& kind,
                                                 const std::string& reuseIdentifier);
    template <typename V>
    void registerClassForSupplementaryViewOfKind(const std::string& kind,
                                                 const std::string& reuseIdentifier) {
        registerClassForSupplementaryViewOfKind(
            [](const gfx::Rect& frame) { return std::make_shared<V>(frame); }, kind, reuseIdentifier);
    }
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                            const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView>
    dequeueReusableSupplementaryView(const std::string& kind, const std::string& reuseIdentifier,
                                     const IndexPath& indexPath);

    // The data as the collection view knows it.
    int numberOfSections();
    int numberOfItemsInSection(int section);
    bool isValidIndexPath(const IndexPath& indexPath);

    // Everything anew from the data source on the next layout pass; clears the selection.
    void reloadData();
    // Batch updates: the block changes the data source and tells what changed with the calls
    // below; the changes are checked against the data source's new counts and animated. The
    // completion runs when the animation ends (with false when the batch was refused).
    core::Result<void> performBatchUpdates(const std::function<void()>& updates,
                                           std::function<void(bool finished)> completion = {});
    // Outside performBatchUpdates each of these is a batch of its own.
    core::Result<void> insertSections(const std::vector<int>& sections);
    core::Result<void> deleteSections(const std::vector<int>& sections);
    core::Result<void> reloadSections(const std::vector<int>& sections);
    core::Result<void> moveSection(int from, int to);
    core::Result<void> insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    core::Result<void> deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    core::Result<void> reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    core::Result<void> moveItem(const IndexPath& from, const IndexPath& to);

    // What is on screen (brought up to date first), in index path order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The visible cell of an item, or null.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point point);
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);

    // Scrolls so that the item sits where `position` says, within the scrollable range.
    void scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                 bool animated);

    // Selection.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    std::vector<IndexPath> indexPathsForSelectedItems() const {
        return {m_selected.begin(), m_selected.end()};
    }
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                               CollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    friend class CollectionViewLayout;

    using SupplementaryKey = std::pair<std::string, IndexPath>;

    void layoutInvalidated();
    void loadCountsIfNeeded();
    void prepareLayoutIfNeeded();
    void updateVisibleViews();
    std::shared_ptr<CollectionViewCell> makeCell(const IndexPath& indexPath);
    void showCell(const std::shared_ptr<CollectionViewCell>& cell,
                  const CollectionViewLayoutAttributes& attributes);
    void retireCell(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    void retireSupplementary(const SupplementaryKey& key);
    void enqueue(const std::shared_ptr<CollectionReusableView>& view, bool cell);
    core::Result<void> singleUpdate(const std::function<void(CollectionViewUpdate&)>& change);
    core::Result<void> applyUpdate(CollectionViewUpdate& update, std::function<void(bool)> completion);
    // Ends a running batch animation: the cells that left are taken off, the completion runs.
    void finishUpdateAnimation(bool finished = false);
    CollectionViewCell* cellUnder(const Touch& touch) const;
    void selectFromTouch(const IndexPath& indexPath);
    template <typename F> void tellCollectionDelegate(F&& message) {
        auto keep = shared_from_this();
        if (auto d = m_delegate.lock()) message(*d);
    }

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;

    std::map<std::string, CellFactory> m_cellClasses;
    std::map<std::pair<std::string, std::string>, ViewFactory> m_viewClasses;
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_cellQueues, m_viewQueues;

    std::optional<std::vector<int>> m_counts;
    bool m_layoutPrepared = false;
    gfx::Size m_layoutBoundsSize;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> m_visibleViews;

    // A running batch animation, and the batch being collected by performBatchUpdates.
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> m_disappearingCells;
    std::function<void(bool)> m_updateCompletion;
    bool m_updateAnimating = false;
    unsigned m_updateGeneration = 0;
    CollectionViewUpdate* m_collecting = nullptr;

    std::set<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    std::optional<IndexPath> m_touchedItem;
};

} // namespace ui
