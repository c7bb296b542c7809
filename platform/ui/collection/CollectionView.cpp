/*
 * A scroll view that shows the cells and supplementary views a CollectionViewLayout places, asking
 * a weakly held data source for counts and views and a weakly held delegate about display,
 * highlighting and selection. Item counts are cached in m_counts until reloadData or an update
 * clears them, and the layout is prepared lazily during layout, or again when the bounds size
 * changes and the layout asks for it. Views that leave the visible rect go to per-identifier
 * queues that the dequeue methods draw from. Batch updates compare the counts before and after the
 * data changes, carry the selection over, fade cells out and in, and end after kUpdateDuration or
 * when the next update or reload starts.
 */
#include "platform/ui/collection/CollectionView.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Touch.h"
#include "platform/ui/collection/CollectionViewFlowLayout.h"

#include <algorithm>

namespace ui {

namespace {

// One key is shared by every update fade, so finishUpdateAnimation can remove a kept fade-out by
// name.
const char* const kFadeKey = "collection update fade";

std::string viewQueueKey(const std::string& kind, const std::string& identifier) {
    // Kind and identifier are joined into one string; supplementary views carry this joined string
    // as their reuse identifier, so enqueue files them under the same key that dequeue reads.
    return kind + '\n' + identifier;
}

void fade(const std::shared_ptr<CollectionReusableView>& view, double from, std::optional<double> to,
          bool stays) {
    auto animation = Animation::create("opacity");
    animation->fromValue = from;
    if (to) animation->toValue = *to;
    animation->duration = CollectionView::kUpdateDuration;
    animation->timingFunction = TimingFunction::easeInEaseOut();
    // With stays true the fade is left on the layer after it ends, so a fading-out cell stays
    // invisible until it is retired.
    animation->removedOnCompletion = !stays;
    view->layer()->addAnimation(animation, kFadeKey);
}

} // namespace

CollectionView::CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame)
    , m_layout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    // The layout holds a raw back-pointer; it is cleared below only while it still points here, so
    // a layout since given to another view keeps its new owner.
    m_layout->m_collectionView = this;
}

CollectionView::~CollectionView() {
    if (m_layout && m_layout->m_collectionView == this) m_layout->m_collectionView = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (!layout || layout == m_layout) return;
    if (m_layout->m_collectionView == this) m_layout->m_collectionView = nullptr;
    m_layout = std::move(layout);
    m_layout->m_collectionView = this;
    layoutInvalidated();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    // Setting a data source discards every shown view and the selection.
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    m_delegate = delegate;
    // The same object also receives the scroll view's callbacks.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    layoutInvalidated(); // a flow layout reads its measures from the delegate
}

// Registration and reuse.

void CollectionView::registerClass(CellFactory factory, const std::string& reuseIdentifier) {
    // A later registration for the same identifier replaces the earlier factory.
    m_cellClasses[reuseIdentifier] = std::move(factory);
}

