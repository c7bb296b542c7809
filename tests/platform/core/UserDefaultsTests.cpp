#include "platform/core/AtomicFile.h"
#include "platform/core/UserDefaults.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace core;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

TEST(UserDefaultsTest, EveryKindSurvivesAWriteAndARead) {
    TempDir folder;
    const auto file = folder.path() / "Prefs" / "suite.plist";
    const Value::Array array{1, "two", 3.5, false};
    const Value::Dictionary dictionary{{"nested", Value::Dictionary{{"n", -1}}}, {"data", Value(Data{1, 2})}};
    {
        UserDefaults defaults(file);
        defaults.setInteger(-42, "integer");
        defaults.setInteger(std::int64_t(1) << 40, "large");
        defaults.setBool(true, "bool");
        defaults.setDouble(0.1, "double");
        defaults.setString("text & <markup>", "string");
        defaults.setData(Data{0, 255, 10}, "data");
        defaults.setDate(Date{1765000000}, "date");
        defaults.setArray(array, "array");
        defaults.setDictionary(dictionary, "dictionary");
        ASSERT_TRUE(defaults.synchronize().ok());
    }
    EXPECT_NE(readFile(file).find("<?xml"), std::string::npos);
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("integer"), -42);
    EXPECT_EQ(defaults.integerForKey("large"), std::int64_t(1) << 40);
    EXPECT_TRUE(defaults.boolForKey("bool"));
    EXPECT_EQ(defaults.doubleForKey("double"), 0.1);
    EXPECT_EQ(defaults.stringForKey("string"), "text & <markup>");
    EXPECT_EQ(defaults.dataForKey("data"), (Data{0, 255, 10}));
    EXPECT_EQ(defaults.dateForKey("date"), Date{1765000000});
    EXPECT_EQ(defaults.arrayForKey("array"), array);
    EXPECT_EQ(defaults.dictionaryForKey("dictionary"), dictionary);
}

TEST(UserDefaultsTest, TypedReadsOfAbsentOrOtherKinds) {
    TempDir folder;
    UserDefaults defaults(folder.path() / "d.plist");
    defaults.setString("12", "string");
    defaults.setDouble(2.9, "real");
    defaults.setBool(true, "flag");
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_FALSE(defaults.stringForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("string"), 0);
    EXPECT_FALSE(defaults.dataForKey("string"));
    EXPECT_FALSE(defaults.arrayForKey("real"));
    EXPECT_EQ(defaults.integerForKey("real"), 2);
    EXPECT_TRUE(defaults.boolForKey("real"));
    EXPECT_EQ(defaults.integerForKey("flag"), 1);
    EXPECT_FALSE(defaults.stringForKey("real"));
}

TEST(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStoredAndAreNeverWritten) {
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    UserDefaults defaults(file);
    defaults.registerDefaults({{"OpeningBackgroundOption", 3}, {"ForcesManualLineBreaks", true}});
    EXPECT_TRUE(defaults.has("OpeningBackgroundOption"));
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 3);
    defaults.setInteger(1, "OpeningBackgroundOption");
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 1);
    defaults.remove("OpeningBackgroundOption");
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 3);
    defaults.setInteger(7, "numberOfTimesAppOpened");
    ASSERT_TRUE(defaults.synchronize().ok());
    UserDefaults reread(file);
    EXPECT_EQ(reread.integerForKey("numberOfTimesAppOpened"), 7);
    EXPECT_FALSE(reread.has("OpeningBackgroundOption"));
    EXPECT_FALSE(reread.has("ForcesManualLineBreaks"));
}

TEST(UserDefaultsTest, AFailedWriteLeavesThePreviousFileWhole) {
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    UserDefaults defaults(file);
    defaults.setInteger(1, "count");
    ASSERT_TRUE(defaults.synchronize().ok());
    const std::string before = readFile(file);

    for (auto step : {AtomicWriteFailureScope::Step::Write, AtomicWriteFailureScope::Step::Rename}) {
        defaults.setInteger(2, "count");
        {
            AtomicWriteFailureScope failing(step);
            EXPECT_FALSE(defaults.synchronize().ok());
        }
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(UserDefaults(file).integerForKey("count"), 1);
        // Nothing is left beside the file, and the change is still pending for the next attempt.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
        EXPECT_EQ(defaults.integerForKey("count"), 2);
    }
    ASSERT_TRUE(defaults.synchronize().ok());
    EXPECT_EQ(UserDefaults(file).integerForKey("count"), 2);
}

