#pragma once
// A Folder is an open directory that later operations address by plain names, so none of them
// follows a symbolic link out of it, makes again a folder that was removed meanwhile, or reaches
// another place when a path above it changes. Names are single path components: not empty, no
// "/", not "." or "..".
//
// Opening a folder by path follows the links on that path (a user may keep the data folder
// elsewhere); opening a subfolder by name does not: a link there is refused as not a folder, and a
// file that is a link reads as not there.
//
// Every change (a file written, linked, copied or removed, a folder made, a name changed) asks the
// data folder's lock first (core/DataFolderLock.h): nothing is written into a data folder that
// another process took from this one.
//
//   auto projects = Folder::open(projectsPath);
//   auto project = projects->openSubfolder(projectID);            // never through a link
//   project->writeFileAtomically("project.SCB", data);            // never makes the folder again

#include "platform/core/AtomicFile.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Codes of the errors a Folder gives (platform domain). Any other failure is kFolderErrorIO.
enum FolderError {
    kFolderErrorIO = 30,
    kFolderErrorNotFound = 31,
    kFolderErrorNotAFolder = 32, // also a symbolic link where a folder was asked for
    kFolderErrorExists = 33,
    kFolderErrorUnsupported = 34, // the file system cannot do it (exchanging two names)
    kFolderErrorBadName = 35,
    kFolderErrorNotAFile = 36, // a folder, pipe, device or socket where a file was expected
    kFolderErrorTooLarge = 37, // a file larger than the reader takes
};

class Folder {
public:
    enum class EntryType { File, Folder, Link, Other };
    struct Entry {
        std::string name;
        EntryType type;
    };

    [[nodiscard]] static Result<Folder> open(const std::filesystem::path& path);
    [[nodiscard]] Result<Folder> openSubfolder(std::string_view name) const;
    // Makes the subfolder; kFolderErrorExists when something is there already.
    [[nodiscard]] Result<Folder> makeSubfolder(std::string_view name) const;
    // Makes a new subfolder named prefix + a random suffix and gives its name.
    [[nodiscard]] Result<std::pair<Folder, std::string>>
    makeTemporarySubfolder(std::string_view prefix) const;

    // What is at name, without following a link; std::nullopt when nothing is.
    std::optional<EntryType> typeOf(std::string_view name) const;
    // The modification time (nanoseconds), size and inode of the regular file at name, without
    // following a link: what tells whether a file was replaced since it was last read.
    struct FileStamp {
        std::int64_t modified = 0;
        std::int64_t size = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> stampOf(std::string_view name) const;
    // Whether name in parent is this folder still: false once it was renamed, swapped away or
    // removed.
    bool isAt(const Folder& parent, std::string_view name) const;
    [[nodiscard]] Result<std::vector<Entry>> entries() const;

    // The whole regular file; an Error when it is missing, a link, not a regular file, or larger
    // than maximumSize bytes.
    [[nodiscard]] Result<Data> readFile(std::string_view name, std::size_t maximumSize) const;
    // As core::writeFileAtomically, inside this folder: a temporary file named "." + name +
    // ".tmp-" + 6 characters (isTemporaryFileName) is written, flushed and renamed over name.
    [[nodiscard]] Result<void>
    writeFileAtomically(std::string_view name, const Data& data,
                        std::filesystem::perms permissions = kDefaultFilePermissions) const;
    // Removes a file or link; nothing there is no error.
    [[nodiscard]] Result<void> removeFile(std::string_view name) const;
    // Removes name with everything inside; links inside are removed, never followed. Nothing
    // there is no error.
    [[nodiscard]] Result<void> removeTree(std::string_view name) const;
    // A second name, in `to`, for the regular file at name (a hard link).
    [[nodiscard]] Result<void> linkFile(std::string_view name, const Folder& to,
                                        std::string_view toName) const;
    // Copies the regular file at name to toName in `to`, replacing it atomically.
    [[nodiscard]] Result<void> copyFile(std::string_view name, const Folder& to,
                                        std::string_view toName) const;
    // Renames within this folder; kFolderErrorExists when `to` is taken (never replaces).
    [[nodiscard]] Result<void> renameNoReplace(std::string_view from, std::string_view to) const;
    // Swaps two names within this folder in one step; kFolderErrorUnsupported where the file
    // system cannot.
    [[nodiscard]] Result<void> exchange(std::string_view first, std::string_view second) const;
    // Makes the folder's own changes (new, renamed and removed names) durable.
    void sync() const;

    const std::filesystem::path& path() const { return m_path; }

    // "." + a name + ".tmp-" + 6 characters: what writeFileAtomically leaves when interrupted.
    static bool isTemporaryFileName(std::string_view name);
    static bool isValidName(std::string_view name);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

private:
    Folder(int fd, std::filesystem::path path);
    int m_fd = -1;
    std::filesystem::path m_path;
};

} // namespace core
