#pragma once
// Diagnostics are plain lines on standard error, without levels. log() joins its arguments the way
// an output stream prints them: log("saved ", count, " projects").

#include <sstream>
#include <string_view>

namespace core {

void logLine(std::string_view line);

template <typename... Args> void log(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    logLine(out.str());
}

} // namespace core
