#include "content/SCBJsonLinesAnalyticsSink.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

SCBJsonLinesAnalyticsSink::SCBJsonLinesAnalyticsSink(std::filesystem::path file)
    : m_file(std::move(file)) {}

void SCBJsonLinesAnalyticsSink::writeRecord(std::string json) {
    std::lock_guard lock(m_mutex);
    // One write per record with O_APPEND, so a crash never leaves half a line in the middle.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        core::log("analytics: cannot open the event log");
        return;
    }
    json += '\n';
    if (::write(fd, json.data(), json.size()) != static_cast<ssize_t>(json.size()))
        core::log("analytics: cannot write the event log");
    ::close(fd);
}
