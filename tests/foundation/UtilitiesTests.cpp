/*
 * Covers the foundation utilities. KXStringWithFormat is checked for printf-style output, "%@"
 * objects, positional arguments, and formats that don't match their arguments. Also covered: the
 * error table, file create and delete results, vector shuffle, reverse and move, the string
 * helpers, the device description, and background writes to user defaults. Tests that change
 * shared state (system info overrides, the defaults home) undo or scope that change. Named
 * supplies a description() for the "%@" cases.
 */
#include "foundation/KXStringWithFormat.h"
#include "foundation/QRVCollections.h"
#include "foundation/QRVDevice.h"
#include "foundation/QRVErrors.h"
#include "foundation/QRVFileUtils.h"
#include "foundation/QRVStrings.h"
#include "foundation/SCBUserDefaults.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Resources.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Its description wraps the name in angle brackets, which is what "%@" prints for it.
struct Named {
    std::string name;
    std::string description() const { return "<" + name + ">"; }
};

} // namespace

// "%n$@" picks the 1-based nth argument, so the same arguments can be printed in any order. A null
// pointer prints "(null)" and a bool prints 1 or 0. -1 printed unsigned wraps around: 4294967295
// for 32 bits and 18446744073709551615 for 64 bits.
TEST(KXStringWithFormat, FormatsLikePrintfWithObjectsAndPositions) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    const Case cases[] = {
        {"GET IT Free NOW", KXStringWithFormat("%1$@ %2$@%3$@", "GET IT", std::string("Free "), "NOW")},
        {"NOW Free GET IT", KXStringWithFormat("%3$@ %2$@%1$@", "GET IT", "Free ", "NOW")},
        {"Return 7 as quality. (selected by user)",
         KXStringWithFormat("Return %ld as quality. (selected by user)", 7L)},
        {"a/b.png", KXStringWithFormat("%@/%@%@", "a", "b", ".png")},
        {"<x> 1 0", KXStringWithFormat("%@ %d %d", Named{"x"}, true, false)},
        {"(null)", KXStringWithFormat("%@", std::shared_ptr<Named>())},
        {"2.50 0.1 -3", KXStringWithFormat("%.2f %@ %i", 2.5, 0.1, -3)},
        {"007|ff|  ab|ab  |100%", KXStringWithFormat("%03d|%x|%4s|%-4s|%d%%", 7, 255, "ab", "ab", 100)},
        {"4294967295 18446744073709551615", KXStringWithFormat("%u %lu", -1, -1L)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The argument's own type decides the output, not the specifier: a string under %d prints as text,
// and 2.9 under %d is truncated to 2. A missing or out-of-range argument prints nothing. Unknown
// or incomplete specifiers are copied as written. The precision counts bytes but never cuts a
// multi-byte character: 2 bytes of the first string leave only "h", and 1 byte of a two-byte
// character leaves nothing.
TEST(KXStringWithFormat, WrongSpecifiersNeverReadGarbage) {
    // A translated format that names other conversions than the arguments given, asks for more
    // arguments than there are, or refers to a position that does not exist.
    EXPECT_EQ(KXStringWithFormat("%d items in %s", "seven", 3), "seven items in 3");
    EXPECT_EQ(KXStringWithFormat("%f|%x|%c", "text", 2.5, std::string("z")), "text|2.5|z");
    EXPECT_EQ(KXStringWithFormat("%d", 2.9), "2");
    EXPECT_EQ(KXStringWithFormat("%@ and %@ and %@", "one"), "one and  and ");
    EXPECT_EQ(KXStringWithFormat("%5$@|%1$@", "a"), "|a");
    EXPECT_EQ(KXStringWithFormat("%n %y %", 1), "%n %y %");
    EXPECT_EQ(KXStringWithFormat("%.2s|%.1s", "h\xC3\xA9llo", "\xC3\xA9"), "h|");
}

// Codes 0 and 2 to 9 have their own texts and -1 has its own. 1 and anything past 9 fall back to
// the generic text. The domain is the same for every code, and errorFromText uses code 0.
TEST(QRVErrors, TableTextsAndCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, "No internet connection"},
        {2, "File not found"},
        {3, "Download cannot be completed"},
        {4, "Cannot be saved"},
        {5, "Not enough empty space"},
        {6, "Cannot be updated"},
        {7, "Cannot be uploaded"},
        {8, "Cannot be created"},
        {9, "Cannot get data"},
        {-1, "Unknown error occured"},
        {1, "Non categorized error occured"},
        {10, "Non categorized error occured"},
    };
    for (const auto& [code, text] : cases) {
        const core::Error error = qrv_Error(code);
        EXPECT_EQ(error.domain, "com.company");
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.description, text) << code;
    }
    EXPECT_EQ(errorFromText("Time out!"), core::Error("com.company", 0, "Time out!"));
}

