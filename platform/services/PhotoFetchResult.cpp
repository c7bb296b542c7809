#include "platform/services/PhotoFetchResult.h"

#include <algorithm>
#include <unordered_map>

namespace services {

std::optional<size_t> PhotoFetchResult::indexOfObject(const std::string& localIdentifier) const {
    for (size_t i = 0; i < m_assets.size(); ++i)
        if (m_assets[i].localIdentifier == localIdentifier) return i;
    return std::nullopt;
}

void sortAssets(std::vector<PhotoAsset>& assets, bool ascending) {
    std::sort(assets.begin(), assets.end(), [ascending](const PhotoAsset& a, const PhotoAsset& b) {
        if (a.creationDate != b.creationDate)
            return ascending ? a.creationDate < b.creationDate : b.creationDate < a.creationDate;
        return a.localIdentifier < b.localIdentifier;
    });
}

PhotoChangeDetails diffFetchResults(const PhotoFetchResultPtr& before, const PhotoFetchResultPtr& after) {
    PhotoChangeDetails details;
    details.fetchResultBeforeChanges = before;
    details.fetchResultAfterChanges = after;
    std::unordered_map<std::string, size_t> afterIndex;
    for (size_t i = 0; i < after->count(); ++i)
        afterIndex.emplace(after->objectAtIndex(i).localIdentifier, i);
    std::unordered_map<std::string, size_t> beforeIndex;
    for (size_t i = 0; i < before->count(); ++i)
        beforeIndex.emplace(before->objectAtIndex(i).localIdentifier, i);

    // The assets present on both sides, in the order of each side.
    std::vector<size_t> keptBefore; // indexes in before
    for (size_t i = 0; i < before->count(); ++i) {
        auto found = afterIndex.find(before->objectAtIndex(i).localIdentifier);
        if (found == afterIndex.end())
            details.removedIndexes.push_back(i);
        else
            keptBefore.push_back(i);
    }
    for (size_t i = 0; i < after->count(); ++i) {
        const PhotoAsset& asset = after->objectAtIndex(i);
        auto found = beforeIndex.find(asset.localIdentifier);
        if (found == beforeIndex.end()) {
            details.insertedIndexes.push_back(i);
            continue;
        }
        const PhotoAsset& old = before->objectAtIndex(found->second);
        if (old.modificationDate != asset.modificationDate ||
            old.statusChangeDate != asset.statusChangeDate || old.fileSize != asset.fileSize)
            details.changedIndexes.push_back(i);
    }
    // Kept assets whose order among themselves changed (a new date) are moves.
    std::vector<size_t> keptAfter;
    for (size_t i = 0; i < after->count(); ++i)
        if (beforeIndex.count(after->objectAtIndex(i).localIdentifier)) keptAfter.push_back(i);
    for (size_t k = 0; k < keptBefore.size(); ++k) {
        const std::string& id = before->objectAtIndex(keptBefore[k]).localIdentifier;
        if (after->objectAtIndex(keptAfter[k]).localIdentifier != id)
            details.moves.emplace_back(keptBefore[k], afterIndex.at(id));
    }
    return details;
}

} // namespace services
