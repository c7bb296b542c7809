#include "foundation/SCBConstants.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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

    // The project's folder was deleted meanwhile.
    fs::remove_all(folderOf(project->projectID));
    const Outcome gone = save(project);
    EXPECT_FALSE(gone.success);
    EXPECT_TRUE(gone.error.has_value());
}

TEST_F(ProjectStore, DamagedArchiveGivesAnErrorAndIsLeftAlone) {
    auto project = createSaved(1);
    const fs::path archive = folderOf(project->projectID) / "project.SCB";
    const std::string whole = readFile(archive);
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string("bplist00garbage"), std::string()}) {
        writeFile(archive, damaged);
        EXPECT_FALSE(SCBProjectsManager::loadProjectWithID(project->projectID).ok());
        EXPECT_TRUE(SCBProjectsManager::loadProjects().empty());
        EXPECT_EQ(readFile(archive), damaged);
        EXPECT_TRUE(fs::exists(folderOf(project->projectID) / "backgroundImage.png"));
    }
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

    // A project whose folder is gone.
    SCBProjectsManager::deleteProjectWithID(source->projectID);
    const Outcome missing = duplicate(source);
    EXPECT_FALSE(missing.success);
    ASSERT_TRUE(missing.error.has_value());
    EXPECT_EQ(missing.error->description, "Couldn't clone project");
    EXPECT_EQ(SCBProjectsManager::getProjectIDs(), std::vector<std::string>{copyID});

    // A folder without an archive.
    auto bare = SCBProjectsManager::createProject();
    const Outcome unsaved = duplicate(bare);
    ASSERT_TRUE(unsaved.error.has_value());
    EXPECT_EQ(unsaved.error->description, "Couldn't find cloned project");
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