// Every change made while the folder cannot be written fails the same way: the log says so once,
// and again only after a write has succeeded in between.
TEST(UserDefaultsTest, TheSameWriteFailureIsLoggedOnce) {
    TempDir folder;
    UserDefaults defaults(folder.path() / "d.plist");
    auto attempt = [&](bool fails) {
        std::optional<AtomicWriteFailureScope> failing;
        if (fails) failing.emplace(AtomicWriteFailureScope::Step::Write);
        defaults.setInteger(std::rand(), "count");
        if (auto written = defaults.synchronize(); !written) UserDefaults::logWriteFailure(written.error());
    };
    testing::internal::CaptureStderr();
    for (bool fails : {true, true, true, false, true, true})
        attempt(fails);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("Settings could not be written: Cannot write"), std::string::npos) << log;
}

// A file that cannot be read, or a well-formed property list past the suite's bound, is set aside
// unread; a suite given a larger bound reads the latter.
TEST(UserDefaultsTest, ADamagedFileIsSetAsideAndTheSuiteStartsEmpty) {
    const std::string large = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>" +
                              std::string(UserDefaults::kMaximumFileSize, 'x') + "</string></dict></plist>";
    const std::pair<const char*, std::string> kDamaged[] = {
        {"truncated XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1"},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"binary garbage", std::string("bplist00\xff\x00\x13", 11)},
        {"empty", ""},
        // libplist would parse this and then overflow the stack freeing it.
        {"nested 300000 deep", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>" +
                                   [] {
                                       std::string deep;
                                       for (int i = 0; i < 300000; ++i)
                                           deep += "<array>";
                                       for (int i = 0; i < 300000; ++i)
                                           deep += "</array>";
                                       return deep;
                                   }() +
                                   "</dict></plist>"},
        {"mismatched tags",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key></array></dict></plist>"},
        {"larger than the bound", large},
    };
    for (const auto& [name, contents] : kDamaged) {
        SCOPED_TRACE(name);
        TempDir folder;
        const auto file = folder.path() / "d.plist";
        writeFile(file, contents);
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.has("a"));
        defaults.setInteger(5, "a");
        ASSERT_TRUE(defaults.synchronize().ok());
        int setAside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("d.plist.damaged-", 0) == 0) {
                ++setAside;
                EXPECT_EQ(readFile(entry.path()), contents);
            }
        EXPECT_EQ(setAside, 1);
        EXPECT_EQ(UserDefaults(file).integerForKey("a"), 5);
    }
    TempDir folder;
    writeFile(folder.path() / "d.plist", large);
    EXPECT_TRUE(UserDefaults(folder.path() / "d.plist", 2 * UserDefaults::kMaximumFileSize).has("a"));
}