void CollectionView::registerClassForSupplementaryViewOfKind(ViewFactory factory, const std::string& kind,
                                                             const std::string& reuseIdentifier) {
    m_viewClasses[{kind, reuseIdentifier}] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath& indexPath) {
    // operator[] creates an empty queue for an identifier on first use.
    auto& queue = m_cellQueues[reuseIdentifier];
    if (!queue.empty()) {
        // Reuse is last in, first out. The cast holds because enqueue puts only views retired as
        // cells into m_cellQueues.
        auto cell = std::static_pointer_cast<CollectionViewCell>(queue.back());
        queue.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    gfx::Rect frame;
    // A newly created cell starts at the layout's frame for the item, or an empty rect when the
    // layout has none.
    if (auto attributes = m_layout->layoutAttributesForItemAtIndexPath(indexPath)) frame = attributes->frame;
    std::shared_ptr<CollectionViewCell> cell;
    if (auto it = m_cellClasses.find(reuseIdentifier); it != m_cellClasses.end() && it->second)
        cell = it->second(frame);
    if (!cell) {
        core::log("CollectionView: no cell class registered for the reuse identifier \"", reuseIdentifier,
                  "\"; a plain cell stands in");
        cell = std::make_shared<CollectionViewCell>(frame);
    }
    // Stamping the identifier lets enqueue return the cell to this queue when it is retired.
    cell->m_reuseIdentifier = reuseIdentifier;
    return cell;
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryView(const std::string& kind, const std::string& reuseIdentifier,
                                                 const IndexPath& indexPath) {
    auto& queue = m_viewQueues[viewQueueKey(kind, reuseIdentifier)];
    if (!queue.empty()) {
        auto view = queue.back();
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }
    gfx::Rect frame;
    if (auto attributes = m_layout->layoutAttributesForSupplementaryViewOfKind(kind, indexPath))
        frame = attributes->frame;
    std::shared_ptr<CollectionReusableView> view;
    if (auto it = m_viewClasses.find({kind, reuseIdentifier}); it != m_viewClasses.end() && it->second)
        view = it->second(frame);
    if (!view) {
        core::log("CollectionView: no view class registered for the kind \"", kind,
                  "\" and reuse identifier \"", reuseIdentifier, "\"; a plain view stands in");
        view = std::make_shared<CollectionReusableView>(frame);
    }
    // The stored identifier is the joined kind-and-identifier key, not the bare identifier passed
    // in.
    view->m_reuseIdentifier = viewQueueKey(kind, reuseIdentifier);
    return view;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionReusableView>& view, bool cell) {
    (cell ? m_cellQueues : m_viewQueues)[view->m_reuseIdentifier].push_back(view);
}

// Data.

void CollectionView::loadCountsIfNeeded() {
    // Counts are read from the data source once per reload or update; negative answers count as 0,
    // and without a data source there are no sections.
    if (m_counts) return;
    std::vector<int> counts;
    if (auto source = m_dataSource.lock()) {
        int sections = std::max(0, source->numberOfSectionsInCollectionView(*this));
        for (int s = 0; s < sections; ++s)
            counts.push_back(std::max(0, source->collectionViewNumberOfItemsInSection(*this, s)));
    }
    m_counts = std::move(counts);
}

int CollectionView::numberOfSections() {
    loadCountsIfNeeded();
    return int(m_counts->size());
}

int CollectionView::numberOfItemsInSection(int section) {
    loadCountsIfNeeded();
    // A section outside the cached counts has no items rather than failing.
    return section >= 0 && size_t(section) < m_counts->size() ? (*m_counts)[size_t(section)] : 0;
}

bool CollectionView::isValidIndexPath(const IndexPath& p) {
    return p.section >= 0 && p.section < numberOfSections() && p.item >= 0 &&
           p.item < numberOfItemsInSection(p.section);
}

void CollectionView::reloadData() {
    // Any running update animation is ended first, so its fading cells are retired and its
    // completion runs before everything is reset.
    finishUpdateAnimation();
    // The loops walk copies, because retireSupplementary erases from m_visibleViews and retirement
    // calls into the delegate.
    for (auto& [path, cell] : std::map(m_visibleCells))
        retireCell(path, cell);
    m_visibleCells.clear();
    for (auto& [key, view] : std::map(m_visibleViews))
        retireSupplementary(key);
    // Clearing the counts makes the next layout read them again; selected and touched paths are
    // dropped because they may no longer exist.
    m_counts.reset();
    m_selected.clear();
    m_touchedItem.reset();
    layoutInvalidated();
}

// Layout.

void CollectionView::layoutInvalidated() {
    m_layoutPrepared = false;
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded() {
    loadCountsIfNeeded();
    // A size change re-prepares the layout only when the layout asks; scrolling changes only the
    // bounds origin and never triggers this.
    if (m_layoutPrepared && bounds().size != m_layoutBoundsSize &&
        m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layoutPrepared = false;
    m_layoutBoundsSize = bounds().size;
    if (m_layoutPrepared) return;
    m_layoutPrepared = true;
    m_layout->prepareLayout();
    // The content size is taken only after prepareLayout, which is what computes it.
    setContentSize(m_layout->collectionViewContentSize());
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    prepareLayoutIfNeeded();
    // Counts and layout must be ready before the visible views are matched to the layout's
    // attributes.
    updateVisibleViews();
}

std::shared_ptr<CollectionViewCell> CollectionView::makeCell(const IndexPath& indexPath) {
    std::shared_ptr<CollectionViewCell> cell;
    if (auto source = m_dataSource.lock())
        cell = source->collectionViewCellForItemAtIndexPath(*this, indexPath);
    if (!cell) {
        core::log("CollectionView: the data source gave no cell for item ", indexPath.item, " of section ",
                  indexPath.section, "; a plain cell stands in");
        cell = std::make_shared<CollectionViewCell>();
    }
    return cell;
}

void CollectionView::showCell(const std::shared_ptr<CollectionViewCell>& cell,
                              const CollectionViewLayoutAttributes& attributes) {
    if (cell->frame() != attributes.frame) cell->setFrame(attributes.frame);
    if (cell->layer()->zPosition() != attributes.zIndex) cell->layer()->setZPosition(attributes.zIndex);
    bool selected = m_selected.count(attributes.indexPath) > 0;
    if (cell->isSelected() != selected) cell->setSelected(selected);
    bool highlighted = m_touchedItem == attributes.indexPath;
    if (cell->isHighlighted() != highlighted) cell->setHighlighted(highlighted);
    if (cell->superview() != this) addSubview(cell);
}

void CollectionView::retireCell(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell) {
    // The caller removes the entry from m_visibleCells; this only takes the cell off screen,
    // queues it and tells the delegate.
    cell->removeFromSuperview();
    enqueue(cell, true);
    tellCollectionDelegate(
        [&](CollectionViewDelegate& d) { d.collectionViewDidEndDisplayingCell(*this, *cell, indexPath); });
}

void CollectionView::retireSupplementary(const SupplementaryKey& key) {
    auto it = m_visibleViews.find(key);
    if (it == m_visibleViews.end()) return;
    auto view = it->second;
    m_visibleViews.erase(it);
    view->removeFromSuperview();
    enqueue(view, false);
}

void CollectionView::updateVisibleViews() {
    // Delegate and data-source calls below may drop the last outside owner; this reference keeps
    // the view alive until the pass ends.
    auto keep = shared_from_this();
    gfx::Rect visible = bounds();
    std::vector<CollectionViewLayoutAttributes> wanted;
    std::set<IndexPath> cells;
    std::set<SupplementaryKey> views;
    for (auto& attributes : m_layout->layoutAttributesForElementsInRect(visible)) {
        // Attributes outside the visible rect are skipped, as are cells whose paths no longer
        // exist under the current counts.
        if (!attributes.frame.intersects(visible)) continue;
        if (attributes.isCell()) {
            if (!isValidIndexPath(attributes.indexPath)) continue;
            cells.insert(attributes.indexPath);
        } else {
            views.insert({attributes.representedElementKind, attributes.indexPath});
        }
        wanted.push_back(std::move(attributes));
    }
    // What left goes to the queues first, so what comes can reuse it.
    for (auto& [path, cell] : std::map(m_visibleCells)) {
        if (cells.count(path)) continue;
        m_visibleCells.erase(path);
        retireCell(path, cell);
    }
    for (auto& [key, view] : std::map(m_visibleViews)) {
        if (!views.count(key)) retireSupplementary(key);
    }
    for (const auto& attributes : wanted) {
        if (attributes.isCell()) {
            auto it = m_visibleCells.find(attributes.indexPath);
            if (it != m_visibleCells.end()) {
                showCell(it->second, attributes);
                continue;
            }
            auto cell = makeCell(attributes.indexPath);
            m_visibleCells[attributes.indexPath] = cell;
            showCell(cell, attributes);
            tellCollectionDelegate([&](CollectionViewDelegate& d) {
                d.collectionViewWillDisplayCell(*this, *cell, attributes.indexPath);
            });
            continue;
        }
        SupplementaryKey key{attributes.representedElementKind, attributes.indexPath};
        auto it = m_visibleViews.find(key);
        std::shared_ptr<CollectionReusableView> view;
        if (it != m_visibleViews.end()) {
            view = it->second;
        } else if (auto source = m_dataSource.lock()) {
            view = source->collectionViewViewForSupplementaryElementOfKind(*this, key.first, key.second);
            // A supplementary view the data source does not give is not tracked, so it is asked
            // for again on the next layout.
            if (!view) continue;
            m_visibleViews[key] = view;
        } else {
            continue;
        }
        if (view->frame() != attributes.frame) view->setFrame(attributes.frame);
        if (view->superview() != this) addSubview(view);
    }
}

// Batch updates.

core::Result<void> CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                                       std::function<void(bool)> completion) {
    // A nested batch adds its changes to the outer one; its completion is posted at once with true
    // and does not wait for the outer animation.
    if (m_collecting) {
        // Nested: the changes join the batch being collected.
        if (updates) updates();
        if (completion) core::RunLoop::main().post([completion] { completion(true); });
        return {};
    }
    // The counts must be cached before the block runs, because the block changes the data the
    // counts are compared against.
    loadCountsIfNeeded(); // the counts before the block changes the data
    CollectionViewUpdate update;
    m_collecting = &update;
    if (updates) updates();
    m_collecting = nullptr;
    return applyUpdate(update, std::move(completion));
}

core::Result<void> CollectionView::singleUpdate(const std::function<void(CollectionViewUpdate&)>& change) {
    // Inside a batch the single change joins the batch; otherwise it is checked and applied on its
    // own straight away.
    if (m_collecting) {
        change(*m_collecting);
        return {};
    }
    CollectionViewUpdate update;
    change(update);
    return applyUpdate(update, {});
}

// Outside a batch, each of these changes must account for the difference between the cached counts
// and what the data source reports now; when it does not, everything is reloaded and the error is
// returned.
core::Result<void> CollectionView::insertSections(const std::vector<int>& sections) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.insertSections(sections); });
}
core::Result<void> CollectionView::deleteSections(const std::vector<int>& sections) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.deleteSections(sections); });
}
core::Result<void> CollectionView::reloadSections(const std::vector<int>& sections) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.reloadSections(sections); });
}
core::Result<void> CollectionView::moveSection(int from, int to) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.moveSection(from, to); });
}
core::Result<void> CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.insertItems(indexPaths); });
}
core::Result<void> CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.deleteItems(indexPaths); });
}
core::Result<void> CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.reloadItems(indexPaths); });
}
core::Result<void> CollectionView::moveItem(const IndexPath& from, const IndexPath& to) {
    return singleUpdate([&](CollectionViewUpdate& u) { u.moveItem(from, to); });
}

