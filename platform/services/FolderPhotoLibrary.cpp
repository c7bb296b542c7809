/*
 * Serves the pictures of one folder tree as a photo library. A look walks the tree and reads only
 * the headers of new or changed picture files, in parallel, to judge whether each is usable and to
 * find its EXIF date. It then compares the result with a remembered per-folder file table to
 * produce the assets that went and came. Fetches do a full look under m_scanMutex; once an
 * observer registers, an inotify watcher thread looks again only at the folders its events name,
 * and the differences go to observers on the main queue. A date index file lets the first look
 * skip header reads of unchanged files. Thumbnails and picture bytes are read on worker threads
 * and answered on the main queue, under request ids that cancellation removes.
 */
#include "platform/services/FolderPhotoLibrary.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/gfx/Parallel.h"
#include "platform/services/Process.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/screens/Window.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <span>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace services {

namespace fs = std::filesystem;

namespace {

// The largest picture file read whole, 200 MiB; both thumbnail and image-data reads pass it to
// core::readFileData.
constexpr size_t kMaxPictureBytes = 200u << 20;

// Dot-names are skipped in scans, in watch events and in album listing, which also hides the
// temporary files that saves write.
bool isHidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Why a file or folder could not be made in `folder`: one this user may not write says so by name.
core::Error albumWriteError(int code, const fs::path& folder, int error, const std::string& otherwise) {
    // Only permission and read-only failures name the folder; any other errno keeps the caller's
    // own wording, followed by the system's message.
    if (error == EACCES || error == EPERM || error == EROFS)
        return core::platformError(code, "The folder " + folder.string() + " cannot be written (" +
                                             std::strerror(error) + ")");
    return core::platformError(code, otherwise + ": " + std::strerror(error));
}

bool hasPictureExtension(const fs::path& path) {
    // Compared lower-cased, so "IMG.JPG" and "img.jpg" both pass; a name without an extension
    // gives an empty string and fails.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kExtensions[] = {".jpg", ".jpeg", ".png", ".webp", ".gif", ".heic", ".heif"};
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* e) { return ext == e; });
}

// The first bytes of a file, read a block at a time as far as they are asked for, and never
// more than kMaxHeadBytes: what a look at a picture's headers needs, without its pixels.
class FileHead {
public:
    // Reads grow by at least this much, so headers met a few bytes at a time cost few read calls.
    static constexpr size_t kBlock = 4096;
    // The cap on what any file gives up: a header lying beyond it is never seen.
    static constexpr size_t kMaxHeadBytes = 256 * 1024;

    // Reads the first block at once, which is all the format sniff looks at; a file that cannot be
    // opened leaves m_fd negative and no bytes.
    explicit FileHead(const fs::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        ensure(kBlock);
    }
    ~FileHead() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileHead(const FileHead&) = delete;
    FileHead& operator=(const FileHead&) = delete;

    // Whether the first `size` bytes are at hand, reading on when they are not yet.
    bool ensure(size_t size) {
        // Already read: no I/O. Past the cap, on a dead descriptor or after the end, nothing more
        // can come.
        if (size <= m_bytes.size()) return true;
        if (m_fd < 0 || m_atEnd || size > kMaxHeadBytes) return false;
        size_t got = m_bytes.size();
        // Grows by at least one block, to the asked size if larger, never past the cap: holding
        // 4096 bytes and asked for 4100, it aims for 8192.
        m_bytes.resize(std::min(kMaxHeadBytes, std::max(size, got + kBlock)));
        while (got < m_bytes.size()) {
            // Reads until the buffer is full; a short read just loops, an interrupted one retries,
            // and zero or an error counts as the end.
            ssize_t n = ::read(m_fd, m_bytes.data() + got, m_bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_atEnd = true;
                break;
            }
            got += size_t(n);
        }
        // Shrinks back to what really arrived, so bytes() never shows unread zeros.
        m_bytes.resize(got);
        return size <= got;
    }
    // Whether the whole file was read (a request went past its end).
    bool atEnd() const { return m_atEnd; }
    std::span<const uint8_t> bytes() const { return m_bytes; }
    const uint8_t* data(size_t at) const { return m_bytes.data() + at; }
    // No bounds check: callers must have had ensure() succeed for every offset they read.
    uint32_t byte(size_t at) const { return m_bytes[at]; }
    uint32_t bigEndian16(size_t at) const { return byte(at) << 8 | byte(at + 1); }
    uint32_t bigEndian32(size_t at) const { return bigEndian16(at) << 16 | bigEndian16(at + 2); }

private:
    int m_fd;
    std::vector<uint8_t> m_bytes;
    bool m_atEnd = false;
};

// "YYYY:MM:DD HH:MM:SS" in local time.
std::optional<core::Date> parseExifDate(const char* text) {
    std::tm tm{};
    if (std::sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return std::nullopt;
    // Rejects years before 1800 and months outside 1..12; a day past the month's end is not
    // refused here, and mktime rolls it into the next month.
    if (tm.tm_year < 1800 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1) return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // -1 lets mktime decide whether daylight saving applied at that local time.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // A time mktime cannot represent gives no date.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return core::Date{static_cast<double>(t)};
}

// Takes ownership of exif: past the null check it is released on every path.
std::optional<core::Date> exifDate(ExifData* exif) {
    if (!exif) return std::nullopt;
    std::optional<core::Date> date;
    // The original-capture time in the EXIF sub-directory is preferred; the main directory's time
    // is the fallback.
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    if (!entry) entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME);
    if (entry) {
        char value[64] = {};
        // Formats the entry as text into the zero-filled buffer, which parseExifDate then reads.
        exif_entry_get_value(entry, value, sizeof value);
        date = parseExifDate(value);
    }
    exif_data_unref(exif);
    return date;
}

