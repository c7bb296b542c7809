/*
 * Exercises the watermark store through SCBWatermarksManager's static calls. It covers the stored
 * list, the active watermark kept as a separate copy, picture files named after watermark
 * identifiers, the launch-time legacy import and clean-up, and identifiers refused as file names.
 * Each test runs with SCRIBLO_HOME pointed at a new temporary directory, and the tests expect to
 * start with no stored list.
 */
#include "foundation/QRVErrors.h"
#include "foundation/SCBConstants.h"
#include "model/SCBWatermarksManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageEncoder.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace model_test;
using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

class WatermarkStore : public ::testing::Test {
protected:
    void SetUp() override { registerModelArchiveClasses(); }

    // Identifiers of the stored list, in order. An absent list and an empty one both give an empty
    // vector, so a check that must tell them apart calls getWatermarks directly.
    static std::vector<std::string> storedIds() {
        std::vector<std::string> ids;
        for (const auto& watermark :
             SCBWatermarksManager::getWatermarks().value_or(std::vector<SCBWatermarkPtr>()))
            ids.push_back(watermark->identifier());
        return ids;
    }

    static SCBWatermarkPtr textWatermark(const std::string& text) {
        auto watermark = std::make_shared<SCBWatermark>();
        watermark->text = text;
        watermark->fontName = "QuorvelAlternateGotNo3D";
        watermark->color = gfx::Color(1, 1, 1, 1);
        return watermark;
    }

    // The path the manager uses for a picture file. It is dereferenced without a check, so it must
    // only be given identifiers the manager accepts.
    static fs::path picture(const std::string& fileID) {
        return *SCBConstants::getWatermarkImagePathWithWatermarkID(fileID);
    }

    // m_home is declared first, so it exists before m_env points SCRIBLO_HOME at it. Members are
    // destroyed in reverse order, so the variable is restored before the directory goes.
    TempDir m_home;
    ScopedEnv m_env{"SCRIBLO_HOME", m_home.path().string()};
};

} // namespace

TEST_F(WatermarkStore, AddUpdateActivateAndRemove) {
    // Before anything is added there is no stored list at all (not an empty one) and no active
    // watermark.
    EXPECT_FALSE(SCBWatermarksManager::getWatermarks().has_value());
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark(), nullptr);

    auto logo = std::make_shared<SCBWatermark>();
    logo->image = cornerImage(8, 6);
    logo->listingImage = cornerImage(4, 3);
    auto text = textWatermark("Studio");
    SCBWatermarksManager::addWatermark(logo);
    SCBWatermarksManager::addWatermark(text);
    // Watermarks are stored in the order they were added.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{logo->identifier(), text->identifier()}));
    // A picture watermark's image is saved under its identifier, and its listing image under the
    // identifier plus "_listingImage". The text watermark has no file.
    expectSamePixels(SCBWatermarksManager::getWatermarkImageWithWatermarkID(logo->identifier()), logo->image);
    expectSamePixels(
        SCBWatermarksManager::getWatermarkImageWithWatermarkID(logo->identifier() + "_listingImage"),
        logo->listingImage);
    EXPECT_EQ(SCBWatermarksManager::getWatermarkImageWithWatermarkID(text->identifier()), nullptr);

    // The active watermark is a copy of its own.
    SCBWatermarksManager::setAsActiveWatermark(text);
    // Changing the caller's object after activation leaves the active copy at its default opacity
    // of 1.
    text->opacity = 0.25;
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->opacity, 1);

    // Updating copies the values (not the pictures) onto the stored one.
    auto changed = std::make_shared<SCBWatermark>(*text);
    changed->text = "Studio 2";
    changed->position = {10, 20};
    changed->rotationAngle = 45;
    changed->image = cornerImage(2, 2);
    // false stores the values without making the watermark active.
    SCBWatermarksManager::updateWatermark(changed, false);
    auto stored = SCBWatermarksManager::getWatermarks()->at(1);
    EXPECT_EQ(stored->text, "Studio 2");
    EXPECT_EQ(stored->position, gfx::Point(10, 20));
    EXPECT_EQ(stored->opacity, 0.25);
    EXPECT_EQ(stored->rotationAngle, 45);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->text, "Studio") << "not made active";

    // An identifier that is not stored: the list stays, the watermark still becomes active.
    auto stranger = textWatermark("Stranger");
    SCBWatermarksManager::updateWatermark(stranger, true);
    EXPECT_EQ(storedIds().size(), 2u);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->identifier(), stranger->identifier());

    // Removing another watermark keeps the active one; removing the active one clears it.
    SCBWatermarksManager::setAsActiveWatermark(text);
    SCBWatermarksManager::removeWatermark(logo);
    EXPECT_EQ(storedIds(), std::vector<std::string>{text->identifier()});
    EXPECT_TRUE(SCBWatermarksManager::getActiveWatermark());
    EXPECT_TRUE(fs::exists(picture(logo->identifier()))) << "pictures stay";
    EXPECT_TRUE(fs::exists(picture(logo->identifier() + "_listingImage")));
    SCBWatermarksManager::removeWatermark(text);
    EXPECT_TRUE(storedIds().empty());
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark(), nullptr);

    // Replaces the whole stored list, which brings back logo even though it was removed.
    SCBWatermarksManager::updateWatermarks({logo});
    EXPECT_EQ(storedIds(), std::vector<std::string>{logo->identifier()});
}

