#include "platform/core/Clock.h"
#include "platform/core/DataFolderLock.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/net/ObjectCache.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::dropRootPrivileges;
using testing_support::kNobody;
using testing_support::TempDir;

core::Data pngBytes(int width, int height) {
    auto image = gfx::Image::create(width, height);
    auto png = gfx::encodePNG(**image);
    return *png;
}

TEST(ObjectCache, KeepsValuesUnderAnyKeyWithoutMakingFiles) {
    TempDir dir;
    net::ObjectCache cache(dir.path() / "objects.sqlite");
    const core::Value value(core::Value::Dictionary{
        {"list", core::Value::Array{core::Value("a"), core::Value(2), core::Value(2.5)}},
        {"flag", core::Value(true)},
        {"name", core::Value("\xE6\x97\xA5\xE6\x9C\xAC")},
    });
    const char* keys[] = {
        "Quotes", "Settings%2FX",       "search/photos&query=../../etc&page=1", "'; DROP TABLE objects; --",
        "",       "https://h/a?x=1&y=2"};
    for (int i = 0; const char* key : keys)
        cache.setObject(core::Value::Dictionary{{"i", core::Value(i++)}, {"v", value}}, key, 60);
    for (int i = 0; const char* key : keys) {
        auto stored = cache.objectForKey(key);
        ASSERT_TRUE(stored) << key;
        EXPECT_EQ((*stored)["i"].intOr(-1), i++);
        EXPECT_EQ((*stored)["v"], value);
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    for (const auto& name : files)
        EXPECT_EQ(name.rfind("objects.sqlite", 0), 0u) << name;

    cache.removeObjectForKey("Quotes");
    EXPECT_FALSE(cache.hasUnexpiredObjectForKey("Quotes"));
    EXPECT_TRUE(cache.hasUnexpiredObjectForKey("Settings%2FX"));
    cache.setObject(core::Value(), "Settings%2FX", 60); // null stores nothing and drops the entry
    EXPECT_FALSE(cache.hasUnexpiredObjectForKey("Settings%2FX"));
}

TEST(ObjectCache, EntriesExpireByTheClockAndSurviveReopening) {
    core::ManualClockScope clock;
    TempDir dir;
    const auto file = dir.path() / "objects.sqlite";
    {
        net::ObjectCache cache(file);
        cache.setObject(core::Value("short"), "short", 10);
        cache.setObject(core::Value("long"), "long", 864000);
        cache.setObject(core::Value("none"), "none", 0);
        EXPECT_FALSE(cache.hasUnexpiredObjectForKey("none"));
        clock.advance(9.9);
        EXPECT_TRUE(cache.hasUnexpiredObjectForKey("short"));
        clock.advance(0.1);
        EXPECT_FALSE(cache.hasUnexpiredObjectForKey("short"));
        EXPECT_FALSE(cache.objectForKey("short"));
    }
    net::ObjectCache reopened(file);
    EXPECT_EQ(reopened.objectForKey("long")->stringOr(""), "long");
    clock.advance(864000 - 10);
    EXPECT_FALSE(reopened.hasUnexpiredObjectForKey("long"));
}

TEST(ObjectCache, PicturesKeepTheirBytesAndDecodeOnRead) {
    TempDir dir;
    net::ObjectCache cache(dir.path() / "objects.sqlite");
    cache.setImageData(pngBytes(3, 2), "picture", 60);
    cache.setObject(core::Value("text"), "value", 60);
    cache.setImageData(core::Data{'n', 'o', 't'}, "broken", 60);

    EXPECT_TRUE(cache.hasImageForKey("picture"));
    EXPECT_FALSE(cache.hasImageForKey("value"));
    auto image = cache.imageForKey("picture");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_FALSE(cache.objectForKey("picture"));
    EXPECT_FALSE(cache.imageForKey("value"));
    EXPECT_FALSE(cache.imageForKey("broken"));

    gfx::DecodeLimits tiny;
    tiny.maxPixels = 4;
    EXPECT_FALSE(cache.imageForKey("picture", tiny));
}

TEST(ObjectCache, ADamagedFileIsRebuiltWithALogLine) {
    TempDir dir;
    const auto file = dir.path() / "objects.sqlite";
    testing_support::writeFile(file, std::string(5000, 'x'));
    testing::internal::CaptureStderr();
    net::ObjectCache cache(file);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("object cache"), std::string::npos) << log;
    cache.setObject(core::Value("ok"), "k", 60);
    EXPECT_EQ(cache.objectForKey("k")->stringOr(""), "ok");
}

