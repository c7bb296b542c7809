#include "foundation/QRVErrors.h"
#include "foundation/SCBConstants.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/ImageDecoder.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ArchiveEditor.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

using namespace model_test;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool called = false;
    bool success = false;
    std::optional<core::Error> error;
};

class ProjectStore : public ::testing::Test {
protected:
    void SetUp() override { registerModelArchiveClasses(); }

    // Runs the background writes and then the completion on the main queue.
    static void finish() {
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
    }

    static Outcome save(const SCBProjectPtr& project) {
        Outcome outcome;
        SCBProjectsManager::saveProject(project, [&](bool success, std::optional<core::Error> error) {
            EXPECT_TRUE(core::RunLoop::main().isCurrentThread());
            outcome = {true, success, error};
        });
        finish();
        EXPECT_TRUE(outcome.called);
        return outcome;
    }

    static Outcome duplicate(const SCBProjectPtr& project) {
        Outcome outcome;
        SCBProjectsManager::duplicateProject(project, [&](bool success, std::optional<core::Error> error) {
            outcome = {true, success, error};
        });
        finish();
        EXPECT_TRUE(outcome.called);
        return outcome;
    }

    SCBProjectPtr createSaved(double zoom, bool withPictures = true) {
        auto project = SCBProjectsManager::createProject();
        EXPECT_TRUE(project);
        project->backgroundZoomScale = zoom;
        project->sharedObject = std::make_shared<SCBSharedObject>();
        if (withPictures) {
            project->thumbnailImage = cornerImage(2, 2);
            project->backgroundImage = cornerImage(6, 4);
        }
        EXPECT_TRUE(save(project).success);
        m_clock.advance(1);
        return project;
    }

    fs::path folderOf(const std::string& id) { return *SCBConstants::getProjectPathWithProjectID(id); }

    TempDir m_home;
    ScopedEnv m_env{"SCRIBLO_HOME", m_home.path().string()};
    core::ManualClockScope m_clock;
};

} // namespace

TEST_F(ProjectStore, CreatesIdsThatSortByTime) {
    const std::string first = SCBProjectsManager::generateProjectID();
    m_clock.advance(1);
    const std::string second = SCBProjectsManager::generateProjectID();
    EXPECT_TRUE(SCBProjectsManager::isValidProjectID(first)) << first;
    EXPECT_LT(first.substr(0, 14), second.substr(0, 14));

    auto project = SCBProjectsManager::createProject();
    ASSERT_TRUE(project);
    EXPECT_TRUE(fs::is_directory(folderOf(project->projectID)));
    EXPECT_TRUE(fs::is_empty(folderOf(project->projectID)));
    EXPECT_EQ(project->appBuildNumber, core::Resources::infoValue("CFBundleVersion"));
    EXPECT_TRUE(project->slabTextItems.empty());
}

TEST_F(ProjectStore, ListsNewestFirstAndOnlyReadableFolders) {
    const auto older = createSaved(0.5);
    const auto newer = createSaved(0.25);
    // A folder without an archive, a plain file and a folder of another name.
    const std::string empty = SCBProjectsManager::generateProjectID();
    fs::create_directories(folderOf(empty));
    m_clock.advance(1);
    writeFile(SCBConstants::getApplicationProjectsDirectory() / SCBProjectsManager::generateProjectID(),
              "file");
    fs::create_directories(SCBConstants::getApplicationProjectsDirectory() / "notes");

    EXPECT_EQ(SCBProjectsManager::getProjectIDs(),
              (std::vector<std::string>{empty, newer->projectID, older->projectID}));
    const auto projects = SCBProjectsManager::loadProjects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]->projectID, newer->projectID);
    EXPECT_EQ(projects[0]->backgroundZoomScale, 0.25);
    EXPECT_EQ(projects[1]->projectID, older->projectID);
    EXPECT_EQ(projects[0]->thumbnailImage, nullptr);
    EXPECT_EQ(projects[0]->backgroundImage, nullptr);
}

TEST_F(ProjectStore, PicturesLiveBesideTheArchive) {
    auto project = createSaved(1);
    const auto& id = project->projectID;
    EXPECT_TRUE(fs::is_regular_file(folderOf(id) / "project.SCB"));
    auto loaded = SCBProjectsManager::loadProjectWithID(id);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ((*loaded)->backgroundImage, nullptr);
    expectSamePixels(SCBProjectsManager::getThumbnailImageWithProjectID(id), project->thumbnailImage);
    expectSamePixels(SCBProjectsManager::getBackgroundImageWithProjectID(id), project->backgroundImage);

    // Saved again without pictures: the thumbnail goes, the background picture stays (a project
    // is never left without it).
    project->thumbnailImage = nullptr;
    project->backgroundImage = nullptr;
    EXPECT_TRUE(save(project).success);
    EXPECT_FALSE(fs::exists(folderOf(id) / "thumbnailImage.png"));
    EXPECT_EQ(SCBProjectsManager::getThumbnailImageWithProjectID(id), nullptr);
    EXPECT_TRUE(SCBProjectsManager::getBackgroundImageWithProjectID(id));
}

