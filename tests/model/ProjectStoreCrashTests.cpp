// The project store after a crash: what an interrupted save leaves is cleaned up at the next
// start, and a save killed at any moment leaves either the previous complete project or the new
// complete one.

#include "foundation/SCBConstants.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DataFolderLock.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace model_test;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

extern char** environ;

namespace {

fs::path projectsFolder() {
    return SCBConstants::getApplicationProjectsDirectory();
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool hasAnArchive() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(projectsFolder(), error))
        if (fs::exists(entry.path() / "project.SCB", error)) return true;
    return false;
}

// A saved project as the store writes it, made without the store.
void writeProject(const std::string& id, double zoom) {
    auto project = std::make_shared<SCBProject>();
    project->projectID = id;
    project->backgroundZoomScale = zoom;
    fs::create_directories(projectsFolder() / id);
    auto archive = core::KeyedArchiver::archivedData(project);
    ASSERT_TRUE(archive.ok());
    writeFile(projectsFolder() / id / "project.SCB", std::string(archive->begin(), archive->end()));
    writeFile(projectsFolder() / id / "backgroundImage.png", "png");
}

class ProjectStoreAfterACrash : public ::testing::Test {
protected:
    void SetUp() override { registerModelArchiveClasses(); }
    TempDir m_home;
    ScopedEnv m_env{"SCRIBLO_HOME", m_home.path().string()};
};

} // namespace

TEST_F(ProjectStoreAfterACrash, FirstUseRemovesWhatAnInterruptedSaveLeft) {
    const std::string kept = "20261214101010-KEPT";
    writeProject(kept, 1);
    writeFile(projectsFolder() / kept / ".project.SCB.tmp-Ab12Cd", "half");
    writeFile(projectsFolder() / kept / ".thumbnailImage.png.tmp-123456", "half");
    writeFile(projectsFolder() / kept / "notes.txt", "not ours");
    // A first save that stopped after the pictures: no archive, so not a project.
    writeFile(projectsFolder() / "20261214101011-NOARCHIVE" / "backgroundImage.png", "png");
    writeFile(projectsFolder() / ".saving-x1Y2z3" / "project.SCB", "staged");
    writeFile(projectsFolder() / ".duplicating-a1B2c3" / "thumbnailImage.png", "staged");
    fs::create_directories(projectsFolder() / "notes");

    EXPECT_EQ(SCBProjectsManager::getProjectIDs(), std::vector<std::string>{kept});
    EXPECT_EQ(namesIn(projectsFolder()), (std::vector<std::string>{kept, "notes"}));
    EXPECT_EQ(namesIn(projectsFolder() / kept),
              (std::vector<std::string>{"backgroundImage.png", "notes.txt", "project.SCB"}));
    ASSERT_TRUE(SCBProjectsManager::loadProjectWithID(kept).ok());
}

// A save in progress in another running instance's data folder looks like what an interrupted one
// left; a process that does not own the folder removes none of it.
TEST_F(ProjectStoreAfterACrash, FirstUseLeavesAnotherInstancesSaveInProgressAlone) {
    const std::string kept = "20261214101010-KEPT";
    writeProject(kept, 1);
    writeFile(projectsFolder() / ".saving-x1Y2z3" / "project.SCB", "being written");
    writeFile(projectsFolder() / kept / ".project.SCB.tmp-Ab12Cd", "being written");
    // The other instance's lock on the data folder: a lock on the file of its own open counts as
    // another process's.
    const int other =
        ::open((m_home.path() / core::kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(SCBProjectsManager::getProjectIDs(), std::vector<std::string>{kept});
    EXPECT_EQ(namesIn(projectsFolder()), (std::vector<std::string>{".saving-x1Y2z3", kept}));
    EXPECT_EQ(namesIn(projectsFolder() / kept),
              (std::vector<std::string>{".project.SCB.tmp-Ab12Cd", "backgroundImage.png", "project.SCB"}));
    ::close(other);
}

// Run only as the child of the test below: saves projects over and over until it is killed. Every
// save of version v writes a zoom of v and pictures v pixels wide, so a mix of two saves shows.
TEST(ProjectStoreChild, SavesUntilKilled) {
    const char* home = std::getenv("SCRIBLO_SAVE_UNTIL_KILLED");
    if (!home) GTEST_SKIP() << "only as the child of the kill test";
    ScopedEnv env("SCRIBLO_HOME", home);
    registerModelArchiveClasses();
    SCBProjectPtr project;
    for (int version = 1;; ++version) {
        if (version % 4 == 1) project = SCBProjectsManager::createProject(); // first saves too
        ASSERT_TRUE(project);
        project->backgroundZoomScale = version;
        project->thumbnailImage = cornerImage(1 + version % 64, 2);
        project->backgroundImage = cornerImage(1 + version % 64, 3);
        SCBProjectsManager::saveProject(project, nullptr);
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
    }
}

TEST_F(ProjectStoreAfterACrash, ASaveKilledAtAnyMomentLeavesAWholeProject) {
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delay(0, 150);
    int projectsSeen = 0;
    for (int round = 0; round < 12; ++round) {
        TempDir home;
        ScopedEnv env("SCRIBLO_HOME", home.path().string());
        ScopedEnv child("SCRIBLO_SAVE_UNTIL_KILLED", home.path().string());
        // The killed child cannot remove its own temporary folders: they go inside this round's.
        fs::create_directories(home.path() / "tmp");
        ScopedEnv temporary("TMPDIR", (home.path() / "tmp").string());
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=ProjectStoreChild.SavesUntilKilled";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
        // Once the first save is done, kill it somewhere in a later one.
        const auto started = std::chrono::steady_clock::now();
        while (!hasAnArchive() && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

        // The next start: every listed project is whole and of one save.
        const auto ids = SCBProjectsManager::getProjectIDs();
        for (const auto& id : ids) {
            SCOPED_TRACE(id);
            auto project = SCBProjectsManager::loadProjectWithID(id);
            ASSERT_TRUE(project.ok()) << project.error().description;
            const int version = int((*project)->backgroundZoomScale);
            auto thumbnail = SCBProjectsManager::getThumbnailImageWithProjectID(id);
            auto background = SCBProjectsManager::getBackgroundImageWithProjectID(id);
            ASSERT_TRUE(thumbnail && background);
            EXPECT_EQ(thumbnail->pixelWidth(), 1 + version % 64);
            EXPECT_EQ(background->pixelWidth(), 1 + version % 64);
            EXPECT_EQ(namesIn(projectsFolder() / id),
                      (std::vector<std::string>{"backgroundImage.png", "project.SCB", "thumbnailImage.png"}));
            ++projectsSeen;
        }
        // namesIn sorts by name; the store lists newest first, and ids made in one second tie.
        auto listed = ids;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(namesIn(projectsFolder()), listed) << "leftovers remain";
    }
    EXPECT_GT(projectsSeen, 0);
}
