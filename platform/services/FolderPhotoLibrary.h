#pragma once
// The desktop's photo library: the picture files under one folder (the user's Pictures folder).
// Hidden folders are skipped and no symbolic link leads out of it; a file that is not a picture
// we can read is left out with a log line. Albums are the folder's sub-folders; the application's
// album is the sub-folder "Scriblo". Changes on disk are watched with inotify and handed to
// observers as changes against their last fetch. Consent is the application's own, kept as a
// setting, and asked for with an alert.

#include "platform/services/PhotoLibrary.h"
#include "platform/services/ThumbnailCache.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace core {
class UserDefaults;
}

namespace services {

class FolderPhotoLibrary final : public PhotoLibrary,
                                 public std::enable_shared_from_this<FolderPhotoLibrary> {
public:
    // Shows the consent question and answers it: allowed or not, or nothing when it could not be
    // asked (no window), which leaves the status undetermined.
    using ConsentPrompt = std::function<void(std::function<void(std::optional<bool>)> answer)>;

    FolderPhotoLibrary(std::filesystem::path root, core::UserDefaults& defaults);
    ~FolderPhotoLibrary() override;

    // The user's Pictures folder: `xdg-user-dir PICTURES`, else ~/Pictures.
    static std::filesystem::path picturesFolder();
    // The setting that holds the consent.
    static constexpr const char* kConsentKey = "photoLibraryAuthorizationStatus";

    const std::filesystem::path& root() const { return m_root; }
    void setConsentPrompt(ConsentPrompt prompt) { m_prompt = std::move(prompt); }
    ThumbnailCache& thumbnailCache() { return m_thumbnails; }
    // How long the watcher waits for quiet after a change before it looks (seconds).
    void setChangeLatency(double seconds) { m_latency = seconds; }

    PhotoAuthorizationStatus authorizationStatus() override;
    void requestAuthorization(AuthorizationHandler handler) override;
    // The consent is the application's own: a refused one is forgotten and asked for again.
    void openAuthorizationSettings() override;
    PhotoFetchResultPtr fetchAssets(const PhotoFetchOptions& options = {}) override;
    std::vector<PhotoAlbum> fetchAlbums() override;
    RequestId requestImage(const PhotoAsset& asset, gfx::Size targetPixelSize, PhotoContentMode mode,
                           ImageHandler handler) override;
    void cancelImageRequest(RequestId request) override;
    void stopCachingImagesForAllAssets() override;
    core::Result<PhotoImageData> requestImageData(const PhotoAsset& asset) override;
    RequestId requestImageDataWithProgress(const PhotoAsset& asset, DataProgress progress,
                                           DataCompletion completion) override;
    void registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) override;
    void unregisterChangeObserver(const PhotoLibraryChangeObserver* observer) override;
    core::Result<PhotoAlbum> createAlbum(const std::string& title) override;
    core::Result<PhotoAsset> addImageToAlbum(const gfx::Image& image, const std::string& title,
                                             double dotsPerInch) override;

    // Every asset now on disk, in no particular order (what fetches filter and sort).
    std::vector<PhotoAsset> scan();

private:
    struct FileInfo {
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        uint64_t size = 0;
        bool usable = false;
        core::Date creationDate;
    };
    bool isInsideRoot(const std::filesystem::path& path) const;
    void scanFolder(const std::filesystem::path& folder, std::vector<PhotoAsset>& assets,
                    std::map<std::string, FileInfo>& seen, std::vector<std::filesystem::path>& folders);
    void startWatching();
    void stopWatching();
    void watch();
    void publishChanges();

    std::filesystem::path m_root;
    std::filesystem::path m_canonicalRoot;
    core::UserDefaults& m_defaults;
    ConsentPrompt m_prompt;
    ThumbnailCache m_thumbnails;

    std::mutex m_scanMutex;
    std::map<std::string, FileInfo> m_files; // by identifier, what the last scan read
    std::vector<PhotoAsset> m_lastAssets;

    std::mutex m_requestMutex;
    std::set<RequestId> m_pending;
    std::atomic<RequestId> m_nextRequest{1};
    std::atomic<uint64_t> m_cacheGeneration{0};

    std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> m_observers;
    std::thread m_watcher;
    int m_inotify = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<double> m_latency{0.03};
};

} // namespace services
