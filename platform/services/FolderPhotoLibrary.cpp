#include "platform/services/FolderPhotoLibrary.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/services/Process.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/screens/Window.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace fs = std::filesystem;

namespace {

constexpr size_t kHeadBytes = 64 * 1024;
constexpr size_t kMaxPictureBytes = 200u << 20;

bool isHidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

bool hasPictureExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kExtensions[] = {".jpg", ".jpeg", ".png", ".webp", ".gif", ".heic", ".heif"};
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* e) { return ext == e; });
}

std::vector<uint8_t> readHead(const fs::path& path, size_t limit, bool& whole) {
    std::vector<uint8_t> bytes;
    whole = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    bytes.resize(limit);
    size_t got = 0;
    while (got < limit) {
        ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got == limit) {
        char probe;
        whole = ::read(fd, &probe, 1) == 0;
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// "YYYY:MM:DD HH:MM:SS" in local time.
std::optional<core::Date> parseExifDate(const char* text) {
    std::tm tm{};
    if (std::sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return std::nullopt;
    if (tm.tm_year < 1800 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1) return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return core::Date{static_cast<double>(t)};
}

std::optional<core::Date> exifDate(ExifData* exif) {
    if (!exif) return std::nullopt;
    std::optional<core::Date> date;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    if (!entry) entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME);
    if (entry) {
        char value[64] = {};
        exif_entry_get_value(entry, value, sizeof value);
        date = parseExifDate(value);
    }
    exif_data_unref(exif);
    return date;
}

// The EXIF creation date in the first bytes of a JPEG or PNG file.
std::optional<core::Date> readExifDate(const std::vector<uint8_t>& head, gfx::ImageFormat format) {
    if (format == gfx::ImageFormat::JPEG) {
        ExifLoader* loader = exif_loader_new();
        if (!loader) return std::nullopt;
        exif_loader_write(loader, const_cast<unsigned char*>(head.data()),
                          static_cast<unsigned>(head.size()));
        ExifData* exif = exif_loader_get_data(loader);
        exif_loader_unref(loader);
        return exifDate(exif);
    }
    if (format == gfx::ImageFormat::PNG) {
        size_t at = 8;
        while (at + 12 <= head.size()) {
            uint32_t length = (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
                              (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
            const uint8_t* type = head.data() + at + 4;
            if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
            if (length > head.size() - at - 12) break;
            if (std::memcmp(type, "eXIf", 4) == 0) {
                std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
                block.insert(block.end(), type + 4, type + 4 + length);
                return exifDate(exif_data_new_from_data(block.data(), static_cast<unsigned>(block.size())));
            }
            at += 12 + length;
        }
    }
    return std::nullopt;
}

int64_t mtimeNanoseconds(const struct stat& st) {
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

int64_t ctimeNanoseconds(const struct stat& st) {
    return int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

std::string cacheKey(const PhotoAsset& asset) {
    return asset.localIdentifier + '\n' + std::to_string(asset.statusChangeDate.timeIntervalSince1970) +
           '\n' + std::to_string(asset.fileSize);
}

bool covers(const gfx::Image& image, gfx::Size target, PhotoContentMode mode) {
    double w = image.pixelWidth(), h = image.pixelHeight();
    if (gfx::orientationSwapsAxes(image.orientation())) std::swap(w, h);
    if (mode == PhotoContentMode::AspectFill) return w >= target.width && h >= target.height;
    return w >= target.width || h >= target.height;
}

std::mutex g_sharedMutex;
std::shared_ptr<PhotoLibrary> g_shared;

} // namespace

// --- PhotoLibraryChange -------------------------------------------------------------------------

std::optional<PhotoChangeDetails>
PhotoLibraryChange::changeDetailsForFetchResult(const PhotoFetchResultPtr& fetchResult) const {
    if (!fetchResult) return std::nullopt;
    const PhotoFetchOptions& options = fetchResult->options();
    std::vector<PhotoAsset> assets;
    for (const PhotoAsset& asset : m_assetsAfter) {
        if (!options.albumIdentifier.empty() &&
            fs::path(asset.localIdentifier).parent_path().string() != options.albumIdentifier)
            continue;
        assets.push_back(asset);
    }
    sortAssets(assets, options.ascending);
    auto after = std::make_shared<const PhotoFetchResult>(options, std::move(assets));
    PhotoChangeDetails details = diffFetchResults(fetchResult, after);
    if (!details.hasChanges()) return std::nullopt;
    return details;
}

// --- PhotoLibrary -------------------------------------------------------------------------------

namespace {

// The consent question as an alert over the top screen of the key window.
void presentConsentAlert(std::function<void(std::optional<bool>)> answer) {
    ui::Window* window = ui::Window::keyWindow();
    ui::ViewController* top = window ? window->topmostPresentedViewController() : nullptr;
    if (!top) {
        answer(std::nullopt);
        return;
    }
    auto alert =
        ui::AlertController::create("Allow Scriblo to use your Pictures?",
                                    "Scriblo shows the pictures of your Pictures folder and saves your "
                                    "designs into its album \"Scriblo\" there.",
                                    ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("Don't Allow", ui::AlertActionStyle::Cancel,
                                             [answer](ui::AlertAction&) { answer(false); }));
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default,
                                             [answer](ui::AlertAction&) { answer(true); }));
    top->presentViewController(alert, true);
}

} // namespace

PhotoLibrary& PhotoLibrary::shared() {
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) {
        auto library = std::make_shared<FolderPhotoLibrary>(FolderPhotoLibrary::picturesFolder(),
                                                            core::UserDefaults::standard());
        library->setConsentPrompt(presentConsentAlert);
        g_shared = library;
    }
    return *g_shared;
}

void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(library);
}

// --- FolderPhotoLibrary -------------------------------------------------------------------------

FolderPhotoLibrary::FolderPhotoLibrary(fs::path root, core::UserDefaults& defaults)
    : m_root(std::move(root))
    , m_defaults(defaults) {
    std::error_code error;
    m_canonicalRoot = fs::weakly_canonical(m_root, error);
    if (error) m_canonicalRoot = m_root;
}

FolderPhotoLibrary::~FolderPhotoLibrary() {
    stopWatching();
}

fs::path FolderPhotoLibrary::picturesFolder() {
    const char* home = std::getenv("HOME");
    fs::path homeFolder = home && *home ? fs::path(home) : fs::path("/");
    ProcessOptions options;
    options.captureOutput = true;
    options.timeout = 5;
    auto result = runProcess({"xdg-user-dir", "PICTURES"}, options);
    if (result && result->succeeded()) {
        std::string out = result->output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        fs::path folder(out);
        // xdg-user-dir answers the home folder itself when no Pictures folder is configured.
        if (folder.is_absolute() && fs::path(out).lexically_normal() != homeFolder.lexically_normal())
            return folder;
    }
    return homeFolder / "Pictures";
}

bool FolderPhotoLibrary::isInsideRoot(const fs::path& path) const {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    if (error) return false;
    auto rel = canonical.lexically_relative(m_canonicalRoot);
    return !rel.empty() && *rel.begin() != "..";
}

PhotoAuthorizationStatus FolderPhotoLibrary::authorizationStatus() {
    std::error_code error;
    if (fs::exists(m_root, error) && ::access(m_root.c_str(), R_OK | W_OK | X_OK) != 0)
        return PhotoAuthorizationStatus::Restricted;
    if (!m_defaults.has(kConsentKey)) return PhotoAuthorizationStatus::NotDetermined;
    switch (m_defaults.integerForKey(kConsentKey)) {
    case 3:
        return PhotoAuthorizationStatus::Authorized;
    case 2:
        return PhotoAuthorizationStatus::Denied;
    default:
        return PhotoAuthorizationStatus::NotDetermined;
    }
}

void FolderPhotoLibrary::requestAuthorization(AuthorizationHandler handler) {
    PhotoAuthorizationStatus status = authorizationStatus();
    if (status != PhotoAuthorizationStatus::NotDetermined || !m_prompt) {
        core::dispatchMain([handler, status] {
            if (handler) handler(status);
        });
        return;
    }
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    m_prompt([weak, handler](std::optional<bool> allowed) {
        auto self = weak.lock();
        if (!self) return;
        if (allowed) {
            self->m_defaults.setInteger(*allowed ? 3 : 2, kConsentKey);
            (void)self->m_defaults.synchronize();
        }
        if (handler) handler(self->authorizationStatus());
    });
}

void FolderPhotoLibrary::openAuthorizationSettings() {
    if (authorizationStatus() != PhotoAuthorizationStatus::Denied) return;
    m_defaults.remove(kConsentKey);
    (void)m_defaults.synchronize();
    requestAuthorization({});
}

void FolderPhotoLibrary::scanFolder(const fs::path& folder, std::vector<PhotoAsset>& assets,
                                    std::map<std::string, FileInfo>& seen, std::vector<fs::path>& folders) {
    folders.push_back(folder);
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (isHidden(name)) continue;
        std::error_code statError;
        bool isLink = entry.is_symlink(statError);
        if (!isLink && entry.is_directory(statError)) {
            scanFolder(entry.path(), assets, seen, folders);
            continue;
        }
        if (!hasPictureExtension(entry.path())) continue;
        // A link is followed only to a file inside the library; folders behind links never are.
        if (isLink && !isInsideRoot(entry.path())) continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string identifier = entry.path().lexically_relative(m_root).string();
        FileInfo info;
        auto known = m_files.find(identifier);
        if (known != m_files.end() && known->second.mtimeNs == mtimeNanoseconds(st) &&
            known->second.ctimeNs == ctimeNanoseconds(st) && known->second.size == uint64_t(st.st_size)) {
            info = known->second;
        } else {
            info.mtimeNs = mtimeNanoseconds(st);
            info.ctimeNs = ctimeNanoseconds(st);
            info.size = uint64_t(st.st_size);
            bool whole = false;
            std::vector<uint8_t> head = readHead(entry.path(), kHeadBytes, whole);
            gfx::ImageFormat format = gfx::sniffImageFormat(head);
            info.usable = format != gfx::ImageFormat::Unknown;
            if (info.usable && whole) {
                auto header = gfx::readImageInfo(head);
                info.usable = header.ok();
            }
            if (!info.usable)
                core::log("Photo library: skipping ", identifier, ", which is not a readable picture");
            info.creationDate = core::Date{double(info.mtimeNs) / 1e9};
            if (info.usable)
                if (auto date = readExifDate(head, format)) info.creationDate = *date;
        }
        seen[identifier] = info;
        if (!info.usable) continue;
        PhotoAsset asset;
        asset.localIdentifier = identifier;
        asset.path = entry.path();
        asset.creationDate = info.creationDate;
        asset.modificationDate = core::Date{double(info.mtimeNs) / 1e9};
        asset.statusChangeDate = core::Date{double(info.ctimeNs) / 1e9};
        asset.fileSize = info.size;
        assets.push_back(std::move(asset));
    }
}