// The date of an EXIF block ("Exif\0\0" and its TIFF structure). The block is read as it stands:
// neither checked against the tag tables nor completed with the entries the standard requires,
// which is most of what reading it would cost.
std::optional<core::Date> exifBlockDate(const uint8_t* block, size_t size) {
    // A null ExifData means allocation failed, and the block gives no date.
    ExifData* exif = exif_data_new();
    if (!exif) return std::nullopt;
    exif_data_unset_option(exif, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The load result is not checked: a block that loads nothing has no date entry and gives no
    // date.
    exif_data_load_data(exif, block, static_cast<unsigned>(size));
    return exifDate(exif);
}

// What the headers of a picture file tell: whether it looks whole enough to show, and the date an
// EXIF block names.
struct PictureHead {
    // False until a parser finds the picture's size; readPictureHead reports it as whether the
    // file is a picture at all.
    bool usable = false;
    std::optional<core::Date> date;
};

// A JPEG's segments up to its frame header: the frame gives the picture a size, an APP1 "Exif"
// segment before it may hold the date. A file that ends first is damaged; one whose headers go
// on past what we read is taken as it is.
PictureHead readJpegHead(FileHead& head) {
    PictureHead result;
    // Starts at offset 2, past the start-of-image marker that the format sniff matched.
    for (size_t at = 2;;) {
        // A marker and its two-byte length must be at hand; a file that ends first is unusable,
        // while one cut off only by the head cap is accepted.
        if (!head.ensure(at + 4)) {
            result.usable = !head.atEnd();
            return result;
        }
        if (head.byte(at) != 0xff || head.byte(at + 1) == 0xff) { // bytes between segments, fill bytes
            ++at;
            continue;
        }
        uint32_t marker = head.byte(at + 1);
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return result; // the end, or a scan before any frame
        // The length counts its own two bytes: a marker at 20 with length 16 ends at 38, and its
        // body starts at 24.
        size_t length = head.bigEndian16(at + 2);
        // A length below 2 cannot hold itself: the walk stops with usable still false.
        if (length < 2) return result;
        size_t body = at + 4, end = at + 2 + length;
        // Only the first Exif segment is used; length >= 8 leaves room for the six-byte Exif tag,
        // and a segment that does not fit in the head is passed over.
        if (marker == 0xe1 && !result.date && length >= 8 && head.ensure(end) &&
            std::memcmp(head.data(body), "Exif\0\0", 6) == 0)
            result.date = exifBlockDate(head.data(body), length - 2);
        // The first frame header decides usable and ends the walk, so an Exif segment placed after
        // it is never read.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // The frame body needs five bytes: precision, a two-byte height, then the two-byte
            // width read at body + 3.
            if (!head.ensure(body + 5)) {
                result.usable = !head.atEnd();
                return result;
            }
            result.usable = head.bigEndian16(body + 3) > 0; // the width (a height may come later)
            return result;
        }
        // Any other segment is skipped whole, so bytes inside it are never mistaken for markers.
        at = end;
    }
}

// A PNG's header chunk gives the size; an eXIf chunk before the image data may hold the date.
PictureHead readPngHead(FileHead& head) {
    PictureHead result;
    // 33 bytes are the eight-byte signature plus the IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC); a first chunk that is not a 13-byte IHDR with nonzero width and height makes the file
    // unusable.
    if (!head.ensure(33) || head.bigEndian32(8) != 13 || std::memcmp(head.data(12), "IHDR", 4) != 0 ||
        head.bigEndian32(16) == 0 || head.bigEndian32(20) == 0)
        return result;
    // From here the file counts as usable whatever later chunks hold; they are searched only for a
    // date.
    result.usable = true;
    // Each step needs the next chunk's length and type; chunks running past what can be read end
    // the walk without a date.
    for (size_t at = 33; head.ensure(at + 8);) {
        size_t length = head.bigEndian32(at);
        const uint8_t* type = head.data(at + 4);
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            // A chunk longer than the head cap, or running past the file, is given up, and the
            // walk ends with no date.
            if (length <= FileHead::kMaxHeadBytes && head.ensure(at + 8 + length)) {
                // The eXIf chunk holds the TIFF structure without the six-byte Exif header, so
                // that header is prepended to match what exifBlockDate reads.
                std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
                block.insert(block.end(), head.data(at + 8), head.data(at + 8 + length));
                result.date = exifBlockDate(block.data(), block.size());
            }
            break;
        }
        // A chunk takes 4 length + 4 type + its data + 4 CRC bytes: a 100-byte chunk at 33 puts
        // the next one at 145.
        at += 12 + length;
    }
    return result;
}

// Whether the file at `path` is a picture we can read, and its creation date when it names one,
// from its headers only.
bool readPictureHead(const fs::path& path, core::Date& creationDate) {
    // A file that cannot be opened has no bytes and sniffs as Unknown, so it is not a picture.
    FileHead head(path);
    PictureHead picture;
    switch (gfx::sniffImageFormat(head.bytes())) {
    case gfx::ImageFormat::Unknown:
        return false;
    case gfx::ImageFormat::JPEG:
        picture = readJpegHead(head);
        break;
    case gfx::ImageFormat::PNG:
        picture = readPngHead(head);
        break;
    default:
        // Other formats: a file that fits in the first block is checked by its decoder.
        picture.usable = !head.atEnd() || gfx::readImageInfo(head.bytes()).ok();
        break;
    }
    // creationDate keeps the caller's value (the modification time, set in readPending) unless a
    // header named a date.
    if (picture.date) creationDate = *picture.date;
    return picture.usable;
}

std::string childOf(const std::string& folder, const std::string& name) {
    // The root folder's key is the empty string, so its files have bare names and the others
    // "Album/name".
    return folder.empty() ? name : folder + '/' + name;
}