// The file written never passes the bound it is read up to, else the next start would set it aside
// with every setting in it.
TEST(UserDefaultsTest, TheFileWrittenStaysWithinTheBoundItIsReadUpTo) {
    auto setAside = [](const std::filesystem::path& folder) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().find(".damaged-") != std::string::npos;
        return count;
    };
    {
        // Written by another program more tightly than ours (its data on one line): 29 bytes short
        // of the bound, it would pass it in our layout. It is left as it is and keeps every setting;
        // the run's change stays in memory.
        TempDir folder;
        const auto file = folder.path() / "d.plist";
        const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>kept</key>"
                                 "<integer>7</integer><key>Blob</key><data>";
        const std::string tail = "</data></dict></plist>";
        const std::size_t size = UserDefaults::kMaximumFileSize - 29;
        std::string contents = head + std::string((size - head.size() - tail.size()) / 4 * 4, 'A') + tail;
        contents.insert(head.size() - 6, size - contents.size(), ' ');
        ASSERT_EQ(contents.size(), size);
        writeFile(file, contents);
        UserDefaults defaults(file);
        EXPECT_EQ(defaults.integerForKey("kept"), 7);
        defaults.setInteger(8, "kept");
        EXPECT_FALSE(defaults.synchronize().ok());
        EXPECT_EQ(defaults.integerForKey("kept"), 8);
        EXPECT_TRUE(readFile(file) == contents) << "written over";
        EXPECT_EQ(UserDefaults(file).integerForKey("kept"), 7);
        EXPECT_EQ(setAside(folder.path()), 0);
    }
    // Ours: a change that would take it past the bound is refused with a log line, the largest
    // first, and the others are written.
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    constexpr std::size_t kBound = 64 << 10;
    UserDefaults defaults(file, kBound);
    defaults.setData(Data(30000, 1), "picture");
    defaults.setInteger(1, "count");
    ASSERT_TRUE(defaults.synchronize().ok());
    defaults.setData(Data(20000, 2), "big");
    defaults.setData(Data(2000, 3), "small");
    defaults.setInteger(2, "count");
    defaults.remove("picture");
    defaults.setData(Data(30000, 4), "picture");
    defaults.setData(Data(70000, 5), "huge");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(defaults.synchronize().ok());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The setting \"huge\" is not kept"), std::string::npos) << log;
    EXPECT_NE(log.find("The setting \"big\" is not kept"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_LE(std::filesystem::file_size(file), kBound);
    EXPECT_FALSE(defaults.has("huge"));
    UserDefaults reread(file, kBound);
    EXPECT_EQ(reread.integerForKey("count"), 2);
    EXPECT_EQ(reread.dataForKey("picture"), Data(30000, 4));
    EXPECT_EQ(reread.dataForKey("small"), Data(2000, 3));
    EXPECT_FALSE(reread.has("big"));
    EXPECT_FALSE(reread.has("huge"));
    EXPECT_EQ(setAside(folder.path()), 0);
}

TEST(UserDefaultsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    std::filesystem::create_directories(file / "inside"); // there, but not a file that can be read
    UserDefaults defaults(file);
    defaults.setInteger(1, "count");
    EXPECT_FALSE(defaults.synchronize().ok());
    EXPECT_TRUE(std::filesystem::exists(file / "inside"));

    // Once it can be read, the change made meanwhile joins what the file holds.
    std::filesystem::remove_all(file);
    UserDefaults other(file);
    other.setInteger(9, "kept");
    ASSERT_TRUE(other.synchronize().ok());
    ASSERT_TRUE(defaults.synchronize().ok());
    UserDefaults reread(file);
    EXPECT_EQ(reread.integerForKey("kept"), 9);
    EXPECT_EQ(reread.integerForKey("count"), 1);
}

// Removing a key that is not stored, or storing the value a key holds, is no change, and writes
// nothing. (Each hand-over that brought nothing cleared the entries it looks for, and wrote both
// suites out, three writes through the disk's cache for a file that could not be opened.)
TEST(UserDefaultsTest, WhatChangesNothingWritesNothing) {
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    UserDefaults defaults(file);
    defaults.remove("inputText");
    ASSERT_TRUE(defaults.synchronize().ok());
    EXPECT_FALSE(std::filesystem::exists(file));
    defaults.setInteger(1, "count");
    defaults.setDictionary({{"text", "kept"}}, "inputText");
    ASSERT_TRUE(defaults.synchronize().ok());
    // A write replaces the file: a new one is a write.
    auto identity = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st.st_ino;
    };
    const auto written = identity();
    defaults.remove("inputImage");
    defaults.setInteger(1, "count");
    defaults.setDictionary({{"text", "kept"}}, "inputText");
    ASSERT_TRUE(defaults.synchronize().ok());
    EXPECT_EQ(identity(), written);
    defaults.setDouble(1, "count"); // a real number is not the integer it equals
    ASSERT_TRUE(defaults.synchronize().ok());
    EXPECT_NE(identity(), written);
    EXPECT_EQ(UserDefaults(file).objectForKey("count"), Value(1.0));
}

// A file that cannot be read is said once, however often it is read again (each synchronisation
// does, and a start synchronised five times, with a line each); once it has been read, a new
// failure is said again.
TEST(UserDefaultsTest, AFileThatCannotBeReadIsLoggedOnce) {
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    std::filesystem::create_directories(file); // there, but not a file that can be read
    auto unreadableLines = [](const std::string& log) {
        std::size_t lines = 0;
        for (std::size_t at = log.find("cannot be read ("); at != std::string::npos;
             at = log.find("cannot be read (", at + 1))
            ++lines;
        return lines;
    };
    testing::internal::CaptureStderr();
    UserDefaults defaults(file);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(defaults.has("count"));
        EXPECT_TRUE(defaults.synchronize().ok());
    }
    defaults.setInteger(1, "count");
    EXPECT_FALSE(defaults.synchronize().ok());
    EXPECT_EQ(unreadableLines(testing::internal::GetCapturedStderr()), 1u);

    std::filesystem::remove(file);
    ASSERT_TRUE(defaults.synchronize().ok()); // read (there is none) and written
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(defaults.synchronize().ok());
    EXPECT_EQ(unreadableLines(testing::internal::GetCapturedStderr()), 1u);
}

