/*
 * Tests a file-backed store of keyed items: archived objects, arrays of objects, property-list
 * values and raw bytes, each kept under a string key. Every test gets a fresh temporary folder
 * from the fixture and opens one or more KeychainStore instances on the same file. A second
 * instance on that file shows what actually reached the disk, as against what the first one holds
 * in memory. The tests cover the file's permissions and binary format, failed or oversized writes,
 * damaged, oversized or unreadable files, use from several threads, and the shared instance's
 * location.
 */
#include "platform/core/AtomicFile.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/PropertyList.h"

#include "tests/platform/core/ArchiveSample.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace core;
using testing_support::readFile;
using testing_support::Sample;
using testing_support::TempDir;

namespace {

class KeychainStoreTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before its first test, so that Sample objects can be archived
    // and read back.
    static void SetUpTestSuite() { testing_support::registerSample(); }
    TempDir folder;
    // Members are initialised in declaration order, so `folder` must stay above `file`, whose
    // initialiser calls `folder.path()`.
    std::filesystem::path file = folder.path() / "keychain.plist";
};

TEST_F(KeychainStoreTest, ItemsSurviveInAnOwnerOnlyBinaryFile) {
    auto active = std::make_shared<Sample>();
    active->name = "active";
    auto other = std::make_shared<Sample>();
    other->name = "other";
    const Value acceptance(Value::Dictionary{{"version", "3"}, {"date", Date{1765000000}}});
    {
        // The block ends this instance, so everything after it reads through new instances opened
        // on the file.
        KeychainStore store(file);
        ASSERT_TRUE(store.setObject(active, "ActiveWatermark").ok());
        ASSERT_TRUE(store.setObjects(std::vector{active, other}, "Watermarks").ok());
        ASSERT_TRUE(store.setValue(Value("3"), "TermsAndPrivacyAcceptedVersion").ok());
        ASSERT_TRUE(store.setValue(acceptance, "Record").ok());
    }
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Masking with 0777 keeps only the permission bits, and 0600 is read and write for the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // `rfind` from position 0 returns 0 only when the file starts with the binary property list
    // header.
    EXPECT_EQ(readFile(file).rfind("bplist00", 0), 0u);

    KeychainStore store(file);
    auto readActive = store.objectForKey<Sample>("ActiveWatermark");
    ASSERT_TRUE(readActive);
    EXPECT_EQ(readActive->name, "active");
    auto list = store.objectsForKey<Sample>("Watermarks");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->name, "other");
    EXPECT_EQ(store.valueForKey("TermsAndPrivacyAcceptedVersion"), Value("3"));
    EXPECT_EQ(store.valueForKey("Record"), acceptance);
    // Items of another kind than asked read as absent.
    EXPECT_FALSE(store.objectForKey<Sample>("TermsAndPrivacyAcceptedVersion"));
    // An item stored as one object is not an array of objects.
    EXPECT_TRUE(store.objectsForKey<Sample>("ActiveWatermark").empty());

    ASSERT_TRUE(store.remove("ActiveWatermark").ok());
    // A new instance is used so the check proves the removal reached the file.
    EXPECT_FALSE(KeychainStore(file).has("ActiveWatermark"));
    EXPECT_TRUE(KeychainStore(file).has("Watermarks"));
}

TEST_F(KeychainStoreTest, AFailedWriteKeepsTheFileAndTheStoreAsTheyWere) {
    KeychainStore store(file);
    ASSERT_TRUE(store.setValue(Value("1"), "TermsAndPrivacyAcceptedVersion").ok());
    const std::string before = readFile(file);
    {
        // While this scope lives, atomic writes fail at their rename step, so both a set and a
        // remove must report failure.
        AtomicWriteFailureScope failing(AtomicWriteFailureScope::Step::Rename);
        EXPECT_FALSE(store.setValue(Value("2"), "TermsAndPrivacyAcceptedVersion").ok());
        EXPECT_FALSE(store.remove("TermsAndPrivacyAcceptedVersion").ok());
    }
    // So does a change that would make the file larger than it is read up to.
    EXPECT_FALSE(store.setData(Data(KeychainStore::kMaximumFileSize, 7), "Watermarks").ok());
    EXPECT_FALSE(store.has("Watermarks"));
    // The file's bytes, this instance's memory and a new instance must all still show the value
    // "1".
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(store.valueForKey("TermsAndPrivacyAcceptedVersion"), Value("1"));
    EXPECT_EQ(KeychainStore(file).valueForKey("TermsAndPrivacyAcceptedVersion"), Value("1"));
}

