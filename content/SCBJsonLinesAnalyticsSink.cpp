#include "content/SCBJsonLinesAnalyticsSink.h"

#include "platform/core/DataFolderLock.h"
#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SCBJsonLinesAnalyticsSink::SCBJsonLinesAnalyticsSink(std::filesystem::path file)
    : m_file(std::move(file)) {}

void SCBJsonLinesAnalyticsSink::writeRecord(std::string json) {
    std::lock_guard lock(m_mutex);
    // Nothing goes into a data folder that another instance took from this one (that says so).
    if (!core::lockDataFolderBeforeWriting(m_file)) return;
    // One write per record with O_APPEND, so a crash never leaves half a line in the middle.
    // Opened without blocking and only as a regular file: a pipe in its place waits for no reader.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) ::close(fd);
        core::log("analytics: cannot open the event log");
        return;
    }
    json += '\n';
    if (::write(fd, json.data(), json.size()) != static_cast<ssize_t>(json.size()))
        core::log("analytics: cannot write the event log");
    ::close(fd);
}