core::Result<void> CollectionView::applyUpdate(CollectionViewUpdate& update,
                                               std::function<void(bool)> completion) {
    auto keep = shared_from_this();
    // The strong reference keeps the view alive through the delegate and data-source calls below;
    // any earlier update animation is ended first so its cells are retired.
    finishUpdateAnimation();
    // Completions are posted to the main run loop, so they never run inside the call that caused
    // them.
    auto later = [completion](bool finished) {
        if (completion) core::RunLoop::main().post([completion, finished] { completion(finished); });
    };
    // With no cached counts nothing has been shown, so a plain reload replaces the update and the
    // completion gets true.
    if (!m_counts) {
        // Nothing was shown yet: there is nothing to move.
        reloadData();
        later(true);
        return {};
    }
    // The old counts come from the cache and the new ones straight from the data source. Example:
    // before {3}, after {4}, resolved against a single item insertion.
    std::vector<int> before = *m_counts;
    m_counts.reset();
    loadCountsIfNeeded();
    std::vector<int> after = *m_counts;
    // When the recorded changes do not explain the count change, the update is dropped for a full
    // reload, the completion gets false, and the error is returned.
    if (auto resolved = update.resolve(before, after); !resolved) {
        core::log("CollectionView: ", resolved.error().description, "; reloading all items instead");
        reloadData();
        later(false);
        return resolved.error();
    }

    std::set<IndexPath> selected;
    for (const auto& path : m_selected) {
        // Selected paths are carried through the update; a path with no new place leaves the
        // selection.
        if (auto moved = update.newIndexPath(path)) selected.insert(*moved);
    }
    m_selected = std::move(selected);
    if (m_touchedItem) m_touchedItem = update.newIndexPath(*m_touchedItem);

    // Cells of items that stay keep their cell; the others fade out where they are.
    auto previous = std::move(m_visibleCells);
    // The moved-from map is cleared so it is known to be empty before cells are re-filed.
    m_visibleCells.clear();
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> staying;
    for (auto& [path, cell] : previous) {
        auto moved = update.newIndexPath(path);
        // A reloaded item loses its old cell even when it keeps its place, so the data source
        // makes a fresh one below.
        if (moved && !update.isReloaded(path)) {
            m_visibleCells[*moved] = cell;
            staying.emplace_back(*moved, cell);
        } else {
            // Dropped cells stay on screen, fading from their current alpha to 0, until
            // finishUpdateAnimation retires them.
            m_disappearingCells.emplace_back(path, cell);
            fade(cell, cell->alpha(), 0.0, true);
        }
    }
    // All supplementary views are retired now and return without animation when layout runs after
    // the update.
    for (auto& [key, view] : std::map(m_visibleViews))
        retireSupplementary(key);

    // The layout is prepared again so it reflects the new counts before new frames are read.
    m_layoutPrepared = false;
    prepareLayoutIfNeeded();

    // Cells that come into view appear at their places and fade in; the staying ones move.
    gfx::Rect visible = bounds();
    for (const auto& attributes : m_layout->layoutAttributesForElementsInRect(visible)) {
        if (!attributes.isCell() || !attributes.frame.intersects(visible) ||
            m_visibleCells.count(attributes.indexPath))
            continue;
        auto cell = makeCell(attributes.indexPath);
        m_visibleCells[attributes.indexPath] = cell;
        showCell(cell, attributes);
        // New cells fade in from 0; their fade is removed when it ends, leaving their opacity
        // untouched.
        fade(cell, 0, std::nullopt, false);
        tellCollectionDelegate([&](CollectionViewDelegate& d) {
            d.collectionViewWillDisplayCell(*this, *cell, attributes.indexPath);
        });
    }
    // Staying cells are moved to their new frames inside the animation block, and touches stay
    // enabled while they move.
    View::animate(kUpdateDuration, 0, AnimationOptions::AllowUserInteraction, [&] {
        for (auto& [path, cell] : staying) {
            if (auto attributes = m_layout->layoutAttributesForItemAtIndexPath(path))
                showCell(cell, *attributes);
        }
    });

    m_updateAnimating = true;
    m_updateCompletion = std::move(completion);
    // A later update bumps the generation, so this timer then does nothing; the weak pointer keeps
    // the timer from holding the view.
    unsigned generation = ++m_updateGeneration;
    std::weak_ptr<View> weak = weak_from_this();
    core::RunLoop::main().postAfter(kUpdateDuration, [weak, generation] {
        auto self = std::static_pointer_cast<CollectionView>(weak.lock());
        if (self && self->m_updateAnimating && self->m_updateGeneration == generation)
            self->finishUpdateAnimation(true);
    });
    // The layout pass this requests restores the supplementary views and fills in whatever the
    // update left out.
    setNeedsLayout();
    return {};
}