// A background picture that cannot be opened says why, as a person reads it, and is logged with
// its file.
TEST_F(ProjectStore, AnUnopenableBackgroundPictureSaysWhy) {
    auto project = createSaved(1);
    const auto file = folderOf(project->projectID) / "backgroundImage.png";
    const auto tooLarge = testing_support::streamedPng(gfx::kMaxImageDimension + 1, 1);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* says; // the start of the description
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(file); }, "File not found"},
        {"damaged", [&] { writeFile(file, "\x89PNG\r\n\x1a\n not a picture"); }, "Cannot get data"},
        {"a folder", [&] { fs::create_directory(file); }, "File not found"},
        {"too many pixels", [&] { writeFile(file, std::string(tooLarge.begin(), tooLarge.end())); },
         "The image is too large"},
        {"too many bytes",
         [&] {
             writeFile(file, "");
             fs::resize_file(file, std::uintmax_t(201) << 20); // sparse: nothing is written
         },
         "The image is too large"},
    };
    for (const Case& c : cases) {
        fs::remove_all(file);
        c.spoil();
        testing::internal::CaptureStderr();
        auto image = SCBProjectsManager::loadBackgroundImageWithProjectID(project->projectID);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(image.ok()) << c.what;
        EXPECT_TRUE(image.error().description.starts_with(c.says))
            << c.what << ": " << image.error().description;
        EXPECT_NE(log.find(file.string()), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(SCBProjectsManager::getBackgroundImageWithProjectID(project->projectID), nullptr);
    }
    EXPECT_EQ(SCBProjectsManager::loadBackgroundImageWithProjectID("20261214101010-gone").error(),
              qrv_Error(QRVErrorTypeFileNotFound));
}

TEST_F(ProjectStore, SaveWritesTheProjectAsItWasWhenAsked) {
    auto project = createSaved(1);
    project->backgroundZoomScale = 2;
    Outcome outcome;
    SCBProjectsManager::saveProject(
        project, [&](bool success, std::optional<core::Error>) { outcome.success = success; });
    // Changed while the save is under way.
    project->backgroundZoomScale = 3;
    project->sharedObject->overlayName = "Changed";
    finish();
    EXPECT_TRUE(outcome.success);
    auto loaded = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ((*loaded)->backgroundZoomScale, 2);
    EXPECT_EQ((*loaded)->sharedObject->overlayName, "No Overlay");
}

// Saving the same background picture again reuses its encoded bytes; whatever changed since must
// still reach the file.
TEST_F(ProjectStore, EveryBackgroundChangeReachesTheFile) {
    auto project = createSaved(1);
    auto other = createSaved(1);
    const auto first = project->backgroundImage;
    const auto expectBackground = [&](const SCBProjectPtr& saved, const gfx::ImagePtr& picture) {
        ASSERT_TRUE(save(saved).success);
        expectSamePixels(SCBProjectsManager::getBackgroundImageWithProjectID(saved->projectID), picture);
    };
    expectBackground(project, first);
    // The same picture stored by another project.
    other->backgroundImage = first;
    expectBackground(other, first);
    // Changed in place.
    first->setPixel(1, 1, 0xFF00FF00u);
    first->markDirty();
    expectBackground(project, first);
    // Replaced, and back again.
    project->backgroundImage = cornerImage(3, 5);
    expectBackground(project, project->backgroundImage);
    project->backgroundImage = first;
    expectBackground(project, first);
}

TEST_F(ProjectStore, FailedSavesAreReportedAndKeepThePreviousProject) {
    auto project = createSaved(1);
    const fs::path archive = folderOf(project->projectID) / "project.SCB";
    const std::string before = readFile(archive);
    project->backgroundZoomScale = 2;
    project->backgroundImage = cornerImage(3, 3);
    for (auto step :
         {core::AtomicWriteFailureScope::Step::Write, core::AtomicWriteFailureScope::Step::Rename}) {
        core::AtomicWriteFailureScope failing(step);
        const Outcome outcome = save(project);
        EXPECT_FALSE(outcome.success);
        EXPECT_TRUE(outcome.error.has_value());
    }
    EXPECT_EQ(readFile(archive), before);
    auto loaded = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ((*loaded)->backgroundZoomScale, 1);
    expectSamePixels(SCBProjectsManager::getBackgroundImageWithProjectID(project->projectID),
                     cornerImage(6, 4));

    // The project's folder was deleted meanwhile: the save fails and does not bring it back.
    fs::remove_all(folderOf(project->projectID));
    const Outcome gone = save(project);
    EXPECT_FALSE(gone.success);
    ASSERT_TRUE(gone.error.has_value());
    EXPECT_EQ(gone.error->code, int(SCBStoreErrorCode::ProjectFolderMissing));
    EXPECT_NE(gone.error->description.find(project->projectID), std::string::npos);
    EXPECT_FALSE(fs::exists(folderOf(project->projectID)));
}