TEST(QRVFileUtils, CreateAndDeleteAnswerWhetherTheItemIsThere) {
    TempDir dir;
    const auto file = dir.path() / "plain";
    writeFile(file, "x");
    // Asking for a folder where a file already exists reports success and leaves the file as it
    // is.
    EXPECT_TRUE(QRVFileUtils::qrv_createFolderAtPath(file, true));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    // Without creating intermediate folders, a nested path under missing parents fails.
    EXPECT_FALSE(QRVFileUtils::qrv_createFolderAtPath(dir.path() / "a/b/c", false));
    EXPECT_TRUE(QRVFileUtils::qrv_createFolderAtPath(dir.path() / "a/b/c", true));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));

    testing::internal::CaptureStderr();
    // Deleting something that isn't there counts as success and writes nothing to stderr.
    EXPECT_TRUE(QRVFileUtils::qrv_deleteFileWithPath(dir.path() / "missing"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    writeFile(dir.path() / "a/b/c/f", "y");
    // A folder is deleted together with everything inside it.
    EXPECT_TRUE(QRVFileUtils::qrv_deleteFileWithPath(dir.path() / "a"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
}

// Empty and single-element vectors must come through unchanged. For ten elements, each of 20
// shuffles must keep the same multiset, and at least one must change the order.
TEST(QRVCollections, ShuffleKeepsEveryElementOnce) {
    std::vector<int> empty;
    shuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{4};
    shuffle(one);
    EXPECT_EQ(one, std::vector<int>{4});

    std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    bool moved = false;
    for (int round = 0; round < 20; ++round) {
        auto shuffled = values;
        shuffle(shuffled);
        moved = moved || shuffled != values;
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, values);
    }
    EXPECT_TRUE(moved);
}

TEST(QRVCollections, ReverseAndMove) {
    std::vector<char> v{'a', 'b', 'c', 'd'};
    qrv_reverse(v);
    EXPECT_EQ(v, (std::vector<char>{'d', 'c', 'b', 'a'}));
    v = {'a', 'b', 'c', 'd'};
    // a leaves index 0 and is put back before d, the element that was at 3: [b, c, a, d]. Moving
    // index 3 to 0 then brings a... rather d to the front: [d, b, c, a].
    qrv_moveObjectAtIndex(v, 0, 3); // lands before the element that was at 3
    EXPECT_EQ(v, (std::vector<char>{'b', 'c', 'a', 'd'}));
    qrv_moveObjectAtIndex(v, 3, 0);
    EXPECT_EQ(v, (std::vector<char>{'d', 'b', 'c', 'a'}));
    // Index 9 is out of range in either position, so neither call changes anything.
    qrv_moveObjectAtIndex(v, 9, 0);
    qrv_moveObjectAtIndex(v, 0, 9);
    EXPECT_EQ(v, (std::vector<char>{'d', 'b', 'c', 'a'}));
}

TEST(QRVStrings, SmallHelpers) {
    // Space and non-ASCII bytes are percent-encoded, while &, = and / are kept.
    EXPECT_EQ(qrv_urlEncode("a b&c=d/é"), "a%20b&c=d/%C3%A9");
    // Only the last extension is removed, so "file.tar.gz" gives "file.tar". A string without the
    // separator gives nullopt.
    EXPECT_EQ(qrv_getRestFromLastSeperatorWithoutExtension("dir/sub/file.tar.gz", '/'), "file.tar");
    EXPECT_EQ(qrv_getRestFromLastSeperatorWithoutExtension("file", '/'), std::nullopt);
    const std::string random = qrv_generateRandomStringWithLength(32);
    EXPECT_EQ(random.size(), 32u);
    EXPECT_TRUE(std::all_of(random.begin(), random.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
    const core::Value dictionary(core::Value::Dictionary{{"s", "text"}, {"n", 3}});
    EXPECT_EQ(stringForKey(dictionary, "s"), "text");
    // Only string values are returned. A number under the key, or a value that is not a
    // dictionary, gives nullopt.
    EXPECT_EQ(stringForKey(dictionary, "n"), std::nullopt);
    EXPECT_EQ(stringForKey(core::Value("no dictionary"), "s"), std::nullopt);
}

TEST(QRVDevice, ModelNameAndDetailedInfo) {
    // A known identifier maps to its model name, and an unknown one comes back unchanged.
    EXPECT_EQ(qrv_deviceModelNameForIdentifier("iPhone3,2"), "iPhone 4");
    EXPECT_EQ(qrv_deviceModelNameForIdentifier("Raspberry9,9"), "Raspberry9,9");
    auto& info = core::SystemInfo::shared();
    info.setMachineIdentifier("iPad4,1");
    info.setSystemVersion("13.0");
    // The expected text is assembled from the same bundle values the function reads, so only the
    // layout is checked: a label, the value, and " \r\n" after each line.
    const std::string expected =
        "iOS Version : 13.0 \r\n Device Version : iPad4,1 (iPad Air)\r\n App Version : " +
        core::Resources::infoValue("CFBundleShortVersionString") + " " +
        core::Resources::infoValue("CFBundleVersion") +
        " \r\n App Name : " + core::Resources::infoValue("CFBundleExecutable") + " \r\n";
    EXPECT_EQ(qrv_detailedDeviceInfo(), expected);
    // The machine and version overrides are removed so later tests see the real values.
    info.resetOverrides();
}

// The defaults are kept in a temporary home. onDisk reads a fresh copy from the same file, so it
// sees only what has actually been written there.
TEST(SCBUserDefaults, ABackgroundWriteIsReadAtOnceAndOnDiskAfterTheWorkerOrAQuit) {
    TempDir home;
    ScopedEnv env("SCRIBLO_HOME", home.path().string());
    auto& defaults = core::UserDefaults::standard();
    auto onDisk = [&] {
        core::UserDefaults file(defaults.file());
        return file.has("counter") ? std::optional(file.integerForKey("counter")) : std::nullopt;
    };

    // With every low-priority worker busy the write has to wait; the caller does not.
    auto& pool = core::WorkerPool::shared();
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::atomic<unsigned> waiting{0};
    // Each low-priority worker is given a task that blocks on the gate, which leaves no worker
    // free for the background write.
    for (unsigned i = 0; i < pool.threadCount(); ++i)
        pool.submit(
            [&waiting, gate] {
                ++waiting;
                gate.wait();
            },
            core::WorkerPool::Priority::Low);
    // The test waits until every worker has entered its task. Otherwise an idle worker could pick
    // up the write and race the on-disk check.
    while (waiting < pool.threadCount())
        std::this_thread::yield();
    SCBWriteUserDefaultInBackground(7, "counter", defaults);
    // The value can be read straight away, but it stays off disk until the workers are free or all
    // suites are synchronized.
    EXPECT_EQ(defaults.integerForKey("counter"), 7);
    EXPECT_EQ(onDisk(), std::nullopt);
    // A quit writes every suite.
    SCBSynchronizeAllUserDefaults();
    EXPECT_EQ(onDisk(), 7);
    // Opening the gate releases the blocked tasks. The queued write then runs and finishes before
    // waitIdle returns.
    open.set_value();
    pool.waitIdle();

    // Else the worker writes it.
    SCBWriteUserDefaultInBackground(8, "counter", defaults);
    // With the workers free, the write reaches the disk once the pool is idle.
    pool.waitIdle();
    EXPECT_EQ(onDisk(), 8);
}
