#include "platform/core/AtomicFile.h"
#include "platform/core/Config.h"
#include "platform/core/DataFolderLock.h"
#include "platform/core/Folder.h"
#include "platform/core/Localization.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Uuid.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

using namespace core;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

TEST(Paths, DataFolderFollowsTheEnvironmentInOrder) {
    TempDir dir;
    {
        ScopedEnv home("SCRIBLO_HOME", (dir.path() / "home").string());
        EXPECT_EQ(paths::dataFolder(), dir.path() / "home");
        EXPECT_EQ(paths::documentsFolder(), dir.path() / "home" / "Documents");
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "home" / "Documents"));
    }
    ScopedEnv noHome("SCRIBLO_HOME", "");
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").string());
        EXPECT_EQ(paths::dataFolder(), dir.path() / "xdg" / "scriblo");
    }
    ScopedEnv noXdg("XDG_DATA_HOME", "");
    ScopedEnv user("HOME", (dir.path() / "user").string());
    EXPECT_EQ(paths::dataFolder(), dir.path() / "user" / ".local/share/scriblo");
}

// Without HOME, the home folder is the one the password database gives the user, never the shared
// temporary folder; a user without one gets an error that says so.
TEST(Paths, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
    TempDir dir;
    ScopedEnv noScriblo("SCRIBLO_HOME", ""), noData("XDG_DATA_HOME", ""), noConfig("XDG_CONFIG_HOME", "");
    ScopedEnv noHome("HOME", ""), temporary("TMPDIR", dir.path().string());
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const std::filesystem::path home = user->pw_dir;
    EXPECT_EQ(paths::configFile(), home / ".config/scriblo/config.json");
    ASSERT_TRUE(paths::locateDataFolder().ok());
    EXPECT_EQ(*paths::locateDataFolder(), home / ".local/share/scriblo");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    if (::geteuid() != 0) return;
    // An account the password database does not know: no home folder, and no data folder.
    EXPECT_EXIT(
        {
            if (::setresuid(54321, 54321, 54321) != 0) std::_Exit(3);
            auto located = paths::locateDataFolder();
            if (located.ok()) std::_Exit(4);
            std::fprintf(stderr, "%s\n", located.error().description.c_str());
            std::_Exit(paths::configFile().empty() ? 0 : 5);
        },
        testing::ExitedWithCode(0),
        "HOME is not set, and the password database gives no home folder for user 54321");
}

// The folders made for the data are the user's alone; one that cannot be made is logged once, for
// the folder in the way, however often it and the folders in it are asked for.
TEST(Paths, DataFoldersArePrivateAndARefusedOneIsLoggedOnce) {
    namespace fs = std::filesystem;
    TempDir dir;
    {
        ScopedEnv home("SCRIBLO_HOME", (dir.path() / "new/data").string());
        paths::documentsFolder();
        for (const fs::path& folder :
             {dir.path() / "new", dir.path() / "new/data", dir.path() / "new/data/Documents"})
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
    writeFile(dir.path() / "file", "not a folder");
    ScopedEnv home("SCRIBLO_HOME", (dir.path() / "file/data").string());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        paths::dataFolder();
        paths::documentsFolder();
        paths::cachesFolder();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Cannot create the folder " + (dir.path() / "file/data").string() + ": " +
                       (dir.path() / "file").string() + ": Not a directory\n");
}