TEST_F(ProjectStore, DamagedArchiveGivesAnErrorAndIsLeftAlone) {
    auto project = createSaved(1);
    const fs::path archive = folderOf(project->projectID) / "project.SCB";
    const std::string whole = readFile(archive);
    // What the listing logs of it: a line naming the folder and why, the first time only.
    const std::string folder = folderOf(project->projectID).string();
    auto listingLog = [] {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(SCBProjectsManager::loadProjects().empty());
        return testing::internal::GetCapturedStderr();
    };
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string("bplist00garbage"), std::string()}) {
        writeFile(archive, damaged);
        EXPECT_FALSE(SCBProjectsManager::loadProjectWithID(project->projectID).ok());
        listingLog();
        EXPECT_EQ(readFile(archive), damaged);
        EXPECT_TRUE(fs::exists(folderOf(project->projectID) / "backgroundImage.png"));
    }
    EXPECT_EQ(listingLog(), "");
    // A sound archive of something else.
    auto other = core::KeyedArchiver::archivedData(std::make_shared<SCBSharedObject>());
    writeFile(archive, std::string(other->begin(), other->end()));
    auto loaded = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, int(SCBStoreErrorCode::NotAProject));
    EXPECT_EQ(loaded.error().domain, kSCBStoreErrorDomain);
    const std::string log = listingLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(folder), std::string::npos) << log;
    EXPECT_NE(log.find(loaded.error().description), std::string::npos) << log;
    EXPECT_EQ(listingLog(), "");
}

TEST_F(ProjectStore, DuplicateMakesAnIndependentCopy) {
    auto source = createSaved(0.75);
    source->appBuildNumber = "7";
    ASSERT_TRUE(save(source).success);
    const Outcome outcome = duplicate(source);
    EXPECT_TRUE(outcome.success);
    const auto ids = SCBProjectsManager::getProjectIDs();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], source->projectID);
    const std::string copyID = ids[0];
    auto copy = SCBProjectsManager::loadProjectWithID(copyID);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ((*copy)->projectID, copyID);
    EXPECT_EQ((*copy)->appBuildNumber, "7");
    EXPECT_EQ((*copy)->backgroundZoomScale, 0.75);
    expectSamePixels(SCBProjectsManager::getBackgroundImageWithProjectID(copyID), source->backgroundImage);
    expectSamePixels(SCBProjectsManager::getThumbnailImageWithProjectID(copyID), source->thumbnailImage);
    EXPECT_EQ((*SCBProjectsManager::loadProjectWithID(source->projectID))->projectID, source->projectID);

    // The copy's archive holds its own id, and its pictures are the source's files.
    EXPECT_EQ(readFile(folderOf(copyID) / "backgroundImage.png"),
              readFile(folderOf(source->projectID) / "backgroundImage.png"));
}

