/*
 * Helpers for tests that undo their setup in their destructors: a temporary folder, an environment
 * variable, a named pipe fed by a thread, and standard error sent to a file. There is also a
 * registry of steps run at every test start, loops that drain the worker pool and the main run
 * loop, and peak resident memory readings from /proc.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <pthread.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device device;
    // Retries with a new random number until create_directories reports that it made the folder,
    // which it does not when the folder already exists.
    for (;;) {
        m_path = fs::temp_directory_path() /
                 ("scriblo-test-" + std::to_string(getpid()) + "-" + std::to_string(device()));
        if (fs::create_directories(m_path)) break;
    }
}

TempDir::~TempDir() {
    std::error_code error;
    // Errors are ignored so that the destructor never throws.
    fs::remove_all(m_path, error);
}

FeedingPipe::FeedingPipe(const fs::path& path, std::string contents) {
    fs::create_directories(path.parent_path());
    // Fails, and throws, when anything already exists at the path.
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make a pipe at " + path.string());
    m_thread = std::thread([this, path, contents = std::move(contents)] {
        // The reader may close its end between the open and the write (a program that refuses a
        // pipe): the write then fails with EPIPE instead of killing the test program with SIGPIPE.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        // Polls every 10 ms until the destructor sets m_stop. Each reader found waiting gets one
        // write of contents and then end of file when the end is closed.
        while (!m_stop) {
            // Opening the writing end without blocking succeeds only while a reader waits.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat status {};
            if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) [[maybe_unused]]
                auto written = ::write(fd, contents.data(), contents.size());
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

FeedingPipe::~FeedingPipe() {
    // Can wait up to one 10 ms sleep before the thread notices the flag and ends.
    m_stop = true;
    m_thread.join();
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value)
    : m_name(std::move(name)) {
    // Remembers whether the variable was set, so the destructor can tell an unset variable from an
    // empty one.
    if (const char* old = std::getenv(m_name.c_str())) {
        m_had = true;
        m_old = old;
    }
    setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

// Yields an empty string when the file cannot be opened.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

LogWatch::LogWatch() {
    // Flushing first sends earlier buffered output to the real standard error rather than the log.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    int file = ::open((m_dir.path() / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

LogWatch::~LogWatch() {
    // Flushing before restoring makes sure the log file receives everything written while the
    // object lived.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

std::string LogWatch::text() const {
    std::fflush(stderr);
    return readFile(m_dir.path() / "log");
}

void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

namespace {

std::vector<std::function<void()>>& testStartResets() {
    // A function-local static, so registrations made by other files' static initialisers work
    // whatever the initialisation order.
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

void resetAtEveryTestStart(std::function<void()> reset) {
    testStartResets().push_back(std::move(reset));
}

void runEveryTestStartReset() {
    // Steps run in the order they were registered.
    for (const auto& reset : testStartResets())
        reset();
}

fs::path testData(const std::string& relative) {
#ifdef SCRIBLO_TEST_DATA
    return fs::path(SCRIBLO_TEST_DATA) / relative;
#else
    // Without the macro, the path is relative to the working directory.
    return fs::path("tests/data") / relative;
#endif
}

void dropRootPrivileges() {
    // Groups and the group ID go before the user ID, because once the user ID is no longer root
    // the process may not change them.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                             ::setresuid(kNobody, kNobody, kNobody) != 0))
        std::_Exit(3);
}

std::vector<std::uint8_t> archiveFixture(const std::string& name) {
    std::ifstream file(testData("archives/" + name), std::ios::binary);
    // A missing file gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool runMainUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        core::RunLoop::main().runUntilIdle();
        // The condition is checked after each drain and before the deadline, so it gets a last
        // check even after time runs out.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void runBackgroundAndMain() {
    // Workers can post to the main loop and the main loop can start more work, so this repeats
    // until a run of the main loop finds nothing to run.
    do
        core::WorkerPool::shared().waitIdle();
    while (core::RunLoop::main().runUntilIdle() > 0);
}

bool runBackgroundAndMainFor(double seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    do
        if (!core::WorkerPool::shared().waitIdleUntil(deadline)) return false;
    while (core::RunLoop::main().runUntilIdle() > 0);
    return true;
}

std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::size_t(std::stoull(line.substr(6))) * 1024;
    return 0;
}

void resetPeakResident() {
    // Writing "5" asks Linux to reset the peak resident count to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

PeakResidentGrowth::PeakResidentGrowth() {
    resetPeakResident();
    start_ = peakResidentBytes();
}

std::size_t PeakResidentGrowth::grown() const {
    const std::size_t peak = peakResidentBytes();
    // A peak read below the start counts as 0 rather than wrapping around.
    return peak > start_ ? peak - start_ : 0;
}

} // namespace testing_support