void CollectionView::finishUpdateAnimation(bool finished) {
    // Both the timer and the next update or reload call this, so it acts only while an animation
    // is marked as running.
    if (!m_updateAnimating) return;
    auto keep = shared_from_this();
    m_updateAnimating = false;
    auto disappearing = std::move(m_disappearingCells);
    m_disappearingCells.clear();
    for (auto& [path, cell] : disappearing) {
        // The fade-out was kept on the layer, so it is removed before the cell goes to the queue
        // for reuse.
        cell->layer()->removeAnimation(kFadeKey);
        retireCell(path, cell);
    }
    auto completion = std::move(m_updateCompletion);
    m_updateCompletion = nullptr;
    // Visible views are brought up to date before the completion runs, so the completion sees the
    // final cells.
    updateVisibleViews();
    if (completion) completion(finished);
}

// Queries.

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    // Pending layout runs first, so the answer reflects the current bounds and data.
    layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (const auto& [path, cell] : m_visibleCells)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : m_visibleCells)
        out.push_back(path);
    return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
    layoutIfNeeded();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    // Only visible cells are searched; a cell waiting in a queue or fading out has no path.
    for (const auto& [path, visible] : m_visibleCells) {
        if (visible.get() == &cell) return path;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(gfx::Point point) {
    prepareLayoutIfNeeded();
    for (const auto& attributes :
         m_layout->layoutAttributesForElementsInRect({point.x - 0.5, point.y - 0.5, 1, 1})) {
        if (attributes.isCell() && attributes.frame.contains(point)) return attributes.indexPath;
    }
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
    prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForItemAtIndexPath(indexPath);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath,
                                             CollectionViewScrollPosition position, bool animated) {
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) {
        core::log("CollectionView: cannot scroll to item ", indexPath.item, " of section ", indexPath.section,
                  ", which does not exist");
        return;
    }
    const gfx::Rect& f = attributes->frame;
    // The position is a bit set; later tests win, so when both Top and Bottom are set, Bottom
    // decides.
    auto has = [&](CollectionViewScrollPosition p) { return (unsigned(position) & unsigned(p)) != 0; };
    if (position == CollectionViewScrollPosition::None) {
        scrollRectToVisible(f, animated);
        return;
    }
    gfx::Point offset = contentOffset();
    gfx::Size size = bounds().size;
    const gfx::EdgeInsets& inset = contentInset();
    // Example: an item at y = 400 with a top inset of 20 gives an offset of 380. Centred, an item
    // spanning 400 to 500 in bounds 600 tall gives 450 - 300 = 150.
    if (has(CollectionViewScrollPosition::Top)) offset.y = f.minY() - inset.top;
    if (has(CollectionViewScrollPosition::CenteredVertically)) offset.y = f.midY() - size.height / 2;
    if (has(CollectionViewScrollPosition::Bottom)) offset.y = f.maxY() - size.height + inset.bottom;
    if (has(CollectionViewScrollPosition::Left)) offset.x = f.minX() - inset.left;
    if (has(CollectionViewScrollPosition::CenteredHorizontally)) offset.x = f.midX() - size.width / 2;
    if (has(CollectionViewScrollPosition::Right)) offset.x = f.maxX() - size.width + inset.right;
    // The offset is clamped, so an item near either end of the content may not reach the requested
    // place.
    setContentOffset(clampedOffset(offset), animated);
}

