#include "platform/core/DataFolderLock.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <algorithm>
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
#include <utility>
#include <vector>

namespace core {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
// The lock this process holds on each data folder it locked, on the folder now at that place; -1
// once that folder's lock was lost (its lock file removed, or the folder moved away), until it is
// taken again. Every folder named here is one this process locked.
std::map<fs::path, int> g_held;
// The locks of folders moved away from where this process locked them: it may still have files
// open there, so they stay locked until their lock file is removed.
std::vector<int> g_movedAway;

// The process named in a lock file, as its holder wrote it; 0 when it cannot be read.
long holderOf(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    long pid = 0;
    if (got > 0) std::from_chars(text, text + got, pid);
    return pid;
}

// Whether the file open at fd has no name left.
bool isRemoved(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_nlink == 0;
}

// Whether the file open at fd is the one at `file` (not following a link there).
bool isAt(int fd, const fs::path& file) {
    struct stat open {};
    struct stat there {};
    return ::fstat(fd, &open) == 0 && ::lstat(file.c_str(), &there) == 0 && open.st_dev == there.st_dev &&
           open.st_ino == there.st_ino;
}

// A lock whose file is gone (its folder was removed, as a test's is, or only the file) locks
// nothing any more.
void forgetRemovedLocks() {
    for (auto& [folder, fd] : g_held)
        if (fd >= 0 && isRemoved(fd)) ::close(std::exchange(fd, -1));
    std::erase_if(g_movedAway, [](int fd) {
        if (!isRemoved(fd)) return false;
        ::close(fd);
        return true;
    });
}

// Whether this process holds the lock of the folder now at that place.
bool holds(const fs::path& folder) {
    auto held = g_held.find(folder);
    return held != g_held.end() && held->second >= 0 && isAt(held->second, folder / kDataFolderLockName);
}

Result<void> lock(const fs::path& folder) {
    // First, so that a folder removed and made again at the same path is locked again.
    forgetRemovedLocks();
    if (holds(folder)) return {};
    if (auto held = g_held.find(folder); held != g_held.end() && held->second >= 0)
        g_movedAway.push_back(std::exchange(held->second, -1));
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
    g_held[folder] = fd;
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

Result<void> lockDataFolderBeforeWriting(const fs::path& path) {
    std::lock_guard guard(g_mutex);
    auto locked = std::find_if(g_held.begin(), g_held.end(),
                               [&](const auto& held) { return paths::isInside(path, held.first); });
    if (locked == g_held.end()) return {};
    const fs::path folder = locked->first;
    if (holds(folder)) return {};
    auto again = lock(folder);
    if (again) {
        log("The lock of the data folder ", folder.string(), " was lost (the folder was removed, moved or ",
            "made again, or its ", kDataFolderLockName, " removed): it is taken again");
        return {};
    }
    if (again.error().code != kDataFolderInUse) return {};
    const std::string why = again.error().description +
                            ", which took it while this one ran (the folder was made again, or its " +
                            kDataFolderLockName + " removed): nothing more is written there from this one";
    static std::set<std::pair<fs::path, std::string>> told;
    if (told.emplace(folder, why).second) log(why);
    return platformError(kDataFolderInUse, why);
}

} // namespace core
