#pragma once
// Running a helper program of the desktop (xdg-open, xdg-email, xdg-mime, wl-copy, xclip): always
// from an argument list, never through a shell, so paths and addresses with spaces or quotes reach
// the program as they are. The program's exit status is part of the result.

#include "platform/core/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct ProcessResult {
    int exitStatus = -1; // the exit code; -1 when the program was ended by a signal
    std::string output;  // what it wrote to its standard output (when captured)
    bool succeeded() const { return exitStatus == 0; }
};

struct ProcessOptions {
    // Bytes written to the program's standard input (closed afterwards); none leaves it empty.
    std::optional<std::vector<uint8_t>> input;
    bool captureOutput = false;
    // Give up (and end the program) after this many seconds; 0 waits for it.
    double timeout = 10;
};

// The program's full path when `name` is found on PATH (or is itself a path to an executable).
std::optional<std::filesystem::path> findProgram(const std::string& name);

// Starts `arguments[0]` (looked up on PATH) with `arguments` and waits for it. An Error when it
// cannot be started or runs past the time-out; otherwise its exit status, whatever it is.
[[nodiscard]] core::Result<ProcessResult> runProcess(const std::vector<std::string>& arguments,
                                                     const ProcessOptions& options = {});

// As runProcess, but an exit status other than 0 is an Error too.
[[nodiscard]] core::Result<ProcessResult> runProcessChecked(const std::vector<std::string>& arguments,
                                                            const ProcessOptions& options = {});

} // namespace services
