/*
 * Filters assets to those lying directly in an album folder, orders them by creation date then
 * identifier, and turns a before result plus lists of gone and arrived assets into a new result
 * with index-based change details. applyAssetChanges locates each touched asset in `before`, drops
 * all of them, merges the sorted arrivals back among the survivors in one pass, then sorts the
 * details into inserted, changed, removed and moved indexes.
 */
#include "platform/services/PhotoFetchResult.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace services {

// Example with album "Trips": "Trips/a.jpg" is included; "Trips/2020/a.jpg" (a second slash),
// "Trips/" (nothing after the slash) and "TripsX/a.jpg" (no slash at n) are not.
bool PhotoFetchOptions::includes(const PhotoAsset& asset) const {
    if (albumIdentifier.empty()) return true;
    const std::string& id = asset.localIdentifier;
    size_t n = albumIdentifier.size();
    return id.size() > n + 1 && id.compare(0, n, albumIdentifier) == 0 && id[n] == '/' &&
           id.find('/', n + 1) == std::string::npos;
}

// Linear scan; the first matching identifier wins.
std::optional<size_t> PhotoFetchResult::indexOfObject(const std::string& localIdentifier) const {
    for (size_t i = 0; i < m_assets.size(); ++i)
        if (m_assets[i].localIdentifier == localIdentifier) return i;
    return std::nullopt;
}

// Ties always break by ascending identifier, whichever way the dates run, so distinct identifiers
// never compare equal, which lower_bound in applyAssetChanges relies on.
bool assetPrecedes(const PhotoAsset& a, const PhotoAsset& b, bool ascending) {
    if (a.creationDate != b.creationDate)
        return ascending ? a.creationDate < b.creationDate : b.creationDate < a.creationDate;
    return a.localIdentifier < b.localIdentifier;
}

void sortAssets(std::vector<PhotoAsset>& assets, bool ascending) {
    std::sort(assets.begin(), assets.end(), [ascending](const PhotoAsset& a, const PhotoAsset& b) {
        return assetPrecedes(a, b, ascending);
    });
}

