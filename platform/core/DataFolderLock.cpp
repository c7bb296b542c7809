#include "platform/core/DataFolderLock.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
// The lock files this process holds open (and locked) until it ends, by data folder.
std::map<fs::path, int> g_held;

// The process named in a lock file, as its holder wrote it; 0 when it cannot be read.
long holderOf(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    long pid = 0;
    if (got > 0) std::from_chars(text, text + got, pid);
    return pid;
}

// A lock whose file is gone (its folder was removed, as a test's is) locks nothing any more.
void forgetRemovedLocks() {
    for (auto it = g_held.begin(); it != g_held.end();) {
        struct stat status {};
        if (::fstat(it->second, &status) == 0 && status.st_nlink == 0) {
            ::close(it->second);
            it = g_held.erase(it);
        } else {
            ++it;
        }
    }
}

Result<void> lock(const fs::path& folder) {
    // First, so that a folder removed and made again at the same path is locked again.
    forgetRemovedLocks();
    if (g_held.count(folder)) return {};
    const fs::path file = folder / kDataFolderLockName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        return platformError(error == ENOENT ? kDataFolderMissing : kDataFolderCannotLock,
                             "Cannot lock the data folder " + folder.string() + ": " + file.string() + ": " +
                                 std::strerror(error));
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        const long holder = error == EWOULDBLOCK ? holderOf(fd) : 0;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return platformError(
                kDataFolderInUse,
                "The data folder " + folder.string() + " is in use by another Scriblo" +
                    (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()));
        return platformError(kDataFolderCannotLock,
                             "Cannot lock the data folder " + folder.string() + ": " + std::strerror(error));
    }
    // Who holds it, for the message of a start that is refused it (the lock holds without it).
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    (void)noted;
    g_held.emplace(folder, fd);
    return {};
}

} // namespace

Result<void> lockDataFolder() {
    const fs::path folder = paths::dataFolder();
    std::lock_guard guard(g_mutex);
    return lock(folder);
}

bool ownsDataFolder() {
    const fs::path folder = paths::dataFolder();
    std::lock_guard guard(g_mutex);
    auto locked = lock(folder);
    if (locked) return true;
    // A folder that is not there (it could not be made, which was logged) holds nothing to leave.
    static std::set<fs::path> told;
    if (locked.error().code != kDataFolderMissing && told.insert(folder).second)
        log(locked.error().description, "; what an earlier run left there stays");
    return false;
}

} // namespace core
