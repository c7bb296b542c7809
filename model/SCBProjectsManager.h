#pragma once
// The user's saved designs: one folder per project under documents/Scriblo/Projects, named by the
// project id, holding the archive "project.SCB" and the pictures "thumbnailImage.png" and
// "backgroundImage.png". Class operations only; the file system is the state.
//
// Saving archives a snapshot of the project on the calling thread and writes on one serial
// background queue, so saves (and duplications) never interleave and the caller may change the
// project as soon as saveProject returns. Every file is replaced atomically, a failed write is
// reported, and the background picture of a project is never removed by a save.
//
// Project ids are 14 digits of local creation time, a hyphen and a unique text; an id of any other
// form is refused before it becomes a path.

#include "model/SCBProject.h"
#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SCBProjectsManager {
public:
    using CompletionBlock = std::function<void(bool success, std::optional<core::Error> error)>;

    // "yyyyMMddHHmmss-<UUID>" of the current local time (Gregorian digits whatever the locale).
    static std::string generateProjectID();
    static bool isValidProjectID(std::string_view projectID);

    // A new project with a new id and the application's build number, after its folder was made;
    // nullptr when the folder cannot be made.
    static SCBProjectPtr createProject();

    // The block runs on the main thread with the outcome of all three writes.
    static void saveProject(const SCBProjectPtr& project, CompletionBlock completionBlock);
    // Copies the project's folder under a new id and saves the copy under that id.
    static void duplicateProject(const SCBProjectPtr& project, CompletionBlock completionBlock);

    // Every readable project, newest first, without pictures.
    static std::vector<SCBProjectPtr> loadProjects();
    // The project read from its archive, without pictures; an error when the id is not a project
    // id or the archive is missing, unreadable or damaged (nothing on disk is changed).
    static core::Result<SCBProjectPtr> loadProjectWithID(std::string_view projectID);
    // The ids of all project folders, newest first.
    static std::vector<std::string> getProjectIDs();
    // Removes the project's folder; refuses an id that is not a project id.
    static void deleteProjectWithID(std::string_view projectID);

    // Replace the picture file atomically; a project without a thumbnail loses its thumbnail file,
    // one without a background picture keeps the background file it has.
    static core::Result<void> updateThumbnailImageWithProject(const SCBProject& project);
    static core::Result<void> updateBackgroundImageWithProject(const SCBProject& project);
    static gfx::ImagePtr getThumbnailImageWithProjectID(std::string_view projectID);
    static gfx::ImagePtr getBackgroundImageWithProjectID(std::string_view projectID);

    // Blocks until every save and duplication handed to the background queue has written its files
    // (quitting, tests). Their completion blocks still go through the main queue.
    static void waitUntilAllWritesFinish();
};