PhotoChangeDetails applyAssetChanges(const PhotoFetchResultPtr& before, const std::vector<PhotoAsset>& gone,
                                     const std::vector<PhotoAsset>& come) {
    const PhotoFetchOptions& options = before->options();
    const std::vector<PhotoAsset>& old = before->assets();
    auto precedes = [ascending = options.ascending](const PhotoAsset& a, const PhotoAsset& b) {
        return assetPrecedes(a, b, ascending);
    };

    // Where a touched asset stands in `before`: at its old place in the order, or (a result that
    // missed an earlier change) wherever its identifier is. A few are looked for one by one; many
    // at once through an index of the identifiers.
    std::unordered_map<std::string, size_t> index;
    // Up to 8 touched assets use linear scans; more build the identifier index once, on the first
    // lookup that needs it.
    bool few = gone.size() + come.size() <= 8;
    auto locate = [&](const PhotoAsset& asset, bool atOldPlace) -> std::optional<size_t> {
        if (atOldPlace) {
            // Finds the gone asset's old place when `before` is current; the identifier check
            // rejects a different asset standing at that spot.
            auto it = std::lower_bound(old.begin(), old.end(), asset, precedes);
            if (it != old.end() && it->localIdentifier == asset.localIdentifier)
                return size_t(it - old.begin());
        }
        if (few) return before->indexOfObject(asset.localIdentifier);
        if (index.empty())
            for (size_t i = 0; i < old.size(); ++i)
                index.emplace(old[i].localIdentifier, i);
        auto found = index.find(asset.localIdentifier);
        return found == index.end() ? std::nullopt : std::optional<size_t>(found->second);
    };
    std::unordered_map<std::string, size_t> touched; // identifier -> index in before
    // Gone assets outside these options, or not found in `before`, are ignored.
    for (const PhotoAsset& asset : gone)
        if (options.includes(asset))
            if (auto at = locate(asset, true)) touched.emplace(asset.localIdentifier, *at);
    std::vector<const PhotoAsset*> arrivals;
    std::unordered_set<std::string> arrived;
    for (const PhotoAsset& asset : come) {
        // A duplicate identifier in `come` is skipped; the first copy wins.
        if (!options.includes(asset) || !arrived.insert(asset.localIdentifier).second) continue;
        // An arrival not listed as gone may still be in `before` (a result that missed an earlier
        // change); it is found by identifier so it is not inserted twice.
        if (!touched.count(asset.localIdentifier))
            if (auto at = locate(asset, false)) touched.emplace(asset.localIdentifier, *at);
        arrivals.push_back(&asset);
    }
    std::sort(arrivals.begin(), arrivals.end(),
              [&](const PhotoAsset* a, const PhotoAsset* b) { return precedes(*a, *b); });
    // Every touched asset is dropped, even one that arrives again: a changed asset re-enters as an
    // arrival at its new place.
    std::vector<size_t> dropped;
    for (const auto& [id, at] : touched)
        dropped.push_back(at);
    std::sort(dropped.begin(), dropped.end());

    // What stays, with the arrivals merged in at their places.
    std::vector<PhotoAsset> assets;
    assets.reserve(old.size() - dropped.size() + arrivals.size());
    std::vector<size_t> arrivalAt(arrivals.size());
    size_t nextDropped = 0, nextArrival = 0;
    // Runs one step past the end so arrivals after the last survivor are appended. Example: old
    // [A,B,C], B dropped, arrival X between A and C gives [A,X,C] with arrivalAt 1.
    for (size_t i = 0; i <= old.size(); ++i) {
        if (i < old.size() && nextDropped < dropped.size() && dropped[nextDropped] == i) {
            ++nextDropped;
            continue;
        }
        while (nextArrival < arrivals.size() &&
               (i == old.size() || precedes(*arrivals[nextArrival], old[i]))) {
            arrivalAt[nextArrival] = assets.size();
            assets.push_back(*arrivals[nextArrival++]);
        }
        if (i < old.size()) assets.push_back(old[i]);
    }

    PhotoChangeDetails details;
    details.fetchResultBeforeChanges = before;
    std::vector<std::pair<size_t, size_t>> kept; // (before, after) of the assets on both sides
    // An arrival whose identifier was touched is the same asset on both sides; it counts as
    // changed only when any field differs.
    for (size_t a = 0; a < arrivals.size(); ++a) {
        auto found = touched.find(arrivals[a]->localIdentifier);
        if (found == touched.end()) {
            details.insertedIndexes.push_back(arrivalAt[a]);
            continue;
        }
        kept.emplace_back(found->second, arrivalAt[a]);
        if (!(old[found->second] == *arrivals[a])) details.changedIndexes.push_back(arrivalAt[a]);
    }
    // A dropped asset that arrived again is a kept one, not a removal.
    for (size_t at : dropped)
        if (!arrived.count(old[at].localIdentifier)) details.removedIndexes.push_back(at);
    std::sort(details.insertedIndexes.begin(), details.insertedIndexes.end());
    std::sort(details.changedIndexes.begin(), details.changedIndexes.end());
    // An asset on both sides moved when its place among the assets on both sides changed.
    auto countBelow = [](const std::vector<size_t>& sorted, size_t at) {
        return size_t(std::lower_bound(sorted.begin(), sorted.end(), at) - sorted.begin());
    };
    // Example: before [A,B,C], C re-dated to before A. C is dropped from 2 and lands at 0; nothing
    // is removed or inserted, so 2 differs from 0 and the move (2,0) is recorded; A and B are not
    // kept pairs and get no moves.
    for (auto [from, to] : kept)
        if (from - countBelow(details.removedIndexes, from) != to - countBelow(details.insertedIndexes, to))
            details.moves.emplace_back(from, to);
    std::sort(details.moves.begin(), details.moves.end());
    details.fetchResultAfterChanges = std::make_shared<const PhotoFetchResult>(options, std::move(assets));
    return details;
}

} // namespace services
