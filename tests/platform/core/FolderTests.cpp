/*
 * Tests Folder against a temporary root that holds a link to a folder and a link to a file, both
 * pointing into a second temporary folder. The tests check that links are refused or replaced and
 * never followed, and that path-like names are rejected. They check that an opened Folder stays
 * bound to the folder it opened, even after that folder is removed or exchanged. Exchange,
 * non-replacing rename, temporary subfolders and copying are covered, as is the pattern of
 * temporary file names. The last test checks that a released AtomicWriteHoldScope stops counting
 * its held write at once.
 */
#include "platform/core/Folder.h"

#include "platform/core/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace core;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

Data bytes(const std::string& text) {
    return Data(text.begin(), text.end());
}

class FolderTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test gets fresh folders: root/linked
    // points at outside/target, and root/inside/file points at outside/target/secret, which holds
    // "outside".
    void SetUp() override {
        fs::create_directories(m_root.path() / "inside");
        fs::create_directories(m_outside.path() / "target");
        writeFile(m_outside.path() / "target" / "secret", "outside");
        fs::create_directory_symlink(m_outside.path() / "target", m_root.path() / "linked");
        fs::create_symlink(m_outside.path() / "target" / "secret", m_root.path() / "inside" / "file");
    }
    // Opens a new Folder on the root at each call, and fails the test if the open fails.
    Folder root() { return std::move(Folder::open(m_root.path()).value()); }

    TempDir m_root, m_outside;
};

} // namespace

TEST_F(FolderTest, LinksAreNeverFollowed) {
    auto folder = root();
    // "linked" is a link to a real folder, yet it is refused as not a folder rather than being
    // opened through.
    auto linked = folder.openSubfolder("linked");
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error().code, kFolderErrorNotAFolder);
    EXPECT_EQ(folder.openSubfolder("missing").error().code, kFolderErrorNotFound);
    EXPECT_EQ(folder.typeOf("linked"), Folder::EntryType::Link);

    auto inside = folder.openSubfolder("inside");
    ASSERT_TRUE(inside.ok());
    // Reading "file" would read the file it links to, so the read fails.
    EXPECT_FALSE(inside->readFile("file", 100).ok());
    // Writing replaces the link itself; the file it pointed at is untouched.
    ASSERT_TRUE(inside->writeFileAtomically("file", bytes("mine")).ok());
    EXPECT_EQ(readFile(m_root.path() / "inside" / "file"), "mine");
    EXPECT_EQ(readFile(m_outside.path() / "target" / "secret"), "outside");
    // Removing a linked folder removes the link, not what it points at.
    ASSERT_TRUE(folder.removeTree("linked").ok());
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root.path() / "linked")));
    EXPECT_TRUE(fs::exists(m_outside.path() / "target" / "secret"));

    // Names that are empty, dot, dot-dot or that hold a slash are all refused as bad names.
    for (const char* bad : {"", ".", "..", "a/b", "../inside"})
        EXPECT_EQ(folder.readFile(bad, 100).error().code, kFolderErrorBadName) << bad;
}

TEST_F(FolderTest, AnOpenFolderIsNeverMadeAgain) {
    auto inside = root().openSubfolder("inside");
    ASSERT_TRUE(inside.ok());
    // The folder is removed behind the open handle, so it no longer matches the root's "inside",
    // and a write fails instead of creating the folder again.
    fs::remove_all(m_root.path() / "inside");
    EXPECT_FALSE(inside->isAt(root(), "inside"));
    EXPECT_FALSE(inside->writeFileAtomically("new", bytes("x")).ok());
    EXPECT_FALSE(fs::exists(m_root.path() / "inside"));
}

TEST_F(FolderTest, ExchangeAndRenameWithoutReplacing) {
    auto folder = root();
    writeFile(m_root.path() / "a" / "which", "a");
    writeFile(m_root.path() / "b" / "which", "b");
    auto openA = folder.openSubfolder("a");
    ASSERT_TRUE(openA.ok());
    EXPECT_TRUE(openA->isAt(folder, "a"));
    EXPECT_FALSE(openA->isAt(folder, "b"));
    auto swapped = folder.exchange("a", "b");
    // Skips only on platforms that cannot swap two entries; any other failure fails the test.
    if (!swapped && swapped.error().code == kFolderErrorUnsupported) GTEST_SKIP() << "no exchange here";
    ASSERT_TRUE(swapped.ok());
    EXPECT_EQ(readFile(m_root.path() / "a" / "which"), "b");
    // The folder opened as "a" is now "b".
    EXPECT_FALSE(openA->isAt(folder, "a"));
    EXPECT_TRUE(openA->isAt(folder, "b"));
    // After the swap both names exist, so the rename is refused; "c" is free, so the folder now
    // holding "b" moves there.
    EXPECT_EQ(folder.renameNoReplace("a", "b").error().code, kFolderErrorExists);
    ASSERT_TRUE(folder.renameNoReplace("a", "c").ok());
    EXPECT_EQ(readFile(m_root.path() / "c" / "which"), "b");

    auto made = folder.makeTemporarySubfolder(".work-");
    ASSERT_TRUE(made.ok());
    // first is the opened folder, and second is its generated name, which starts with the given
    // prefix.
    EXPECT_TRUE(made->second.starts_with(".work-"));
    ASSERT_TRUE(folder.openSubfolder("c")->copyFile("which", made->first, "copy").ok());
    EXPECT_EQ(readFile(m_root.path() / made->second / "copy"), "b");
}

// The examples show that a temporary name starts with a dot, has a name before its ".tmp-" part,
// and has a ".tmp-" part.
TEST(FolderNames, TemporaryFileNames) {
    EXPECT_TRUE(Folder::isTemporaryFileName(".project.SCB.tmp-Ab12Cd"));
    EXPECT_FALSE(Folder::isTemporaryFileName("project.SCB.tmp-Ab12Cd"));
    EXPECT_FALSE(Folder::isTemporaryFileName(".project.SCB"));
    EXPECT_FALSE(Folder::isTemporaryFileName(".tmp-Ab12Cd"));
}

// A held write no longer counts as held once the scope is released, before its thread wakes: a
// test that waits for the workers while writes are held knows at once that it may wait for them.
TEST_F(FolderTest, AReleasedWriteNoLongerCountsAsHeld) {
    const fs::path file = m_root.path() / "inside" / "written";
    // While the scope is held, an atomic write under the root waits, so the writer thread stalls
    // before its file appears.
    AtomicWriteHoldScope hold(m_root.path());
    std::thread writer([&] { EXPECT_TRUE(writeFileAtomically(file, bytes("done")).ok()); });
    // Spins until the writer has reached the hold, so the checks below do not run before the write
    // is held.
    while (AtomicWriteHoldScope::heldWrites() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(fs::exists(file));
    hold.release();
    // The count is already zero right after release, before the writer thread has resumed.
    EXPECT_EQ(AtomicWriteHoldScope::heldWrites(), 0);
    // Joins first so that the file is complete before it is read.
    writer.join();
    EXPECT_EQ(readFile(file), "done");
}