// A failed duplication reports which failure it was and leaves nothing behind, also when nobody
// waits for the outcome.
TEST_F(ProjectStore, FailedDuplicatesLeaveNothing) {
    auto saved = createSaved(1);
    auto bare = SCBProjectsManager::createProject(); // a folder with pictures but no archive
    ASSERT_TRUE(bare);
    writeFile(folderOf(bare->projectID) / "backgroundImage.png",
              readFile(folderOf(saved->projectID) / "backgroundImage.png"));
    auto damaged = createSaved(2);
    writeFile(folderOf(damaged->projectID) / "project.SCB", "bplist00 damaged");
    auto gone = createSaved(3);
    SCBProjectsManager::deleteProjectWithID(gone->projectID);
    const auto entriesBefore = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(SCBConstants::getApplicationProjectsDirectory()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = entriesBefore();

    struct Case {
        SCBProjectPtr project;
        int code;
        const char* text;
    } cases[] = {
        {gone, int(SCBStoreErrorCode::CannotClone), "Couldn't clone project: "},
        {bare, int(SCBStoreErrorCode::ClonedArchiveMissing), "Couldn't find cloned project: "},
        {damaged, int(SCBStoreErrorCode::ClonedDataDamaged), "Couldn't clone project data: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome outcome = duplicate(c.project);
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_TRUE(outcome.error->description.starts_with(c.text)) << outcome.error->description;
        EXPECT_NE(outcome.error->description.find(c.project->projectID), std::string::npos);
        SCBProjectsManager::duplicateProject(c.project, {}); // no block: nothing to call, no crash
        finish();
        EXPECT_EQ(entriesBefore(), before);
    }
}

TEST_F(ProjectStore, TheFolderNameIsTheProjectsId) {
    auto original = createSaved(0.5);
    const std::string copyID = SCBProjectsManager::generateProjectID();
    fs::copy(folderOf(original->projectID), folderOf(copyID));

    const auto projects = SCBProjectsManager::loadProjects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]->projectID, copyID);
    EXPECT_EQ(projects[0]->backgroundZoomScale, 0.5);
    EXPECT_EQ(projects[1]->projectID, original->projectID);

    // Saving and deleting the copy touch only the copy's folder.
    auto copy = *SCBProjectsManager::loadProjectWithID(copyID);
    copy->backgroundZoomScale = 2;
    EXPECT_TRUE(save(copy).success);
    EXPECT_EQ((*SCBProjectsManager::loadProjectWithID(original->projectID))->backgroundZoomScale, 0.5);
    SCBProjectsManager::deleteProjectWithID(copyID);
    EXPECT_TRUE(fs::exists(folderOf(original->projectID) / "project.SCB"));
    EXPECT_EQ(SCBProjectsManager::getProjectIDs(), std::vector<std::string>{original->projectID});
}

// An object of a class this program does not know fails the load and leaves the file as it was,
// instead of reading as nothing and being lost at the next save.
TEST_F(ProjectStore, AnUnknownClassFailsTheLoad) {
    struct FromANewerVersion : core::Archivable {
        std::string archiveClassName() const override { return "SCBNewerSlabText"; }
        void encode(core::KeyedArchiver& archiver) const override { archiver.encodeString("text", "words"); }
        void decode(core::KeyedUnarchiver&) override {}
    };
    auto project = createSaved(1);
    project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(
        std::make_shared<FromANewerVersion>(), std::make_shared<SCBSlabTextElementViewDesignData>()));
    ASSERT_TRUE(save(project).success);
    const std::string archive = readFile(folderOf(project->projectID) / "project.SCB");

    auto loaded = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, int(SCBStoreErrorCode::DamagedArchive));
    EXPECT_NE(loaded.error().description.find("\"SCBNewerSlabText\""), std::string::npos)
        << loaded.error().description;
    EXPECT_NE(loaded.error().description.find(project->projectID), std::string::npos);
    EXPECT_TRUE(SCBProjectsManager::loadProjects().empty());
    EXPECT_EQ(readFile(folderOf(project->projectID) / "project.SCB"), archive);
}

// Nothing is read or written through a symbolic link in the projects folder.
TEST_F(ProjectStore, LinksAreNotFollowed) {
    auto project = createSaved(1);
    TempDir elsewhere;
    const fs::path outside = elsewhere.path() / "outside";
    fs::copy(folderOf(project->projectID), outside);
    const std::string linkedID = SCBProjectsManager::generateProjectID();
    fs::create_directory_symlink(outside, folderOf(linkedID));

    EXPECT_EQ(SCBProjectsManager::getProjectIDs(), std::vector<std::string>{project->projectID});
    auto loaded = SCBProjectsManager::loadProjectWithID(linkedID);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, int(SCBStoreErrorCode::NotAFolder));
    EXPECT_EQ(SCBProjectsManager::getBackgroundImageWithProjectID(linkedID), nullptr);

    const std::string before = readFile(outside / "project.SCB");
    auto redirected = std::make_shared<SCBProject>(*project);
    redirected->projectID = linkedID;
    redirected->backgroundZoomScale = 9;
    const Outcome outcome = save(redirected);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error->code, int(SCBStoreErrorCode::NotAFolder));
    EXPECT_FALSE(SCBProjectsManager::updateThumbnailImageWithProject(*redirected).ok());
    EXPECT_EQ(readFile(outside / "project.SCB"), before);
    EXPECT_TRUE(fs::is_symlink(folderOf(linkedID)));

    // Files inside a project folder that are links read as missing.
    fs::remove(folderOf(project->projectID) / "thumbnailImage.png");
    fs::create_symlink(outside / "thumbnailImage.png", folderOf(project->projectID) / "thumbnailImage.png");
    EXPECT_EQ(SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID), nullptr);
    fs::remove(folderOf(project->projectID) / "project.SCB");
    fs::create_symlink(outside / "project.SCB", folderOf(project->projectID) / "project.SCB");
    auto throughLink = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_FALSE(throughLink.ok());
    EXPECT_EQ(throughLink.error().code, int(SCBStoreErrorCode::NoArchive));
}