// A cache file whose folder cannot be made (a file in the way, a read-only home) is not called
// damaged: one line says why there is no file, and the run caches in memory.
TEST(ObjectCache, ACacheFileThatCannotBeCreatedIsOneLineNotDamage) {
    namespace fs = std::filesystem;
    TempDir dir;
    testing_support::writeFile(dir.path() / "file", "a file where the data folder should be");
    fs::create_directories(dir.path() / "home");
    if (::geteuid() == 0) ASSERT_EQ(::chown((dir.path() / "home").c_str(), kNobody, kNobody), 0);
    fs::permissions(dir.path() / "home", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path data, named;
        const char* why;
    };
    const Case cases[] = {{dir.path() / "file", dir.path() / "file", "Not a directory"},
                          {dir.path() / "home" / "data", dir.path() / "home", "Permission denied"}};
    for (const auto& [data, named, why] : cases) {
        const auto file = data / "Caches" / "objects.sqlite";
        const std::string expected = "object cache: the cache file " + file.string() +
                                     " cannot be created (" + named.string() + ": " + why +
                                     "); caching in memory for this run\n";
        EXPECT_EXIT(
            {
                dropRootPrivileges();
                // What the cache logs, and only that, goes through a pipe of its own.
                int pipe[2];
                if (::pipe(pipe) != 0) std::_Exit(4);
                const int saved = ::dup(2);
                ::dup2(pipe[1], 2);
                net::ObjectCache cache(file);
                ::dup2(saved, 2);
                ::close(pipe[1]);
                std::string logged(4096, '\0');
                logged.resize(
                    std::size_t(std::max<ssize_t>(0, ::read(pipe[0], logged.data(), logged.size()))));
                if (logged != expected) {
                    std::fprintf(stderr, "logged: %s", logged.c_str());
                    std::_Exit(2);
                }
                cache.setObject(core::Value("ok"), "k", 60);
                auto stored = cache.objectForKey("k");
                std::exit(stored && stored->stringOr("") == "ok" ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << why;
    }
    fs::permissions(dir.path() / "home", fs::perms::owner_all);
}

// A cache that cannot be written is used in memory for the run and left as it is; one that cannot
// be read is set aside for a new one. The log says which.
TEST(ObjectCache, ACacheThatCannotBeWrittenIsKeptAndOneThatCannotBeReadIsReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        fs::perms folder, file;
        bool kept;
        const char* logged;
    };
    const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto readOnlyFolder =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"read-only file", all, readOnly, true, "cannot be written"},
        {"read-only folder", readOnlyFolder, readOnly | fs::perms::owner_write, true, "cannot be written"},
        {"unreadable file", all, fs::perms::none, false, "cannot be read"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto folder = dir.path() / "Caches";
        const auto file = folder / "objects.sqlite";
        {
            net::ObjectCache cache(file);
            cache.setObject(core::Value("kept"), "old", 600);
        }
        if (::geteuid() == 0)
            for (const auto& path : {dir.path(), folder, file})
                ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        const std::string before = testing_support::readFile(file);
        fs::permissions(file, c.file);
        fs::permissions(folder, c.folder);
        EXPECT_EXIT(
            {
                dropRootPrivileges();
                net::ObjectCache cache(file);
                cache.setObject(core::Value("ok"), "k", 60);
                auto stored = cache.objectForKey("k");
                std::exit(stored && stored->stringOr("") == "ok" ? 0 : 1);
            },
            testing::ExitedWithCode(0), c.logged)
            << c.what;
        fs::permissions(folder, all);
        fs::permissions(file, all);
        EXPECT_EQ(testing_support::readFile(file) == before, c.kept) << c.what;
    }
}

// The data folder removed, or moved away, and made again while the cache is open, or only the
// cache file removed: the cache opens its file again where it belongs, the folder's lock taken
// again first, so that what it caches from then on is there for the next run, and the files gone
// are let go. Where another process took the folder meanwhile, the run caches in memory and
// writes nothing there. Before, the cache went on in the files it held open, which nobody reached.
TEST(ObjectCache, KeepsToItsPlaceWhenTheDataFolderIsMadeAgain) {
    namespace fs = std::filesystem;
    const std::function<void(const fs::path&)> makeAgain[] = {
        [](const fs::path& folder) {
            fs::remove_all(folder);
            fs::create_directory(folder);
        },
        [](const fs::path& folder) {
            fs::rename(folder, folder.string() + "-moved");
            fs::create_directory(folder);
        },
        [](const fs::path& folder) {
            for (const char* suffix : {"", "-wal", "-shm"})
                fs::remove(folder / "Caches" / (std::string("objects.sqlite") + suffix));
        },
    };
    // The cache files this process holds open that have no name left.
    auto removedButOpen = [] {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = fs::read_symlink(entry.path(), error).string();
            if (target.find("objects.sqlite") != std::string::npos && target.ends_with(" (deleted)"))
                files.push_back(target);
        }
        return files;
    };
    // Another start: it opens (or makes) the lock file and takes the lock; -1 when refused.
    auto lockOfAnother = [](const fs::path& folder) {
        const int fd =
            ::open((folder / core::kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        const fs::path folder = dir.path() / "data";
        testing_support::ScopedEnv home("SCRIBLO_HOME", folder.string());
        ASSERT_TRUE(core::lockDataFolder().ok());
        const fs::path file = folder / "Caches" / "objects.sqlite";
        net::ObjectCache cache(file);
        cache.setObject(core::Value("before"), "old", 600);
        makeAgain[round % 3](folder);
        if (round == 3) {
            // Taken by another start before the cache writes again.
            const int other = lockOfAnother(folder);
            ASSERT_GE(other, 0);
            cache.setObject(core::Value("after"), "search", 600);
            EXPECT_EQ(cache.objectForKey("search")->stringOr(""), "after");
            EXPECT_FALSE(fs::exists(folder / "Caches"));
            ::close(other);
            continue;
        }
        EXPECT_FALSE(cache.objectForKey("old")); // the file now at its place holds none of it
        cache.setObject(core::Value("after"), "search", 600);
        EXPECT_EQ(cache.objectForKey("search")->stringOr(""), "after");
        EXPECT_EQ(removedButOpen(), std::vector<std::string>{});
        EXPECT_EQ(lockOfAnother(folder), -1);
        net::ObjectCache next(file); // the next run's
        EXPECT_EQ(next.objectForKey("search")->stringOr(""), "after");
    }
}

TEST(ObjectCache, SafeFromSeveralThreads) {
    TempDir dir;
    net::ObjectCache cache(dir.path() / "objects.sqlite");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const std::string key = std::to_string(t) + "/" + std::to_string(i % 7);
                cache.setObject(core::Value(static_cast<std::int64_t>(i)), key, 60);
                auto value = cache.objectForKey(key);
                if (!value || value->intOr(-1) != i) ++mismatches;
                if (i % 10 == 0) cache.removeObjectForKey(key);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
