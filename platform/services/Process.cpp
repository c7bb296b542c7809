/*
 * Runs outside programs through posix_spawn, locating them with findProgram. runProcess runs a
 * program to its end: it feeds the optional input to its stdin and, when asked, collects its
 * stdout, polling both pipes in one loop; at the timeout it kills the program, and it always reaps
 * the child. runProcessChecked also turns a failing run into an error. StartedProgram starts a
 * program beside this one with stdin and stdout on /dev/null and reaps it through waitFor or
 * waitForExit; if it is dropped while the program still runs, a detached thread reaps it.
 * launchProgram starts a program and gives it a settle time in which to fail.
 */
#include "platform/services/Process.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, handed on unchanged to each child.
extern char** environ;

namespace services {

namespace {

// Owns one descriptor and closes it when reset or destroyed, so early returns never leak a pipe
// end. The value -1 means none. The type cannot be copied, so a descriptor is never closed twice.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f)
        : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// stat follows symlinks and must find a regular file; access then reports whether this process may
// run it.
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

core::Error cannotStart(const std::string& name, int error) {
    return core::platformError(3, "Cannot start " + name + ": " + std::strerror(error));
}

// Starts `arguments[0]`, looked up on PATH, with `actions` applied in the child; its process id.
core::Result<pid_t> spawn(const std::vector<std::string>& arguments,
                          const posix_spawn_file_actions_t& actions) {
    if (arguments.empty()) return core::platformError(1, "No program to run");
    auto program = findProgram(arguments[0]);
    if (!program) return core::platformError(2, "The program " + arguments[0] + " is not installed");
    // argv points into the strings of arguments, which outlive the call. posix_spawn takes
    // non-const pointers, hence the cast, and the list ends with the null it requires.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No spawn attributes are given, and the child gets this program's environment.
    int error = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
    if (error != 0) return cannotStart(arguments[0], error);
    return pid;
}

// Negative seconds count as zero, so the deadline is never earlier than now.
std::chrono::steady_clock::time_point secondsFromNow(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(std::max(0.0, seconds)));
}

enum class ChildState { Ended, Running, Lost };

// Waits for the child `pid` to end, until `deadline` (none: for as long as it takes). Ended puts
// its wait status into `status`; Running means it still ran at the deadline; Lost, that it is not
// (or no longer) a child of this process.
ChildState waitForChild(pid_t pid, int& status,
                        std::optional<std::chrono::steady_clock::time_point> deadline) {
    // With a deadline, waitpid does not block and the loop polls every 5 ms until the deadline
    // passes; without one, waitpid blocks until the child ends. A result of 0 only comes with
    // WNOHANG, so the deadline is present whenever it is read. An interrupted wait is retried; any
    // other error counts as Lost.
    for (;;) {
        pid_t done = ::waitpid(pid, &status, deadline ? WNOHANG : 0);
        if (done == pid) return ChildState::Ended;
        if (done < 0 && errno != EINTR) return ChildState::Lost;
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= *deadline) return ChildState::Running;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// A child ended by a signal has no exit code and is reported as -1.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

core::Error failedWithStatus(const std::string& name, int status) {
    return core::platformError(6, name + " failed with status " + std::to_string(status));
}

} // namespace

std::optional<std::filesystem::path> findProgram(const std::string& name) {
    // A name containing a slash is checked as a path, relative or absolute, and is never searched
    // for. Otherwise each PATH entry is tried in order and the first executable match wins. An
    // unset PATH falls back to a fixed list, and empty entries are skipped.
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional<std::filesystem::path>(name) : std::nullopt;
    const char* pathVariable = std::getenv("PATH");
    std::string paths = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The comparison is <= so the part after the last colon is still read. For "/a::/b" the parts
    // are "/a", an empty one and "/b", and start then ends up past the end.
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        std::string folder = paths.substr(start, end - start);
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (isExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

core::Result<ProcessResult> runProcess(const std::vector<std::string>& arguments,
                                       const ProcessOptions& options) {
    if (arguments.empty()) return core::platformError(1, "No program to run");

    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // Both pipes are close-on-exec, so the child keeps only the ends that dup2 puts on its stdin
    // and stdout. It never holds the write end of its own input, which would stop it from ever
    // seeing the end of that input.
    if (::pipe2(inPipe, O_CLOEXEC) != 0) return cannotStart(arguments[0], errno);
    Fd inRead(inPipe[0]), inWrite(inPipe[1]);
    Fd outRead, outWrite;
    if (options.captureOutput) {
        if (::pipe2(outPipe, O_CLOEXEC) != 0) return cannotStart(arguments[0], errno);
        outRead.fd = outPipe[0];
        outWrite.fd = outPipe[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, STDIN_FILENO);
    // Without output capture, the child's stdout goes to /dev/null. Its stderr is left as it is.
    if (options.captureOutput)
        posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    auto spawned = spawn(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here right after spawning, whether or not the spawn succeeded.
    // The output pipe reaches end of file only once no copy of its write end is open.
    inRead.reset();
    outWrite.reset();
    if (!spawned) return spawned.error();
    const pid_t pid = *spawned;

    // Feed the input and gather the output together, so neither side can block the other.
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t>& input = options.input ? *options.input : empty;
    size_t written = 0;
    // With no input, stdin is closed at once so the child reads end of input. Otherwise the write
    // end is made non-blocking, so a full pipe never stalls the loop and the output keeps being
    // read.
    if (input.empty())
        inWrite.reset();
    else
        ::fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    ProcessResult result;
    const auto deadline = secondsFromNow(options.timeout);
    bool timedOut = false;
    // Runs until both pipes are closed. Each poll waits at most 200 ms, or less when a timeout is
    // set, so the deadline is checked in time. A timeout of 0 or less sets no limit on this loop.
    while (inWrite.fd >= 0 || outRead.fd >= 0) {
        pollfd fds[2];
        int count = 0;
        if (inWrite.fd >= 0) fds[count++] = {inWrite.fd, POLLOUT, 0};
        if (outRead.fd >= 0) fds[count++] = {outRead.fd, POLLIN, 0};
        int wait = 200;
        if (options.timeout > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            wait = static_cast<int>(std::min<long long>(left.count(), 200));
        }
        int ready = ::poll(fds, static_cast<nfds_t>(count), wait);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < count && ready > 0; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inWrite.fd) {
                // Writes what remains, and a partial write advances written. The write end is
                // closed once everything is written, or on an error other than EAGAIN or EINTR,
                // such as the child having closed its stdin.
                ssize_t n = ::write(inWrite.fd, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    inWrite.reset();
                else if (written == input.size())
                    inWrite.reset();
            } else {
                char buffer[16384];
                // A read of 0 is end of file, meaning the child closed its stdout; a hard error
                // also closes the pipe. Reading stops only then, so all of the output is
                // collected.
                ssize_t n = ::read(outRead.fd, buffer, sizeof buffer);
                if (n > 0)
                    result.output.append(buffer, static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    outRead.reset();
            }
        }
    }
    inWrite.reset();
    outRead.reset();

    int status = 0;
    std::optional<std::chrono::steady_clock::time_point> until;
    // After a timeout, the wait only checks once whether the child has ended. Otherwise the child
    // gets whatever time is left, and with no timeout it waits as long as it takes.
    if (options.timeout > 0) until = timedOut ? std::chrono::steady_clock::now() : deadline;
    switch (waitForChild(pid, status, until)) {
    case ChildState::Lost:
        return core::platformError(4, "Lost track of " + arguments[0]);
    // A child still running is killed and then reaped with a blocking wait so it does not stay
    // behind as a zombie. The error is returned without any collected output.
    case ChildState::Running:
        ::kill(pid, SIGKILL);
        waitForChild(pid, status, std::nullopt);
        return core::platformError(5, arguments[0] + " did not finish in time");
    case ChildState::Ended:
        break;
    }
    // A child killed by a signal gives -1. result.output stays empty when output was not captured.
    result.exitStatus = exitStatus(status);
    return result;
}

core::Result<ProcessResult> runProcessChecked(const std::vector<std::string>& arguments,
                                              const ProcessOptions& options) {
    // Errors from runProcess pass through unchanged. A run that does not count as succeeded
    // becomes an error naming the program and its status.
    auto result = runProcess(arguments, options);
    if (!result) return result;
    if (!result->succeeded()) return failedWithStatus(arguments[0], result->exitStatus);
    return result;
}

// --- Programs started to run beside this one ------------------------------------------------------

struct StartedProgram::Child {
    pid_t pid = -1;
    std::string name;              // the program, as it was asked for
    std::optional<int> exitStatus; // once reaped

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(pid_t p, std::string n)
        : pid(p)
        , name(std::move(n)) {}
    ~Child() {
        // A child that was already reaped needs nothing. Otherwise one non-blocking check, with
        // the deadline set to now, reaps it if it has ended, and a lost child also ends the work
        // here.
        if (exitStatus) return;
        int status = 0;
        if (waitForChild(pid, status, std::chrono::steady_clock::now()) != ChildState::Running) return;
        // Still running: it is left to run, and a thread of its own waits to reap it, so it never
        // stays behind as a zombie while this program goes on. Nobody waits for its answer any
        // more, so a failure is told to the log.
        std::thread([running = pid, name = name] {
            // The thread works on copies of the pid and name, because this Child is being
            // destroyed.
            int ended = 0;
            if (waitForChild(running, ended, std::nullopt) != ChildState::Ended) return;
            if (int code = services::exitStatus(ended); code != 0)
                core::log(name, ", still running when its hand-off was taken as done, ",
                          code < 0 ? std::string("was ended by a signal")
                                   : "ended with status " + std::to_string(code));
        }).detach();
    }
};

// Owns its Child through unique_ptr, so a move hands it over and the Child's destructor runs only
// once.
StartedProgram::StartedProgram(std::unique_ptr<Child> child)
    : m_child(std::move(child)) {}
StartedProgram::StartedProgram(StartedProgram&&) noexcept = default;
StartedProgram& StartedProgram::operator=(StartedProgram&&) noexcept = default;
StartedProgram::~StartedProgram() = default;

// stdin and stdout go to /dev/null, so the program never waits for input and never writes into
// this program's output. spawn rejects empty arguments before arguments[0] is read here.
core::Result<StartedProgram> StartedProgram::start(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    auto spawned = spawn(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return spawned.error();
    return StartedProgram(std::make_unique<Child>(*spawned, arguments[0]));
}

std::optional<int> StartedProgram::waitFor(double seconds) {
    // A cached status is returned without waiting.
    if (m_child->exitStatus) return m_child->exitStatus;
    int status = 0;
    switch (waitForChild(m_child->pid, status, secondsFromNow(seconds))) {
    // A program still running returns nullopt and caches nothing, so a later call can still reap
    // it. A lost child is recorded as -1, so no later wait tries it again.
    case ChildState::Running:
        return std::nullopt;
    case ChildState::Lost:
        m_child->exitStatus = -1;
        break;
    case ChildState::Ended:
        m_child->exitStatus = exitStatus(status);
        break;
    }
    return m_child->exitStatus;
}

int StartedProgram::waitForExit() {
    // Blocks until the child ends, then caches the status (or -1 if the child was lost) the same
    // way waitFor does.
    if (!m_child->exitStatus) {
        int status = 0;
        bool ended = waitForChild(m_child->pid, status, std::nullopt) == ChildState::Ended;
        m_child->exitStatus = ended ? exitStatus(status) : -1;
    }
    return *m_child->exitStatus;
}

// Succeeds when the program is still running after settle seconds or has already ended with 0;
// ending with any other status is an error. With settle 2, a program that exits with 1 after half
// a second fails, and one that runs for a minute succeeds. When program is dropped on return, its
// Child's destructor hands the still-running program to a reaping thread.
core::Result<void> launchProgram(const std::vector<std::string>& arguments, double settle) {
    auto program = StartedProgram::start(arguments);
    if (!program) return program.error();
    std::optional<int> status = program->waitFor(settle);
    if (status && *status != 0) return failedWithStatus(arguments[0], *status);
    return {};
}

} // namespace services