// One process at a time owns a data folder: while another holds its lock (here a lock of the
// test's own on the file, which counts as another process's), this one is refused it, with the
// holder named, and says once that it leaves the folder's leftovers; once it is free, it takes it.
TEST(DataFolderLock, AFolderHeldByAnotherProcessIsRefusedUntilItIsFree) {
    TempDir dir;
    ScopedEnv home("SCRIBLO_HOME", dir.path().string());
    const int other = ::open((dir.path() / kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(other, "4242\n", 5), 5);

    auto refused = lockDataFolder();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, kDataFolderInUse);
    EXPECT_EQ(refused.error().description,
              "The data folder " + dir.path().string() + " is in use by another Scriblo (process 4242)");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ownsDataFolder());
    EXPECT_FALSE(ownsDataFolder());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              refused.error().description + "; what an earlier run left there stays\n");

    ::close(other);
    EXPECT_TRUE(lockDataFolder().ok());
    EXPECT_TRUE(ownsDataFolder());
    // Held now: another open of the file is refused, and the file names this process.
    const int again = ::open((dir.path() / kDataFolderLockName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_NE(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
    EXPECT_EQ(testing_support::readFile(dir.path() / kDataFolderLockName), std::to_string(::getpid()) + "\n");
}

// A data folder removed and made again at the same path while the process runs holds a new lock
// file: it is locked again, so no other process can take the folder meanwhile.
TEST(DataFolderLock, AFolderMadeAgainIsLockedAgain) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "data";
    ScopedEnv home("SCRIBLO_HOME", folder.string());
    ASSERT_TRUE(lockDataFolder().ok());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(lockDataFolder().ok());
    // What a second instance does: it opens (or makes) the lock file and takes the lock.
    const int other = ::open((folder / kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// The data folder removed, or moved away, and made again, or only its lock file removed, while the
// process runs: the next write into it takes the lock again first, so that another start is refused
// it. Where another process took it meanwhile, nothing is written there, and the log says why once.
TEST(DataFolderLock, AWriteIntoAFolderMadeAgainLocksItAgainFirst) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, int round)> makeAgain;
    };
    const Case cases[] = {
        {"removed",
         [](const fs::path& folder, int) {
             fs::remove_all(folder);
             fs::create_directory(folder);
         }},
        {"moved away",
         [](const fs::path& folder, int round) {
             fs::rename(folder, folder.string() + "-moved" + std::to_string(round));
             fs::create_directory(folder);
         }},
        {"its lock file removed",
         [](const fs::path& folder, int) { fs::remove(folder / kDataFolderLockName); }},
    };
    // What another start does: opens (or makes) the lock file and takes the lock; -1 when refused.
    auto lockOfAnother = [](const fs::path& folder) {
        const int fd = ::open((folder / kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "data";
        ScopedEnv home("SCRIBLO_HOME", folder.string());
        ASSERT_TRUE(lockDataFolder().ok());

        c.makeAgain(folder, 1);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(writeFileAtomically(folder / "Preferences" / "settings.plist", Data{1, 2, 3}).ok());
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            "The lock of the data folder " + folder.string() +
                " was lost (the folder was removed, moved or made again, or its instance.lock removed): "
                "it is taken again\n");
        EXPECT_EQ(lockOfAnother(folder), -1);
        EXPECT_EQ(testing_support::readFile(folder / kDataFolderLockName), std::to_string(::getpid()) + "\n");
        // A folder moved away keeps its lock: this process may still have files open there.
        if (fs::exists(folder.string() + "-moved1"))
            EXPECT_EQ(lockOfAnother(folder.string() + "-moved1"), -1);

        // Taken by another start before this process writes there again.
        c.makeAgain(folder, 2);
        const int other = lockOfAnother(folder);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::pwrite(other, "4242\n", 5, 0), 5);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) {
            auto file = writeFileAtomically(folder / "keychain.plist", Data{1});
            ASSERT_FALSE(file.ok());
            EXPECT_EQ(file.error().code, kDataFolderInUse);
            auto opened = Folder::open(folder);
            ASSERT_TRUE(opened.ok());
            auto made = opened->makeSubfolder("Documents");
            ASSERT_FALSE(made.ok());
            EXPECT_EQ(made.error().code, kDataFolderInUse);
        }
        EXPECT_FALSE(fs::exists(folder / "keychain.plist"));
        EXPECT_FALSE(fs::exists(folder / "Documents"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "The data folder " + folder.string() +
                      " is in use by another Scriblo (process 4242), which took it while this one ran (the "
                      "folder was made again, or its instance.lock removed): nothing more is written there "
                      "from this one\n");
        // Once it is free again, the next write takes it.
        ::close(other);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(writeFileAtomically(folder / "keychain.plist", Data{1}).ok());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(lockOfAnother(folder), -1);
    }
}

TEST(Paths, ChildPathRefusesAnythingButOneComponent) {
    const std::filesystem::path folder = "/data/Projects";
    EXPECT_EQ(*paths::childPath(folder, "20261214-ABC"), folder / "20261214-ABC");
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc"})
        EXPECT_FALSE(paths::childPath(folder, bad).ok()) << bad;
}

TEST(Paths, IsInsideComparesWholeNames) {
    EXPECT_TRUE(paths::isInside("/data/Documents/x.plist", "/data"));
    EXPECT_TRUE(paths::isInside("/data/x", "/data/")); // named with its separator at the end
    for (const char* outside : {"/data", "/data/", "/database/x", "/dat", "data/x"})
        EXPECT_FALSE(paths::isInside(outside, "/data")) << outside;
}

TEST(Resources, FindsByNameTypeAndSubfolder) {
    TempDir dir;
    writeFile(dir.path() / "Filters.plist", "a");
    writeFile(dir.path() / "overlays/snow_1.jpg", "b");
    writeFile(dir.path() / "fr.lproj/Localizable.json", "{}");
    ScopedEnv env("SCRIBLO_RESOURCES", dir.path().string());
    Resources::reload();
    EXPECT_EQ(Resources::pathForResource("Filters", "plist"), dir.path() / "Filters.plist");
    EXPECT_EQ(Resources::pathForResource("snow_1", "jpg"), dir.path() / "overlays/snow_1.jpg");
    EXPECT_EQ(Resources::pathForResource("Localizable", "json", "fr.lproj"),
              dir.path() / "fr.lproj/Localizable.json");
    EXPECT_EQ(Resources::pathForResource("Filters", "json"), std::nullopt);
    EXPECT_EQ(Resources::pathForResource("Missing", "plist"), std::nullopt);
    // The real resources are found after the test folder.
    EXPECT_TRUE(Resources::pathForResource("config.default", "json").has_value());
    Resources::reload();
}

TEST(Resources, MissingFoldersAreThoseWithNothingInAnySearchFolder) {
    TempDir dir;
    writeFile(dir.path() / "drawn/mark.png", "a");
    std::filesystem::create_directories(dir.path() / "undrawn");
    writeFile(dir.path() / "nested/deeper/mark.png", "b");
    ScopedEnv env("SCRIBLO_RESOURCES", dir.path().string());
    // A folder counts at the top of a search folder only; the source tree's en.lproj is found after
    // the test folder.
    EXPECT_EQ(Resources::missingFolders({"drawn", "undrawn", "absent", "deeper", "en.lproj"}),
              (std::vector<std::string>{"undrawn", "absent", "deeper"}));
}

TEST(Resources, InfoValues) {
    EXPECT_EQ(Resources::infoValue("CFBundleExecutable"), "scriblo");
    EXPECT_FALSE(Resources::infoValue("CFBundleShortVersionString").empty());
    EXPECT_FALSE(Resources::infoValue("CFBundleVersion").empty());
    EXPECT_EQ(Resources::infoValue("NoSuchKey"), "");
}

TEST(Localization, TableLookupAndMissingKeyReturnsTheKey) {
    TempDir dir;
    writeFile(dir.path() / "de.lproj/Localizable.json", R"({"Cancel": "Abbrechen", "Bad": 3})");
    ScopedEnv env("SCRIBLO_RESOURCES", dir.path().string());
    ScopedEnv lang("LC_ALL", "de_DE.UTF-8");
    Resources::reload();
    reloadLocalization();
    EXPECT_EQ(localizedString("Cancel"), "Abbrechen");
    EXPECT_EQ(localizedString("Not translated"), "Not translated");
    EXPECT_EQ(localizedString("Bad"), "Bad");
    Resources::reload();
    reloadLocalization();
}

TEST(Locale, ParsesPosixNames) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "en", "US"}, {"pt_BR", "pt", "BR"},       {"de", "de", ""}, {"C", "en", ""},
        {"POSIX", "en", ""},         {"sr_RS@latin", "sr", "RS"}, {"", "en", ""}};
    for (const auto& c : cases) {
        const Locale locale = Locale::fromPosix(c.name);
        EXPECT_EQ(locale.languageCode, c.language) << c.name;
        EXPECT_EQ(locale.countryCode, c.country) << c.name;
    }
}

