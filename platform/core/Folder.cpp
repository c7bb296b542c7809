/*
 * Folder wraps an open folder descriptor and the path it was opened at, and works on entries
 * relative to that descriptor with the *at calls, taking only plain names, so a folder renamed
 * meanwhile is still the one used. Every change first asks lockDataFolderBeforeWriting about its
 * target and gives up on its refusal. Files are replaced by writing a hidden temporary file made
 * with O_EXCL, flushing and closing it, then renaming it over the name; TemporaryName unlinks it
 * on any early return. Two test scopes share process-wide state with writeFileAtomically: one
 * makes a chosen step fail, the other parks writes into one folder until released. Failing system
 * calls become Errors whose code is picked from errno.
 */
#include "platform/core/Folder.h"

#include "platform/core/DataFolderLock.h"
#include "platform/core/Paths.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace fs = std::filesystem;

namespace {

// 0: no failure; otherwise 1 + the step that fails.
std::atomic<int> g_failingStep{0};

// The stored value is 1 + step, so the first Step (value 0) stays distinct from 0, which means no
// failure.
bool failsAt(AtomicWriteFailureScope::Step step) {
    return g_failingStep.load() == 1 + int(step);
}

// The folder whose writes an AtomicWriteHoldScope stops, and the writes stopped. A release lets
// the stopped writes go at once: they no longer count as held, even before their threads wake.
struct WriteHold {
    std::mutex mutex;
    std::condition_variable released;
    // The held folder, lexically normal, and empty while no scope holds writes.
    std::optional<fs::path> folder;
    // Writes parked since the hold began; reset to 0 by the release.
    int held = 0;
    // A count of releases: a waiter waits for it to change from the value it saw, so a spurious
    // wakeup does not free it and a release before it wakes still does.
    unsigned releases = 0;
};

WriteHold& writeHold() {
    // Made on first use and shared by every thread and scope.
    static WriteHold hold;
    return hold;
}

// Returns once no scope holds writes to `path`.
void waitWhileHeld(const fs::path& path) {
    auto& hold = writeHold();
    std::unique_lock lock(hold.mutex);
    // Only writes whose path lies inside the held folder are parked.
    if (!hold.folder || !paths::isInside(path, *hold.folder)) return;
    ++hold.held;
    const unsigned releases = hold.releases;
    hold.released.wait(lock, [&] { return hold.releases != releases; });
}

// Maps errno to a folder error code. ELOOP comes from O_NOFOLLOW meeting a link, so a link counts
// as not a folder; any errno not listed becomes kFolderErrorIO.
int codeOf(int error) {
    switch (error) {
    case ENOENT:
        return kFolderErrorNotFound;
    case ENOTDIR:
    case ELOOP:
        return kFolderErrorNotAFolder;
    case EEXIST:
    case ENOTEMPTY:
        return kFolderErrorExists;
    case EFBIG:
        return kFolderErrorTooLarge;
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
        return kFolderErrorUnsupported;
    default:
        return kFolderErrorIO;
    }
}

Error ioError(std::string_view what, const fs::path& path, int error) {
    return platformError(codeOf(error),
                         std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

Error badName(std::string_view name) {
    return platformError(kFolderErrorBadName, "\"" + std::string(name) + "\" is not a plain file name");
}

// Closes a descriptor, and removes a temporary name in a folder unless disarmed.
struct Descriptor {
    // -1 means nothing to close; callers that close by hand swap in -1 with std::exchange so they
    // can check close's result and it is not closed twice.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};
// Unlinks `name` in the folder descriptor `folder` when it goes out of scope; callers clear `name`
// after the rename that keeps the file. The descriptor is a Folder's and must still be open then.
struct TemporaryName {
    int folder = -1;
    std::string name;
    ~TemporaryName() {
        if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
    }
};

std::string randomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // sizeof kLetters counts the closing NUL, so 63 - 2 = 61 is the index of the last of the 62
    // letters.
    std::uniform_int_distribution<int> pick(0, int(sizeof kLetters) - 2);
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kLetters[pick(random)];
    return suffix;
}

// A new file for writing, named "." + name + ".tmp-XXXXXX".
int createTemporaryFile(int folder, std::string_view name, std::string& temporaryName) {
    // O_EXCL makes a name already taken fail with EEXIST, which retries with a new suffix, up to
    // 100 times; any other failure returns -1 at once with errno set by openat.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = "." + std::string(name) + ".tmp-" + randomSuffix();
        int fd = ::openat(folder, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t left) {
    while (left > 0) {
        ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes ends the loop as a failure rather than spinning; errno is then
        // whatever it was.
        if (written <= 0) return false;
        bytes += written;
        left -= std::size_t(written);
    }
    return true;
}

// Everything from `from` to `to`, whatever their size.
bool copyAll(int from, int to) {
    for (;;) {
        // With null offsets both file offsets are used and advanced, up to 1 GiB per call, and 0
        // means the end was reached; since read and write use the same offsets, the fallback below
        // carries on from where this stopped.
        ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1u << 30, 0);
        if (copied == 0) return true;
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break; // not between these files: copy by hand
    }
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!writeAll(to, buffer, std::size_t(got))) return false;
    }
}

// Reads a mode taken without following links, so a link is reported as Link, not as what it points
// to.
Folder::EntryType entryType(mode_t mode) {
    if (S_ISREG(mode)) return Folder::EntryType::File;
    if (S_ISDIR(mode)) return Folder::EntryType::Folder;
    if (S_ISLNK(mode)) return Folder::EntryType::Link;
    return Folder::EntryType::Other;
}

} // namespace

