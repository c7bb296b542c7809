#include "model/SCBProjectsManager.h"

#include "foundation/QRVErrors.h"
#include "foundation/QRVFileUtils.h"
#include "foundation/SCBConstants.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kArchiveFileName = "project.SCB";

core::SerialQueue& writeQueue() {
    static core::SerialQueue queue;
    return queue;
}

core::Result<fs::path> projectFolder(std::string_view projectID) {
    if (!SCBProjectsManager::isValidProjectID(projectID))
        return SCBConstants::createErrorWithText("Not a valid project id");
    return SCBConstants::getProjectPathWithProjectID(projectID);
}

core::Result<fs::path> archivePath(std::string_view projectID) {
    auto folder = projectFolder(projectID);
    if (!folder) return folder.error();
    return *folder / kArchiveFileName;
}

core::Result<SCBProjectPtr> readProject(const fs::path& path) {
    if (!fs::is_regular_file(path))
        return storeError(SCBStoreErrorCode::NoArchive, "No project archive at " + path.string());
    ensureModelArchiveClassesRegistered();
    auto data = core::readFileData(path, core::KeyedUnarchiver::kMaximumArchiveSize);
    if (!data) return data.error();
    auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(*data);
    if (!project) return project.error();
    if (!*project)
        return storeError(SCBStoreErrorCode::NotAProject,
                          "The archive at " + path.string() + " holds no project");
    return *project;
}

// What replacing a picture file does when the project has no picture.
enum class WithoutPicture { RemoveFile, KeepFile };

// Writes the PNG of picture over path atomically.
core::Result<void> replacePicture(const fs::path& path, const gfx::ImagePtr& picture,
                                  WithoutPicture withoutPicture) {
    if (!picture) {
        if (withoutPicture == WithoutPicture::RemoveFile) return QRVFileUtils::qrv_deleteFileWithPath(path);
        return {};
    }
    auto png = gfx::encodePNG(*picture);
    if (!png) return png.error();
    return core::writeFileAtomically(path, *png);
}

gfx::ImagePtr readPicture(const core::Result<fs::path>& path) {
    if (!path || !fs::is_regular_file(*path)) return nullptr;
    auto image = gfx::decodeImageFile(*path);
    return image ? *image : nullptr;
}

struct SaveSnapshot {
    std::string projectID;
    core::Data archive;
    gfx::ImagePtr thumbnailImage;
    gfx::ImagePtr backgroundImage;
};

core::Result<void> writeSnapshot(const SaveSnapshot& snapshot) {
    auto path = archivePath(snapshot.projectID);
    if (!path) return path.error();
    // A project deleted meanwhile stays deleted: its folder is not made again.
    if (!fs::is_directory(path->parent_path()))
        return storeError(SCBStoreErrorCode::ProjectFolderMissing,
                          "The folder of the project " + snapshot.projectID + " does not exist");
    std::optional<core::Error> firstError;
    auto keep = [&](core::Result<void> result) {
        if (!result && !firstError) firstError = result.error();
    };
    keep(core::writeFileAtomically(*path, snapshot.archive));
    keep(replacePicture(*SCBConstants::getProjectThumbnailPathWithProjectID(snapshot.projectID),
                        snapshot.thumbnailImage, WithoutPicture::RemoveFile));
    keep(replacePicture(*SCBConstants::getProjectBackgroundImagePathWithProjectID(snapshot.projectID),
                        snapshot.backgroundImage, WithoutPicture::KeepFile));
    if (firstError) return *firstError;
    return {};
}

void complete(const SCBProjectsManager::CompletionBlock& block, core::Result<void> result) {
    if (!block) return;
    std::optional<core::Error> error;
    if (!result) error = result.error();
    core::dispatchMain([block, error] { block(!error.has_value(), error); });
}

std::vector<std::string> sortedProjectFolderNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(SCBConstants::getApplicationProjectsDirectory(), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->symlink_status(statusError).type() != fs::file_type::directory) continue;
        std::string name = it->path().filename().string();
        if (SCBProjectsManager::isValidProjectID(name)) names.push_back(std::move(name));
    }
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Newest first: the ids begin with their creation time.
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return lower(a) > lower(b); });
    return names;
}

} // namespace

std::string SCBProjectsManager::generateProjectID() {
    const auto seconds =
        static_cast<std::time_t>(std::floor(core::Clock::current().date().timeIntervalSince1970));
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    // strftime's numeric fields are ASCII Gregorian digits in every locale.
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return std::string(stamp) + "-" + core::uuidString();
}