// A deleted project stays deleted: nothing makes its folder again.
TEST_F(ProjectStore, PictureUpdatesDoNotBringBackADeletedProject) {
    auto project = createSaved(1);
    SCBProjectsManager::deleteProjectWithID(project->projectID);
    for (auto update : {&SCBProjectsManager::updateThumbnailImageWithProject,
                        &SCBProjectsManager::updateBackgroundImageWithProject}) {
        auto result = update(*project);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, int(SCBStoreErrorCode::ProjectFolderMissing));
        EXPECT_FALSE(fs::exists(folderOf(project->projectID)));
    }
}

TEST_F(ProjectStore, DeleteAndRefusedIds) {
    auto project = createSaved(1);
    SCBProjectsManager::deleteProjectWithID(project->projectID);
    EXPECT_FALSE(fs::exists(folderOf(project->projectID)));
    SCBProjectsManager::deleteProjectWithID(project->projectID); // already gone: nothing happens

    auto kept = createSaved(1);
    const auto projects = SCBConstants::getApplicationProjectsDirectory();
    for (const char* bad : {"", ".", "..", "../..", "20261214101010", "2026121410101a-X",
                            "20261214101010-../x", "20261214101010-a/b", "20261214101010-a b", "/etc"}) {
        SCBProjectsManager::deleteProjectWithID(bad);
        EXPECT_TRUE(fs::is_directory(folderOf(kept->projectID))) << bad;
        EXPECT_FALSE(SCBProjectsManager::loadProjectWithID(bad).ok()) << bad;
        EXPECT_EQ(SCBProjectsManager::getBackgroundImageWithProjectID(bad), nullptr);
        auto tampered = std::make_shared<SCBProject>(*kept);
        tampered->projectID = bad;
        EXPECT_FALSE(save(tampered).success) << bad;
    }
    EXPECT_TRUE(fs::is_directory(projects));
    EXPECT_EQ(SCBProjectsManager::getProjectIDs(), std::vector<std::string>{kept->projectID});
}

// The erase mask with the most pixels a design can hold (a text 1,024 points wide, 5,999 points
// tall: a mask of 4096 x 23996 pixels, 384 MB decoded, most of the design's budget) is read back
// whole. It has more pixels than the decoder allows a picture from outside: it was read as no mask,
// and the next save dropped it. A taller one is past the budget, and so is a design of two masks
// that together are: refused before their pixels are decoded, whether the pictures are decoded or
// left out. The masks are written as a save writes an 8 x 8 mask, each then replaced by a PNG of
// that size made without holding its pixels.
TEST_F(ProjectStore, TheLargestMaskADesignCanHoldIsReadBackAndALargerOneRefused) {
    const auto withMasks = [&](std::vector<std::uint32_t> heights) {
        auto project = createSaved(0.5);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            auto design = std::make_shared<SCBSlabTextElementViewDesignData>();
            design->eraseMaskImage = design->highResolutionEraseMaskImage = cornerImage(8, 8 + int(i));
            project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(nullptr, design));
        }
        EXPECT_TRUE(save(project).success);
        const fs::path archive = folderOf(project->projectID) / "project.SCB";
        const std::string bytes = readFile(archive);
        testing_support::ArchiveEditor editor(core::Data(bytes.begin(), bytes.end()));
        std::size_t mask = 0;
        for (std::uint64_t uid = 1; uid < editor.count() && mask < heights.size(); ++uid)
            if (plist_get_node_type(editor.entry(uid)) == PLIST_DATA) {
                const auto png = testing_support::streamedPng(
                    4096, heights[mask++], false, [](std::uint32_t, std::uint32_t) { return 0xff0000u; });
                plist_set_data_val(editor.entry(uid), reinterpret_cast<const char*>(png.data()), png.size());
            }
        EXPECT_EQ(mask, heights.size());
        const core::Data edited = editor.data();
        writeFile(archive, std::string(edited.begin(), edited.end()));
        return project->projectID;
    };
    const auto id = withMasks({23996});
    auto surveyed = SCBProjectsManager::loadProjectWithID(id, SCBProjectsManager::Pictures::LeftOut);
    ASSERT_TRUE(surveyed) << surveyed.error().description;
    const auto& design = *(*surveyed)->slabTextItems.at(0)->designData;
    EXPECT_FALSE(design.highResolutionEraseMaskImage);
    ASSERT_TRUE(design.archivedEraseMask && design.archivedHighResolutionEraseMask);
    EXPECT_EQ(*design.archivedEraseMask, *design.archivedHighResolutionEraseMask) << "one picture";
    EXPECT_EQ(design.archivedEraseMask->pixelHeight, 23996);
    {
        auto read = SCBProjectsManager::loadProjectWithID(id);
        ASSERT_TRUE(read) << read.error().description;
        const auto& kept = (*read)->slabTextItems.at(0)->designData->highResolutionEraseMaskImage;
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pixelWidth(), 4096);
        EXPECT_EQ(kept->pixelHeight(), 23996);
        EXPECT_EQ(kept->pixel(4095, 23995), 0xffff0000u);
    }
    for (const auto& heights :
         {std::vector<std::uint32_t>{26000}, std::vector<std::uint32_t>{13000, 13000}}) {
        const auto past = withMasks(heights);
        for (auto pictures : {SCBProjectsManager::Pictures::Decoded, SCBProjectsManager::Pictures::LeftOut}) {
            auto refused = SCBProjectsManager::loadProjectWithID(past, pictures);
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().code, int(SCBStoreErrorCode::CannotBeOpened));
            EXPECT_NE(refused.error().description.find("holds more than a design may take to open (400 MB)"),
                      std::string::npos)
                << refused.error().description;
        }
    }
}