AtomicWriteFailureScope::AtomicWriteFailureScope(Step step) {
    g_failingStep = 1 + int(step);
}
AtomicWriteFailureScope::~AtomicWriteFailureScope() {
    g_failingStep = 0;
}

AtomicWriteHoldScope::AtomicWriteHoldScope(const fs::path& folder) {
    std::lock_guard lock(writeHold().mutex);
    // Normalised so that isInside compares it with written paths in one form.
    writeHold().folder = folder.lexically_normal();
}
AtomicWriteHoldScope::~AtomicWriteHoldScope() {
    release();
}
void AtomicWriteHoldScope::release() {
    auto& hold = writeHold();
    {
        std::lock_guard lock(hold.mutex);
        // A second release (release() and then the destructor) finds no folder and does nothing.
        if (!hold.folder) return;
        hold.folder.reset();
        // Released writes stop counting at once, before their threads wake.
        hold.held = 0;
        ++hold.releases;
    }
    hold.released.notify_all();
}
int AtomicWriteHoldScope::heldWrites() {
    std::lock_guard lock(writeHold().mutex);
    return writeHold().held;
}

Folder::Folder(int fd, fs::path path)
    : m_fd(fd)
    , m_path(std::move(path)) {}

Folder::Folder(Folder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        // This folder's own descriptor is closed before it takes the other's.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Folder::~Folder() {
    if (m_fd >= 0) ::close(m_fd);
}

bool Folder::isValidName(std::string_view name) {
    // Rejects empty, ".", "..", any slash and any NUL, so a name always denotes one entry directly
    // in this folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool Folder::isTemporaryFileName(std::string_view name) {
    constexpr std::string_view kMarker = ".tmp-";
    // The shortest match is 13 characters: a dot, a name of one character, ".tmp-" and a suffix of
    // 6, as in ".a.tmp-Ab3xYz", whose marker starts 11 characters from the end. The suffix's
    // characters are not checked.
    if (name.size() < 1 + 1 + kMarker.size() + 6 || name.front() != '.') return false;
    return name.substr(name.size() - 6 - kMarker.size(), kMarker.size()) == kMarker;
}

Result<Folder> Folder::open(const fs::path& path) {
    // Without O_NOFOLLOW, unlike openSubfolder, so a link given as the path is followed.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ioError("Cannot open the folder", path, errno);
    return Folder(fd, path);
}

