#pragma once
// The desktop's photo library: the picture files under one folder (the user's Pictures folder).
// Hidden folders are skipped and no symbolic link leads out of it; a file that is not a picture
// we can read is left out with a log line. Albums are the folder's sub-folders; the application's
// album is the sub-folder "Scriblo". Changes on disk are watched with inotify: only the folders
// the events name are looked at again, and what changed there reaches observers, who apply it to
// the fetch results they hold. Consent is the application's own, kept as a
// setting, and asked for with an alert.

#include "platform/services/PhotoLibrary.h"
#include "platform/services/ThumbnailCache.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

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
    // The file that keeps the pictures' dates between runs (by path, size and modification time),
    // so that a first look reads no picture it read before; empty (the default) keeps none.
    void setDateIndexFile(std::filesystem::path file) { m_dateIndexFile = std::move(file); }
    // "photo-dates" in the caches folder.
    static std::filesystem::path defaultDateIndexFile();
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
    core::Result<PhotoAsset> addPNGToAlbum(const std::vector<uint8_t>& png,
                                           const std::string& title) override;

private:
    struct FileInfo {
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        uint64_t size = 0;
        bool usable = false;
        core::Date creationDate;
    };
    struct Folder {
        int watch = -1;
        std::map<std::string, FileInfo> files; // by name: every picture-named file, usable or not
    };
    // What a look at the disk found: assets that went away or changed (as they were), and
    // assets that arrived or changed (as they are now).
    struct Changes {
        std::vector<PhotoAsset> gone, come;
    };
    // A new or changed file whose first bytes are still to be read.
    struct Pending {
        std::string folder, name;
        FileInfo info;
    };

    struct IndexedDate {
        int64_t mtimeNs = 0;
        uint64_t size = 0;
        bool usable = false;
        core::Date date;
    };
    std::unordered_map<std::string, IndexedDate> loadDateIndex() const;
    void saveDateIndex() const; // with m_scanMutex held

    bool isInsideRoot(const std::filesystem::path& path) const;
    PhotoAsset assetFor(const std::string& folder, const std::string& name, const FileInfo& info) const;
    // These run with m_scanMutex held.
    Changes lookAt(const std::vector<std::string>& folders, bool deep);
    void refresh(const std::string& folder, bool deep, Changes& changes, std::vector<Pending>& pending);
    void dropFolder(const std::string& folder, Changes& changes);
    void readPending(std::vector<Pending>& pending, Changes& changes);
    std::vector<PhotoAsset> allAssets() const;
    void publish(Changes changes);
    // Runs on a worker: reads, decodes within the limits of an opened picture and answers.
    void makeThumbnail(const PhotoAsset& asset, gfx::Size target, PhotoContentMode mode,
                       const std::string& key, const std::function<void(gfx::ImagePtr, bool)>& deliver);

    void startWatching();
    void stopWatching();
    void watch();
    void publishChanges(const std::set<int>& watches, bool everything);

    std::filesystem::path m_root;
    std::filesystem::path m_canonicalRoot;
    core::UserDefaults& m_defaults;
    ConsentPrompt m_prompt;
    // Main thread: whether the consent question is up, and the handlers waiting for its answer.
    bool m_asking = false;
    std::vector<AuthorizationHandler> m_consentWaiters;
    ThumbnailCache m_thumbnails;
    std::filesystem::path m_dateIndexFile;

    std::mutex m_scanMutex;
    std::map<std::string, Folder> m_folders;     // by path relative to the root ("" is the root)
    std::map<int, std::string> m_watchedFolders; // by inotify watch
    bool m_scanned = false;                      // a first look was taken
    bool m_watching = false;                     // observers hear of changes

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
