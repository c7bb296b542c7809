#include "model/SCBProjectsManager.h"

#include "foundation/QRVErrors.h"
#include "foundation/SCBConstants.h"
#include "model/SCBArchiveFields.h"
#include "platform/core/Clock.h"
#include "platform/core/DataFolderLock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Folder.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/RecentlyUsedStore.h"
#include "platform/core/Resources.h"
#include "platform/core/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>

namespace fs = std::filesystem;
using core::Folder;

namespace {

constexpr std::string_view kArchiveFileName = "project.SCB";
constexpr std::string_view kThumbnailFileName = "thumbnailImage.png";
constexpr std::string_view kBackgroundFileName = "backgroundImage.png";
// Folders a save or a duplication builds before they take a project's place.
constexpr std::string_view kSavingPrefix = ".saving-";
constexpr std::string_view kDuplicatingPrefix = ".duplicating-";
constexpr std::size_t kMaximumPictureFileSize = 200u << 20;

using Code = SCBStoreErrorCode;

// On the low-priority queue: no frame waits for a save, and encoding a photo-sized picture takes
// the better part of a second of processor time, which would otherwise be the main thread's.
core::SerialQueue& writeQueue() {
    static core::SerialQueue queue(core::WorkerPool::Priority::Low);
    return queue;
}

// The saves and duplications writing their files now.
std::atomic<int> g_writingToDisk{0};
struct WritingToDisk {
    WritingToDisk() { ++g_writingToDisk; }
    ~WritingToDisk() { --g_writingToDisk; }
    WritingToDisk(const WritingToDisk&) = delete;
    WritingToDisk& operator=(const WritingToDisk&) = delete;
};

// One of the texts the home screen knows, then what failed.
core::Error duplicateError(Code code, std::string_view text, const std::string& detail) {
    return storeError(code, SCBConstants::getLocalizedString(text) + ": " + detail);
}

std::string theProject(std::string_view projectID) {
    return "the project " + std::string(projectID);
}

bool isOurTemporaryFile(std::string_view name) {
    if (!Folder::isTemporaryFileName(name)) return false;
    for (std::string_view ours : {kArchiveFileName, kThumbnailFileName, kBackgroundFileName})
        if (name.size() == 1 + ours.size() + 5 + 6 && name.substr(1, ours.size()) == ours) return true;
    return false;
}

// Removes what an interrupted save or duplication left in the projects folder: the folders they
// were building, project folders without an archive (a first save that never finished) and
// temporary files.
void removeLeftovers(const Folder& projects) {
    auto entries = projects.entries();
    if (!entries) return;
    for (const auto& entry : *entries) {
        if (entry.type != Folder::EntryType::Folder) continue;
        const std::string_view name = entry.name;
        if (name.starts_with(kSavingPrefix) || name.starts_with(kDuplicatingPrefix)) {
            (void)projects.removeTree(name);
            continue;
        }
        if (!SCBProjectsManager::isValidProjectID(name)) continue;
        auto folder = projects.openSubfolder(name);
        if (!folder) continue;
        if (!folder->typeOf(kArchiveFileName)) {
            core::log("Removing ", theProject(name), ": it holds no archive (an interrupted save)");
            (void)projects.removeTree(name);
            continue;
        }
        if (auto files = folder->entries())
            for (const auto& file : *files)
                if (file.type == Folder::EntryType::File && isOurTemporaryFile(file.name))
                    (void)folder->removeFile(file.name);
    }
}

// The projects folder; made when asked. The first time a process opens a projects folder, it is
// cleaned of leftovers, when the process owns the data folder: in another running instance's
// folder, a save in progress looks like what an interrupted one left.
core::Result<Folder> openProjectsFolder(bool create = false) {
    const fs::path path = SCBConstants::getApplicationProjectsDirectory();
    if (create) {
        std::error_code error;
        fs::create_directories(path, error);
    }
    auto projects = Folder::open(path);
    if (!projects) return projects.error();
    static std::mutex mutex;
    static std::set<fs::path> cleaned;
    std::lock_guard lock(mutex);
    if (cleaned.insert(path).second && core::ownsDataFolder()) removeLeftovers(*projects);
    return projects;
}

core::Error folderError(const core::Error& error, std::string_view projectID) {
    if (error.code == core::kFolderErrorNotFound)
        return storeError(Code::ProjectFolderMissing,
                          "The folder of " + theProject(projectID) + " does not exist");
    if (error.code == core::kFolderErrorNotAFolder)
        return storeError(Code::NotAFolder, "The entry of " + theProject(projectID) + " is not a folder");
    return storeError(Code::CannotWrite,
                      "Cannot open the folder of " + theProject(projectID) + ": " + error.description);
}

core::Result<Folder> openProject(std::string_view projectID) {
    if (!SCBProjectsManager::isValidProjectID(projectID))
        return storeError(Code::InvalidIdentifier, "\"" + std::string(projectID) + "\" is not a project id");
    auto projects = openProjectsFolder();
    if (!projects) return folderError(projects.error(), projectID);
    auto folder = projects->openSubfolder(projectID);
    if (!folder) return folderError(folder.error(), projectID);
    return folder;
}

// Reads from the folder of a project with `read`, whose result tests false when it failed. A save
// swaps a new folder in under the project's name and then removes the one it replaced, so a read
// that opened the folder just before the swap can find its files gone: it is made again in the
// folder the name holds now. Each further attempt needs another save to have swapped meanwhile.
template <class Read> auto readFromProject(std::string_view projectID, Read read) {
    using Outcome = decltype(read(std::declval<const Folder&>()));
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        auto folder = openProject(projectID);
        if (!folder) {
            if constexpr (std::is_constructible_v<Outcome, core::Error>)
                return Outcome(folder.error());
            else
                return Outcome{};
        }
        Outcome outcome = read(*folder);
        if (outcome || attempt == kAttempts) return outcome;
        auto projects = openProjectsFolder();
        if (!projects || folder->isAt(*projects, projectID)) return outcome;
    }
}

