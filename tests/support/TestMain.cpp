// The main() of every test program: the test thread is the main thread, every test starts from a
// clean state in an empty data folder of its own, so that no test reads or writes the user's files
// or finds what another test left, and every test draws the application's random choices from a
// seed.

#include "platform/core/Config.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

// Fontconfig keeps its configuration and caches for the life of the process and loses a few hundred
// bytes once while parsing its files; that is not ours, and every program that opens a font shows it.
// Likewise D-Bus, which SDL opens for the desktop's input methods and screen saver.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

// The text styles' variants, the colours suggested and the other random choices of a test are drawn
// from the same seed, set afresh as each test starts: a test draws alike alone, in its program and
// on any machine. A test that installs a source of its own replaces this one. SCRIBLO_TEST_SEED=N
// draws another sequence; a failed test names the seed it drew from.
class SeedEveryTest : public testing::EmptyTestEventListener {
public:
    SeedEveryTest() {
        if (const char* seed = std::getenv("SCRIBLO_TEST_SEED")) m_seed = std::strtoull(seed, nullptr, 10);
    }
    void OnTestStart(const testing::TestInfo&) override {
        core::RandomSource::install(std::make_shared<core::SeededRandom>(m_seed));
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        if (test.result()->Failed())
            std::printf("Random choices drawn from seed %llu (SCRIBLO_TEST_SEED)\n",
                        (unsigned long long)m_seed);
    }

private:
    std::uint64_t m_seed = 1;
};

// What one test leaves reaches no other: each starts in a new, empty data folder, with the
// configuration and the device's answers as the program found them, and with the process-wide
// settings of the other layers put back (testing_support::resetAtEveryTestStart). The work a test
// started ends with it: what its workers still do (a render, a write) would otherwise land in the
// next test's folder, and what they post back or its timers start would run among the next test's
// screens. So the workers are waited for as it ends, what they posted runs, and its timers go.
//
// The data folder holds projects and the folders of a save left unfinished, settings, keychain
// items such as watermarks, the object cache and the folder's lock. The stores keep their state by
// the file they read (UserDefaults::standard(), KeychainStore::shared(), the object cache, the
// project store's clean-up at its first use), so a new folder starts them afresh. The folder goes
// when the test ends; it lies in the program's own folder, which goes at the end with whatever an
// object made once for the process wrote into an earlier test's folder later.
class EveryTestStartsClean : public testing::EmptyTestEventListener {
public:
    // Far beyond what the work a test leaves behind takes, also in a sanitizer build.
    static constexpr double kLeftWorkSeconds = 30;

    explicit EveryTestStartsClean(std::filesystem::path root)
        : m_root(std::move(root)) {}
    void OnTestStart(const testing::TestInfo&) override {
        m_folder = m_root / std::to_string(++m_started);
        setenv("SCRIBLO_HOME", (m_folder / "data").c_str(), 1);
        core::Config::shared().reload();
        core::SystemInfo::shared().resetOverrides();
        testing_support::runEveryTestStartReset();
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        if (!testing_support::runBackgroundAndMainFor(kLeftWorkSeconds))
            std::printf("%s.%s left work on the workers that had not ended %g s after it\n",
                        test.test_suite_name(), test.name(), kLeftWorkSeconds);
        core::RunLoop::main().cancelAllTimers();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_folder;
    unsigned m_started = 0;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SeedEveryTest);
    core::RunLoop::main().bindToCurrentThread();
    testing_support::TempDir home;
    setenv("SCRIBLO_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new EveryTestStartsClean(home.path() / "tests"));
    return RUN_ALL_TESTS();
}