int64_t mtimeNanoseconds(const struct stat& st) {
    // Nanoseconds in one integer, so two changes within the same second still differ.
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

int64_t ctimeNanoseconds(const struct stat& st) {
    return int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

std::string cacheKey(const PhotoAsset& asset) {
    // The status-change time and size are part of the key, so a file rewritten in place misses its
    // old thumbnail instead of reusing it.
    return asset.localIdentifier + '\n' + std::to_string(asset.statusChangeDate.timeIntervalSince1970) +
           '\n' + std::to_string(asset.fileSize);
}

bool covers(const gfx::Image& image, gfx::Size target, PhotoContentMode mode) {
    double w = image.pixelWidth(), h = image.pixelHeight();
    // Sizes are compared as displayed: a 300x200 picture whose orientation swaps axes counts as
    // 200x300.
    if (gfx::orientationSwapsAxes(image.orientation())) std::swap(w, h);
    // Fill needs both sides to reach the target, fit just one: against 200x200, a 300x150 picture
    // covers for fit but not for fill.
    if (mode == PhotoContentMode::AspectFill) return w >= target.width && h >= target.height;
    return w >= target.width || h >= target.height;
}

// Guards g_shared: sharedPointer creates it lazily and setShared replaces it.
std::mutex g_sharedMutex;
std::shared_ptr<PhotoLibrary> g_shared;

} // namespace

// --- PhotoLibraryChange -------------------------------------------------------------------------

std::optional<PhotoChangeDetails>
PhotoLibraryChange::changeDetailsForFetchResult(const PhotoFetchResultPtr& fetchResult) const {
    // With no result to update, or nothing in it that changed, there are no details.
    if (!fetchResult) return std::nullopt;
    // m_gone and m_come are the assets a look found removed and added; a changed file is in both.
    PhotoChangeDetails details = applyAssetChanges(fetchResult, m_gone, m_come);
    if (!details.hasChanges()) return std::nullopt;
    // For a non-incremental change the index lists are emptied, and only the flag and the rest of
    // the details remain.
    if (!m_incremental) {
        details.hasIncrementalChanges = false;
        details.removedIndexes.clear();
        details.insertedIndexes.clear();
        details.changedIndexes.clear();
        details.moves.clear();
    }
    return details;
}

// --- PhotoLibrary -------------------------------------------------------------------------------

namespace {

// The consent question as an alert over the top screen of the key window. While that screen is
// moving the alert is refused: it is tried again shortly, for a few seconds, before the question
// is given up (and the status stays undetermined).
void presentConsentAlertTrying(std::function<void(std::optional<bool>)> answer, int triesLeft) {
    // Without a key window or a controller on top there is nowhere to ask, so the answer is "no
    // answer" at once.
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
    // Each button answers with its choice; both hold copies of the same answer function.
    alert->addAction(ui::AlertAction::create("Don't Allow", ui::AlertActionStyle::Cancel,
                                             [answer](ui::AlertAction&) { answer(false); }));
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default,
                                             [answer](ui::AlertAction&) { answer(true); }));
    // A presented alert ends this try; its buttons give the answer later.
    if (top->presentViewController(alert, true)) return;
    if (triesLeft <= 0) {
        answer(std::nullopt);
        return;
    }
    // Retries every 0.1 s; with the 50 tries presentConsentAlert grants, the question is given up
    // after about five seconds of refusals.
    core::dispatchMainAfter(0.1, [answer, triesLeft] { presentConsentAlertTrying(answer, triesLeft - 1); });
}

void presentConsentAlert(std::function<void(std::optional<bool>)> answer) {
    presentConsentAlertTrying(std::move(answer), 50);
}

} // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::sharedPointer() {
    // The lock makes first-use creation happen once, even when several threads ask together.
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) {
        // The default library: the user's Pictures folder, with consent kept in the standard
        // defaults, asked with the alert above, and dates indexed in the caches folder.
        auto library = std::make_shared<FolderPhotoLibrary>(FolderPhotoLibrary::picturesFolder(),
                                                            core::UserDefaults::standard());
        library->setConsentPrompt(presentConsentAlert);
        library->setDateIndexFile(FolderPhotoLibrary::defaultDateIndexFile());
        g_shared = library;
    }
    return g_shared;
}

PhotoLibrary& PhotoLibrary::shared() {
    return *sharedPointer();
}

void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(library);
}

core::Result<PhotoAsset> PhotoLibrary::addImageToAlbum(const gfx::Image& image, const std::string& title,
                                                       double dotsPerInch) {
    // Encodes at the given resolution; an encoding error is returned as is, and nothing is
    // written.
    auto encoded = gfx::encodePNG(image, {.dotsPerInch = dotsPerInch});
    if (!encoded) return encoded.error();
    return addPNGToAlbum(*encoded, title);
}

// --- FolderPhotoLibrary -------------------------------------------------------------------------

FolderPhotoLibrary::FolderPhotoLibrary(fs::path root, core::UserDefaults& defaults)
    : m_root(std::move(root))
    , m_defaults(defaults) {
    // weakly_canonical accepts a root that does not exist yet; on error the root is kept as given,
    // and isInsideRoot compares against it.
    std::error_code error;
    m_canonicalRoot = fs::weakly_canonical(m_root, error);
    if (error) m_canonicalRoot = m_root;
}

FolderPhotoLibrary::~FolderPhotoLibrary() {
    stopWatching();
}

fs::path FolderPhotoLibrary::picturesFolder() {
    auto home = core::paths::homeFolder();
    // With no home folder known, "/" stands in as home.
    const fs::path homeFolder = home ? *home : fs::path("/");
    ProcessOptions options;
    // Output is captured and the tool is limited to 5 seconds; a missing or failing tool falls
    // back below.
    options.captureOutput = true;
    options.timeout = 5;
    auto result = runProcess({"xdg-user-dir", "PICTURES"}, options);
    if (result && result->succeeded()) {
        std::string out = result->output;
        // Trailing line ends are trimmed before the answer is used as a path.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        fs::path folder(out);
        // xdg-user-dir answers the home folder itself when no Pictures folder is configured.
        if (folder.is_absolute() && fs::path(out).lexically_normal() != homeFolder.lexically_normal())
            return folder;
    }
    // The fallback is home/Pictures, whether or not it exists.
    return homeFolder / "Pictures";
}

bool FolderPhotoLibrary::isInsideRoot(const fs::path& path) const {
    std::error_code error;
    // canonical resolves every link and fails for a path that does not exist, which then counts as
    // outside.
    fs::path canonical = fs::canonical(path, error);
    if (error) return false;
    auto rel = canonical.lexically_relative(m_canonicalRoot);
    // With root /r, /r/a/b.jpg gives "a/b.jpg" (inside), a link resolving to /x/b.jpg gives
    // "../x/b.jpg" (outside), and /r itself gives "." (inside).
    return !rel.empty() && *rel.begin() != "..";
}