std::vector<PhotoAsset> FolderPhotoLibrary::scan() {
    std::lock_guard lock(m_scanMutex);
    std::vector<PhotoAsset> assets;
    std::map<std::string, FileInfo> seen;
    std::vector<fs::path> folders;
    std::error_code error;
    if (fs::is_directory(m_root, error)) scanFolder(m_root, assets, seen, folders);
    m_files = std::move(seen);
    if (m_inotify >= 0)
        for (const fs::path& folder : folders)
            ::inotify_add_watch(m_inotify, folder.c_str(),
                                IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_ATTRIB | IN_DELETE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR);
    return assets;
}

PhotoFetchResultPtr FolderPhotoLibrary::fetchAssets(const PhotoFetchOptions& options) {
    PhotoLibraryChange everything(scan());
    auto empty = std::make_shared<const PhotoFetchResult>(options, std::vector<PhotoAsset>{});
    auto details = everything.changeDetailsForFetchResult(empty);
    return details ? details->fetchResultAfterChanges : empty;
}

std::vector<PhotoAlbum> FolderPhotoLibrary::fetchAlbums() {
    std::vector<PhotoAlbum> albums;
    std::error_code error;
    fs::directory_iterator it(m_root, fs::directory_options::skip_permission_denied, error);
    if (error) return albums;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code statError;
        std::string name = it->path().filename().string();
        if (isHidden(name) || it->is_symlink(statError) || !it->is_directory(statError)) continue;
        albums.push_back({name, name, it->path()});
    }
    std::sort(albums.begin(), albums.end(),
              [](const PhotoAlbum& a, const PhotoAlbum& b) { return a.title < b.title; });
    return albums;
}