TEST(Config, UserFileAndEnvironmentOverrideDefaults) {
    TempDir dir;
    writeFile(dir.path() / "scriblo/config.json", R"({"idiom": "tablet", "extra": 5})");
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    ScopedEnv version("SCRIBLO_SYSTEMVERSION", "12.4");
    Config::shared().reload();
    EXPECT_EQ(Config::shared().string("idiom"), "tablet");
    EXPECT_EQ(Config::shared().number("extra"), 5);
    EXPECT_EQ(Config::shared().string("systemVersion"), "12.4");
    EXPECT_EQ(SystemInfo::shared().idiom(), Idiom::Pad);
    EXPECT_FALSE(SystemInfo::shared().systemVersionAtLeast(13));
}

TEST(Config, MissingOrMalformedUserFileFallsBackToDefaults) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    Config::shared().reload();
    EXPECT_EQ(Config::shared().string("systemVersion"), "13.0");
    for (const char* bad : {"{not json", "[1, 2]", "\"text\""}) {
        writeFile(dir.path() / "scriblo/config.json", bad);
        Config::shared().reload();
        EXPECT_EQ(Config::shared().string("systemVersion"), "13.0") << bad;
        EXPECT_EQ(Config::shared().string("idiom"), "phone") << bad;
    }
}

