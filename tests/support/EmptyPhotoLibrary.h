#pragma once
// A photo library with nothing in it, for tests that need one to stand in the shared place but
// only care about a call or two: consent is answered with `status`, fetches are empty, picture
// requests are never answered, and reading data or writing albums fails. Tests override what
// they look at.

#include "platform/core/Error.h"
#include "platform/services/PhotoLibrary.h"

namespace testing_support {

class EmptyPhotoLibrary : public services::PhotoLibrary {
public:
    services::PhotoAuthorizationStatus status = services::PhotoAuthorizationStatus::Authorized;

    services::PhotoAuthorizationStatus authorizationStatus() override { return status; }
    void requestAuthorization(AuthorizationHandler handler) override { handler(status); }
    services::PhotoFetchResultPtr fetchAssets(const services::PhotoFetchOptions&) override { return nullptr; }
    std::vector<services::PhotoAlbum> fetchAlbums() override { return {}; }
    RequestId requestImage(const services::PhotoAsset&, gfx::Size, services::PhotoContentMode,
                           ImageHandler) override {
        return 0;
    }
    void cancelImageRequest(RequestId) override {}
    void stopCachingImagesForAllAssets() override {}
    core::Result<services::PhotoImageData> requestImageData(const services::PhotoAsset&) override {
        return notHere();
    }
    RequestId requestImageDataWithProgress(const services::PhotoAsset&, DataProgress,
                                           DataCompletion) override {
        return 0;
    }
    void registerChangeObserver(const std::shared_ptr<services::PhotoLibraryChangeObserver>&) override {}
    void unregisterChangeObserver(const services::PhotoLibraryChangeObserver*) override {}
    core::Result<services::PhotoAlbum> createAlbum(const std::string&) override { return notHere(); }
    core::Result<services::PhotoAsset> addPNGToAlbum(const std::vector<uint8_t>&,
                                                     const std::string&) override {
        return notHere();
    }

protected:
    static core::Error notHere() { return core::Error{"test", 1, "not in this fake"}; }
};

} // namespace testing_support
