#pragma once
// The photo library of the share tests: authorised unless told otherwise, it keeps the PNG bytes
// each album save hands it (off the main queue) and can be made to fail.

#include "platform/core/Dispatch.h"
#include "platform/services/PhotoLibrary.h"
#include "tests/support/EmptyPhotoLibrary.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace share_testing {

struct FakeLibrary : testing_support::EmptyPhotoLibrary {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> saved;
    bool fails = false;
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