std::string megabytes(std::size_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// How a project's archive is read: within the design's budget, and with no list or string larger
// than any a design holds (its longest lists are the letter angles of a line, 1,050 at most, its
// longest strings a line of 1,050 characters), so that an archive of huge lists or strings is
// refused before anything of them is decoded.
core::KeyedUnarchiver::Limits projectLimits(SCBProjectsManager::Pictures pictures) {
    core::KeyedUnarchiver::Limits limits;
    limits.bytes = scb_archive::kDesignBudget;
    limits.collectionMembers = 4096;
    limits.stringBytes = 64u << 10;
    limits.leavePicturesOut = pictures == SCBProjectsManager::Pictures::LeftOut;
    return limits;
}

core::Result<SCBProjectPtr> decodeProject(const core::Data& data, std::string_view projectID,
                                          SCBProjectsManager::Pictures pictures) {
    auto object = core::KeyedUnarchiver::unarchiveObject(data, projectLimits(pictures));
    if (!object && object.error().code == core::KeyedUnarchiver::kErrorPastLimits) {
        // Not damaged: more than a design holds.
        std::string what = object.error().description;
        if (const auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        return storeError(Code::CannotBeOpened, "The archive of " + theProject(projectID) +
                                                    " holds more than a design may take to open (" +
                                                    megabytes(scb_archive::kDesignBudget) + "): " + what);
    }
    if (!object)
        return storeError(Code::DamagedArchive, "The archive of " + theProject(projectID) +
                                                    " cannot be read: " + object.error().description);
    auto project = std::dynamic_pointer_cast<SCBProject>(*object);
    if (!project)
        return storeError(Code::NotAProject, "The archive of " + theProject(projectID) + " holds no project");
    // The folder's name is the id, whatever the archive says.
    project->projectID = std::string(projectID);
    return project;
}

core::Error archiveTooLarge(std::string_view projectID, std::size_t bytes) {
    return storeError(Code::TooLarge, "The archive of " + theProject(projectID) + " is " + megabytes(bytes) +
                                          ", and a project's is at most " +
                                          megabytes(SCBProjectsManager::kMaximumArchiveSize));
}

core::Result<SCBProjectPtr> readProject(const Folder& folder, std::string_view projectID,
                                        SCBProjectsManager::Pictures pictures) {
    auto data = folder.readFile(kArchiveFileName, SCBProjectsManager::kMaximumArchiveSize);
    if (!data) {
        if (data.error().code == core::kFolderErrorNotFound ||
            data.error().code == core::kFolderErrorNotAFolder)
            return storeError(Code::NoArchive, theProject(projectID) + " has no archive");
        if (data.error().code == core::kFolderErrorTooLarge) {
            auto stamp = folder.stampOf(kArchiveFileName);
            return archiveTooLarge(projectID, stamp ? std::size_t(stamp->size) : 0);
        }
        return storeError(Code::CannotReadArchive, "The archive of " + theProject(projectID) +
                                                       " cannot be read: " + data.error().description);
    }
    return decodeProject(*data, projectID, pictures);
}

core::Result<core::Data> encodePicture(const gfx::ImagePtr& picture, std::string_view what,
                                       std::string_view projectID) {
    auto png = gfx::encodePNG(*picture);
    if (!png)
        return storeError(Code::CannotEncode, "Cannot encode the " + std::string(what) + " of " +
                                                  theProject(projectID) + ": " + png.error().description);
    return *png;
}

core::Error writeError(const core::Error& error, std::string_view projectID) {
    return storeError(Code::CannotWrite, "Cannot save " + theProject(projectID) + ": " + error.description);
}

// Writes the PNG of picture over name in folder; without a picture the file is removed when
// removeWhenAbsent says so and kept otherwise.
core::Result<void> replacePicture(const Folder& folder, std::string_view name, const gfx::ImagePtr& picture,
                                  bool removeWhenAbsent, std::string_view projectID) {
    if (!picture) {
        if (!removeWhenAbsent) return {};
        auto removed = folder.removeFile(name);
        if (!removed) return writeError(removed.error(), projectID);
        return {};
    }
    auto png = encodePicture(picture, name, projectID);
    if (!png) return png.error();
    auto written = folder.writeFileAtomically(name, *png);
    if (!written) return writeError(written.error(), projectID);
    return {};
}

// What a save writes: the encoded archive and pictures.
struct EncodedProject {
    core::Data archive;
    std::optional<core::Data> thumbnail;
    std::optional<core::Data> background; // none keeps the background file there is
};

// Removes a folder under construction unless it took its place.
struct StagingFolder {
    const Folder& parent;
    std::string name;
    bool keep = false;
    ~StagingFolder() {
        if (!keep) (void)parent.removeTree(name);
    }
};

// The new folder is built beside the old one and swapped in, so the project is at every moment
// either the old one or the new one.
core::Result<void> swapInProject(const Folder& projects, const Folder& folder, const EncodedProject& encoded,
                                 std::string_view projectID, bool& unsupported) {
    auto made = projects.makeTemporarySubfolder(kSavingPrefix);
    if (!made) return writeError(made.error(), projectID);
    auto& [staging, stagingName] = *made;
    StagingFolder cleanup{projects, stagingName};

    auto keep = [&](core::Result<void> result) -> core::Result<void> {
        if (!result) return writeError(result.error(), projectID);
        return {};
    };
    if (encoded.thumbnail)
        if (auto r = keep(staging.writeFileAtomically(kThumbnailFileName, *encoded.thumbnail)); !r) return r;
    if (encoded.background) {
        if (auto r = keep(staging.writeFileAtomically(kBackgroundFileName, *encoded.background)); !r)
            return r;
    }
    // Files the save does not replace come along (the background picture when there is none to
    // write, anything else that is not ours).
    if (auto files = folder.entries()) {
        for (const auto& file : *files) {
            if (file.type != Folder::EntryType::File || isOurTemporaryFile(file.name)) continue;
            if (file.name == kArchiveFileName || file.name == kThumbnailFileName) continue;
            if (file.name == kBackgroundFileName && encoded.background) continue;
            if (auto r = keep(folder.linkFile(file.name, staging, file.name)); !r) return r;
        }
    }
    if (auto r = keep(staging.writeFileAtomically(kArchiveFileName, encoded.archive)); !r) return r;

    auto swapped = projects.exchange(stagingName, projectID);
    if (!swapped) {
        if (swapped.error().code == core::kFolderErrorUnsupported) {
            unsupported = true;
            return {};
        }
        if (swapped.error().code == core::kFolderErrorNotFound)
            return storeError(Code::ProjectFolderMissing,
                              "The folder of " + theProject(projectID) + " does not exist");
        return writeError(swapped.error(), projectID);
    }
    // The staging name now holds the previous project; the cleanup removes it.
    projects.sync();
    return {};
}

// Where the file system cannot swap two folders: the pictures first and the archive last, each
// replaced atomically.
core::Result<void> writeInPlace(const Folder& folder, const EncodedProject& encoded,
                                std::string_view projectID) {
    auto keep = [&](core::Result<void> result) -> core::Result<void> {
        if (!result) return writeError(result.error(), projectID);
        return {};
    };
    if (encoded.thumbnail) {
        if (auto r = keep(folder.writeFileAtomically(kThumbnailFileName, *encoded.thumbnail)); !r) return r;
    } else if (auto r = keep(folder.removeFile(kThumbnailFileName)); !r) {
        return r;
    }
    if (encoded.background)
        if (auto r = keep(folder.writeFileAtomically(kBackgroundFileName, *encoded.background)); !r) return r;
    return keep(folder.writeFileAtomically(kArchiveFileName, encoded.archive));
}

// A save handed to the writer queue: the snapshot taken on the caller's thread.
struct SaveSnapshot {
    std::string projectID;
    core::KeyedArchiver::Prepared archive;
    gfx::ImagePtr thumbnailImage;
    gfx::ImagePtr backgroundImage;
    std::uint64_t backgroundVersion = 0; // the background's pixel version when the save was asked for
};

// The PNG of the background picture written last. Autosaves store the same background again and
// again; its bytes are reused as long as the picture is the same object with the same pixels.
// Used on the writer queue only.
struct EncodedBackground {
    std::weak_ptr<gfx::Image> picture;
    std::uint64_t version = 0;
    core::Data png;
};

core::Result<core::Data> encodeBackground(const SaveSnapshot& snapshot) {
    static EncodedBackground last;
    if (last.picture.lock() == snapshot.backgroundImage && last.version == snapshot.backgroundVersion)
        return last.png;
    auto png = encodePicture(snapshot.backgroundImage, "background picture", snapshot.projectID);
    if (!png) return png.error();
    last = {snapshot.backgroundImage, snapshot.backgroundVersion, *png};
    return png;
}

core::Result<void> writeSnapshot(SaveSnapshot& snapshot) {
    const std::string& id = snapshot.projectID;
    auto projects = openProjectsFolder();
    if (!projects) return folderError(projects.error(), id);
    // A project deleted meanwhile stays deleted: its folder is never made again.
    auto folder = projects->openSubfolder(id);
    if (!folder) return folderError(folder.error(), id);

    EncodedProject encoded;
    auto archive = std::move(snapshot.archive).finish();
    if (!archive)
        return storeError(Code::CannotEncode,
                          "Cannot encode " + theProject(id) + ": " + archive.error().description);
    encoded.archive = std::move(*archive);
    // What the store would not read again is not written: the last complete save stays.
    if (encoded.archive.size() > SCBProjectsManager::kMaximumArchiveSize)
        return storeError(Code::TooLarge, "Cannot save " + theProject(id) + ": its archive would be " +
                                              megabytes(encoded.archive.size()) +
                                              ", and a project's is at most " +
                                              megabytes(SCBProjectsManager::kMaximumArchiveSize));
    if (snapshot.thumbnailImage) {
        auto png = encodePicture(snapshot.thumbnailImage, "thumbnail", id);
        if (!png) return png.error();
        encoded.thumbnail = std::move(*png);
    }
    if (snapshot.backgroundImage) {
        auto png = encodeBackground(snapshot);
        if (!png) return png.error();
        encoded.background = std::move(*png);
    }

    const WritingToDisk writing;
    bool unsupported = false;
    auto swapped = swapInProject(*projects, *folder, encoded, id, unsupported);
    if (!swapped || !unsupported) return swapped;
    return writeInPlace(*folder, encoded, id);
}

// Copies the source's files into a new folder under newID, with the archive holding newID.
core::Result<void> duplicateFolder(const std::string& sourceID, const std::string& newID) {
    const WritingToDisk writing;
    auto projects = openProjectsFolder();
    if (!projects)
        return duplicateError(Code::CannotClone, "Couldn't clone project", projects.error().description);
    auto source = projects->openSubfolder(sourceID);
    if (!source)
        return duplicateError(Code::CannotClone, "Couldn't clone project",
                              folderError(source.error(), sourceID).description);
    auto made = projects->makeTemporarySubfolder(kDuplicatingPrefix);
    if (!made) return duplicateError(Code::CannotClone, "Couldn't clone project", made.error().description);
    auto& [copy, copyName] = *made;
    StagingFolder cleanup{*projects, copyName};

    auto files = source->entries();
    if (!files) return duplicateError(Code::CannotClone, "Couldn't clone project", files.error().description);
    for (const auto& file : *files) {
        if (file.type != Folder::EntryType::File || isOurTemporaryFile(file.name) ||
            file.name == kArchiveFileName)
            continue;
        auto copied = source->copyFile(file.name, copy, file.name);
        if (!copied)
            return duplicateError(Code::CannotClone, "Couldn't clone project", copied.error().description);
    }
    if (source->typeOf(kArchiveFileName) != Folder::EntryType::File)
        return duplicateError(Code::ClonedArchiveMissing, "Couldn't find cloned project",
                              theProject(sourceID) + " has no archive");
    auto data = source->readFile(kArchiveFileName, SCBProjectsManager::kMaximumArchiveSize);
    if (!data)
        return duplicateError(Code::ClonedDataDamaged, "Couldn't clone project data",
                              data.error().description);
    auto project = decodeProject(*data, sourceID, SCBProjectsManager::Pictures::Decoded);
    if (!project)
        return duplicateError(Code::ClonedDataDamaged, "Couldn't clone project data",
                              project.error().description);
    (*project)->projectID = newID;
    auto archive = core::KeyedArchiver::archivedData(*project);
    if (!archive)
        return duplicateError(Code::ClonedDataDamaged, "Couldn't clone project data",
                              archive.error().description);
    auto written = copy.writeFileAtomically(kArchiveFileName, *archive);
    if (!written)
        return duplicateError(Code::CannotClone, "Couldn't clone project", written.error().description);
    auto renamed = projects->renameNoReplace(copyName, newID);
    if (!renamed)
        return duplicateError(Code::CannotClone, "Couldn't clone project", renamed.error().description);
    cleanup.keep = true;
    projects->sync();
    return {};
}

void complete(const SCBProjectsManager::CompletionBlock& block, core::Result<void> result) {
    if (!block) return;
    std::optional<core::Error> error;
    if (!result) error = result.error();
    core::dispatchMain([block, error] { block(!error.has_value(), error); });
}

// The names of the project folders, newest first; none when the projects folder does not exist
// yet, and why not when it is there but cannot be read (its permissions, a file in its place).
core::Result<std::vector<std::string>> readProjectFolderNames() {
    std::vector<std::string> names;
    auto projects = openProjectsFolder();
    if (!projects) {
        if (projects.error().code == core::kFolderErrorNotFound) return names;
        return projects.error();
    }
    auto entries = projects->entries();
    if (!entries) return entries.error();
    for (auto& entry : *entries)
        if (entry.type == Folder::EntryType::Folder && SCBProjectsManager::isValidProjectID(entry.name))
            names.push_back(std::move(entry.name));
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Newest first: the ids begin with their creation time.
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return lower(a) > lower(b); });
    return names;
}

