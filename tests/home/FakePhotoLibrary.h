#pragma once
// A photo library held in memory for the home screen's tests: a consent status, a list of assets,
// thumbnails answered on the main queue (at once, or when the test says), data read from a table,
// pictures that are only "in the cloud", a download the test drives, and change notices the test
// sends.

#include "platform/core/Dispatch.h"
#include "platform/gfx/Image.h"
#include "platform/services/PhotoLibrary.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace home_testing {

class FakePhotoLibrary : public services::PhotoLibrary {
public:
    using Status = services::PhotoAuthorizationStatus;

    Status status = Status::Authorized;
    // Answered requests of consent while it is undetermined wait for answerConsent.
    std::vector<AuthorizationHandler> consentWaiting;
    int fetches = 0;
    int cacheDrops = 0;

    struct ImageRequest {
        RequestId id;
        std::string asset;
        gfx::Size size;
        ImageHandler handler;
        bool cancelled = false;
    };
    std::vector<ImageRequest> imageRequests;
    // Thumbnails are answered on the next turn of the main queue unless this is off.
    bool answerThumbnails = true;
    // Bytes by identifier; identifiers in `cloudOnly` are not on this computer.
    std::map<std::string, services::PhotoImageData> data;
    std::set<std::string> cloudOnly;
    DataProgress downloadProgress;
    DataCompletion downloadCompletion;
    std::string downloadedAsset;

    // Assets named and dated: newer ones later in `names` are newer pictures.
    static services::PhotoAsset asset(const std::string& name, double date) {
        services::PhotoAsset asset;
        asset.localIdentifier = name;
        asset.path = "/fake/" + name;
        asset.creationDate = core::Date{date};
        asset.modificationDate = core::Date{date};
        return asset;
    }
    void setAssets(const std::vector<services::PhotoAsset>& list) { m_assets = list; }
    const std::vector<services::PhotoAsset>& assets() const { return m_assets; }

    // The thumbnail the fake gives an asset: a 2 x 2 picture of its own, the same every time.
    gfx::ImagePtr thumbnailOf(const std::string& id) {
        auto& image = m_thumbnails[id];
        if (!image) image = *gfx::Image::create(2, 2);
        return image;
    }
    void answer(const ImageRequest& request) { request.handler(thumbnailOf(request.asset), false); }

    void answerConsent(Status answer) {
        status = answer;
        auto waiting = std::move(consentWaiting);
        consentWaiting.clear();
        for (auto& handler : waiting)
            handler(answer);
    }
    // Tells the observers that `gone` went away (as they were) and `come` arrived (as they are),
    // after applying it to the list.
    void change(const std::vector<services::PhotoAsset>& gone, const std::vector<services::PhotoAsset>& come,
                bool incremental = true) {
        for (const auto& g : gone)
            std::erase_if(m_assets, [&](const services::PhotoAsset& a) {
                return a.localIdentifier == g.localIdentifier;
            });
        for (const auto& c : come)
            m_assets.push_back(c);
        services::PhotoLibraryChange notice(gone, come, incremental);
        for (const auto& weak : m_observers)
            if (auto observer = weak.lock()) observer->photoLibraryDidChange(notice);
    }

    Status authorizationStatus() override { return status; }
    void requestAuthorization(AuthorizationHandler handler) override {
        if (status != Status::NotDetermined) {
            handler(status);
            return;
        }
        consentWaiting.push_back(std::move(handler));
    }
    services::PhotoFetchResultPtr fetchAssets(const services::PhotoFetchOptions& options) override {
        ++fetches;
        auto list = m_assets;
        services::sortAssets(list, options.ascending);
        return std::make_shared<const services::PhotoFetchResult>(options, std::move(list));
    }
    std::vector<services::PhotoAlbum> fetchAlbums() override { return {}; }
    RequestId requestImage(const services::PhotoAsset& asset, gfx::Size size, services::PhotoContentMode,
                           ImageHandler handler) override {
        RequestId id = RequestId(imageRequests.size()) + 1;
        imageRequests.push_back({id, asset.localIdentifier, size, std::move(handler)});
        if (answerThumbnails)
            core::dispatchMain([this, id, alive = std::weak_ptr<bool>(m_alive)] {
                if (alive.expired()) return;
                const auto& request = imageRequests[size_t(id - 1)];
                if (!request.cancelled) answer(request);
            });
        return id;
    }
    void cancelImageRequest(RequestId id) override {
        if (id >= 1 && size_t(id) <= imageRequests.size()) imageRequests[size_t(id - 1)].cancelled = true;
    }
    void stopCachingImagesForAllAssets() override { ++cacheDrops; }
    core::Result<services::PhotoImageData> requestImageData(const services::PhotoAsset& asset) override {
        if (cloudOnly.count(asset.localIdentifier))
            return core::platformError(services::kPhotoNotOnDeviceErrorCode, "Not on this computer");
        auto found = data.find(asset.localIdentifier);
        if (found == data.end()) return core::platformError(2, "No such file: " + asset.localIdentifier);
        return found->second;
    }
    RequestId requestImageDataWithProgress(const services::PhotoAsset& asset, DataProgress progress,
                                           DataCompletion completion) override {
        downloadedAsset = asset.localIdentifier;
        downloadProgress = std::move(progress);
        downloadCompletion = std::move(completion);
        return 1;
    }
    void
    registerChangeObserver(const std::shared_ptr<services::PhotoLibraryChangeObserver>& observer) override {
        m_observers.push_back(observer);
    }
    void unregisterChangeObserver(const services::PhotoLibraryChangeObserver*) override {}
    core::Result<services::PhotoAlbum> createAlbum(const std::string&) override {
        return core::platformError(1, "No albums here");
    }
    core::Result<services::PhotoAsset> addPNGToAlbum(const std::vector<uint8_t>&,
                                                     const std::string&) override {
        return core::platformError(1, "No albums here");
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<services::PhotoAsset> m_assets;
    std::map<std::string, gfx::ImagePtr> m_thumbnails;
    std::vector<std::weak_ptr<services::PhotoLibraryChangeObserver>> m_observers;
};

} // namespace home_testing