// A number beyond any double leaves the file's other settings in use; a NUL byte, which would end
// the text early, makes the whole file unused, and the log says which.
TEST(Config, AHugeNumberKeepsTheOtherSettingsAndANulByteIsNamed) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    const auto file = dir.path() / "scriblo/config.json";
    writeFile(file, R"({"idiom": "tablet", "note": "1e400 \" 1e400", "scale": 1e400})");
    Config::shared().reload();
    EXPECT_EQ(Config::shared().string("idiom"), "tablet");
    EXPECT_EQ(Config::shared().string("note"), "1e400 \" 1e400");
    EXPECT_EQ(Config::shared().numberWithin("scale", 1, 0, 4), 4);

    writeFile(file, std::string(R"({"idiom": "tablet"})") + '\0' + R"(, "x": 1})");
    testing::internal::CaptureStderr();
    Config::shared().reload();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Config::shared().string("idiom"), "phone");
    EXPECT_NE(log.find("NUL byte (at byte 19)"), std::string::npos) << log;
    std::filesystem::remove_all(file);
    Config::shared().reload();
}

TEST(Config, AnythingButARegularFileOfBoundedSizeGivesTheDefaultsWithoutWaiting) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    const auto file = dir.path() / "scriblo/config.json";
    const std::string tablet = R"({"idiom": "tablet"})";
    const std::function<std::shared_ptr<void>()> cases[] = {
        // A pipe: read as a file, its reader would wait for a writer for ever.
        [&] { return std::make_shared<testing_support::FeedingPipe>(file, tablet); },
        [&] {
            std::filesystem::create_directories(file);
            return nullptr;
        },
        [&] {
            writeFile(file, tablet + std::string(std::size_t(1) << 20, ' '));
            return nullptr;
        },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::filesystem::remove_all(file);
        auto inPlace = cases[i]();
        Config::shared().reload();
        EXPECT_EQ(Config::shared().string("idiom"), "phone") << "case " << i;
    }
    std::filesystem::remove_all(file);
    Config::shared().reload();
}