std::vector<std::string> sortedProjectFolderNames() {
    return readProjectFolderNames().valueOr({});
}

// What was read last, by the file's path and its stamp: a file that was not replaced since is not
// read again. The listing keeps what each archive gave, the project or why it is none (one per
// project folder, forgotten when the folder goes); the cells keep the thumbnails, the most recently
// used within a memory budget, since every project ever shown would otherwise stay decoded for the
// life of the process.
template <class T> class ReadCache {
public:
    explicit ReadCache(std::size_t budget = SIZE_MAX)
        : m_budget(budget) {}

    std::optional<T> find(const std::string& path, const Folder::FileStamp& stamp) {
        std::lock_guard lock(m_mutex);
        auto* entry = m_entries.find(path);
        if (!entry || !(entry->first == stamp)) return std::nullopt;
        return entry->second;
    }
    // Keeps `value` (of `bytes` in memory) as the most recently used; within the budget, the
    // least recently used are dropped, but never the value just kept.
    void keep(const std::string& path, const Folder::FileStamp& stamp, T value, std::size_t bytes = 0) {
        std::lock_guard lock(m_mutex);
        m_entries.insert(path, {stamp, std::move(value)}, bytes);
        m_entries.evictTo(m_budget, 1);
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }
    // Forgets every path of the folder that is not in `kept`.
    void keepOnly(const std::string& folder, const std::set<std::string>& kept) {
        std::lock_guard lock(m_mutex);
        m_entries.eraseIf([&](const std::string& path, const auto&) {
            return path.starts_with(folder) && !kept.contains(path);
        });
    }

private:
    std::mutex m_mutex;
    const std::size_t m_budget;
    core::RecentlyUsedStore<std::string, std::pair<Folder::FileStamp, T>> m_entries;
};