PhotoAuthorizationStatus FolderPhotoLibrary::authorizationStatus() {
    // A folder this user may not look into is restricted: its owner decided so. One that can be
    // read but not written is not: its pictures show, and a save into it says it cannot be written.
    std::error_code error;
    // A root that does not exist yet is not restricted: consent decides.
    if (fs::exists(m_root, error) && ::access(m_root.c_str(), R_OK | X_OK) != 0)
        return PhotoAuthorizationStatus::Restricted;
    if (!m_defaults.has(kConsentKey)) return PhotoAuthorizationStatus::NotDetermined;
    // 3 is what requestAuthorization stores for allowed and 2 for refused; any other stored value
    // reads as undetermined.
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
    // A known status, or no prompt to ask with, is answered at once, but still on the main queue
    // and never inside this call.
    if (status != PhotoAuthorizationStatus::NotDetermined || !m_prompt) {
        core::dispatchMain([handler, status] {
            if (handler) handler(status);
        });
        return;
    }
    // One question at a time: a request made while it is up waits for its answer.
    m_consentWaiters.push_back(std::move(handler));
    // Every waiter gets the same answer; only the first request shows the prompt.
    if (m_asking) return;
    m_asking = true;
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    // The prompt's callback holds the library weakly: if the library is gone before the answer, no
    // waiter is answered.
    m_prompt([weak](std::optional<bool> allowed) {
        auto self = weak.lock();
        // An answer arriving when no question is open is ignored, so one question answers its
        // waiters once.
        if (!self || !self->m_asking) return;
        self->m_asking = false;
        // No answer (the prompt gave up) stores nothing, so the waiters hear NotDetermined and the
        // next request asks again.
        if (allowed) {
            self->m_defaults.setInteger(*allowed ? 3 : 2, kConsentKey);
            (void)self->m_defaults.synchronize();
        }
        // The status is read back rather than taken from allowed, so a root that has become
        // unreadable still reports Restricted.
        const PhotoAuthorizationStatus answered = self->authorizationStatus();
        // The waiters are taken out first, so a handler that requests again starts a fresh list.
        auto waiters = std::exchange(self->m_consentWaiters, {});
        for (auto& waiter : waiters)
            if (waiter) waiter(answered);
        // Screens that showed the earlier answer follow, whoever asked.
        if (answered != PhotoAuthorizationStatus::NotDetermined)
            core::NotificationCenter::defaultCenter().post(kPhotoLibraryAuthorizationDidChangeNotification,
                                                           self.get());
    });
}

void FolderPhotoLibrary::openAuthorizationSettings() {
    // Only a refusal is undone: the stored answer is forgotten and the question asked again, with
    // nobody waiting on it.
    if (authorizationStatus() != PhotoAuthorizationStatus::Denied) return;
    m_defaults.remove(kConsentKey);
    (void)m_defaults.synchronize();
    requestAuthorization({});
}

PhotoAsset FolderPhotoLibrary::assetFor(const std::string& folder, const std::string& name,
                                        const FileInfo& info) const {
    PhotoAsset asset;
    // The identifier is the path relative to the root, which is also the key the date index and
    // the thumbnail cache use.
    asset.localIdentifier = childOf(folder, name);
    asset.path = (m_root / asset.localIdentifier).string();
    asset.creationDate = info.creationDate;
    // Times are kept in nanoseconds and handed out as seconds.
    asset.modificationDate = core::Date{double(info.mtimeNs) / 1e9};
    asset.statusChangeDate = core::Date{double(info.ctimeNs) / 1e9};
    asset.fileSize = info.size;
    return asset;
}

FolderPhotoLibrary::Changes FolderPhotoLibrary::lookAt(const std::vector<std::string>& folders, bool deep) {
    Changes changes;
    std::vector<Pending> pending;
    // Folders come sorted parents first (see publishChanges); a deep look refreshes each whole
    // subtree.
    for (const std::string& folder : folders)
        // A folder its parent's look just dropped is gone with it.
        if (deep || m_folders.count(folder)) refresh(folder, deep, changes, pending);
    readPending(pending, changes);
    // The index is written only on the first look, before publish marks the library scanned; later
    // looks never rewrite it.
    if (!m_scanned) saveDateIndex();
    return changes;
}