PhotoLibrary::RequestId FolderPhotoLibrary::requestImage(const PhotoAsset& asset, gfx::Size target,
                                                         PhotoContentMode mode, ImageHandler handler) {
    RequestId id = m_nextRequest++;
    {
        std::lock_guard lock(m_requestMutex);
        m_pending.insert(id);
    }
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    auto deliver = [weak, id, handler](gfx::ImagePtr image, bool degraded) {
        core::dispatchMain([weak, id, handler, image, degraded] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard lock(self->m_requestMutex);
                if (!self->m_pending.count(id)) return;
                if (!degraded) self->m_pending.erase(id);
            }
            if (handler) handler(image, degraded);
        });
    };
    std::string key = cacheKey(asset);
    if (gfx::ImagePtr cached = m_thumbnails.find(key)) {
        if (covers(*cached, target, mode)) {
            deliver(cached, false);
            return id;
        }
        deliver(cached, true);
    }
    core::WorkerPool::shared().submit([weak, id, asset, target, mode, key, deliver] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->m_requestMutex);
            if (!self->m_pending.count(id)) return;
        }
        if (!self->isInsideRoot(asset.path)) {
            deliver(nullptr, false);
            return;
        }
        auto bytes = core::readFileData(asset.path, kMaxPictureBytes);
        if (!bytes) {
            core::log("Photo library: cannot read ", asset.localIdentifier, ": ", bytes.error().description);
            deliver(nullptr, false);
            return;
        }
        auto info = gfx::readImageInfo(*bytes);
        if (!info) {
            core::log("Photo library: no thumbnail for ", asset.localIdentifier, ": ",
                      info.error().description);
            deliver(nullptr, false);
            return;
        }
        double w = info->pixelWidth;
        double h = info->pixelHeight;
        double tw = target.width, th = target.height;
        if (gfx::orientationSwapsAxes(info->orientation)) std::swap(tw, th);
        double scale =
            mode == PhotoContentMode::AspectFill ? std::max(tw / w, th / h) : std::min(tw / w, th / h);
        scale = std::min(scale, 1.0);
        gfx::DecodeOptions options;
        options.maxPixelSize = std::max(1, int(std::ceil(std::max(w, h) * scale)));
        auto image = gfx::decodeImage(*bytes, options);
        if (!image) {
            core::log("Photo library: no thumbnail for ", asset.localIdentifier, ": ",
                      image.error().description);
            deliver(nullptr, false);
            return;
        }
        self->m_thumbnails.insert(key, *image);
        deliver(*image, false);
    });
    return id;
}

