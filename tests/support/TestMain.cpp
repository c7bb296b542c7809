// The main() of every test program: the test thread is the main thread, every program runs with
// its own empty data folder so no test reads or writes the user's files, and every test draws the
// application's random choices from a seed.

#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SeedEveryTest);
    core::RunLoop::main().bindToCurrentThread();
    testing_support::TempDir home;
    setenv("SCRIBLO_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    return RUN_ALL_TESTS();
}