// Selection.

void CollectionView::setAllowsSelection(bool allows) {
    m_allowsSelection = allows;
    if (!allows) {
        // Turning selection off deselects everything without animation and without telling the
        // delegate.
        for (const auto& path : std::set(m_selected))
            deselectItemAtIndexPath(path, false);
    }
}

void CollectionView::setAllowsMultipleSelection(bool allows) {
    m_allowsMultipleSelection = allows;
    if (!allows && m_selected.size() > 1) {
        // The item kept is the first one in the set's order, that is, the smallest index path.
        auto first = *m_selected.begin();
        for (const auto& path : std::set(m_selected)) {
            if (path != first) deselectItemAtIndexPath(path, false);
        }
    }
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                           CollectionViewScrollPosition position) {
    if (!indexPath) {
        for (const auto& path : std::set(m_selected))
            deselectItemAtIndexPath(path, animated);
        return;
    }
    // Selection made in code never asks the delegate and never tells it.
    if (!m_allowsSelection || !isValidIndexPath(*indexPath)) return;
    if (!m_allowsMultipleSelection) {
        for (const auto& path : std::set(m_selected)) {
            if (path != *indexPath) deselectItemAtIndexPath(path, animated);
        }
    }
    m_selected.insert(*indexPath);
    if (auto it = m_visibleCells.find(*indexPath); it != m_visibleCells.end() && !it->second->isSelected())
        it->second->setSelected(true);
    if (position != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(*indexPath, position, animated);
}

// The animation flag is ignored; the cell simply changes state.
void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
    m_selected.erase(indexPath);
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end() && it->second->isSelected())
        it->second->setSelected(false);
}