// The listing reads no picture, not even those inside the archive (erase masks), keeps of a
// project what a cell needs (not its texts), and reads an archive again only once it was replaced;
// loading a project by its id reads it whole. The thumbnail of a cell is decoded again only when
// its file was replaced.
TEST_F(ProjectStore, TheListingLeavesPicturesOutAndKeepsWhatItRead) {
    auto project = createSaved(0.5);
    auto design = std::make_shared<SCBSlabTextElementViewDesignData>();
    design->eraseMaskImage = cornerImage(8, 8);
    project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(nullptr, design));
    ASSERT_TRUE(save(project).success);

    const auto first = SCBProjectsManager::loadProjects();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->backgroundZoomScale, 0.5);
    EXPECT_TRUE(first[0]->slabTextItems.empty());
    auto whole = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_TRUE(whole);
    ASSERT_TRUE((*whole)->slabTextItems[0]->designData->eraseMaskImage);
    EXPECT_EQ((*whole)->slabTextItems[0]->designData->eraseMaskImage->pixelWidth(), 8);

    // Nothing replaced: the same objects. A save replaces the archive and the thumbnail.
    EXPECT_EQ(SCBProjectsManager::loadProjects()[0], first[0]);
    auto thumbnail = SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID), thumbnail);
    project->backgroundZoomScale = 0.75;
    project->thumbnailImage = cornerImage(3, 3);
    ASSERT_TRUE(save(project).success);
    const auto again = SCBProjectsManager::loadProjects();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], first[0]);
    EXPECT_EQ(again[0]->backgroundZoomScale, 0.75);
    auto newThumbnail = SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID);
    ASSERT_TRUE(newThumbnail);
    EXPECT_EQ(newThumbnail->pixelWidth(), 3);
    // A deleted project leaves the listing.
    SCBProjectsManager::deleteProjectWithID(project->projectID);
    EXPECT_TRUE(SCBProjectsManager::loadProjects().empty());
    EXPECT_EQ(SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID), nullptr);
}

// A projects folder that is there but cannot be read is not an empty one: the listing says why
// (logged once), while a folder not made yet holds no project. (The listing gave no project and
// no word, and the home screen said there were none.)
TEST_F(ProjectStore, AProjectsFolderThatCannotBeReadIsNotAnEmptyOne) {
    const fs::path projects = SCBConstants::getApplicationProjectsDirectory();
    ASSERT_FALSE(fs::exists(projects));
    auto none = SCBProjectsManager::listProjects();
    ASSERT_TRUE(none) << none.error().description;
    EXPECT_TRUE(none->empty());

    fs::create_directories(projects.parent_path());
    writeFile(projects, "not a folder");
    testing_support::LogWatch log;
    for (int listing = 0; listing < 2; ++listing) {
        auto unreadable = SCBProjectsManager::listProjects();
        ASSERT_FALSE(unreadable);
        EXPECT_EQ(unreadable.error().code, int(SCBStoreErrorCode::CannotReadProjects));
        EXPECT_NE(unreadable.error().description.find(projects.string()), std::string::npos)
            << unreadable.error().description;
        EXPECT_TRUE(SCBProjectsManager::loadProjects().empty());
    }
    const std::string logged = log.text();
    const auto first = logged.find("cannot be read");
    ASSERT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find("cannot be read", first + 1), std::string::npos) << "logged again:" << logged;

    fs::remove(projects);
    const auto project = createSaved(0.5);
    auto readable = SCBProjectsManager::listProjects();
    ASSERT_TRUE(readable) << readable.error().description;
    ASSERT_EQ(readable->size(), 1u);
    EXPECT_EQ(readable->front()->projectID, project->projectID);
}