TEST_F(KeychainStoreTest, DamagedFileOrItemsReadAsAbsent) {
    // The file has the binary header but no valid body.
    testing_support::writeFile(file, "bplist00 this is not a property list at all, only its header");
    KeychainStore store(file);
    EXPECT_FALSE(store.has("Watermarks"));
    // Setting an item still succeeds on a damaged file; the bytes are not an archive, so object
    // and value reads give nothing while the data read gives them back.
    ASSERT_TRUE(store.setData(Data{1, 2, 3}, "Watermarks").ok()); // not an archive
    EXPECT_TRUE(store.objectsForKey<Sample>("Watermarks").empty());
    EXPECT_TRUE(store.valueForKey("Watermarks").isNull());
    EXPECT_EQ(store.dataForKey("Watermarks"), (Data{1, 2, 3}));
}

TEST_F(KeychainStoreTest, AFileLargerThanTheBoundIsSetAsideUnread) {
    // Written by another program: the store itself never writes one.
    auto large =
        PropertyList::data(Value(Value::Dictionary{{"Watermarks", Data(KeychainStore::kMaximumFileSize, 7)}}),
                           PropertyList::Format::Binary);
    ASSERT_TRUE(large.ok());
    // Written directly, not through the store, because the store refuses to write a file over the
    // bound.
    ASSERT_TRUE(writeFileAtomically(file, *large).ok());
    KeychainStore store(file);
    EXPECT_FALSE(store.has("Watermarks"));
    // The first write sets the oversized file aside instead of overwriting it. The loop counts
    // names that start with "keychain.plist.damaged-", adding each `bool` result as 0 or 1, and
    // exactly one must be found.
    ASSERT_TRUE(store.setValue(Value("1"), "TermsAndPrivacyAcceptedVersion").ok());
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        setAside += entry.path().filename().string().rfind("keychain.plist.damaged-", 0) == 0;
    EXPECT_EQ(setAside, 1);
}

TEST_F(KeychainStoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    // A directory, with something inside it, sits at the file's path, so the store cannot read it
    // and must fail the write rather than replace it.
    std::filesystem::create_directories(file / "inside"); // there, but not a file that can be read
    KeychainStore store(file);
    EXPECT_FALSE(store.has("Watermarks"));
    EXPECT_FALSE(store.setValue(Value("1"), "TermsAndPrivacyAcceptedVersion").ok());
    EXPECT_TRUE(std::filesystem::exists(file / "inside"));
}

TEST_F(KeychainStoreTest, SafeFromSeveralThreads) {
    KeychainStore store(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                EXPECT_TRUE(store.setValue(Value(i), "item" + std::to_string(t)).ok());
                (void)store.valueForKey("item0");
            }
        });
    for (auto& thread : threads)
        thread.join();
    // After the joins, a new instance must see the last value each thread wrote (9) under each of
    // the four keys.
    KeychainStore reread(file);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reread.valueForKey("item" + std::to_string(t)), Value(9));
}

TEST_F(KeychainStoreTest, SharedStoreLivesInTheDataFolderOutsideTheDocuments) {
    // The data folder follows SCRIBLO_HOME for this scope, and the shared store's file must be
    // `keychain.plist` in it. Two calls must return the same instance.
    testing_support::ScopedEnv home("SCRIBLO_HOME", folder.path().string());
    EXPECT_EQ(KeychainStore::shared().file(), folder.path() / "keychain.plist");
    EXPECT_EQ(&KeychainStore::shared(), &KeychainStore::shared());
}

} // namespace