CollectionViewCell* CollectionView::cellUnder(const Touch& touch) const {
    View* view = touch.view();
    // The walk climbs from the touched view to this view's direct subview, and that subview counts
    // only when it is a visible cell.
    while (view && view->superview() != this)
        view = view->superview();
    auto* cell = dynamic_cast<CollectionViewCell*>(view);
    return cell && indexPathForCell(*cell) ? cell : nullptr;
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
    // Only one touch is tracked; a touch that starts while another item is held is ignored.
    if (m_touchedItem || touches.empty() || !m_allowsSelection) return;
    CollectionViewCell* cell = cellUnder(*touches.front());
    if (!cell) return;
    IndexPath path = *indexPathForCell(*cell);
    bool highlight = true;
    // Without a delegate, highlighting is allowed by default.
    tellCollectionDelegate([&](CollectionViewDelegate& d) {
        highlight = d.collectionViewShouldHighlightItemAtIndexPath(*this, path);
    });
    if (!highlight) return;
    m_touchedItem = path;
    cell->setHighlighted(true);
    tellCollectionDelegate(
        [&](CollectionViewDelegate& d) { d.collectionViewDidHighlightItemAtIndexPath(*this, path); });
}

// Moving does not cancel the highlight; whether the touch selects is decided only when it ends.
void CollectionView::touchesMoved(const TouchSet&, const Event&) {}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!m_touchedItem) return;
    IndexPath path = *m_touchedItem;
    m_touchedItem.reset();
    // The count check comes first, so operator[] never inserts an empty entry here.
    auto cell = m_visibleCells.count(path) ? m_visibleCells[path] : nullptr;
    if (cell) cell->setHighlighted(false);
    tellCollectionDelegate(
        [&](CollectionViewDelegate& d) { d.collectionViewDidUnhighlightItemAtIndexPath(*this, path); });
    // The item is selected only when the touch lifts inside the same cell; a cell scrolled away or
    // recycled in the meantime does not select.
    bool inside = cell && !touches.empty() && cell->pointInside(touches.front()->locationInView(cell.get()));
    if (inside) selectFromTouch(path);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) {
    if (!m_touchedItem) return;
    IndexPath path = *m_touchedItem;
    m_touchedItem.reset();
    if (auto it = m_visibleCells.find(path); it != m_visibleCells.end()) it->second->setHighlighted(false);
    tellCollectionDelegate(
        [&](CollectionViewDelegate& d) { d.collectionViewDidUnhighlightItemAtIndexPath(*this, path); });
}