ReadCache<core::Result<SCBProjectPtr>>& listedProjects() {
    static ReadCache<core::Result<SCBProjectPtr>> cache;
    return cache;
}

// What the list keeps of a project: its id and plain values, not its texts, summary, overlay or
// filter, so that a long list of large designs holds a few hundred bytes a project.
SCBProjectPtr listedProject(const SCBProject& read) {
    auto kept = std::make_shared<SCBProject>(read);
    kept->sharedObject = nullptr;
    kept->overlay = nullptr;
    kept->filter = nullptr;
    kept->slabTextItems.clear();
    kept->slabTextItems.shrink_to_fit();
    return kept;
}

std::mutex& openCheckMutex() {
    static std::mutex mutex;
    return mutex;
}

SCBProjectsManager::OpenCheck& openCheck() {
    static SCBProjectsManager::OpenCheck check;
    return check;
}

// Whether a failed read of an archive says what the file holds, which stays so until it is replaced
// (it cannot be decoded, holds no project, is too large or holds more than the editor opens),
// rather than that it could not be read this time.
bool isRefusal(const core::Error& error) {
    if (error.domain != kSCBStoreErrorDomain) return false;
    const auto code = Code(error.code);
    return code == Code::DamagedArchive || code == Code::NotAProject || code == Code::TooLarge ||
           code == Code::CannotBeOpened;
}