void FolderPhotoLibrary::cancelImageRequest(RequestId request) {
    std::lock_guard lock(m_requestMutex);
    m_pending.erase(request);
}

void FolderPhotoLibrary::stopCachingImagesForAllAssets() {
    m_thumbnails.removeAll();
}

core::Result<PhotoImageData> FolderPhotoLibrary::requestImageData(const PhotoAsset& asset) {
    if (!isInsideRoot(asset.path))
        return core::platformError(30, "The picture is not in the Pictures folder");
    auto bytes = core::readFileData(asset.path, kMaxPictureBytes);
    if (!bytes) return bytes.error();
    auto info = gfx::readImageInfo(*bytes);
    if (!info) return info.error();
    PhotoImageData data;
    data.data = std::move(*bytes);
    data.orientation = info->orientation;
    return data;
}

PhotoLibrary::RequestId FolderPhotoLibrary::requestImageDataWithProgress(const PhotoAsset& asset,
                                                                         DataProgress progress,
                                                                         DataCompletion completion) {
    RequestId id = m_nextRequest++;
    {
        std::lock_guard lock(m_requestMutex);
        m_pending.insert(id);
    }
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    core::WorkerPool::shared().submit([weak, id, asset, progress, completion] {
        auto self = weak.lock();
        if (!self) return;
        // Pictures here are always on the disk: nothing to download, so no progress to report.
        auto result = std::make_shared<core::Result<PhotoImageData>>(self->requestImageData(asset));
        core::dispatchMain([weak, id, result, completion] {
            auto self = weak.lock();
            if (!self) return;
            bool cancelled;
            {
                std::lock_guard lock(self->m_requestMutex);
                cancelled = self->m_pending.erase(id) == 0;
            }
            if (!completion) return;
            if (cancelled)
                completion(core::platformError(31, "The request was cancelled"), true);
            else
                completion(std::move(*result), false);
        });
    });
    (void)progress;
    return id;
}