void CollectionView::selectFromTouch(const IndexPath& path) {
    auto keep = shared_from_this();
    // With multiple selection, a tap on an item that is already selected toggles it off once the
    // delegate agrees.
    if (m_allowsMultipleSelection && m_selected.count(path)) {
        bool deselect = true;
        tellCollectionDelegate([&](CollectionViewDelegate& d) {
            deselect = d.collectionViewShouldDeselectItemAtIndexPath(*this, path);
        });
        if (!deselect) return;
        deselectItemAtIndexPath(path, true);
        tellCollectionDelegate(
            [&](CollectionViewDelegate& d) { d.collectionViewDidDeselectItemAtIndexPath(*this, path); });
        return;
    }
    bool select = true;
    tellCollectionDelegate([&](CollectionViewDelegate& d) {
        select = d.collectionViewShouldSelectItemAtIndexPath(*this, path);
    });
    if (!select) return;
    if (!m_allowsMultipleSelection) {
        // With single selection, every other item is deselected and the delegate is told about
        // each one before the new item is selected.
        for (const auto& other : std::set(m_selected)) {
            if (other == path) continue;
            deselectItemAtIndexPath(other, true);
            tellCollectionDelegate(
                [&](CollectionViewDelegate& d) { d.collectionViewDidDeselectItemAtIndexPath(*this, other); });
        }
    }
    m_selected.insert(path);
    if (auto it = m_visibleCells.find(path); it != m_visibleCells.end() && !it->second->isSelected())
        it->second->setSelected(true);
    tellCollectionDelegate(
        [&](CollectionViewDelegate& d) { d.collectionViewDidSelectItemAtIndexPath(*this, path); });
}

} // namespace ui