ReadCache<gfx::ImagePtr>& thumbnails() {
    static ReadCache<gfx::ImagePtr> cache(SCBProjectsManager::kThumbnailMemoryBudget);
    return cache;
}

// A cell's thumbnail, with the largest cell it was decoded for: any cell up to that size shows it.
// No picture: the file with that stamp holds none that can be shown, and it is not read again.
struct CellThumbnail {
    gfx::ImagePtr image;
    gfx::Size madeFor;
};

ReadCache<CellThumbnail>& cellThumbnails() {
    static ReadCache<CellThumbnail> cache(SCBProjectsManager::kThumbnailMemoryBudget);
    return cache;
}

std::string cachePath(std::string_view projectID, std::string_view name) {
    return (SCBConstants::getApplicationProjectsDirectory() / std::string(projectID) / std::string(name))
        .string();
}

core::Result<gfx::ImagePtr> readPicture(const Folder& folder, std::string_view name) {
    auto data = folder.readFile(name, kMaximumPictureFileSize);
    if (!data) return data.error();
    auto image = gfx::decodeImage(*data);
    if (!image) return image.error();
    return *image;
}

// The kept thumbnail when it was made for a cell at least as large.
gfx::ImagePtr covering(const std::optional<CellThumbnail>& kept, gfx::Size pixelSize) {
    if (!kept || kept->madeFor.width < pixelSize.width || kept->madeFor.height < pixelSize.height)
        return nullptr;
    return kept->image;
}

