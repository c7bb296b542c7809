// The archives kept in tests/data/archives (fixtures and hostile inputs that once found faults),
// each loaded as a project through the store with every class registered: none crashes, and each
// hostile one gives what it should.

#include "app/SCBArchiveClasses.h"
#include "editor/SCBProjectLimits.h"
#include "foundation/QRVErrors.h"
#include "foundation/SCBConstants.h"
#include "model/SCBProjectsManager.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

using Check = std::function<void(const core::Result<SCBProjectPtr>&)>;

void failsAsDamaged(const core::Result<SCBProjectPtr>& loaded) {
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, int(SCBStoreErrorCode::DamagedArchive));
}

Check failsNaming(std::string reason) {
    return [reason](const core::Result<SCBProjectPtr>& loaded) {
        failsAsDamaged(loaded);
        if (loaded.ok()) return;
        EXPECT_NE(loaded.error().description.find(reason), std::string::npos) << loaded.error().description;
    };
}

// A project the store reads, which Edit does not open: the reason names the limit.
void refusedAtEdit(const core::Result<SCBProjectPtr>& loaded, const std::string& why) {
    ASSERT_TRUE(loaded.ok()) << loaded.error().description;
    const auto checked = SCBProjectLimits::check(**loaded);
    ASSERT_FALSE(checked.ok());
    EXPECT_NE(checked.error().description.find(why), std::string::npos) << checked.error().description;
}

// A project whose texts all have their lines' data: as dictionaries (written now) or as objects of
// their own class (written by earlier builds).
void loadsWithItsLines(const core::Result<SCBProjectPtr>& loaded) {
    ASSERT_TRUE(loaded.ok()) << loaded.error().description;
    ASSERT_FALSE((*loaded)->slabTextItems.empty());
    for (const auto& item : (*loaded)->slabTextItems) {
        auto slab = std::dynamic_pointer_cast<SCBSlabText>(item->slabText);
        ASSERT_TRUE(slab);
        EXPECT_FALSE(slab->linesData().empty());
        EXPECT_EQ(slab->linesData().size(), slab->lines().size());
    }
}

const std::map<std::string, Check> kExpected = {
    {"project-full.archive", loadsWithItsLines},
    {"project-line-objects.archive", loadsWithItsLines},
    {"project-blank.archive",
     [](const auto& loaded) { ASSERT_TRUE(loaded.ok()) << loaded.error().description; }},
    {"watermarks.archive", failsAsDamaged}, // their roots are arrays
    {"catalogue-records.archive", failsAsDamaged},
    {"hostile-unknown-class",
     [](const auto& loaded) {
         failsAsDamaged(loaded);
         EXPECT_NE(loaded.error().description.find("SCBNewerSlabText"), std::string::npos);
     }},
    // A part that is not what it must be: a text item of another record's class, one whose class
    // reference is the item itself, and a string where the list of text items belongs.
    {"hostile-part-of-another-class",
     failsNaming("\"slabTextItems\" holds an object of the class \"SCBFilter\"")},
    {"hostile-part-classed-as-itself",
     failsNaming("\"slabTextItems\" holds an object whose class cannot be read")},
    {"hostile-part-string-for-list", failsNaming("\"slabTextItems\" holds a string where a list belongs")},
    // An erase mask whose PNG data is cut short: its header is sound, its pixels are not there.
    {"hostile-mask-cut-short",
     failsNaming("\"highResolutionEraseMaskImage\" holds a PNG picture that cannot be decoded")},
    {"hostile-line-data",
     [](const auto& loaded) {
         ASSERT_TRUE(loaded.ok()) << loaded.error().description;
         ASSERT_EQ((*loaded)->slabTextItems.size(), 1u);
         auto slab = std::dynamic_pointer_cast<SCBSlabText>((*loaded)->slabTextItems[0]->slabText);
         ASSERT_TRUE(slab);
         const auto& line = slab->linesData().at(0);
         EXPECT_FALSE(line.placesLeftRightItems);
         EXPECT_EQ(line.leftRightItemIndex, 0u);
         EXPECT_FALSE(line.placesSeparatorLine);
         EXPECT_EQ(line.separatorLineIndex, 0u);
         // A font size no line is drawn at: kept as it is, and Edit says so.
         EXPECT_EQ(line.fontSize, 3e38f);
         refusedAtEdit(loaded, "a line of one of its texts has a font size of 3e+38");
     }},
    // 3,000 references to one text item: 15 KB that would be 3,000 elements. It is read as one item
    // referenced 3,000 times, which Edit refuses.
    {"hostile-shared-item",
     [](const auto& loaded) {
         ASSERT_TRUE(loaded.ok()) << loaded.error().description;
         const auto& items = (*loaded)->slabTextItems;
         ASSERT_EQ(items.size(), 3000u);
         EXPECT_EQ(items.front(), items.back());
         refusedAtEdit(loaded, "it holds 3000 texts, and a design holds at most 100");
     }},
    {"hostile-shared-mask",
     [](const auto& loaded) {
         ASSERT_TRUE(loaded.ok()) << loaded.error().description;
         const auto& items = (*loaded)->slabTextItems;
         ASSERT_EQ(items.size(), 8u);
         const auto mask = items[0]->designData->eraseMaskImage;
         ASSERT_TRUE(mask);
         for (const auto& item : items) {
             EXPECT_EQ(item->designData->eraseMaskImage, mask);
             EXPECT_EQ(item->designData->highResolutionEraseMaskImage, mask);
         }
     }},
};

} // namespace

TEST(KeptProjects, LoadThroughTheStoreAsExpected) {
    registerArchiveClasses();
    TempDir home;
    ScopedEnv env("SCRIBLO_HOME", home.path().string());
    const std::string id = "20261214101010-KEPT";
    const fs::path folder = SCBConstants::getApplicationProjectsDirectory() / id;
    fs::create_directories(folder);
    std::size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(testing_support::testData("archives"))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        fs::copy_file(entry.path(), folder / "project.SCB", fs::copy_options::overwrite_existing);
        const auto loaded = SCBProjectsManager::loadProjectWithID(id);
        if (auto expected = kExpected.find(name); expected != kExpected.end()) {
            expected->second(loaded);
            ++checked;
        }
        if (loaded.ok()) {
            EXPECT_EQ((*loaded)->projectID, id); // the folder's name, whatever the archive holds
        }
    }
    EXPECT_EQ(checked, kExpected.size());
}