void FolderPhotoLibrary::refresh(const std::string& folder, bool deep, Changes& changes,
                                 std::vector<Pending>& pending) {
    // The empty folder name stands for the root.
    fs::path path = folder.empty() ? m_root : m_root / folder;
    std::error_code error;
    // A folder that went away, or became a link, takes its pictures with it.
    if ((!folder.empty() && fs::is_symlink(path, error)) || !fs::is_directory(path, error)) {
        // A sub-folder that became a link is dropped like a vanished one; the root is exempt from
        // the link test.
        dropFolder(folder, changes);
        return;
    }
    fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error);
    if (error) return; // unreadable for now: keep what we knew
    // Creates the entry, without a watch, for a folder seen for the first time.
    Folder& known = m_folders[folder];
    // Watches exist only once watching has started; a folder scanned earlier gets its watch on the
    // next look that reaches it.
    if (m_inotify >= 0 && known.watch < 0) {
        known.watch =
            ::inotify_add_watch(m_inotify, path.c_str(),
                                IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_ATTRIB | IN_DELETE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR);
        // The descriptor maps back to the folder's name, so events can be traced to their folder.
        if (known.watch >= 0) m_watchedFolders[known.watch] = folder;
    }

    std::vector<std::pair<std::string, struct stat>> files;
    std::set<std::string> subfolders;
    // An iteration error ends the listing with what was read so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (isHidden(name)) continue;
        std::error_code statError;
        // Links are not followed when deciding whether an entry is a folder, so a linked folder is
        // never walked; a link to a picture may still be listed below.
        bool isLink = entry.is_symlink(statError);
        if (!isLink && entry.is_directory(statError)) {
            subfolders.insert(name);
            continue;
        }
        if (!hasPictureExtension(entry.path())) continue;
        // A link is followed only to a file inside the library; folders behind links never are.
        if (isLink && !isInsideRoot(entry.path())) continue;
        struct stat st {};
        // stat follows the link; only regular files are kept, with the times and size that decide
        // below whether they changed.
        if (::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.emplace_back(std::move(name), st);
    }

    // Sub-folders that went away first: a folder renamed in place gets its watch back below.
    std::vector<std::string> goneFolders;
    std::string prefix = folder.empty() ? "" : folder + '/';
    // upper_bound(prefix) skips the folder itself ("A" sorts before "A/"), and names with the
    // prefix are contiguous, so the walk ends at the first one without it.
    for (auto child = m_folders.upper_bound(prefix); child != m_folders.end(); ++child) {
        if (child->first.compare(0, prefix.size(), prefix) != 0) break;
        std::string_view rest = std::string_view(child->first).substr(prefix.size());
        // Only direct children are compared with the listing; deeper ones go with them in
        // dropFolder.
        if (rest.find('/') == std::string_view::npos && !subfolders.count(std::string(rest)))
            goneFolders.push_back(child->first);
    }
    for (const std::string& gone : goneFolders)
        dropFolder(gone, changes);

    std::set<std::string> present;
    for (const auto& [name, st] : files) {
        present.insert(name);
        auto old = known.files.find(name);
        // Same modification time, status-change time and size: the file is taken as unchanged and
        // its headers are not read again.
        if (old != known.files.end() && old->second.mtimeNs == mtimeNanoseconds(st) &&
            old->second.ctimeNs == ctimeNanoseconds(st) && old->second.size == uint64_t(st.st_size))
            continue;
        // A new or changed file waits for readPending; its old entry stays until then, so a
        // changed file can still be reported as gone.
        Pending file{folder, name, {}};
        file.info.mtimeNs = mtimeNanoseconds(st);
        file.info.ctimeNs = ctimeNanoseconds(st);
        file.info.size = uint64_t(st.st_size);
        pending.push_back(std::move(file));
    }
    // Files no longer listed leave the table; only usable ones were ever shown, so only they are
    // reported gone.
    for (auto file = known.files.begin(); file != known.files.end();) {
        if (present.count(file->first)) {
            ++file;
            continue;
        }
        if (file->second.usable) changes.gone.push_back(assetFor(folder, file->first, file->second));
        file = known.files.erase(file);
    }

    for (const std::string& name : subfolders) {
        std::string child = childOf(folder, name);
        // A shallow refresh scans only sub-folders it never knew, and scans them deeply because
        // all their contents are new; known ones have their own watches.
        if (deep || !m_folders.count(child)) refresh(child, true, changes, pending);
    }
}

void FolderPhotoLibrary::dropFolder(const std::string& folder, Changes& changes) {
    // lower_bound starts at the folder itself, then visits everything sorted after it that shares
    // its name as a prefix.
    for (auto it = m_folders.lower_bound(folder); it != m_folders.end();) {
        const std::string& name = it->first;
        // An empty folder name means the root, so everything goes.
        bool under = folder.empty() || name == folder ||
                     (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
                      name[folder.size()] == '/');
        if (!under) {
            // Names that only start like the folder ("Trips-2019" beside "Trips/") sort among
            // its sub-folders; past the prefix there is nothing more of it.
            if (name.compare(0, folder.size(), folder) != 0) break;
            ++it;
            continue;
        }
        // Every usable file of each dropped folder is reported gone.
        for (const auto& [file, info] : it->second.files)
            if (info.usable) changes.gone.push_back(assetFor(name, file, info));
        auto watch = m_watchedFolders.find(it->second.watch);
        // The watch is removed only while the map still gives it to this folder, so a descriptor
        // now naming another folder is left alone.
        if (watch != m_watchedFolders.end() && watch->second == name) {
            ::inotify_rm_watch(m_inotify, watch->first);
            m_watchedFolders.erase(watch);
        }
        it = m_folders.erase(it);
    }
}

void FolderPhotoLibrary::readPending(std::vector<Pending>& pending, Changes& changes) {
    // On the first look, a file of the size and time the index knows takes what the index says.
    std::unordered_map<std::string, IndexedDate> index;
    // Only the first look uses the index; later looks read the headers of every new or changed
    // file.
    if (!m_scanned) index = loadDateIndex();
    // The first bytes of each other file, read in parallel: most of a first look's time.
    gfx::parallelFor(0, int(pending.size()), 8, [&](int from, int to) {
        // Each task writes only its own entries of pending and only reads the index and the root,
        // so no lock is needed before the merge below.
        for (int i = from; i < to; ++i) {
            Pending& file = pending[size_t(i)];
            std::string identifier = childOf(file.folder, file.name);
            // An index entry counts only when both the modification time and the size match;
            // otherwise the headers are read.
            if (auto known = index.find(identifier); known != index.end() &&
                                                     known->second.mtimeNs == file.info.mtimeNs &&
                                                     known->second.size == file.info.size) {
                file.info.creationDate = known->second.date;
                file.info.usable = known->second.usable;
                continue;
            }
            // The modification time is the date unless a header names one.
            file.info.creationDate = core::Date{double(file.info.mtimeNs) / 1e9};
            file.info.usable = readPictureHead(m_root / identifier, file.info.creationDate);
            if (!file.info.usable)
                core::log("Photo library: skipping ", identifier, ", which is not a readable picture");
        }
    });
    for (Pending& file : pending) {
        auto folder = m_folders.find(file.folder);
        // A folder dropped later in the same look, for example by a parent refreshed after the
        // file was queued, loses its pending files too.
        if (folder == m_folders.end()) continue;
        // operator[] creates the entry for a new file.
        FileInfo& info = folder->second.files[file.name];
        // A changed file that was usable goes out as gone, and comes back as come with its new
        // dates when it is still usable.
        if (info.usable) changes.gone.push_back(assetFor(file.folder, file.name, info));
        if (file.info.usable) changes.come.push_back(assetFor(file.folder, file.name, file.info));
        info = file.info;
    }
}

// The date index: a first line naming the format, then one line per file,
// "<mtime ns> <size> <usable 0|1> <date>\t<path in the library>". Lines that do not read are
// skipped; the file is only ever a shortcut, never the truth.
namespace {
// The first line of the index; a file that starts otherwise is ignored whole.
constexpr std::string_view kDateIndexHeader = "scriblo-photo-dates 1\n";
// An index larger than 64 MiB is not read.
constexpr size_t kMaxDateIndexBytes = 64u << 20;

// Reads one number that must be followed by a space and consumes both: from "120 55 1 3.5" three
// calls take 120, 55 and 1, leaving "3.5".
template <typename T> bool readNumber(std::string_view& line, T& value) {
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
    line.remove_prefix(size_t(end - line.data()) + 1);
    return true;
}
} // namespace