// The cell's thumbnail kept for the file with that stamp, when it was made for a cell at least as
// large.
gfx::ImagePtr keptCellThumbnail(const std::string& path, const Folder::FileStamp& stamp,
                                gfx::Size pixelSize) {
    return covering(cellThumbnails().find(path, stamp), pixelSize);
}

// The thumbnail of a project for a cell of `pixelSize` pixels (on a worker). Scaled while it is
// decoded, so a file that inflates to gigabytes holds only the cell's picture and a row.
gfx::ImagePtr readCellThumbnail(std::string_view projectID, gfx::Size pixelSize) {
    const std::string path = cachePath(projectID, kThumbnailFileName);
    return readFromProject(projectID, [&](const Folder& folder) -> gfx::ImagePtr {
        auto stamp = folder.stampOf(kThumbnailFileName);
        if (!stamp) return nullptr;
        const auto kept = cellThumbnails().find(path, *stamp);
        if (kept && !kept->image) return nullptr; // cannot be shown, and logged so
        if (auto image = covering(kept, pixelSize)) return image;
        auto data = folder.readFile(kThumbnailFileName, kMaximumPictureFileSize);
        auto image =
            data ? gfx::decodeThumbnail(*data, pixelSize, gfx::ThumbnailFit::Fill, gfx::openedPictureLimits())
                 : core::Result<gfx::ImagePtr>(data.error());
        if (!image) {
            core::log("The thumbnail ", path, " of ", theProject(projectID),
                      " cannot be shown: ", image.error().description);
            // What the file holds does not change until it is replaced; a read that failed or memory
            // that ran out may go otherwise the next time.
            if (data && image.error().code != gfx::kDecodeErrorOutOfMemory)
                cellThumbnails().keep(path, *stamp, {nullptr, pixelSize});
            return nullptr;
        }
        cellThumbnails().keep(path, *stamp, {*image, pixelSize},
                              std::size_t((*image)->stride()) * std::size_t((*image)->pixelHeight()));
        return *image;
    });
}

// What a person is told of a picture that cannot be opened: "File not found" when it (or its
// project) is not there, that it is too large, or "Cannot get data" when it is unreadable or
// damaged.
core::Error pictureError(const core::Error& error) {
    if (error.domain == kSCBStoreErrorDomain) {
        const auto code = Code(error.code);
        if (code == Code::ProjectFolderMissing || code == Code::NotAFolder || code == Code::InvalidIdentifier)
            return qrv_Error(QRVErrorTypeFileNotFound);
    } else if (error.domain == core::kPlatformErrorDomain) {
        if (error.code == core::kFolderErrorNotFound || error.code == core::kFolderErrorNotAFile)
            return qrv_Error(QRVErrorTypeFileNotFound);
        if (error.code == gfx::kDecodeErrorTooLarge) return error;
        if (error.code == core::kFolderErrorTooLarge)
            return core::platformError(gfx::kDecodeErrorTooLarge, "The image is too large");
    }
    return qrv_Error(QRVErrorTypeCannotGetData);
}

} // namespace

std::string SCBProjectsManager::generateProjectID() {
    const auto seconds =
        static_cast<std::time_t>(std::floor(core::Clock::current().date().timeIntervalSince1970));
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    // strftime's numeric fields are ASCII Gregorian digits in every locale.
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return std::string(stamp) + "-" + core::uuidString();
}