// An archive refused once is remembered against its file's stamp, as a loaded one is: of 40
// folders whose archives are refused, a second listing reads none (each file was given a sound
// archive of the same size behind the listing's back, its stamp kept, and stays left out), and a
// file that changes is read again. The listing on the background queue answers on the main thread
// with the same projects. (Every listing read every refused archive again, on the main thread.)
TEST_F(ProjectStore, ARefusedArchiveIsReadAgainOnlyOnceItsFileChanges) {
    const auto kept = createSaved(0.5);
    const std::string sound = readFile(folderOf(kept->projectID) / "project.SCB");
    std::string damaged = sound;
    const auto at = damaged.find("SCBProject");
    ASSERT_NE(at, std::string::npos);
    damaged[at + 9] = 'X'; // a class nobody registered
    std::vector<fs::path> refused;
    for (int i = 0; i < 40; ++i) {
        const fs::path folder = folderOf(SCBProjectsManager::generateProjectID());
        fs::create_directories(folder);
        writeFile(folder / "project.SCB", damaged);
        refused.push_back(folder / "project.SCB");
    }
    auto listed = [] {
        std::vector<std::string> ids;
        for (const auto& project : SCBProjectsManager::loadProjects())
            ids.push_back(project->projectID);
        return ids;
    };
    EXPECT_EQ(listed(), std::vector<std::string>{kept->projectID});

    // The sound archive written into each file in place, its time of change put back.
    for (const auto& archive : refused) {
        const auto stamp = fs::last_write_time(archive);
        std::fstream(archive, std::ios::in | std::ios::out | std::ios::binary)
            .write(sound.data(), std::streamsize(sound.size()));
        fs::last_write_time(archive, stamp);
    }
    EXPECT_EQ(listed(), std::vector<std::string>{kept->projectID}) << "an archive was read again";

    std::optional<std::vector<SCBProjectPtr>> answer;
    SCBProjectsManager::listProjects([&](core::Result<std::vector<SCBProjectPtr>> projects) {
        EXPECT_TRUE(core::RunLoop::main().isCurrentThread());
        ASSERT_TRUE(projects);
        answer = std::move(*projects);
    });
    testing_support::runBackgroundAndMain();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ(answer->front()->projectID, kept->projectID);

    // Changed files are read again.
    fs::last_write_time(refused[0], fs::last_write_time(refused[0]) + std::chrono::seconds(1));
    EXPECT_EQ(listed().size(), 2u);
}

// Thumbnails stay decoded only within their memory budget: reading more than it holds decodes the
// least recently read again (the same pixels, a new object), while the recent ones are kept.
TEST_F(ProjectStore, KeptThumbnailsStayWithinTheirBudget) {
    constexpr int kSide = 1024; // 4 MB decoded
    const std::size_t fits = SCBProjectsManager::kThumbnailMemoryBudget / (std::size_t(kSide) * kSide * 4);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < fits + 2; ++i) {
        auto project = createSaved(1, false);
        project->thumbnailImage = cornerImage(kSide, kSide);
        ASSERT_TRUE(save(project).success);
        ids.push_back(project->projectID);
    }
    std::vector<gfx::ImagePtr> read;
    for (const auto& id : ids)
        read.push_back(SCBProjectsManager::getThumbnailImageWithProjectID(id));
    EXPECT_EQ(SCBProjectsManager::getThumbnailImageWithProjectID(ids.back()), read.back());
    auto again = SCBProjectsManager::getThumbnailImageWithProjectID(ids.front());
    EXPECT_NE(again, read.front());
    expectSamePixels(again, read.front());
}