fs::path FolderPhotoLibrary::defaultDateIndexFile() {
    return core::paths::cachesFolder() / "photo-dates";
}

std::unordered_map<std::string, FolderPhotoLibrary::IndexedDate> FolderPhotoLibrary::loadDateIndex() const {
    std::unordered_map<std::string, IndexedDate> index;
    // With no index file set, every first look reads headers.
    if (m_dateIndexFile.empty()) return index;
    std::error_code error;
    if (!fs::exists(m_dateIndexFile, error)) return index;
    auto bytes = core::readFileData(m_dateIndexFile, kMaxDateIndexBytes);
    if (!bytes) {
        core::log("Photo library: the date index cannot be read: ", bytes.error().description);
        return index;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A wrong or missing header line drops the whole index.
    if (!text.starts_with(kDateIndexHeader)) return index;
    text.remove_prefix(kDateIndexHeader.size());
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) break; // a cut last line
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        IndexedDate entry;
        int usable = 0;
        const size_t tab = line.find('\t');
        // A line without a tab has no path and is skipped.
        if (tab == std::string_view::npos) continue;
        std::string_view numbers = line.substr(0, tab);
        std::string_view path = line.substr(tab + 1);
        double seconds = 0;
        if (!readNumber(numbers, entry.mtimeNs) || !readNumber(numbers, entry.size) ||
            !readNumber(numbers, usable) || (usable != 0 && usable != 1) || path.empty())
            continue;
        // The date is the rest of the numbers part, which must parse whole as a finite number.
        auto [last, dateError] = std::from_chars(numbers.data(), numbers.data() + numbers.size(), seconds);
        if (dateError != std::errc() || last != numbers.data() + numbers.size() || !std::isfinite(seconds))
            continue;
        entry.usable = usable == 1;
        entry.date = core::Date{seconds};
        // A later line for the same path wins.
        index.insert_or_assign(std::string(path), entry);
    }
    return index;
}

void FolderPhotoLibrary::saveDateIndex() const {
    if (m_dateIndexFile.empty()) return;
    std::string text(kDateIndexHeader);
    char number[64];
    for (const auto& [folder, contents] : m_folders)
        for (const auto& [name, info] : contents.files) {
            std::string identifier = childOf(folder, name);
            if (identifier.find('\n') != std::string::npos) continue; // cannot be a line
            auto put = [&](auto value) {
                // to_chars without a format writes the shortest text that reads back to the same
                // value, so the date survives a round trip through loadDateIndex.
                auto [end, error] = std::to_chars(number, number + sizeof number, value);
                text.append(number, end);
            };
            put(info.mtimeNs);
            text += ' ';
            put(info.size);
            // Usable goes between spaces as 1 or 0, matching the readNumber calls in
            // loadDateIndex.
            text += info.usable ? " 1 " : " 0 ";
            put(info.creationDate.timeIntervalSince1970);
            text += '\t';
            text += identifier;
            text += '\n';
        }
    std::error_code error;
    // The caches folder may not exist yet; a failure here shows up as the write's error.
    fs::create_directories(m_dateIndexFile.parent_path(), error);
    // Written owner-only; a failure is logged, and the library goes on without an index.
    auto written = core::writeFileAtomically(m_dateIndexFile, core::Data(text.begin(), text.end()),
                                             core::kOwnerOnlyPermissions);
    if (!written) core::log("Photo library: the date index cannot be written: ", written.error().description);
}

std::vector<PhotoAsset> FolderPhotoLibrary::allAssets() const {
    std::vector<PhotoAsset> assets;
    // Only usable files become assets; the others stay in the table so they are not read again.
    for (const auto& [folder, contents] : m_folders)
        for (const auto& [name, info] : contents.files)
            if (info.usable) assets.push_back(assetFor(folder, name, info));
    return assets;
}

// Observers hear of what a look found once they are watching; the first look finds everything
// and tells nothing.
void FolderPhotoLibrary::publish(Changes changes) {
    bool first = !m_scanned;
    m_scanned = true;
    // While no observer is watching, nobody is told: what a look finds just goes into the table.
    if (first || !m_watching || (changes.gone.empty() && changes.come.empty())) return;
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    // Observers are called on the main queue; the library is held weakly, so a destroyed library
    // drops the batch.
    core::dispatchMain([weak, changes = std::move(changes)] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::shared_ptr<PhotoLibraryChangeObserver>> observers;
        {
            // Observers are copied out under the scan lock and called without it, so an observer
            // may fetch or unregister from its callback.
            std::lock_guard lock(self->m_scanMutex);
            for (const auto& weakObserver : self->m_observers)
                if (auto observer = weakObserver.lock()) observers.push_back(observer);
        }
        PhotoLibraryChange change(changes.gone, changes.come);
        for (const auto& observer : observers)
            observer->photoLibraryDidChange(change);
    });
}

PhotoFetchResultPtr FolderPhotoLibrary::fetchAssets(const PhotoFetchOptions& options) {
    std::vector<PhotoAsset> assets;
    {
        std::lock_guard lock(m_scanMutex);
        // Each fetch first looks over the whole tree, so it sees files added since the last look
        // and tells observers about them.
        publish(lookAt({""}, true));
        for (PhotoAsset& asset : allAssets())
            if (options.includes(asset)) assets.push_back(std::move(asset));
    }
    // Sorting happens outside the lock.
    sortAssets(assets, options.ascending);
    return std::make_shared<const PhotoFetchResult>(options, std::move(assets));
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
        // Albums are the visible top-level folders only; links to folders are excluded.
        if (isHidden(name) || it->is_symlink(statError) || !it->is_directory(statError)) continue;
        albums.push_back({name, name, it->path()});
    }
    std::sort(albums.begin(), albums.end(),
              [](const PhotoAlbum& a, const PhotoAlbum& b) { return a.title < b.title; });
    return albums;
}