TEST_F(WatermarkStore, LaunchCleanUp) {
    // A text watermark has no picture file; it survives the next launch all the same.
    auto text = textWatermark("Only text");
    SCBWatermarksManager::addWatermark(text);
    SCBWatermarksManager::tryImportingLegacyWatermark();
    EXPECT_EQ(storedIds(), std::vector<std::string>{text->identifier()});

    // The documents were removed while the keychain items stayed: every watermark is dropped.
    auto logo = std::make_shared<SCBWatermark>();
    logo->image = cornerImage();
    SCBWatermarksManager::addWatermark(logo);
    SCBWatermarksManager::setAsActiveWatermark(logo);
    fs::remove_all(SCBConstants::getDocumentsDirectory());
    SCBWatermarksManager::tryImportingLegacyWatermark();
    // The list then exists but is empty, unlike the absent list of a fresh home.
    EXPECT_TRUE(SCBWatermarksManager::getWatermarks().has_value());
    EXPECT_TRUE(storedIds().empty());
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark(), nullptr);
}

TEST_F(WatermarkStore, LegacyWatermarkIsImportedOnce) {
    auto& defaults = core::UserDefaults::standard();
    // The import reads a 600x300 PNG, a frame and an editor size from the legacy defaults keys.
    defaults.setData(gfx::encodePNG(*cornerImage(600, 300)).value(), "WatermarkImage");
    defaults.setString("{{0, 0}, {100, 50}}", "WatermarkFrame");
    defaults.setString("{375, 500}", "ImageEditorSize");
    SCBWatermarksManager::tryImportingLegacyWatermark();
    ASSERT_EQ(storedIds().size(), 1u);
    auto imported = SCBWatermarksManager::getWatermarks()->front();
    EXPECT_EQ(imported->position, gfx::Point(50, 50));
    EXPECT_FALSE(imported->text.has_value());
    auto listing =
        SCBWatermarksManager::getWatermarkImageWithWatermarkID(imported->identifier() + "_listingImage");
    ASSERT_TRUE(listing);
    // The listing picture is 150x75, keeping the 2:1 shape of the 600x300 original.
    EXPECT_EQ(listing->pixelWidth(), 150);
    EXPECT_EQ(listing->pixelHeight(), 75);
    EXPECT_TRUE(defaults.boolForKey("TriedImportingLegacyWatermark"));

    // Once TriedImportingLegacyWatermark is set, a second call adds nothing.
    SCBWatermarksManager::tryImportingLegacyWatermark();
    EXPECT_EQ(storedIds().size(), 1u);
}