// A cell's thumbnail is read and decoded on the workers and answered on the main queue, scaled to
// just cover the cell whatever the file holds: 3000 x 2000 pixels of 16 bits a channel (24 MB
// decoded whole) give 186 x 124 for a cell of 124, holding about that while decoded. It is kept
// (and found at once) for any cell up to the size it was made for, made again for a larger cell or
// a replaced file, and a project without a readable thumbnail answers with none. A cancelled
// request never answers.
TEST_F(ProjectStore, CellThumbnailsAreDecodedOnTheWorkersAtTheCellsSize) {
    const auto project = createSaved(1);
    const std::string& id = project->projectID;
    const fs::path file = folderOf(id) / "thumbnailImage.png";
    const auto png = [](uint32_t width, uint32_t height) {
        auto bytes = testing_support::streamedPng(
            width, height, false, [](uint32_t x, uint32_t) { return x % 256 * 0x010101u; }, 16);
        return std::string(bytes.begin(), bytes.end());
    };
    writeFile(file, png(3000, 2000));
    auto thumbnail = [&](double side) {
        std::optional<gfx::ImagePtr> answer;
        auto request =
            SCBProjectsManager::requestThumbnailImageWithProjectID(id, {side, side}, [&](auto image) {
                EXPECT_TRUE(core::RunLoop::main().isCurrentThread());
                answer = image;
            });
        EXPECT_TRUE(request);
        EXPECT_FALSE(answer) << "answered before the main queue ran";
        testing_support::runBackgroundAndMain();
        EXPECT_TRUE(answer) << "no answer";
        return answer.value_or(nullptr);
    };

    auto kept = [&](double side) {
        return SCBProjectsManager::keptThumbnailImageWithProjectID(id, {side, side});
    };

    auto& budget = gfx::DecodeBudget::shared();
    budget.resetPeak();
    EXPECT_EQ(kept(124), nullptr);
    const gfx::ImagePtr small = thumbnail(124);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 186);
    EXPECT_EQ(small->pixelHeight(), 124);
    EXPECT_LT(budget.peak(), 1u << 20);
    EXPECT_EQ(thumbnail(124), small);
    EXPECT_EQ(kept(60), small);
    EXPECT_EQ(kept(248), nullptr);
    const gfx::ImagePtr large = thumbnail(248);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->pixelHeight(), 248);
    EXPECT_EQ(kept(124), large);

    // A replaced file (another file under the name) is read again.
    const fs::path next = file.string() + ".new";
    writeFile(next, png(300, 300));
    fs::rename(next, file);
    EXPECT_EQ(kept(124), nullptr);
    const gfx::ImagePtr replaced = thumbnail(124);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->pixelWidth(), 124);

    bool answered = false;
    SCBProjectsManager::requestThumbnailImageWithProjectID(id, {124, 124}, [&](auto) {
        answered = true;
    })->cancel();
    testing_support::runBackgroundAndMain();
    EXPECT_FALSE(answered);

    for (const char* damage : {"", "not a picture"}) {
        fs::remove(file);
        if (*damage) writeFile(file, damage);
        EXPECT_EQ(thumbnail(124), nullptr) << damage;
    }
}

// A thumbnail file that cannot be shown is read, decoded and logged once, however often its cell is
// filled again (the grid scrolled back or reloaded); another file in its place is tried again.
TEST_F(ProjectStore, ACellThumbnailThatCannotBeShownIsTriedAgainOnlyInAnotherFile) {
    const auto project = createSaved(1);
    const std::string& id = project->projectID;
    const fs::path file = folderOf(id) / "thumbnailImage.png";
    const auto replace = [&](const std::string& bytes) {
        writeFile(file.string() + ".new", bytes);
        fs::rename(file.string() + ".new", file);
    };
    const auto fill = [&] {
        gfx::ImagePtr answer;
        SCBProjectsManager::requestThumbnailImageWithProjectID(id, {124, 124},
                                                               [&](auto image) { answer = image; });
        core::WorkerPool::shared().waitIdle();
        core::RunLoop::main().runUntilIdle();
        return answer;
    };
    const auto logged = [](const std::string& log) {
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = log.find("cannot be shown", at)) != std::string::npos; ++at)
            ++lines;
        return lines;
    };
    replace("not a picture");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fill(), nullptr);
    EXPECT_EQ(fill(), nullptr);
    EXPECT_EQ(logged(testing::internal::GetCapturedStderr()), 1u);

    replace("not a picture either");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fill(), nullptr);
    EXPECT_EQ(fill(), nullptr);
    EXPECT_EQ(logged(testing::internal::GetCapturedStderr()), 1u);

    const auto png = testing_support::streamedPng(40, 40);
    replace(std::string(png.begin(), png.end()));
    const gfx::ImagePtr shown = fill();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 40);
}

// Reads made while saves swap the project's folder in (and remove the one replaced) see the whole
// project every time: listed, with its thumbnail. Before, a read that opened the folder just before
// a swap found its files gone a few times in 300 saves.
TEST_F(ProjectStore, ReadsDuringASaveSeeTheWholeProject) {
    auto project = createSaved(1);
    int missing = 0, noThumbnail = 0, reads = 0;
    for (int i = 0; i < 300; ++i) {
        bool saved = false;
        SCBProjectsManager::saveProject(project, [&](bool, std::optional<core::Error>) { saved = true; });
        while (!saved) {
            ++reads;
            if (SCBProjectsManager::loadProjects().size() != 1) ++missing;
            if (!SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID)) ++noThumbnail;
            core::RunLoop::main().runUntilIdle();
        }
    }
    EXPECT_EQ(missing, 0) << "listings without the project, of " << reads;
    EXPECT_EQ(noThumbnail, 0) << "reads without a thumbnail, of " << reads;
}
