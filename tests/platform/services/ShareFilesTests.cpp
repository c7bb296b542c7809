// The private share-file folders and the album entry taking encoded bytes.

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/services/ShareFiles.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace services;

// Each test gets a home folder inside its own temporary folder, so the share folders are created
// there.
class ShareFilesTest : public testing::Test {
protected:
    testing_support::TempDir temp;
    testing_support::ScopedEnv home{"SCRIBLO_HOME", (temp.path() / "home").string()};
};

TEST_F(ShareFilesTest, FilesArePrivateUnguessableAndGoAtLaunch) {
    // A folder someone else made readable is closed before anything goes in.
    fs::create_directories(viewerFilesFolder());
    ::chmod(viewerFilesFolder().c_str(), 0755);
    std::vector<uint8_t> bytes{1, 2, 3};
    // Two writes with the same prefix, suffix and bytes must still get different names in the same
    // folder.
    auto first = writePrivateFile(viewerFilesFolder(), "share-", ".png", bytes);
    auto second = writePrivateFile(viewerFilesFolder(), "share-", ".png", bytes);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), viewerFilesFolder());
    EXPECT_EQ(first->extension(), ".png");
    EXPECT_EQ(testing_support::readFile(*first), std::string("\x01\x02\x03"));
    struct stat st {};
    ASSERT_EQ(::stat(viewerFilesFolder().c_str(), &st), 0);
    // The folder was 0755 before the writes; writing a file tightens it to 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(first->c_str(), &st), 0);
    // Only the group and other bits are checked: nobody but the owner may read the file.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    removeShareFile(*first);
    EXPECT_FALSE(fs::exists(*first));
    removeShareFile(*first); // already gone: nothing happens

    // A file under its exact name has a private folder of its own.
    auto named = writePrivateFileNamed(mailFilesFolder(), "scriblo.png", bytes);
    auto again = writePrivateFileNamed(mailFilesFolder(), "scriblo.png", bytes);
    ASSERT_TRUE(named.ok() && again.ok());
    EXPECT_EQ(named->filename(), "scriblo.png");
    // Each named file gets a fresh subfolder, so two files with one name do not collide.
    EXPECT_NE(named->parent_path(), again->parent_path());
    EXPECT_EQ(named->parent_path().parent_path(), mailFilesFolder());
    EXPECT_EQ(testing_support::readFile(*named), std::string("\x01\x02\x03"));
    for (const fs::path& path : {mailFilesFolder(), named->parent_path(), *named}) {
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u) << path;
    }
    // With true, the file's own subfolder is removed along with it.
    removeShareFile(*again, true);
    EXPECT_FALSE(fs::exists(again->parent_path()));

    // What a killed run left goes at the next launch; a link is removed, not followed.
    fs::path outside = temp.path() / "keep.txt";
    testing_support::writeFile(outside, "mine");
    // A link into the temporary folder is planted among the share files; clearing leftovers must
    // delete the link itself and leave keep.txt inside its target alone.
    fs::create_symlink(temp.path(), viewerFilesFolder() / "link");
    removeLeftoverShareFiles();
    EXPECT_TRUE(fs::is_empty(viewerFilesFolder()));
    EXPECT_TRUE(fs::is_empty(mailFilesFolder()));
    EXPECT_EQ(testing_support::readFile(outside), "mine");
}

TEST_F(ShareFilesTest, AlbumTakesTheEncodedBytesUnchanged) {
    core::UserDefaults defaults(temp.path() / "defaults.plist");
    FolderPhotoLibrary library(temp.path() / "Pictures", defaults);
    // Encoded at 300 dots per inch, so a byte-for-byte match shows the album kept the resolution
    // metadata.
    auto png = gfx::encodePNG(*picture_fixtures::plainImage(20, 10), {.dotsPerInch = 300});
    ASSERT_TRUE(png.ok());
    auto asset = library.addPNGToAlbum(*png, kApplicationAlbumTitle);
    ASSERT_TRUE(asset.ok()) << asset.error().description;
    // The application album is a subfolder of the pictures folder.
    EXPECT_EQ(fs::path(asset->path).parent_path(), temp.path() / "Pictures" / "Scriblo");
    std::string written = testing_support::readFile(asset->path);
    EXPECT_EQ(written, std::string(png->begin(), png->end()));
}

} // namespace