TEST_F(WatermarkStore, UndecodableLegacyPictureIsNotImported) {
    auto& defaults = core::UserDefaults::standard();
    // Four bytes that no image decoder accepts, and a frame and size that do not parse.
    defaults.setData(core::Data{1, 2, 3, 4}, "WatermarkImage");
    defaults.setString("x", "WatermarkFrame");
    defaults.setString("y", "ImageEditorSize");
    SCBWatermarksManager::tryImportingLegacyWatermark();
    EXPECT_FALSE(SCBWatermarksManager::getWatermarks().has_value());
    // The flag is set even when the picture fails to decode, and no list is created.
    EXPECT_TRUE(defaults.boolForKey("TriedImportingLegacyWatermark"));
}

TEST_F(WatermarkStore, PictureFilesAndRefusedIds) {
    SCBWatermark watermark;
    const std::string id = watermark.identifier();
    // A null picture is refused.
    EXPECT_FALSE(SCBWatermarksManager::saveWatermarkImage(nullptr, id));
    EXPECT_TRUE(SCBWatermarksManager::saveWatermarkImage(cornerImage(), id));
    EXPECT_TRUE(fs::is_regular_file(picture(id)));
    EXPECT_TRUE(SCBWatermarksManager::deleteWatermarkImageWithWatermarkID(id));
    EXPECT_FALSE(fs::exists(picture(id)));
    EXPECT_TRUE(SCBWatermarksManager::deleteWatermarkImageWithWatermarkID(id)) << "no file counts as deleted";

    // A tampered archive could hold any identifier; none of these becomes a path.
    const fs::path outside = SCBConstants::getApplicationDirectory() / "outside.png";
    // Each of these is refused by save, read and delete alike. This includes a real UUID followed
    // by a path and the valid identifier with a suffix other than "_listingImage".
    for (const std::string& bad :
         std::vector<std::string>{"", "..", "../outside", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F/../../x",
                                  "not-a-uuid", id + "_other"}) {
        EXPECT_FALSE(SCBWatermarksManager::saveWatermarkImage(cornerImage(), bad)) << bad;
        EXPECT_EQ(SCBWatermarksManager::getWatermarkImageWithWatermarkID(bad), nullptr) << bad;
        EXPECT_FALSE(SCBWatermarksManager::deleteWatermarkImageWithWatermarkID(bad)) << bad;
    }
    // None of the refused saves wrote outside the watermarks directory.
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::is_directory(SCBConstants::getApplicationWatermarksDirectory()));
}

TEST_F(WatermarkStore, RefusedPictureWritesSayWhy) {
    const std::string id = SCBWatermark().identifier();
    const struct {
        gfx::ImagePtr image;
        std::string fileID;
        SCBStoreErrorCode code;
    } cases[] = {
        {cornerImage(), "../outside", SCBStoreErrorCode::InvalidIdentifier},
        {nullptr, id, SCBStoreErrorCode::NoPicture},
    };
    for (const auto& c : cases) {
        // Each refusal carries the store's error domain and a code naming the reason: a bad
        // identifier with a good picture, then a good identifier with no picture.
        const auto saved = SCBWatermarksManager::saveWatermarkImage(c.image, c.fileID);
        ASSERT_FALSE(saved) << c.fileID;
        EXPECT_EQ(saved.error().domain, kSCBStoreErrorDomain);
        EXPECT_EQ(saved.error().code, static_cast<int>(c.code)) << saved.error().description;
    }
    // Delete reports the same invalid-identifier code for a path-like identifier.
    const auto deleted = SCBWatermarksManager::deleteWatermarkImageWithWatermarkID("../outside");
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().code, static_cast<int>(SCBStoreErrorCode::InvalidIdentifier));
}