PhotoLibrary::RequestId FolderPhotoLibrary::requestImage(const PhotoAsset& asset, gfx::Size target,
                                                         PhotoContentMode mode, ImageHandler handler) {
    // Ids come from a counter; an id stays in m_pending until its final answer or
    // cancelImageRequest.
    RequestId id = m_nextRequest++;
    {
        std::lock_guard lock(m_requestMutex);
        m_pending.insert(id);
    }
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    // Every answer goes through the main queue and is dropped if the id was cancelled; a degraded
    // answer leaves the id pending so the final one can follow.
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
    // A cached thumbnail that covers the target is the final answer; a smaller one is shown
    // degraded while a proper one is made.
    if (gfx::ImagePtr cached = m_thumbnails.find(key)) {
        if (covers(*cached, target, mode)) {
            deliver(cached, false);
            return id;
        }
        deliver(cached, true);
    }
    // The worker skips the work for a request cancelled while it waited.
    core::WorkerPool::shared().submit([weak, id, asset, target, mode, key, deliver] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->m_requestMutex);
            if (!self->m_pending.count(id)) return;
        }
        // Every request answers once: whatever goes wrong here is this picture's missing thumbnail.
        try {
            self->makeThumbnail(asset, target, mode, key, deliver);
        } catch (const std::exception& error) {
            core::log("Photo library: no thumbnail for ", asset.localIdentifier, ": ", error.what());
            deliver(nullptr, false);
        }
    });
    return id;
}

void FolderPhotoLibrary::makeThumbnail(const PhotoAsset& asset, gfx::Size target, PhotoContentMode mode,
                                       const std::string& key,
                                       const std::function<void(gfx::ImagePtr, bool)>& deliver) {
    // A path that resolves outside the root gives an empty final answer.
    if (!isInsideRoot(asset.path)) {
        deliver(nullptr, false);
        return;
    }
    auto bytes = core::readFileData(asset.path, kMaxPictureBytes);
    if (!bytes) {
        core::log("Photo library: cannot read ", asset.localIdentifier, ": ", bytes.error().description);
        deliver(nullptr, false);
        return;
    }
    // A picture too large to open is too large for a thumbnail.
    auto image = gfx::decodeThumbnail(*bytes, target,
                                      mode == PhotoContentMode::AspectFill ? gfx::ThumbnailFit::Fill
                                                                           : gfx::ThumbnailFit::Fit,
                                      gfx::openedPictureLimits());
    if (!image) {
        core::log("Photo library: no thumbnail for ", asset.localIdentifier, ": ", image.error().description);
        deliver(nullptr, false);
        return;
    }
    // The thumbnail is cached under the key computed before the work began, tied to the file's
    // status-change time and size.
    m_thumbnails.insert(key, *image);
    deliver(*image, false);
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
    // Starts as an out-of-memory error, so a bad_alloc while reading leaves that error in place.
    core::Result<core::Data> bytes = core::platformError(30, "Not enough memory to read the picture");
    try {
        bytes = core::readFileData(asset.path, kMaxPictureBytes);
    } catch (const std::bad_alloc&) {
    }
    if (!bytes) return bytes.error();
    // The header is checked under the same limits as opened pictures, so data for a picture too
    // large to open is refused; the orientation comes from it.
    auto info = gfx::readImageInfo(*bytes, gfx::openedPictureLimits());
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
    core::WorkerPool::shared().submit([weak, id, asset, completion] {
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
                // An id already gone was cancelled: the completion still runs and is told so, and
                // the data read is discarded.
                cancelled = self->m_pending.erase(id) == 0;
            }
            if (!completion) return;
            PhotoDataAnswer answer;
            if (cancelled) {
                answer.cancelled = true;
                answer.error = core::platformError(31, "The request was cancelled");
            } else if (*result) {
                answer.data = std::move(**result);
            } else {
                answer.error = result->error();
            }
            completion(std::move(answer));
        });
    });
    (void)progress;
    return id;
}

void FolderPhotoLibrary::registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    if (!observer) return;
    std::lock_guard lock(m_scanMutex);
    m_observers.push_back(observer);
    // The first observer starts the watcher thread; later ones share it.
    if (!m_watcher.joinable()) startWatching();
}

void FolderPhotoLibrary::unregisterChangeObserver(const PhotoLibraryChangeObserver* observer) {
    std::lock_guard lock(m_scanMutex);
    std::erase_if(m_observers, [observer](const auto& weak) {
        auto strong = weak.lock();
        // Expired observers are pruned along the way.
        return !strong || strong.get() == observer;
    });
}

// Called with m_scanMutex held.
void FolderPhotoLibrary::startWatching() {
    // Non-blocking, so the watcher can drain every queued event by reading until a read returns
    // nothing.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) {
        core::log("Photo library: cannot watch the Pictures folder: ", std::strerror(errno));
        return;
    }
    // The pipe wakes the watcher's poll when stopWatching wants it to end.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(m_inotify);
        m_inotify = -1;
        return;
    }
    m_watching = true;
    // The thread uses this; stopWatching, called from the destructor, joins it before the library
    // goes.
    m_watcher = std::thread([this] { watch(); });
}