TEST(UserDefaultsTest, SynchronizeReadsWhatAnotherProcessWrote) {
    TempDir folder;
    const auto file = folder.path() / "group.plist";
    UserDefaults app(file);
    EXPECT_FALSE(app.has("text"));
    UserDefaults other(file); // stands for the other program writing the shared suite
    other.setString("shared text", "text");
    ASSERT_TRUE(other.synchronize().ok());
    ASSERT_TRUE(app.synchronize().ok());
    EXPECT_EQ(app.stringForKey("text"), "shared text");
}

TEST(UserDefaultsTest, SafeFromSeveralThreads) {
    TempDir folder;
    const auto file = folder.path() / "d.plist";
    UserDefaults defaults(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                defaults.setInteger(i, "thread" + std::to_string(t));
                (void)defaults.integerForKey("thread0");
                if (i % 10 == 0) {
                    EXPECT_TRUE(defaults.synchronize().ok());
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(defaults.synchronize().ok());
    UserDefaults reread(file);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reread.integerForKey("thread" + std::to_string(t)), 49);
}

TEST(UserDefaultsTest, StandardAndNamedSuitesLiveInTheDataFolder) {
    TempDir folder;
    testing_support::ScopedEnv home("SCRIBLO_HOME", folder.path().string());
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_EQ(&standard, &UserDefaults::standard());
    EXPECT_EQ(standard.file(), folder.path() / "Preferences" / "Scriblo.plist");
    UserDefaults& group = UserDefaults::suite("group.DM.Scriblo");
    EXPECT_EQ(group.file(), folder.path() / "Preferences" / "group.DM.Scriblo.plist");
    EXPECT_FALSE(standard.has("x"));
    standard.setBool(true, "x");
    ASSERT_TRUE(UserDefaults::synchronizeAll().ok());
    EXPECT_TRUE(std::filesystem::exists(standard.file()));
    // A name that would leave the folder gives a suite that never touches the disk.
    UserDefaults& escaping = UserDefaults::suite("../outside");
    EXPECT_TRUE(escaping.file().empty());
    escaping.setBool(true, "y");
    EXPECT_TRUE(escaping.synchronize().ok());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "outside.plist"));
}

// A write hold gathers a burst of writes into one per suite when the last hold goes; reads see
// every value meanwhile, and writing every suite (quitting) does not wait for the hold.
TEST(UserDefaultsTest, AWriteHoldWritesEachSuiteOnceWhenItGoesAndQuittingDoesNotWait) {
    TempDir folder;
    testing_support::ScopedEnv home("SCRIBLO_HOME", folder.path().string());
    UserDefaults& standard = UserDefaults::standard();
    UserDefaults other(folder.path() / "other.plist");
    auto outer = UserDefaults::holdWrites();
    auto inner = UserDefaults::holdWrites();
    for (int i = 1; i <= 3; ++i) {
        other.setInteger(i, "count");
        ASSERT_TRUE(other.synchronize().ok());
    }
    EXPECT_EQ(other.integerForKey("count"), 3);
    inner.reset();
    EXPECT_FALSE(std::filesystem::exists(other.file())) << "written while a hold remains";
    outer.reset();
    EXPECT_EQ(UserDefaults(other.file()).integerForKey("count"), 3);

    auto hold = UserDefaults::holdWrites();
    standard.setString("kept", "quit");
    ASSERT_TRUE(standard.synchronize().ok());
    EXPECT_FALSE(std::filesystem::exists(standard.file()));
    ASSERT_TRUE(UserDefaults::synchronizeAll().ok());
    EXPECT_EQ(UserDefaults(standard.file()).stringForKey("quit"), "kept");
    standard.setString("later", "quit");
    ASSERT_TRUE(standard.synchronize().ok());
    hold.reset();
    EXPECT_EQ(UserDefaults(standard.file()).stringForKey("quit"), "later");
}

} // namespace
