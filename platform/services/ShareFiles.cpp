// The share files' folders and writes.

#include "platform/services/ShareFiles.h"

#include "platform/core/DataFolderLock.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace services {

namespace {

// The same code 50 as a folder that cannot be made; only the message tells them apart.
core::Error cannotWrite() {
    return core::platformError(50, "Cannot write the shared picture");
}

// Makes `folder` when missing and closes it to everyone else, whatever made it.
bool makePrivateFolder(const fs::path& folder) {
    // Errors of create_directories are ignored: chmod fails when the folder still does not exist,
    // so its result alone decides. It also narrows a folder that already existed with wider
    // permissions.
    std::error_code error;
    fs::create_directories(folder, error);
    return ::chmod(folder.c_str(), 0700) == 0;
}

// Writes every byte to `fd` and closes it; false (the descriptor closed) when either fails.
bool writeAndClose(int fd, const std::vector<uint8_t>& bytes) {
    // A write of 0 bytes, or any error but EINTR, ends the loop; the short count then makes the
    // result false. The descriptor is closed on every path.
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    bool closed = ::close(fd) == 0;
    return written == bytes.size() && closed;
}

} // namespace

fs::path viewerFilesFolder() {
    return core::paths::cachesFolder() / "Viewer";
}

fs::path mailFilesFolder() {
    return core::paths::cachesFolder() / "Mail";
}

core::Result<fs::path> writePrivateFile(const fs::path& folder, std::string_view prefix,
                                        std::string_view suffix, const std::vector<uint8_t>& bytes) {
    if (!makePrivateFolder(folder))
        return core::platformError(50, "Cannot make the folder for the shared picture");
    // mkstemps replaces the six Xs in place, so the path must be a writable string; its second
    // argument keeps the suffix's characters after them untouched.
    std::string path = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    int fd = ::mkstemps(path.data(), int(suffix.size()));
    if (fd < 0) return cannotWrite();
    if (!writeAndClose(fd, bytes)) {
        ::unlink(path.c_str());
        return cannotWrite();
    }
    return fs::path(path);
}

core::Result<fs::path> writePrivateFileNamed(const fs::path& folder, const std::string& name,
                                             const std::vector<uint8_t>& bytes) {
    if (!makePrivateFolder(folder))
        return core::platformError(50, "Cannot make the folder for the shared picture");
    std::string own = (folder / "XXXXXX").string();
    // A fresh folder with a random name, so the exact file name cannot collide with another
    // share's file.
    if (!::mkdtemp(own.data())) return cannotWrite();
    const fs::path file = fs::path(own) / name;
    // O_EXCL with O_NOFOLLOW refuses a file or a link already at the path.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || !writeAndClose(fd, bytes)) {
        // Also runs when open failed: the file removal then fails quietly and the new, empty
        // folder still goes.
        removeShareFile(file, true);
        return cannotWrite();
    }
    return file;
}

void removeShareFile(const fs::path& file, bool ownFolder) {
    std::error_code error;
    fs::remove(file, error);
    // fs::remove deletes only an empty folder, so a folder still holding something stays.
    if (ownFolder) fs::remove(file.parent_path(), error);
}

void removeLeftoverShareFiles() {
    // Those of another running instance are in use.
    if (!core::ownsDataFolder()) return;
    // Entries of our own folders: a link inside is removed, never followed.
    for (const fs::path& folder : {viewerFilesFolder(), mailFilesFolder()}) {
        std::error_code error;
        // The same error_code serves the iterator and remove_all, so a failed removal also ends
        // the walk of that folder.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            fs::remove_all(it->path(), error);
    }
}

} // namespace services
