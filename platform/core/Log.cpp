#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace core {

void logLine(std::string_view line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace core