void FolderPhotoLibrary::registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    if (!observer) return;
    std::lock_guard lock(m_scanMutex);
    m_observers.push_back(observer);
    if (!m_watcher.joinable()) startWatching();
}

void FolderPhotoLibrary::unregisterChangeObserver(const PhotoLibraryChangeObserver* observer) {
    std::lock_guard lock(m_scanMutex);
    std::erase_if(m_observers, [observer](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == observer;
    });
}

// Called with m_scanMutex held.
void FolderPhotoLibrary::startWatching() {
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) {
        core::log("Photo library: cannot watch the Pictures folder: ", std::strerror(errno));
        return;
    }
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(m_inotify);
        m_inotify = -1;
        return;
    }
    m_watcher = std::thread([this] { watch(); });
}

void FolderPhotoLibrary::stopWatching() {
    if (m_watcher.joinable()) {
        char byte = 1;
        (void)!::write(m_wakePipe[1], &byte, 1);
        m_watcher.join();
    }
    for (int& fd : {std::ref(m_inotify), std::ref(m_wakePipe[0]), std::ref(m_wakePipe[1])}) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void FolderPhotoLibrary::watch() {
    m_lastAssets = scan(); // also places the watches
    sortAssets(m_lastAssets, true);
    bool dirty = false;
    auto firstEvent = std::chrono::steady_clock::now();
    for (;;) {
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        int latencyMs = std::max(1, int(m_latency.load() * 1000));
        int ready = ::poll(fds, 2, dirty ? latencyMs : -1);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            alignas(inotify_event) char buffer[16384];
            ssize_t n;
            while ((n = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
                for (char* at = buffer; at < buffer + n;) {
                    auto* event = reinterpret_cast<inotify_event*>(at);
                    at += sizeof(inotify_event) + event->len;
                    std::string name = event->len ? event->name : "";
                    if (isHidden(name)) continue;
                    // A new file is looked at once it is written (closed) or moved in.
                    if ((event->mask & IN_CREATE) && !(event->mask & IN_ISDIR)) continue;
                    if (!dirty) firstEvent = std::chrono::steady_clock::now();
                    dirty = true;
                }
            }
            // Keep gathering while events come, but never hold a change back for long.
            if (dirty &&
                std::chrono::steady_clock::now() - firstEvent < std::chrono::milliseconds(latencyMs * 4))
                continue;
        }
        if (dirty) {
            dirty = false;
            publishChanges();
        }
    }
}

void FolderPhotoLibrary::publishChanges() {
    std::vector<PhotoAsset> assets = scan();
    sortAssets(assets, true);
    if (assets == m_lastAssets) return;
    m_lastAssets = assets;
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    core::dispatchMain([weak, assets = std::move(assets)] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::shared_ptr<PhotoLibraryChangeObserver>> observers;
        {
            std::lock_guard lock(self->m_scanMutex);
            for (const auto& weakObserver : self->m_observers)
                if (auto observer = weakObserver.lock()) observers.push_back(observer);
        }
        PhotoLibraryChange change(assets);
        for (const auto& observer : observers)
            observer->photoLibraryDidChange(change);
    });
}

