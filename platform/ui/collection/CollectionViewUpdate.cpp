/*
 * Records one batch of section and item changes without checking them, then resolve() checks the
 * batch against the per-section item counts before and after. resolve first checks the section
 * changes (range, duplicates and the section count) and builds sourceOf, which gives each new
 * section the old section it came from. It then checks the item changes against that mapping and
 * fills m_oldToNew, m_reloaded and m_new. newIndexPath, isReloaded and isInserted read only those
 * three containers, so they answer for the last resolve call.
 */
#include "platform/ui/collection/CollectionViewUpdate.h"

#include <algorithm>
#include <sstream>

namespace ui {

namespace {

constexpr int kInvalidUpdate = 1;

core::Error invalid(const std::string& what) {
    return core::platformError(kInvalidUpdate, "Invalid collection view update: " + what);
}

// Uses IndexPath's stream operator, which gives "[section, item]".
std::string describe(const IndexPath& p) {
    std::ostringstream os;
    os << p;
    return os.str();
}

template <typename T> void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// The recording methods only append, so repeated calls add up, and duplicates or out-of-range
// values are caught only by resolve.
void CollectionViewUpdate::insertSections(const std::vector<int>& s) {
    append(m_insertedSections, s);
}
void CollectionViewUpdate::deleteSections(const std::vector<int>& s) {
    append(m_deletedSections, s);
}
void CollectionViewUpdate::reloadSections(const std::vector<int>& s) {
    append(m_reloadedSections, s);
}
void CollectionViewUpdate::moveSection(int from, int to) {
    m_movedSections.emplace_back(from, to);
}
void CollectionViewUpdate::insertItems(const std::vector<IndexPath>& items) {
    append(m_insertedItems, items);
}
void CollectionViewUpdate::deleteItems(const std::vector<IndexPath>& items) {
    append(m_deletedItems, items);
}
void CollectionViewUpdate::reloadItems(const std::vector<IndexPath>& items) {
    append(m_reloadedItems, items);
}
void CollectionViewUpdate::moveItem(const IndexPath& from, const IndexPath& to) {
    m_movedItems.emplace_back(from, to);
}

// Looks at the recorded changes only, not at any resolved result.
bool CollectionViewUpdate::isEmpty() const {
    return m_insertedSections.empty() && m_deletedSections.empty() && m_reloadedSections.empty() &&
           m_movedSections.empty() && m_insertedItems.empty() && m_deletedItems.empty() &&
           m_reloadedItems.empty() && m_movedItems.empty();
}

// An old item has no new place when it was deleted, when its section was deleted, or when it lies
// beyond a reloaded section's new count. Before any resolve, no item has one.
std::optional<IndexPath> CollectionViewUpdate::newIndexPath(const IndexPath& old) const {
    auto it = m_oldToNew.find(old);
    if (it == m_oldToNew.end()) return std::nullopt;
    return it->second;
}

// Moved-in items are not included here. Only inserted items, items of inserted sections and the
// extra places of a grown reloaded section are.
bool CollectionViewUpdate::isInserted(const IndexPath& now) const {
    return m_new.count(now) > 0;
}

// Results are cleared first, so each call maps from scratch.
core::Result<void> CollectionViewUpdate::resolve(const std::vector<int>& before,
                                                 const std::vector<int>& after) {
    m_oldToNew.clear();
    m_reloaded.clear();
    m_new.clear();
    const int oldSections = int(before.size()), newSections = int(after.size());

    // Sections: each old one named at most once, each new one at most once, in range.
    std::set<int> oldNamed, newNamed;
    // A single set covers deletions, reloads and move sources, so deleting and reloading the same
    // section is refused.
    auto nameOld = [&](int s, const char* what) -> core::Result<void> {
        if (s < 0 || s >= oldSections)
            return invalid(std::string("section ") + std::to_string(s) + " to " + what + " does not exist (" +
                           std::to_string(oldSections) + " before the update)");
        if (!oldNamed.insert(s).second)
            return invalid("section " + std::to_string(s) +
                           " is named twice among deletions, reloads and moves");
        return {};
    };
    // Insertions and move destinations share one set, so two changes cannot land in one new
    // section.
    auto nameNew = [&](int s, const char* what) -> core::Result<void> {
        if (s < 0 || s >= newSections)
            return invalid(std::string("section ") + std::to_string(s) + " to " + what + " does not exist (" +
                           std::to_string(newSections) + " after the update)");
        if (!newNamed.insert(s).second)
            return invalid("section " + std::to_string(s) + " is named twice among insertions and moves");
        return {};
    };
    for (int s : m_deletedSections)
        if (auto r = nameOld(s, "delete"); !r) return r;
    for (int s : m_reloadedSections)
        if (auto r = nameOld(s, "reload"); !r) return r;
    for (auto [from, to] : m_movedSections) {
        if (auto r = nameOld(from, "move"); !r) return r;
        if (auto r = nameNew(to, "move to"); !r) return r;
    }
    for (int s : m_insertedSections)
        if (auto r = nameNew(s, "insert"); !r) return r;
    // Moves leave the count unchanged. For example, 5 sections with 1 deleted and 2 inserted must
    // become 6.
    if (oldSections - int(m_deletedSections.size()) + int(m_insertedSections.size()) != newSections) {
        return invalid("the number of sections after the update (" + std::to_string(newSections) +
                       ") must be the number before (" + std::to_string(oldSections) + ") plus " +
                       std::to_string(m_insertedSections.size()) + " inserted minus " +
                       std::to_string(m_deletedSections.size()) + " deleted");
    }

    // Where each new section comes from: an old section, or nothing (inserted).
    constexpr int kInserted = -1;
    // -2 marks a slot not yet filled, kInserted (-1) an inserted section, and any other value the
    // old section it came from.
    std::vector<int> sourceOf(size_t(newSections), -2);
    std::set<int> movedFrom, reloadedSections(m_reloadedSections.begin(), m_reloadedSections.end());
    for (int s : m_insertedSections)
        sourceOf[size_t(s)] = kInserted;
    for (auto [from, to] : m_movedSections) {
        sourceOf[size_t(to)] = from;
        movedFrom.insert(from);
    }
    std::set<int> deletedSections(m_deletedSections.begin(), m_deletedSections.end());
    size_t slot = 0;
    // Kept sections fill the free slots in ascending order. For example, with 3 old sections, old
    // 1 deleted and a new section inserted at 0, new 0 is the inserted one, new 1 is old 0 and new
    // 2 is old 2.
    for (int s = 0; s < oldSections; ++s) {
        if (deletedSections.count(s) || movedFrom.count(s)) continue;
        while (slot < sourceOf.size() && sourceOf[slot] != -2)
            ++slot;
        if (slot == sourceOf.size()) return invalid("the sections do not add up");
        sourceOf[slot] = s;
    }

    // Items before the update: in range, not in a section that goes or is reloaded, named once.
    std::set<IndexPath> oldItems;
    // Item changes are allowed only in kept sections, because a section-level change already
    // decides the fate of every item in its section.
    auto checkOld = [&](const IndexPath& p, const char* what) -> core::Result<void> {
        if (p.section < 0 || p.section >= oldSections || p.item < 0 || p.item >= before[size_t(p.section)])
            return invalid(std::string("item ") + describe(p) + " to " + what +
                           " does not exist before the update");
        if (deletedSections.count(p.section) || reloadedSections.count(p.section) ||
            movedFrom.count(p.section))
            return invalid(std::string("item ") + describe(p) + " to " + what +
                           " is in a section that is deleted, reloaded or moved");
        if (!oldItems.insert(p).second)
            return invalid("item " + describe(p) + " is named twice among deletions, reloads and moves");
        return {};
    };
    std::set<IndexPath> newItems;
    // The destination is checked through sourceOf, so an item cannot be inserted or moved into a
    // new section that is inserted or whose source is reloaded or moved.
    auto checkNew = [&](const IndexPath& p, const char* what) -> core::Result<void> {
        if (p.section < 0 || p.section >= newSections || p.item < 0 || p.item >= after[size_t(p.section)])
            return invalid(std::string("item ") + describe(p) + " to " + what +
                           " does not exist after the update");
        int source = sourceOf[size_t(p.section)];
        if (source == kInserted || reloadedSections.count(source) || movedFrom.count(source))
            return invalid(std::string("item ") + describe(p) + " to " + what +
                           " is in a section that is inserted, reloaded or moved");
        if (!newItems.insert(p).second)
            return invalid("item " + describe(p) + " is named twice among insertions and moves");
        return {};
    };
    for (const auto& p : m_deletedItems)
        if (auto r = checkOld(p, "delete"); !r) return r;
    for (const auto& p : m_reloadedItems)
        if (auto r = checkOld(p, "reload"); !r) return r;
    for (const auto& [from, to] : m_movedItems) {
        if (auto r = checkOld(from, "move"); !r) return r;
        if (auto r = checkNew(to, "move to"); !r) return r;
    }
    for (const auto& p : m_insertedItems)
        if (auto r = checkNew(p, "insert"); !r) return r;

    // Reloaded items are not leaving: they keep a place, which the fill below gives them.
    std::set<IndexPath> leaving(m_deletedItems.begin(), m_deletedItems.end());
    for (const auto& [from, to] : m_movedItems) {
        leaving.insert(from);
        m_oldToNew[from] = to;
    }
    for (int t = 0; t < newSections; ++t) {
        int s = sourceOf[size_t(t)];
        // Every place of an inserted section counts as new.
        if (s == kInserted) {
            for (int i = 0; i < after[size_t(t)]; ++i)
                m_new.insert({t, i});
            continue;
        }
        // A reloaded section keeps item numbers while the new count allows, and marks every old
        // item reloaded. For example, with 4 before and 2 after, items 0 and 1 map across, and
        // items 2 and 3 have no new place.
        if (reloadedSections.count(s)) {
            for (int i = 0; i < before[size_t(s)]; ++i) {
                if (i < after[size_t(t)]) m_oldToNew[{s, i}] = {t, i};
                m_reloaded.insert({s, i});
            }
            for (int i = before[size_t(s)]; i < after[size_t(t)]; ++i)
                m_new.insert({t, i});
            continue;
        }
        // A moved section must keep its count, because its items map one to one by item number.
        if (movedFrom.count(s)) {
            if (before[size_t(s)] != after[size_t(t)]) {
                return invalid("section " + std::to_string(s) + " moved to " + std::to_string(t) + " had " +
                               std::to_string(before[size_t(s)]) + " items and now has " +
                               std::to_string(after[size_t(t)]));
            }
            for (int i = 0; i < before[size_t(s)]; ++i)
                m_oldToNew[{s, i}] = {t, i};
            continue;
        }
        // A kept section: the places after the update not taken by insertions or moves in are
        // filled, in order, by the old items that stay.
        std::vector<bool> taken(size_t(after[size_t(t)]), false);
        int arriving = 0;
        // newItems holds the destinations of insertions and moves in every section, so only this
        // section's are counted.
        for (const auto& p : newItems) {
            if (p.section != t) continue;
            taken[size_t(p.item)] = true;
            ++arriving;
        }
        std::vector<int> staying;
        for (int i = 0; i < before[size_t(s)]; ++i) {
            if (!leaving.count({s, i})) staying.push_back(i);
        }
        // For example, 5 items before with 1 deleted and 2 inserted must be 6 after.
        if (int(staying.size()) + arriving != after[size_t(t)]) {
            int gone = before[size_t(s)] - int(staying.size());
            return invalid("section " + std::to_string(t) + " has " + std::to_string(after[size_t(t)]) +
                           " items after the update, but " + std::to_string(before[size_t(s)]) + " before, " +
                           std::to_string(gone) + " deleted or moved out and " + std::to_string(arriving) +
                           " inserted or moved in make " + std::to_string(int(staying.size()) + arriving));
        }
        size_t next = 0;
        // Staying items fill the untaken places in order. For example, with 4 items before, item 1
        // deleted and one inserted at 0, taken is [yes, no, no, no] and staying is [0, 2, 3], so
        // 0→1, 2→2 and 3→3.
        for (int i = 0; i < after[size_t(t)]; ++i) {
            if (taken[size_t(i)]) continue;
            m_oldToNew[{s, staying[next++]}] = {t, i};
        }
    }
    // Reloaded items also got a place from the fill above, since they are not in leaving.
    for (const auto& p : m_reloadedItems)
        m_reloaded.insert(p);
    for (const auto& p : m_insertedItems)
        m_new.insert(p);
    return {};
}

} // namespace ui