bool SCBProjectsManager::isValidProjectID(std::string_view projectID) {
    if (projectID.size() < 16 || projectID.size() > 200 || projectID[14] != '-') return false;
    for (std::size_t i = 0; i < 14; ++i)
        if (projectID[i] < '0' || projectID[i] > '9') return false;
    return std::all_of(projectID.begin() + 15, projectID.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

SCBProjectPtr SCBProjectsManager::createProject() {
    const std::string projectID = generateProjectID();
    auto projects = openProjectsFolder(true);
    if (!projects || !projects->makeSubfolder(projectID)) return nullptr;
    auto project = std::make_shared<SCBProject>();
    project->projectID = projectID;
    project->appBuildNumber = core::Resources::infoValue("CFBundleVersion");
    return project;
}

void SCBProjectsManager::saveProject(const SCBProjectPtr& project, CompletionBlock completionBlock) {
    if (!project) return complete(completionBlock, storeError(Code::NoProject, "No project to save"));
    if (!isValidProjectID(project->projectID))
        return complete(completionBlock, storeError(Code::InvalidIdentifier,
                                                    "\"" + project->projectID + "\" is not a project id"));
    (void)openProjectsFolder(); // cleans up leftovers before the first write
    // The snapshot: every value is copied here, so later changes to the project do not reach the
    // save; pictures never change once made, so holding them is enough, and they are encoded on
    // the writer queue.
    auto archive = core::KeyedArchiver::prepare(project);
    if (!archive)
        return complete(completionBlock,
                        storeError(Code::CannotEncode, "Cannot encode " + theProject(project->projectID) +
                                                           ": " + archive.error().description));
    auto snapshot = std::make_shared<SaveSnapshot>(SaveSnapshot{
        project->projectID, std::move(*archive), project->thumbnailImage, project->backgroundImage,
        project->backgroundImage ? project->backgroundImage->version() : 0});
    writeQueue().async([snapshot, completionBlock] { complete(completionBlock, writeSnapshot(*snapshot)); });
}

void SCBProjectsManager::duplicateProject(const SCBProjectPtr& project, CompletionBlock completionBlock) {
    if (!project)
        return complete(completionBlock,
                        duplicateError(Code::CannotClone, "Couldn't clone project", "no project was given"));
    if (!isValidProjectID(project->projectID))
        return complete(completionBlock,
                        duplicateError(Code::CannotClone, "Couldn't clone project",
                                       "\"" + project->projectID + "\" is not a project id"));
    (void)openProjectsFolder();
    const std::string sourceID = project->projectID;
    const std::string newID = generateProjectID();
    writeQueue().async(
        [sourceID, newID, completionBlock] { complete(completionBlock, duplicateFolder(sourceID, newID)); });
}

void SCBProjectsManager::setOpenCheck(OpenCheck check) {
    {
        std::lock_guard lock(openCheckMutex());
        openCheck() = std::move(check);
    }
    // What was listed was judged by the check before.
    listedProjects().clear();
}

std::vector<SCBProjectPtr> SCBProjectsManager::loadProjects() {
    return listProjects().valueOr({});
}

core::Result<std::vector<SCBProjectPtr>> SCBProjectsManager::listProjects() {
    auto names = readProjectFolderNames();
    {
        // Logged once for each reason, not at every listing.
        static std::mutex loggedMutex;
        static std::string logged;
        std::lock_guard lock(loggedMutex);
        const std::string reason = names ? std::string() : names.error().description;
        if (!reason.empty() && reason != logged)
            core::log("The projects in ", SCBConstants::getApplicationProjectsDirectory().string(),
                      " cannot be read: ", reason);
        logged = reason;
    }
    if (!names) return storeError(Code::CannotReadProjects, names.error().description);
    std::vector<SCBProjectPtr> projects;
    std::set<std::string> listed;
    auto& cache = listedProjects();
    OpenCheck check;
    {
        std::lock_guard lock(openCheckMutex());
        check = openCheck();
    }
    // Why each folder left out of the list was, so that a listing logs it once, not every time.
    static std::mutex setAsideMutex;
    static std::map<std::string, std::string> setAside;
    for (const auto& name : *names) {
        const std::string path = cachePath(name, kArchiveFileName);
        auto project = readFromProject(name, [&](const Folder& folder) -> core::Result<SCBProjectPtr> {
            auto stamp = folder.stampOf(kArchiveFileName);
            if (!stamp) return storeError(Code::NoArchive, theProject(name) + " has no archive");
            if (auto kept = cache.find(path, *stamp)) return *kept;
            auto read = readProject(folder, name, Pictures::LeftOut);
            if (read && check)
                if (auto opens = check(**read); !opens)
                    read = storeError(Code::CannotBeOpened, opens.error().description);
            // An archive refused after reading it to the end of its budget costs as much every
            // time: the refusal is kept as the project is, and of the project what a cell needs.
            if (read) read = listedProject(**read);
            if (read || isRefusal(read.error())) cache.keep(path, *stamp, read);
            return read;
        });
        listed.insert(path);
        std::lock_guard lock(setAsideMutex);
        if (!project) {
            // The folder stays as it is: a later version may read it, or its owner may mend it.
            const std::string& reason = project.error().description;
            if (auto& logged = setAside[name]; logged != reason) {
                core::log("The project folder ", cachePath(name, ""), " is left out of the list: ", reason);
                logged = reason;
            }
            continue;
        }
        setAside.erase(name);
        projects.push_back(std::move(*project));
    }
    cache.keepOnly(SCBConstants::getApplicationProjectsDirectory().string(), listed);
    return projects;
}

void SCBProjectsManager::listProjects(
    std::function<void(core::Result<std::vector<SCBProjectPtr>>)> completionBlock) {
    core::dispatchBackground([completion = std::move(completionBlock)]() mutable {
        auto projects = listProjects();
        core::dispatchMain([projects = std::move(projects), completion = std::move(completion)]() mutable {
            if (completion) completion(std::move(projects));
        });
    });
}

core::Result<SCBProjectPtr> SCBProjectsManager::loadProjectWithID(std::string_view projectID,
                                                                  Pictures pictures) {
    return readFromProject(projectID,
                           [&](const Folder& folder) { return readProject(folder, projectID, pictures); });
}

std::vector<std::string> SCBProjectsManager::getProjectIDs() {
    return sortedProjectFolderNames();
}

void SCBProjectsManager::deleteProjectWithID(std::string_view projectID) {
    if (!isValidProjectID(projectID)) {
        core::log("Refusing to delete the project \"", projectID, "\": not a project id");
        return;
    }
    auto projects = openProjectsFolder();
    if (!projects) return;
    if (auto removed = projects->removeTree(projectID); !removed)
        core::log("Can't delete file: ", removed.error().description);
}

core::Result<void> SCBProjectsManager::updateThumbnailImageWithProject(const SCBProject& project) {
    auto folder = openProject(project.projectID);
    if (!folder) return folder.error();
    return replacePicture(*folder, kThumbnailFileName, project.thumbnailImage, true, project.projectID);
}

core::Result<void> SCBProjectsManager::updateBackgroundImageWithProject(const SCBProject& project) {
    auto folder = openProject(project.projectID);
    if (!folder) return folder.error();
    return replacePicture(*folder, kBackgroundFileName, project.backgroundImage, false, project.projectID);
}

gfx::ImagePtr SCBProjectsManager::getThumbnailImageWithProjectID(std::string_view projectID) {
    const std::string path = cachePath(projectID, kThumbnailFileName);
    return readFromProject(projectID, [&](const Folder& folder) -> gfx::ImagePtr {
        auto stamp = folder.stampOf(kThumbnailFileName);
        if (!stamp) return nullptr;
        if (auto kept = thumbnails().find(path, *stamp)) return *kept;
        gfx::ImagePtr image = readPicture(folder, kThumbnailFileName).valueOr(nullptr);
        if (image)
            thumbnails().keep(path, *stamp, image,
                              std::size_t(image->stride()) * std::size_t(image->pixelHeight()));
        return image;
    });
}

std::shared_ptr<SCBProjectsManager::ThumbnailRequest>
SCBProjectsManager::requestThumbnailImageWithProjectID(std::string_view projectID, gfx::Size pixelSize,
                                                       std::function<void(gfx::ImagePtr)> completionBlock) {
    auto request = std::make_shared<ThumbnailRequest>();
    // The block is only moved through the worker: it is let go on the main thread, which owns
    // what it holds (the cell).
    core::dispatchBackground(
        [request, id = std::string(projectID), pixelSize, completion = std::move(completionBlock)]() mutable {
            gfx::ImagePtr image;
            if (!request->isCancelled()) image = readCellThumbnail(id, pixelSize);
            core::dispatchMain([request, image = std::move(image), completion = std::move(completion)] {
                if (!request->isCancelled() && completion) completion(image);
            });
        });
    return request;
}

gfx::ImagePtr SCBProjectsManager::keptThumbnailImageWithProjectID(std::string_view projectID,
                                                                  gfx::Size pixelSize) {
    // One look: a save swapping the folder meanwhile only makes this a miss.
    auto folder = openProject(projectID);
    if (!folder) return nullptr;
    auto stamp = folder->stampOf(kThumbnailFileName);
    return stamp ? keptCellThumbnail(cachePath(projectID, kThumbnailFileName), *stamp, pixelSize) : nullptr;
}

core::Result<gfx::ImagePtr> SCBProjectsManager::loadBackgroundImageWithProjectID(std::string_view projectID) {
    auto image = readFromProject(
        projectID, [&](const Folder& folder) { return readPicture(folder, kBackgroundFileName); });
    if (image) return image;
    core::log("The background picture ", cachePath(projectID, kBackgroundFileName), " of ",
              theProject(projectID), " cannot be opened: ", image.error().description);
    return pictureError(image.error());
}

gfx::ImagePtr SCBProjectsManager::getBackgroundImageWithProjectID(std::string_view projectID) {
    return loadBackgroundImageWithProjectID(projectID).valueOr(nullptr);
}

void SCBProjectsManager::waitUntilAllWritesFinish() {
    writeQueue().waitIdle();
}

bool SCBProjectsManager::isWritingToDisk() {
    return g_writingToDisk.load() > 0;
}