Result<Folder> Folder::openSubfolder(std::string_view name) const {
    if (!isValidName(name)) return badName(name);
    const std::string n(name);
    // O_NOFOLLOW makes a link under this name fail with ELOOP, reported as kFolderErrorNotAFolder.
    int fd = ::openat(m_fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ioError("Cannot open the folder", m_path / n, errno);
    return Folder(fd, m_path / n);
}

Result<Folder> Folder::makeSubfolder(std::string_view name) const {
    if (!isValidName(name)) return badName(name);
    const std::string n(name);
    if (auto allowed = lockDataFolderBeforeWriting(m_path / n); !allowed) return allowed.error();
    // Mode 0755 is further narrowed by the process umask.
    if (::mkdirat(m_fd, n.c_str(), 0755) != 0) return ioError("Cannot make the folder", m_path / n, errno);
    return openSubfolder(name);
}

Result<std::pair<Folder, std::string>> Folder::makeTemporarySubfolder(std::string_view prefix) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(prefix) + randomSuffix();
        auto made = makeSubfolder(name);
        if (made) return std::make_pair(std::move(*made), std::move(name));
        // Only a name already taken is retried; any other error, a refused lock included, returns
        // at once.
        if (made.error().code != kFolderErrorExists) return made.error();
    }
    return platformError(kFolderErrorExists, "Cannot make a temporary folder in " + m_path.string());
}

