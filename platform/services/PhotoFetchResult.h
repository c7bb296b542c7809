#pragma once
// An ordered, unchanging list of assets, as one fetch found them (oldest first, unless the fetch
// asked otherwise). A change of the library makes a new fetch result; this one stays as it was.

#include "platform/services/PhotoAsset.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

// What a fetch takes: the folder it is limited to (empty: the whole library) and the order.
struct PhotoFetchOptions {
    std::string albumIdentifier;
    bool ascending = true;
    // Whether `asset` belongs in a fetch with these options (it lies directly in the album).
    bool includes(const PhotoAsset& asset) const;
    bool operator==(const PhotoFetchOptions&) const = default;
};

class PhotoFetchResult {
public:
    PhotoFetchResult(PhotoFetchOptions options, std::vector<PhotoAsset> assets)
        : m_options(std::move(options))
        , m_assets(std::move(assets)) {}

    size_t count() const { return m_assets.size(); }
    const PhotoAsset& objectAtIndex(size_t index) const { return m_assets.at(index); }
    const std::vector<PhotoAsset>& assets() const { return m_assets; }
    std::optional<size_t> indexOfObject(const std::string& localIdentifier) const;
    const PhotoFetchOptions& options() const { return m_options; }

private:
    PhotoFetchOptions m_options;
    std::vector<PhotoAsset> m_assets;
};
using PhotoFetchResultPtr = std::shared_ptr<const PhotoFetchResult>;

// Orders assets by creation date (then by identifier, so equal dates keep one order).
bool assetPrecedes(const PhotoAsset& a, const PhotoAsset& b, bool ascending);
void sortAssets(std::vector<PhotoAsset>& assets, bool ascending);

// How a fetch result changed. Removed indexes count in the result before the change; inserted
// and changed ones in the result after it. A move is (from in before, to in after).
struct PhotoChangeDetails {
    PhotoFetchResultPtr fetchResultBeforeChanges;
    PhotoFetchResultPtr fetchResultAfterChanges;
    bool hasIncrementalChanges = true;
    std::vector<size_t> removedIndexes;
    std::vector<size_t> insertedIndexes;
    std::vector<size_t> changedIndexes;
    std::vector<std::pair<size_t, size_t>> moves;
    bool hasChanges() const {
        return !removedIndexes.empty() || !insertedIndexes.empty() || !changedIndexes.empty() ||
               !moves.empty();
    }
};

// How `before` changes when the assets `gone` went away (or changed; as they were) and `come`
// arrived (or changed; as they are now). Assets are the same asset when their identifiers match:
// one in both lists is changed (and moved when its place among the others changed), a renamed
// file is one removed and one inserted asset. The work is in proportion to the change, plus one
// copy of the result; a `before` that missed earlier changes is still brought up to date with
// these ones.
PhotoChangeDetails applyAssetChanges(const PhotoFetchResultPtr& before, const std::vector<PhotoAsset>& gone,
                                     const std::vector<PhotoAsset>& come);

} // namespace services
