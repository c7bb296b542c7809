#pragma once
// One batch of changes to a collection view's sections and items, as the data source made them.
// Deletions, reloads and the sources of moves name places before the batch; insertions and the
// destinations of moves name places after it. resolve() checks the batch against the item counts
// before and after (every section must come out with the items it had, less those deleted or
// moved out, plus those inserted or moved in) and then maps each old item to its new place.
//
// A batch that does not add up, or that names a place twice or outside its section, is refused
// with an error that says which section or item is wrong.

#include "platform/core/Error.h"
#include "platform/ui/collection/IndexPath.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ui {

class CollectionViewUpdate {
public:
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void reloadSections(const std::vector<int>& sections);
    void moveSection(int from, int to);
    void insertItems(const std::vector<IndexPath>& items);
    void deleteItems(const std::vector<IndexPath>& items);
    void reloadItems(const std::vector<IndexPath>& items);
    void moveItem(const IndexPath& from, const IndexPath& to);

    bool isEmpty() const;

    // `before` and `after` hold the number of items of each section.
    [[nodiscard]] core::Result<void> resolve(const std::vector<int>& before, const std::vector<int>& after);

    // After resolve(): where an old item is now (none when it was deleted), and whether its cell
    // must be made anew (reloaded, or in a reloaded section).
    std::optional<IndexPath> newIndexPath(const IndexPath& old) const;
    bool isReloaded(const IndexPath& old) const { return m_reloaded.count(old) > 0; }
    // After resolve(): the new items that did not exist before (inserted, or in an inserted section).
    bool isInserted(const IndexPath& now) const;

private:
    std::vector<int> m_insertedSections, m_deletedSections, m_reloadedSections;
    std::vector<std::pair<int, int>> m_movedSections;
    std::vector<IndexPath> m_insertedItems, m_deletedItems, m_reloadedItems;
    std::vector<std::pair<IndexPath, IndexPath>> m_movedItems;

    std::map<IndexPath, IndexPath> m_oldToNew;
    std::set<IndexPath> m_reloaded;
    std::set<IndexPath> m_new;
};

} // namespace ui