std::optional<Folder::EntryType> Folder::typeOf(std::string_view name) const {
    if (!isValidName(name)) return std::nullopt;
    struct stat status {};
    // Not following links, so a link is reported as Link; any failure, a missing entry included,
    // gives nullopt.
    if (::fstatat(m_fd, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return entryType(status.st_mode);
}

std::optional<Folder::FileStamp> Folder::stampOf(std::string_view name) const {
    if (!isValidName(name)) return std::nullopt;
    struct stat status {};
    if (::fstatat(m_fd, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    // The modification time in nanoseconds: 1 s and 5 ns give 1000000005. The inode lets a
    // replaced file be told apart even when its time and size match.
    return FileStamp{std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                     std::int64_t(status.st_size), std::uint64_t(status.st_ino)};
}

// True only when the entry named in `parent` is this very folder (same device and inode), not one
// made again at that name.
bool Folder::isAt(const Folder& parent, std::string_view name) const {
    if (!isValidName(name)) return false;
    struct stat there {
    }, here{};
    if (::fstatat(parent.m_fd, std::string(name).c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (::fstat(m_fd, &here) != 0) return false;
    return there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

Result<std::vector<Folder::Entry>> Folder::entries() const {
    // A second descriptor for the same folder, because closedir closes the descriptor fdopendir
    // was given while m_fd must stay open, and reading does not move m_fd's position.
    int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ioError("Cannot read the folder", m_path, errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int error = errno;
        ::close(fd);
        return ioError("Cannot read the folder", m_path, error);
    }
    std::vector<Entry> result;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // An entry removed between readdir and the stat is left out.
        if (auto type = typeOf(name)) result.push_back({std::string(name), *type});
    }
    ::closedir(dir);
    return result;
}

namespace {

// The whole regular file open at fd.
// What a file that is not a regular file is, for the error text.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

Error notRegular(std::string_view what, const fs::path& path, mode_t mode) {
    const std::string kind = kindOf(mode);
    // Kinds beginning with "a " get ", not a file": "it is a pipe, not a file"; otherwise "it is
    // not a regular file".
    return platformError(kFolderErrorNotAFile, std::string(what) + " " + path.string() + ": it is " +
                                                   (kind.rfind("a ", 0) == 0 ? kind + ", not a file" : kind));
}

// Opened without blocking: a pipe or a device put where a file was expected must not hold the
// thread in open() or read(); what was opened is checked before a byte is read.
Result<Data> readOpenFile(int fd, const fs::path& path, std::size_t maximumSize) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return ioError("Cannot read", path, errno);
    if (!S_ISREG(status.st_mode)) return notRegular("Cannot read", path, status.st_mode);
    // Refused before any allocation; EFBIG maps to kFolderErrorTooLarge.
    if (std::uint64_t(status.st_size) > maximumSize) return ioError("Cannot read", path, EFBIG);
    Data data(std::size_t(status.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ioError("Cannot read", path, errno);
        // Only the size seen by fstat is read; a file that shrank comes back shorter, one that
        // grew is cut at that size.
        if (got == 0) break; // the file shrank meanwhile
        done += std::size_t(got);
    }
    data.resize(done);
    return data;
}

} // namespace

Result<Data> readFileData(const fs::path& path, std::size_t maximumSize) {
    // Unlike Folder::readFile, a link at `path` is followed.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return ioError("Cannot open", path, errno);
    return readOpenFile(file.fd, path, maximumSize);
}

Result<Data> Folder::readFile(std::string_view name, std::size_t maximumSize) const {
    if (!isValidName(name)) return badName(name);
    const fs::path path = m_path / std::string(name);
    Descriptor file{
        ::openat(m_fd, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return ioError("Cannot open", path, errno);
    return readOpenFile(file.fd, path, maximumSize);
}

Result<void> Folder::writeFileAtomically(std::string_view name, const Data& data,
                                         fs::perms permissions) const {
    if (!isValidName(name)) return badName(name);
    const fs::path path = m_path / std::string(name);
    // The order is: lock check, temporary file, mode, hold, write, fsync, close, rename, folder
    // flush. The target is never touched until the rename, so a failure at any step leaves the old
    // file whole.
    if (auto allowed = lockDataFolderBeforeWriting(path); !allowed) return allowed.error();
    TemporaryName temporary{m_fd, {}};
    std::string temporaryName;
    Descriptor file{createTemporaryFile(m_fd, name, temporaryName)};
    if (file.fd < 0) return ioError("Cannot create a temporary file for", path, errno);
    temporary.name = temporaryName;

    // fchmod sets the mode exactly, unlike open, whose mode the umask narrows.
    if (::fchmod(file.fd, static_cast<mode_t>(permissions)) != 0)
        return ioError("Cannot set the mode of", path, errno);
    // A parked write waits here with its empty temporary file already in the folder and the target
    // not yet replaced.
    waitWhileHeld(path);
    if (failsAt(AtomicWriteFailureScope::Step::Write) || !writeAll(file.fd, data.data(), data.size()))
        return ioError("Cannot write", path, failsAt(AtomicWriteFailureScope::Step::Write) ? ENOSPC : errno);
    if (::fsync(file.fd) != 0) return ioError("Cannot flush", path, errno);
    // close's result is checked because a deferred write error can surface there.
    if (::close(std::exchange(file.fd, -1)) != 0) return ioError("Cannot close", path, errno);

    if (failsAt(AtomicWriteFailureScope::Step::Rename)) return ioError("Cannot replace", path, EIO);
    if (::renameat(m_fd, temporaryName.c_str(), m_fd, std::string(name).c_str()) != 0)
        return ioError("Cannot replace", path, errno);
    // Cleared so that TemporaryName does not unlink what is now the target.
    temporary.name.clear();
    // The rename itself is made durable by flushing the folder.
    sync();
    return {};
}

Result<void> Folder::removeFile(std::string_view name) const {
    if (!isValidName(name)) return badName(name);
    if (auto allowed = lockDataFolderBeforeWriting(m_path / std::string(name)); !allowed)
        return allowed.error();
    // A file that is already gone counts as removed.
    if (::unlinkat(m_fd, std::string(name).c_str(), 0) != 0 && errno != ENOENT)
        return ioError("Cannot remove", m_path / std::string(name), errno);
    return {};
}

Result<void> Folder::removeTree(std::string_view name) const {
    if (!isValidName(name)) return badName(name);
    if (auto allowed = lockDataFolderBeforeWriting(m_path / std::string(name)); !allowed)
        return allowed.error();
    // remove_all removes links themselves and never follows them.
    std::error_code error;
    // Works by path, not through m_fd; a missing entry is no error here.
    fs::remove_all(m_path / std::string(name), error);
    if (error)
        return platformError(kFolderErrorIO, "Cannot remove " + (m_path / std::string(name)).string() + ": " +
                                                 error.message());
    return {};
}

Result<void> Folder::linkFile(std::string_view name, const Folder& to, std::string_view toName) const {
    if (!isValidName(name)) return badName(name);
    if (!isValidName(toName)) return badName(toName);
    // Only a regular file is linked; a link, folder or missing entry is refused as ENOENT, that is
    // kFolderErrorNotFound.
    if (typeOf(name) != EntryType::File) return ioError("Cannot link", m_path / std::string(name), ENOENT);
    if (auto allowed = lockDataFolderBeforeWriting(to.m_path / std::string(toName)); !allowed)
        return allowed.error();
    // linkat fails with EEXIST when toName already exists; nothing is replaced.
    if (::linkat(m_fd, std::string(name).c_str(), to.m_fd, std::string(toName).c_str(), 0) != 0)
        return ioError("Cannot link", to.m_path / std::string(toName), errno);
    return {};
}

Result<void> Folder::copyFile(std::string_view name, const Folder& to, std::string_view toName) const {
    if (!isValidName(name)) return badName(name);
    if (!isValidName(toName)) return badName(toName);
    const fs::path source = m_path / std::string(name);
    const fs::path target = to.m_path / std::string(toName);
    if (auto allowed = lockDataFolderBeforeWriting(target); !allowed) return allowed.error();
    Descriptor input{
        ::openat(m_fd, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (input.fd < 0) return ioError("Cannot open", source, errno);
    struct stat status {};
    if (::fstat(input.fd, &status) != 0) return ioError("Cannot read", source, errno);
    // The input was opened without blocking and checked here, so a pipe or device under the name
    // is refused before a byte is read.
    if (!S_ISREG(status.st_mode)) return notRegular("Cannot copy", source, status.st_mode);

    TemporaryName temporary{to.m_fd, {}};
    std::string temporaryName;
    Descriptor output{createTemporaryFile(to.m_fd, toName, temporaryName)};
    if (output.fd < 0) return ioError("Cannot create a temporary file for", target, errno);
    temporary.name = temporaryName;
    // The copy gets the source's permission bits, masked to 0777.
    if (::fchmod(output.fd, status.st_mode & 0777) != 0)
        return ioError("Cannot set the mode of", target, errno);
    // The copy goes to a temporary file and is renamed over toName only once complete and flushed.
    if (!copyAll(input.fd, output.fd)) return ioError("Cannot copy to", target, errno);
    if (::fsync(output.fd) != 0) return ioError("Cannot flush", target, errno);
    if (::close(std::exchange(output.fd, -1)) != 0) return ioError("Cannot close", target, errno);
    if (::renameat(to.m_fd, temporaryName.c_str(), to.m_fd, std::string(toName).c_str()) != 0)
        return ioError("Cannot replace", target, errno);
    temporary.name.clear();
    return {};
}

Result<void> Folder::renameNoReplace(std::string_view from, std::string_view to) const {
    if (!isValidName(from)) return badName(from);
    if (!isValidName(to)) return badName(to);
    const std::string f(from), t(to);
    if (auto allowed = lockDataFolderBeforeWriting(m_path / t); !allowed) return allowed.error();
    // RENAME_NOREPLACE makes the kernel fail with EEXIST when `to` exists, with no gap between
    // check and rename.
    if (::renameat2(m_fd, f.c_str(), m_fd, t.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return ioError("Cannot rename to", m_path / t, errno);
    // The file system cannot refuse to replace: check first (a race here only matters between
    // two writers of one store, which are serialised).
    if (typeOf(to)) return ioError("Cannot rename to", m_path / t, EEXIST);
    if (::renameat(m_fd, f.c_str(), m_fd, t.c_str()) != 0)
        return ioError("Cannot rename to", m_path / t, errno);
    return {};
}

Result<void> Folder::exchange(std::string_view first, std::string_view second) const {
    if (!isValidName(first)) return badName(first);
    if (!isValidName(second)) return badName(second);
    const std::string a(first), b(second);
    if (auto allowed = lockDataFolderBeforeWriting(m_path / b); !allowed) return allowed.error();
    // RENAME_EXCHANGE swaps the two entries in one step; both must exist.
    if (::renameat2(m_fd, a.c_str(), m_fd, b.c_str(), RENAME_EXCHANGE) != 0)
        return ioError("Cannot exchange " + a + " with", m_path / b, errno);
    return {};
}

void Folder::sync() const {
    // A failure here changes nothing the caller could act on.
    ::fsync(m_fd);
}

} // namespace core