void FolderPhotoLibrary::stopWatching() {
    if (m_watcher.joinable()) {
        // One byte in the pipe makes poll return with fds[1] ready, and the loop exits.
        char byte = 1;
        (void)!::write(m_wakePipe[1], &byte, 1);
        m_watcher.join();
    }
    // All three descriptors are closed and reset to -1, also when watching never started.
    for (int& fd : {std::ref(m_inotify), std::ref(m_wakePipe[0]), std::ref(m_wakePipe[1])}) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void FolderPhotoLibrary::watch() {
    {
        std::lock_guard lock(m_scanMutex);
        publish(lookAt({""}, true)); // also places the watches
    }
    std::set<int> touched;
    bool overflowed = false;
    auto firstEvent = std::chrono::steady_clock::now();
    for (;;) {
        // With changes gathered, poll waits at most the latency for more; with none, it blocks
        // until events or the wake byte arrive.
        bool dirty = overflowed || !touched.empty();
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // The latency in seconds is read each round and floored at 1 ms: 0.25 gives 250 ms.
        int latencyMs = std::max(1, int(m_latency.load() * 1000));
        int ready = ::poll(fds, 2, dirty ? latencyMs : -1);
        // A poll failure other than an interruption ends watching.
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            alignas(inotify_event) char buffer[16384];
            ssize_t n;
            // Drains every queued event; the non-blocking read returns -1 once the queue is empty.
            while ((n = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
                for (char* at = buffer; at < buffer + n;) {
                    auto* event = reinterpret_cast<inotify_event*>(at);
                    // Each record is the fixed header plus len bytes of name, so the next record
                    // starts right after it.
                    at += sizeof(inotify_event) + event->len;
                    // IN_IGNORED comes after a watch is removed and needs no look.
                    if (event->mask & IN_IGNORED) continue;
                    std::string name = event->len ? event->name : "";
                    if (isHidden(name)) continue;
                    // A new file is looked at once it is written (closed) or moved in.
                    if ((event->mask & IN_CREATE) && !(event->mask & IN_ISDIR)) continue;
                    if (!overflowed && touched.empty()) firstEvent = std::chrono::steady_clock::now();
                    // An overflow means events were lost, so the whole library is looked at.
                    if (event->mask & IN_Q_OVERFLOW)
                        overflowed = true;
                    else
                        touched.insert(event->wd);
                }
            }
            // Keep gathering while events come, but never hold a change back for long.
            if ((overflowed || !touched.empty()) &&
                std::chrono::steady_clock::now() - firstEvent < std::chrono::milliseconds(latencyMs * 4))
                continue;
        }
        // Reached after a poll that timed out with nothing new, or once the first event is four
        // latencies old: with 250 ms, a steady stream is published at least once a second.
        if (overflowed || !touched.empty()) {
            publishChanges(touched, overflowed);
            touched.clear();
            overflowed = false;
        }
    }
}

// Looks again at the folders the events came from (all of the library when events were lost).
void FolderPhotoLibrary::publishChanges(const std::set<int>& watches, bool everything) {
    std::lock_guard lock(m_scanMutex);
    std::vector<std::string> folders;
    // After an overflow the look is deep and starts from the root.
    if (everything) {
        folders.push_back("");
    } else {
        // Events from a watch that is no longer mapped, because its folder was dropped, are
        // skipped.
        for (int watch : watches)
            if (auto found = m_watchedFolders.find(watch); found != m_watchedFolders.end())
                folders.push_back(found->second);
        std::sort(folders.begin(), folders.end()); // parents before their sub-folders
    }
    // A partial look is shallow: each touched folder's files, plus only its new sub-folders.
    publish(lookAt(folders, everything));
}

core::Result<PhotoAlbum> FolderPhotoLibrary::createAlbum(const std::string& title) {
    // A name must be one visible path component of at most 255 bytes.
    if (title.empty() || title.find('/') != std::string::npos || isHidden(title) || title.size() > 255)
        return core::platformError(32, "\"" + title + "\" cannot be the name of an album");
    fs::path folder = m_root / title;
    std::error_code error;
    // A link is refused rather than followed, so saves never land outside the root.
    if (fs::is_symlink(folder, error))
        return core::platformError(33, "The album \"" + title + "\" is a link out of the Pictures folder");
    // An existing folder is accepted; a missing root is created along with the album.
    fs::create_directories(folder, error);
    if (error)
        return albumWriteError(33, folder.parent_path(), error.value(),
                               "Cannot create the album \"" + title + "\"");
    if (!fs::is_directory(folder))
        return core::platformError(33, "Cannot create the album \"" + title + "\": not a folder");
    return PhotoAlbum{title, title, folder};
}

core::Result<PhotoAsset> FolderPhotoLibrary::addPNGToAlbum(const std::vector<uint8_t>& png,
                                                           const std::string& title) {
    auto album = createAlbum(title);
    if (!album) return album.error();
    const std::vector<uint8_t>* encoded = &png;

    // Write a hidden temporary file, flush it, then give it a name no other file has (link fails
    // rather than replace), so a picture never appears half-written and nothing is overwritten.
    std::string temporary = (album->path / ".scriblo-XXXXXX").string();
    // mkstemp replaces the XXXXXX in place and creates the file exclusively; the leading dot keeps
    // scans and watch events from seeing it.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return albumWriteError(34, album->path, errno, "Cannot write into the album");
    // errno is saved before unlink can change it; every failure from here on removes the temporary
    // file.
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
    // The fchmod above opens the file, which mkstemp made owner-only, to others for reading; fsync
    // puts the data on disk before the picture gets a visible name.
    if (::fsync(fd) != 0 || ::close(fd) != 0) return fail("Cannot write the picture");

    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    // Named by a local-time stamp to the second; saves within the same second get "_1", "_2" and
    // so on before ".png".
    std::strftime(stamp, sizeof stamp, "Scriblo_%Y%m%d_%H%M%S", &local);
    fs::path target;
    for (int n = 0; n < 10000; ++n) {
        std::string name = std::string(stamp) + (n ? "_" + std::to_string(n) : "") + ".png";
        target = album->path / name;
        // link fails with EEXIST when the name is taken, so an existing file is never replaced;
        // any other error ends the save.
        if (::link(temporary.c_str(), target.c_str()) == 0) break;
        if (errno != EEXIST) return fail("Cannot add the picture to the album");
        target.clear();
    }
    ::unlink(temporary.c_str());
    // The temporary name was removed just above in either case; when all 10000 names are taken,
    // nothing is saved.
    if (target.empty()) return core::platformError(34, "Cannot find a free name in the album");
    // Syncing the album folder makes the new name itself durable; a folder that cannot be opened
    // is skipped.
    int dir = ::open(album->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    struct stat st {};
    ::stat(target.c_str(), &st);
    PhotoAsset asset;
    // The identifier is the path relative to the root, the same form assetFor builds for scanned
    // files.
    asset.localIdentifier = target.lexically_relative(m_root).string();
    asset.path = target.string();
    asset.modificationDate = core::Date{double(mtimeNanoseconds(st)) / 1e9};
    // A new picture's creation date is its modification time.
    asset.creationDate = asset.modificationDate;
    asset.statusChangeDate = core::Date{double(ctimeNanoseconds(st)) / 1e9};
    asset.fileSize = uint64_t(st.st_size);
    return asset;
}

} // namespace services
