// The share files' folders and writes.

#include "platform/services/ShareFiles.h"

#include "platform/core/DataFolderLock.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace services {

fs::path viewerFilesFolder() {
    return core::paths::cachesFolder() / "Viewer";
}

core::Result<fs::path> writePrivateFile(const fs::path& folder, std::string_view prefix,
                                        std::string_view suffix, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    fs::create_directories(folder, error);
    // The folder is ours alone whatever made it: a file in it is never readable by others.
    if (::chmod(folder.c_str(), 0700) != 0)
        return core::platformError(50, "Cannot make the folder for the shared picture");
    std::string path = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    int fd = ::mkstemps(path.data(), int(suffix.size()));
    if (fd < 0) return core::platformError(50, "Cannot write the shared picture");
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    bool closed = ::close(fd) == 0;
    if (written != bytes.size() || !closed) {
        ::unlink(path.c_str());
        return core::platformError(50, "Cannot write the shared picture");
    }
    return fs::path(path);
}

void removeShareFile(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
}

void removeLeftoverShareFiles() {
    // Those of another running instance are in use.
    if (!core::ownsDataFolder()) return;
    std::error_code error;
    // Entries of our own folder: a link inside is removed, never followed.
    for (fs::directory_iterator it(viewerFilesFolder(), error), end; !error && it != end; it.increment(error))
        fs::remove_all(it->path(), error);
}

} // namespace services
