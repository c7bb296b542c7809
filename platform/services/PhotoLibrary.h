#pragma once
// The photo library the screens browse and save into. PhotoLibrary is the interface (tests install
// fakes through setShared); FolderPhotoLibrary is the desktop's: the pictures under the Pictures
// folder. Handlers of asynchronous requests and change observers are called on the main queue.

#include "platform/core/Error.h"
#include "platform/gfx/Geometry.h"
#include "platform/services/PhotoAsset.h"
#include "platform/services/PhotoFetchResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

// A change of the library, handed to observers: the assets that went away or changed (as they
// were) and those that arrived or changed (as they are now). It answers, for a fetch result the
// observer holds, how that result changed (nothing when it did not). A change that is not
// incremental says only that the result changed: its details have no indexes, and the holder
// fetches again.
class PhotoLibraryChange {
public:
    PhotoLibraryChange(std::vector<PhotoAsset> gone, std::vector<PhotoAsset> come, bool incremental = true)
        : m_gone(std::move(gone))
        , m_come(std::move(come))
        , m_incremental(incremental) {}
    std::optional<PhotoChangeDetails>
    changeDetailsForFetchResult(const PhotoFetchResultPtr& fetchResult) const;

private:
    std::vector<PhotoAsset> m_gone;
    std::vector<PhotoAsset> m_come;
    bool m_incremental = true;
};

// The codes of the library's own failures that callers tell apart (domain core::kPlatformErrorDomain).
// The picture is not on this computer and must be fetched first (requestImageDataWithProgress).
inline constexpr int kPhotoNotOnDeviceErrorCode = 35;
// A fetch of a picture that failed because the disk is full.
inline constexpr int kPhotoDiskFullErrorCode = 256;
// Beneath a failed fetch: the service that holds the picture could not be reached.
inline constexpr int kPhotoNetworkUnavailableErrorCode = 3;

// How an asynchronous data request ended: the picture's bytes, or the failure, which may name the
// failure beneath it (a download's lost connection behind "the picture could not be fetched").
// With neither data nor error the library gave nothing and gave no reason.
struct PhotoDataAnswer {
    std::optional<PhotoImageData> data;
    std::optional<core::Error> error;
    std::optional<core::Error> underlyingError;
    bool cancelled = false;
};

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const PhotoLibraryChange& change) = 0;
};

// Posted on core::NotificationCenter::defaultCenter(), on the main queue, when the answer to the
// consent question changes (object: the library).
inline constexpr const char* kPhotoLibraryAuthorizationDidChangeNotification =
    "PhotoLibraryAuthorizationDidChange";

// The name of the application's own album.
inline constexpr const char* kApplicationAlbumTitle = "Scriblo";

class PhotoLibrary {
public:
    using RequestId = int64_t;
    // The image, and whether it is a quick, lower-quality stand-in that a final one follows.
    // A null image with degraded false is a failure (the picture cannot be decoded).
    using ImageHandler = std::function<void(gfx::ImagePtr image, bool degraded)>;
    using AuthorizationHandler = std::function<void(PhotoAuthorizationStatus)>;

    virtual ~PhotoLibrary() = default;

    virtual PhotoAuthorizationStatus authorizationStatus() = 0;
    // Asks the user when the status is not determined yet; the handler gets the status after.
    // Requests made while the question is up share it: each handler gets the one answer.
    virtual void requestAuthorization(AuthorizationHandler handler) = 0;
    // Where the user changes a refused consent (the system's settings page of the application).
    // The default does nothing.
    virtual void openAuthorizationSettings() {}

    virtual PhotoFetchResultPtr fetchAssets(const PhotoFetchOptions& options = {}) = 0;
    virtual std::vector<PhotoAlbum> fetchAlbums() = 0;

    // A thumbnail fitting (or filling) `targetPixelSize` (in pixels). The handler may run twice: a quick
    // degraded image first when one is at hand, then the final one.
    virtual RequestId requestImage(const PhotoAsset& asset, gfx::Size targetPixelSize, PhotoContentMode mode,
                                   ImageHandler handler) = 0;
    virtual void cancelImageRequest(RequestId request) = 0;
    virtual void stopCachingImagesForAllAssets() = 0;

    // The asset's encoded bytes and orientation, read now (local files only).
    [[nodiscard]] virtual core::Result<PhotoImageData> requestImageData(const PhotoAsset& asset) = 0;
    // The same, asynchronously, with download progress (0..1) where the picture must be fetched
    // first; the completion gets a PhotoDataAnswer.
    using DataProgress = std::function<void(double)>;
    using DataCompletion = std::function<void(PhotoDataAnswer answer)>;
    virtual RequestId requestImageDataWithProgress(const PhotoAsset& asset, DataProgress progress,
                                                   DataCompletion completion) = 0;

    // Observers are held weakly and told of changes on the main queue.
    virtual void registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) = 0;
    virtual void unregisterChangeObserver(const PhotoLibraryChangeObserver* observer) = 0;

    // Finds or creates the album `title`.
    [[nodiscard]] virtual core::Result<PhotoAlbum> createAlbum(const std::string& title) = 0;
    // Writes PNG bytes into the album `title` (created when missing) under a new name, never
    // replacing a file; the new asset. Slow (disk): callers run it off the main queue.
    [[nodiscard]] virtual core::Result<PhotoAsset> addPNGToAlbum(const std::vector<uint8_t>& png,
                                                                 const std::string& title) = 0;
    // The same for `image`, encoded as a PNG with `dotsPerInch`.
    [[nodiscard]] core::Result<PhotoAsset> addImageToAlbum(const gfx::Image& image, const std::string& title,
                                                           double dotsPerInch);

    static PhotoLibrary& shared();
    // The shared library, held by work that goes on off the main thread while setShared may
    // replace it.
    static std::shared_ptr<PhotoLibrary> sharedPointer();
    // Installs a library (tests); null puts the desktop one back.
    static void setShared(std::shared_ptr<PhotoLibrary> library);
};

} // namespace services