TEST(Config, NumberWithinTakesTheNearerBoundOrTheFallbackAndSaysSo) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    struct Case {
        const char* json;   // the user file's value of "scale"
        const char* env;    // SCRIBLO_SCALE, or none
        double expected;    // within 0 to 4, fallback 1
        const char* logged; // the log line, or "" for none
    };
    const Case cases[] = {
        {"2.5", nullptr, 2.5, ""},
        {"0", nullptr, 0, ""},
        {"4", nullptr, 4, ""},
        {"1e308", nullptr, 4, "Configuration: scale 1e+308 is outside 0 to 4; using 4"},
        {"1e400", nullptr, 4, "the number given for scale"},
        {"-12345678901234567890e390", nullptr, 0, "using 0"},
        {"1e-400", nullptr, 0, ""},
        {"-3", nullptr, 0, "Configuration: scale -3 is outside 0 to 4; using 0"},
        {"\"big\"", nullptr, 1, "Configuration: scale is not a number; using 1"},
        {"2", "1e308", 4, "using 4"},
        {"2", "-inf", 0, "using 0"},
        {"2", "nan", 1, "scale is not a number; using 1"},
    };
    for (const Case& c : cases) {
        writeFile(dir.path() / "scriblo/config.json", std::string(R"({"scale": )") + c.json + "}");
        std::optional<ScopedEnv> env;
        if (c.env) env.emplace("SCRIBLO_SCALE", c.env);
        testing::internal::CaptureStderr();
        Config::shared().reload();
        EXPECT_EQ(Config::shared().numberWithin("scale", 1, 0, 4), c.expected)
            << c.json << " " << (c.env ? c.env : "");
        const std::string log = testing::internal::GetCapturedStderr();
        if (*c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("scale"), std::string::npos) << log;
    }
    // A key that is not there is the fallback, silently.
    EXPECT_EQ(Config::shared().numberWithin("absent", 1, 0, 4), 1);
    std::filesystem::remove(dir.path() / "scriblo/config.json");
    Config::shared().reload();
}

TEST(Config, EnvironmentNames) {
    EXPECT_EQ(Config::environmentName("stock.pixabayKey"), "SCRIBLO_STOCK_PIXABAYKEY");
    EXPECT_EQ(Config::environmentName("systemVersion"), "SCRIBLO_SYSTEMVERSION");
}

TEST(SystemInfo, OverridesAndDefaults) {
    auto& info = SystemInfo::shared();
    Config::shared().reload();
    EXPECT_EQ(info.systemVersion(), "13.0");
    EXPECT_TRUE(info.systemVersionAtLeast(13, 0));
    EXPECT_FALSE(info.systemVersionAtLeast(13, 1));
    EXPECT_GT(info.physicalMemory(), 0u);
    info.setSystemVersion("10.3");
    info.setMachineIdentifier("iPhone7,2");
    info.setPhysicalMemory(1u << 30);
    EXPECT_FALSE(info.systemVersionAtLeast(11));
    EXPECT_TRUE(info.systemVersionAtLeast(10, 3));
    EXPECT_EQ(info.machineIdentifier(), "iPhone7,2");
    EXPECT_EQ(info.physicalMemory(), 1u << 30);
    info.resetOverrides();
    EXPECT_EQ(info.systemVersion(), "13.0");

    // A scale that is known later (the window host reaching the display): asked once, when first
    // needed, and a value set afterwards replaces it.
    int asked = 0;
    info.setScreenScale([&asked] {
        ++asked;
        return 2.0;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(info.screenScale(), 2.0);
    EXPECT_EQ(info.screenScale(), 2.0);
    EXPECT_EQ(asked, 1);
    info.setScreenScale([&asked] {
        ++asked;
        return 2.0;
    });
    info.setScreenScale(3.0);
    EXPECT_EQ(info.screenScale(), 3.0);
    EXPECT_EQ(asked, 1);
    info.resetOverrides();
    EXPECT_EQ(info.screenScale(), 1.0);
}

TEST(Uuid, UpperCaseVersion4AndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string uuid = uuidString();
        EXPECT_TRUE(isUuidString(uuid)) << uuid;
        EXPECT_EQ(uuid[14], '4');
        for (char c : uuid)
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_FALSE(isUuidString("../../etc/passwd-aaaaaaaaaaaaaaaaaaaaaaa"));
}

TEST(Random, SeededSourceRepeatsAndUniformStaysInRange) {
    SeededRandom a(42), b(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.uniform(7), b.uniform(7));
    for (std::uint32_t bound : {0u, 1u, 2u, 3u, 1000u}) {
        for (int i = 0; i < 200; ++i) {
            const auto r = a.uniform(bound);
            EXPECT_LT(r, std::max(bound, 1u));
        }
    }
    RandomSource::install(std::make_shared<SeededRandom>(1));
    const auto first = RandomSource::shared().next32();
    RandomSource::install(std::make_shared<SeededRandom>(1));
    EXPECT_EQ(RandomSource::shared().next32(), first);
    RandomSource::install(nullptr);
}
