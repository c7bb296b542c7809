#pragma once
// The photo library of the share tests: authorised unless told otherwise, it keeps the PNG bytes
// each album save hands it (off the main queue) and can be made to fail.

#include "platform/core/Dispatch.h"
#include "platform/services/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace share_testing {

struct FakeLibrary : services::PhotoLibrary {
    services::PhotoAuthorizationStatus status = services::PhotoAuthorizationStatus::Authorized;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> saved;
    bool fails = false;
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
        return core::platformError(1, "none");
    }
    RequestId requestImageDataWithProgress(const services::PhotoAsset&, DataProgress,
                                           DataCompletion) override {
        return 0;
    }
    void registerChangeObserver(const std::shared_ptr<services::PhotoLibraryChangeObserver>&) override {}
    void unregisterChangeObserver(const services::PhotoLibraryChangeObserver*) override {}
    core::Result<services::PhotoAlbum> createAlbum(const std::string&) override {
        return core::platformError(1, "none");
    }
    core::Result<services::PhotoAsset> addPNGToAlbum(const std::vector<uint8_t>& png,
                                                     const std::string& title) override {
        EXPECT_FALSE(core::isMainThread());
        EXPECT_EQ(title, "Scriblo");
        if (fails) return core::platformError(5, "disk full");
        std::lock_guard lock(mutex);
        saved.push_back(png);
        return services::PhotoAsset{};
    }
};

} // namespace share_testing
