#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace core {

void logLine(std::string_view line) {
    static std::mutex mutex;
    // The line and its end in one write: a reader of the stream never sees a line without its end.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    std::lock_guard lock(mutex);
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

} // namespace core
