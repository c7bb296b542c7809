#pragma once
// Helpers shared by every test program.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable for the lifetime of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// A named pipe made at `path` where a file belongs, with a thread that writes `contents` to any
// reader that opens it, until the object goes. Code that opens the pipe as a file (and would wait
// there for ever) reads `contents` after all; code that refuses a pipe never sees them.
class FeedingPipe {
public:
    FeedingPipe(const std::filesystem::path& path, std::string contents);
    ~FeedingPipe();
    FeedingPipe(const FeedingPipe&) = delete;
    FeedingPipe& operator=(const FeedingPipe&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Standard error, where the log goes, sent to a file for as long as the object lives, so that a
// test can wait for a line another thread writes (gtest's capture is read once, at its end).
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;
    // What was written so far.
    std::string text() const;

private:
    TempDir m_dir;
    int m_saved = -1;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);

// Runs the main run loop until the condition holds or the real time runs out; true when it holds.
bool runMainUntil(const std::function<bool()>& condition, double seconds = 10);
// Runs the background queue and the main run loop until neither has work left, so what was started
// on the background queue has posted its answer and the answer has run.
void runBackgroundAndMain();
// The same, giving up after `seconds` of real time; whether neither has work left.
bool runBackgroundAndMainFor(double seconds);

// The most memory this process has had resident (VmHWM), and a fresh start for it.
std::size_t peakResidentBytes();
void resetPeakResident();

// How far that peak rises from the moment this is made: a test that bounds what a step takes
// makes one, runs the step and reads grown(). The kernel keeps its resident counts per CPU and
// reads them approximately, so the peak can read a few pages below the start; that counts as no
// growth.
class PeakResidentGrowth {
public:
    PeakResidentGrowth();
    std::size_t grown() const;

private:
    std::size_t start_;
};

// For a test of files this user may not write, which root may write all the same: the test gives
// its files to nobody, and the child process it checks in (a death test) calls dropRootPrivileges
// first, which as root becomes nobody (ending the child with status 3 when it cannot) and
// otherwise does nothing.
inline constexpr unsigned kNobody = 65534;
void dropRootPrivileges();

// A process-wide setting of the layers above the core that tests change (the progress indicator's
// dismiss times) is put back as a new program has it as every test starts, by the step the test
// support of that layer gives here; TestMain runs the steps, after its own for the core's settings.
void resetAtEveryTestStart(std::function<void()> reset);
void runEveryTestStartReset();

// tests/data/<relative>
std::filesystem::path testData(const std::string& relative);
// The bytes of tests/data/archives/<name>, a keyed archive kept as a fixture (a core::Data).
std::vector<std::uint8_t> archiveFixture(const std::string& name);

} // namespace testing_support