core::Result<PhotoAlbum> FolderPhotoLibrary::createAlbum(const std::string& title) {
    if (title.empty() || title.find('/') != std::string::npos || isHidden(title) || title.size() > 255)
        return core::platformError(32, "\"" + title + "\" cannot be the name of an album");
    fs::path folder = m_root / title;
    std::error_code error;
    if (fs::is_symlink(folder, error))
        return core::platformError(33, "The album \"" + title + "\" is a link out of the Pictures folder");
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        return core::platformError(33, "Cannot create the album \"" + title + "\": " + error.message());
    return PhotoAlbum{title, title, folder};
}

core::Result<PhotoAsset> FolderPhotoLibrary::addImageToAlbum(const gfx::Image& image,
                                                             const std::string& title, double dotsPerInch) {
    auto album = createAlbum(title);
    if (!album) return album.error();
    gfx::PngOptions png;
    png.dotsPerInch = dotsPerInch;
    auto encoded = gfx::encodePNG(image, png);
    if (!encoded) return encoded.error();

    // Write a hidden temporary file, flush it, then give it a name no other file has (link fails
    // rather than replace), so a picture never appears half-written and nothing is overwritten.
    std::string temporary = (album->path / ".scriblo-XXXXXX").string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return core::platformError(34, std::string("Cannot write into the album: ") + std::strerror(errno));
    auto fail = [&](const std::string& what) {
        int saved = errno;
        ::unlink(temporary.c_str());
        return core::platformError(34, what + ": " + std::strerror(saved));
    };
    size_t written = 0;
    while (written < encoded->size()) {
        ssize_t n = ::write(fd, encoded->data() + written, encoded->size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return fail("Cannot write the picture");
        }
        written += size_t(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) return fail("Cannot write the picture");

    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "Scriblo_%Y%m%d_%H%M%S", &local);
    fs::path target;
    for (int n = 0; n < 10000; ++n) {
        std::string name = std::string(stamp) + (n ? "_" + std::to_string(n) : "") + ".png";
        target = album->path / name;
        if (::link(temporary.c_str(), target.c_str()) == 0) break;
        if (errno != EEXIST) return fail("Cannot add the picture to the album");
        target.clear();
    }
    ::unlink(temporary.c_str());
    if (target.empty()) return core::platformError(34, "Cannot find a free name in the album");
    int dir = ::open(album->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    struct stat st {};
    ::stat(target.c_str(), &st);
    PhotoAsset asset;
    asset.localIdentifier = target.lexically_relative(m_root).string();
    asset.path = target;
    asset.modificationDate = core::Date{double(mtimeNanoseconds(st)) / 1e9};
    asset.creationDate = asset.modificationDate;
    asset.statusChangeDate = core::Date{double(ctimeNanoseconds(st)) / 1e9};
    asset.fileSize = uint64_t(st.st_size);
    return asset;
}

} // namespace services
