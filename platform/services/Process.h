#pragma once
// Running a helper program of the desktop (xdg-open, xdg-email, xdg-mime, wl-copy, xclip): always
// from an argument list, never through a shell, so paths and addresses with spaces or quotes reach
// the program as they are. The program's exit status is part of the result.
//
// Every function here but findProgram waits for a program, so none is called on the main thread:
// callers run them on the background queue and post the answer to the main queue.

#include "platform/core/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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

// A program handed something to show or keep (a viewer, a browser, a mail program), started to run
// beside this one. Its input is empty and its output goes nowhere. It is never ended from here: when
// the last owner lets go of a program that still runs, it is left to run and reaped when it ends,
// and an end with another status than 0 is told to the log with its status.
class StartedProgram {
public:
    // Starts `arguments[0]` (looked up on PATH); an Error when it cannot be started.
    [[nodiscard]] static core::Result<StartedProgram> start(const std::vector<std::string>& arguments);

    // Waits up to `seconds` for the program to end: its exit status (-1 when a signal ended it) if
    // it did, none while it still runs.
    std::optional<int> waitFor(double seconds);
    // Waits for the program to end, however long that takes; its exit status.
    int waitForExit();

    StartedProgram(StartedProgram&&) noexcept;
    StartedProgram& operator=(StartedProgram&&) noexcept;
    ~StartedProgram();

private:
    struct Child;
    explicit StartedProgram(std::unique_ptr<Child> child);
    std::unique_ptr<Child> m_child;
};

// How long a hand-off waits to hear whether its program failed. A launcher that answers at once
// (xdg-open on a desktop) has answered by then; one that waits for the viewer it started (xdg-open
// without a desktop) is still running, which means the viewer is up.
inline constexpr double kLaunchSettleSeconds = 2;

// Hands something to the desktop through a launcher (xdg-open URL, xdg-open FILE): starts it and
// waits up to `settle` seconds. Ending with status 0, or still running then, is success; a program
// that cannot be started or ends with another status is an Error. One still running is left to
// run: a failure after that reaches the log only (StartedProgram).
[[nodiscard]] core::Result<void> launchProgram(const std::vector<std::string>& arguments,
                                               double settle = kLaunchSettleSeconds);

} // namespace services
