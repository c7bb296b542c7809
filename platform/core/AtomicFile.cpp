#include "platform/core/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace fs = std::filesystem;

namespace {

// 0: no failure; otherwise 1 + the step that fails.
std::atomic<int> g_failingStep{0};

bool failsAt(AtomicWriteFailureScope::Step step) {
    return g_failingStep.load() == 1 + int(step);
}

Error ioError(std::string what, const fs::path& path, int error) {
    return platformError(30, what + " " + path.string() + ": " + std::strerror(error));
}

// Closes the descriptor and removes the temporary file unless disarmed.
struct TemporaryFile {
    int fd = -1;
    std::string path;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
};

bool writeAll(int fd, const Data& data) {
    const std::uint8_t* bytes = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        left -= std::size_t(written);
    }
    return true;
}

} // namespace

AtomicWriteFailureScope::AtomicWriteFailureScope(Step step) {
    g_failingStep = 1 + int(step);
}
AtomicWriteFailureScope::~AtomicWriteFailureScope() {
    g_failingStep = 0;
}

Result<void> writeFileAtomically(const fs::path& path, const Data& data, fs::perms permissions) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return platformError(30, "Cannot create the folder " + folder.string() + ": " + error.message());

    TemporaryFile temporary;
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    temporary.fd = ::mkstemp(pattern.data());
    if (temporary.fd < 0) return ioError("Cannot create a temporary file for", path, errno);
    temporary.path = pattern;

    if (::fchmod(temporary.fd, static_cast<mode_t>(permissions)) != 0)
        return ioError("Cannot set the mode of", path, errno);
    if (failsAt(AtomicWriteFailureScope::Step::Write) || !writeAll(temporary.fd, data))
        return ioError("Cannot write", path, failsAt(AtomicWriteFailureScope::Step::Write) ? ENOSPC : errno);
    if (::fsync(temporary.fd) != 0) return ioError("Cannot flush", path, errno);
    int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) return ioError("Cannot close", path, errno);

    if (failsAt(AtomicWriteFailureScope::Step::Rename)) return ioError("Cannot replace", path, EIO);
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) return ioError("Cannot replace", path, errno);
    temporary.path.clear();

    // The rename itself is made durable by flushing the folder; a failure here changes nothing
    // the caller could act on.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

Result<Data> readFileData(const fs::path& path, std::size_t maximumSize) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ioError("Cannot open", path, errno);
    struct stat status {};
    Data data;
    int failure = 0;
    if (::fstat(fd, &status) != 0) {
        failure = errno;
    } else if (!S_ISREG(status.st_mode)) {
        failure = EISDIR;
    } else if (std::uint64_t(status.st_size) > maximumSize) {
        failure = EFBIG;
    } else {
        data.resize(std::size_t(status.st_size));
        std::size_t done = 0;
        while (done < data.size()) {
            ssize_t got = ::read(fd, data.data() + done, data.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failure = errno;
                break;
            }
            if (got == 0) break; // the file shrank meanwhile
            done += std::size_t(got);
        }
        data.resize(done);
    }
    ::close(fd);
    if (failure) return ioError("Cannot read", path, failure);
    return data;
}

} // namespace core
