#include "platform/services/Process.h"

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

extern char** environ;

namespace services {

namespace {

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

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::filesystem::path> findProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional<std::filesystem::path>(name) : std::nullopt;
    const char* pathVariable = std::getenv("PATH");
    std::string paths = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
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
    auto program = findProgram(arguments[0]);
    if (!program) return core::platformError(2, "The program " + arguments[0] + " is not installed");

    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (::pipe2(inPipe, O_CLOEXEC) != 0)
        return core::platformError(3,
                                   std::string("Cannot start ") + arguments[0] + ": " + std::strerror(errno));
    Fd inRead(inPipe[0]), inWrite(inPipe[1]);
    Fd outRead, outWrite;
    if (options.captureOutput) {
        if (::pipe2(outPipe, O_CLOEXEC) != 0)
            return core::platformError(3, std::string("Cannot start ") + arguments[0] + ": " +
                                              std::strerror(errno));
        outRead.fd = outPipe[0];
        outWrite.fd = outPipe[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, STDIN_FILENO);
    if (options.captureOutput)
        posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int spawnError = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    inRead.reset();
    outWrite.reset();
    if (spawnError != 0)
        return core::platformError(3, std::string("Cannot start ") + arguments[0] + ": " +
                                          std::strerror(spawnError));

    // Feed the input and gather the output together, so neither side can block the other.
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t>& input = options.input ? *options.input : empty;
    size_t written = 0;
    if (input.empty())
        inWrite.reset();
    else
        ::fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    ProcessResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout);
    bool timedOut = false;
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
                ssize_t n = ::write(inWrite.fd, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    inWrite.reset();
                else if (written == input.size())
                    inWrite.reset();
            } else {
                char buffer[16384];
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
    for (;;) {
        pid_t done = ::waitpid(pid, &status, options.timeout > 0 ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return core::platformError(4, "Lost track of " + arguments[0]);
        if (done == 0) {
            if (timedOut || std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return core::platformError(5, arguments[0] + " did not finish in time");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

core::Result<ProcessResult> runProcessChecked(const std::vector<std::string>& arguments,
                                              const ProcessOptions& options) {
    auto result = runProcess(arguments, options);
    if (!result) return result;
    if (!result->succeeded())
        return core::platformError(6, arguments[0] + " failed with status " +
                                          std::to_string(result->exitStatus));
    return result;
}

} // namespace services