bool SCBProjectsManager::isValidProjectID(std::string_view projectID) {
    if (projectID.size() < 16 || projectID.size() > 200 || projectID[14] != '-') return false;
    for (std::size_t i = 0; i < 14; ++i)
        if (projectID[i] < '0' || projectID[i] > '9') return false;
    return std::all_of(projectID.begin() + 15, projectID.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

SCBProjectPtr SCBProjectsManager::createProject() {
    const std::string projectID = generateProjectID();
    auto folder = SCBConstants::getProjectPathWithProjectID(projectID);
    if (!folder || !QRVFileUtils::qrv_createFolderAtPath(*folder, true)) return nullptr;
    auto project = std::make_shared<SCBProject>();
    project->projectID = projectID;
    project->appBuildNumber = core::Resources::infoValue("CFBundleVersion");
    return project;
}

void SCBProjectsManager::saveProject(const SCBProjectPtr& project, CompletionBlock completionBlock) {
    if (!project) return complete(completionBlock, SCBConstants::createErrorWithText("No project to save"));
    if (!isValidProjectID(project->projectID))
        return complete(completionBlock, SCBConstants::createErrorWithText("Not a valid project id"));
    // The snapshot: the archive is made here, so later changes to the project do not reach it.
    // Pictures are never changed once made, so holding them is enough.
    auto archive = core::KeyedArchiver::archivedData(project);
    if (!archive) return complete(completionBlock, archive.error());
    auto snapshot = std::make_shared<SaveSnapshot>(SaveSnapshot{
        project->projectID, std::move(*archive), project->thumbnailImage, project->backgroundImage});
    writeQueue().async([snapshot, completionBlock] { complete(completionBlock, writeSnapshot(*snapshot)); });
}

void SCBProjectsManager::duplicateProject(const SCBProjectPtr& project, CompletionBlock completionBlock) {
    const std::string newID = generateProjectID();
    auto source = project
                      ? projectFolder(project->projectID)
                      : core::Result<fs::path>(SCBConstants::createErrorWithText("No project to duplicate"));
    auto destination = SCBConstants::getProjectPathWithProjectID(newID);
    writeQueue().async([source, destination, newID, completionBlock] {
        bool copied = false;
        if (source && destination && fs::is_directory(*source)) {
            std::error_code error;
            fs::copy(*source, *destination, fs::copy_options::recursive, error);
            copied = !error;
        }
        core::dispatchMain([copied, destination, newID, completionBlock] {
            if (!copied) {
                if (destination) (void)QRVFileUtils::qrv_deleteFileWithPath(*destination);
                return completionBlock(false, SCBConstants::createErrorWithText("Couldn't clone project"));
            }
            auto path = archivePath(newID);
            if (!path || !fs::is_regular_file(*path))
                return completionBlock(false,
                                       SCBConstants::createErrorWithText("Couldn't find cloned project"));
            auto copy = readProject(*path);
            if (!copy)
                return completionBlock(false,
                                       SCBConstants::createErrorWithText("Couldn't clone project data"));
            (*copy)->projectID = newID;
            (*copy)->backgroundImage = getBackgroundImageWithProjectID(newID);
            (*copy)->thumbnailImage = getThumbnailImageWithProjectID(newID);
            saveProject(*copy, completionBlock);
        });
    });
}

std::vector<SCBProjectPtr> SCBProjectsManager::loadProjects() {
    std::vector<SCBProjectPtr> projects;
    for (const auto& name : sortedProjectFolderNames())
        if (auto project = loadProjectWithID(name)) projects.push_back(std::move(*project));
    return projects;
}

core::Result<SCBProjectPtr> SCBProjectsManager::loadProjectWithID(std::string_view projectID) {
    auto path = archivePath(projectID);
    if (!path) return path.error();
    return readProject(*path);
}

std::vector<std::string> SCBProjectsManager::getProjectIDs() {
    return sortedProjectFolderNames();
}

void SCBProjectsManager::deleteProjectWithID(std::string_view projectID) {
    auto folder = projectFolder(projectID);
    if (!folder) {
        core::log("Refusing to delete the project \"", projectID, "\": not a project id");
        return;
    }
    // A failure is logged by the removal; the caller has nothing to do about it.
    (void)QRVFileUtils::qrv_deleteFileWithPath(*folder);
}

core::Result<void> SCBProjectsManager::updateThumbnailImageWithProject(const SCBProject& project) {
    if (!isValidProjectID(project.projectID))
        return SCBConstants::createErrorWithText("Not a valid project id");
    return replacePicture(*SCBConstants::getProjectThumbnailPathWithProjectID(project.projectID),
                          project.thumbnailImage, WithoutPicture::RemoveFile);
}

core::Result<void> SCBProjectsManager::updateBackgroundImageWithProject(const SCBProject& project) {
    if (!isValidProjectID(project.projectID))
        return SCBConstants::createErrorWithText("Not a valid project id");
    return replacePicture(*SCBConstants::getProjectBackgroundImagePathWithProjectID(project.projectID),
                          project.backgroundImage, WithoutPicture::KeepFile);
}

gfx::ImagePtr SCBProjectsManager::getThumbnailImageWithProjectID(std::string_view projectID) {
    if (!isValidProjectID(projectID)) return nullptr;
    return readPicture(SCBConstants::getProjectThumbnailPathWithProjectID(projectID));
}

gfx::ImagePtr SCBProjectsManager::getBackgroundImageWithProjectID(std::string_view projectID) {
    if (!isValidProjectID(projectID)) return nullptr;
    return readPicture(SCBConstants::getProjectBackgroundImagePathWithProjectID(projectID));
}

void SCBProjectsManager::waitUntilAllWritesFinish() {
    writeQueue().waitIdle();
}
