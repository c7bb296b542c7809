#pragma once
// The user's saved designs: one folder per project under documents/Scriblo/Projects, named by the
// project id, holding the archive "project.SCB" and the pictures "thumbnailImage.png" and
// "backgroundImage.png". Class operations only; the file system is the state.
//
// The folder's name is the project's id for listing, loading, saving and deleting; an archive
// that stores another id is read under its folder's name. Only real folders are projects: an entry
// that is a symbolic link is not listed, and no file is opened through a link.
//
// Saving takes a snapshot of the project on the calling thread (its values are copied, its
// pictures, which never change once made, are kept by reference) and does the encoding and the
// writing on one serial queue at low priority, so saves and duplications never interleave and the
// caller may change the project as soon as saveProject returns. A save writes the new folder beside
// the old one and swaps the two in one step, so a crash at any moment leaves either the previous
// complete project or the new one; where the file system cannot swap, the pictures are written
// first and the archive last, so an archive always means a complete project. On its first use
// after a start the store removes what an interrupted save or duplication left: folders without an
// archive and temporary files. A failed write is reported; a save never makes again the folder of
// a project deleted meanwhile, and the background picture of a project is never removed by a save.
//
// Project ids are 14 digits of local creation time, a hyphen and a unique text; an id of any other
// form is refused before it becomes a path.
//
// Failures are errors of the store domain (QRVErrors.h), one code per failure, whose descriptions
// name the project and what failed.

#include "model/SCBProject.h"
#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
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

    // The block (which may be empty) runs on the main thread with the outcome of all three writes.
    static void saveProject(const SCBProjectPtr& project, CompletionBlock completionBlock);
    // Copies the project's files under a new id, the archive holding the new id; a failed
    // duplication leaves nothing behind. The block (which may be empty) gets the outcome on the main
    // thread.
    static void duplicateProject(const SCBProjectPtr& project, CompletionBlock completionBlock);

    // The largest archive a project has: far above what a design within its budget writes (its
    // masks, compressed). A larger one is not read, and a save does not write one.
    static constexpr std::size_t kMaximumArchiveSize = 64u << 20;

    // Whether a project can be opened, and why not: the editor's check, which start-up installs
    // (a project it refuses is left out of the list, with its reason). It runs on the background
    // queue with the project as the listing reads it: its records, the pictures inside left out,
    // their sizes declared. None installed: every project that reads is listed.
    using OpenCheck = std::function<core::Result<void>(const SCBProject&)>;
    static void setOpenCheck(OpenCheck check);

    // Every project that reads and that the open check takes, newest first, holding what a cell of
    // the list needs: its id and its plain values; not its texts, summary, overlay, filter or
    // pictures, which loadProjectWithID reads. Each archive is read within the design's budget,
    // its pictures left out. What an archive gave (such a project, or why it is left out: damaged,
    // holding no project, refused by the check) is kept until the file is replaced: the listing
    // gives the same object again, which callers read and do not change, or leaves it out again.
    static std::vector<SCBProjectPtr> loadProjects();
    // The same listing, or why the projects folder itself cannot be read (its permissions, a file in
    // its place; logged once for each reason); a folder not made yet holds no project.
    static core::Result<std::vector<SCBProjectPtr>> listProjects();
    // That listing read on the background queue, so that no number of archives to read holds the
    // main thread; the block (which may be empty) gets it on the main thread.
    static void listProjects(std::function<void(core::Result<std::vector<SCBProjectPtr>>)> completionBlock);
    // The project read from its archive, within the design's budget, without the picture files;
    // an error when the id is not a project id or the archive is missing, unreadable, larger than
    // kMaximumArchiveSize or damaged, holds an object of a class nobody registered or unfolds past
    // the budget (nothing on disk is changed). With Pictures::LeftOut, the pictures inside (erase
    // masks, the overlay) are not decoded but charged as they would be, their sizes declared in the
    // records: what opening the project will cost is known before it is paid.
    enum class Pictures { Decoded, LeftOut };
    static core::Result<SCBProjectPtr> loadProjectWithID(std::string_view projectID,
                                                         Pictures pictures = Pictures::Decoded);
    // The ids of all project folders (real folders with a valid id), newest first.
    static std::vector<std::string> getProjectIDs();
    // Removes the project's folder (a link in its place is removed, not followed); refuses an id
    // that is not a project id.
    static void deleteProjectWithID(std::string_view projectID);

    // Replace the picture file atomically; a project without a thumbnail loses its thumbnail file,
    // one without a background picture keeps the background file it has. The project's folder must
    // exist: a deleted project stays deleted.
    static core::Result<void> updateThumbnailImageWithProject(const SCBProject& project);
    static core::Result<void> updateBackgroundImageWithProject(const SCBProject& project);
    // The whole thumbnail, decoded on the calling thread (the editor keeps it with the project).
    // It is decoded again only when its file was replaced, or when more recently used thumbnails
    // filled the memory kept for them (kThumbnailMemoryBudget) since it was last read.
    static gfx::ImagePtr getThumbnailImageWithProjectID(std::string_view projectID);
    // The decoded thumbnails kept in memory: many screens of the home grid, not every project.
    static constexpr std::size_t kThumbnailMemoryBudget = 32u << 20;

    // A cell's thumbnail on its way (requestThumbnailImageWithProjectID). Cancelled before its
    // block ran, the block does not run, and a decode that has not started does not start.
    class ThumbnailRequest {
    public:
        void cancel() { m_cancelled = true; }
        bool isCancelled() const { return m_cancelled; }

    private:
        std::atomic<bool> m_cancelled{false};
    };
    // The thumbnail for a cell of `pixelSize` pixels, read and decoded on the background queue:
    // scaled while it is decoded so that it just covers the cell (never beyond the file's own
    // size), and refused beyond what a picture the user opens may be (gfx::openedPictureLimits),
    // so a file of any size costs the main thread nothing and the memory of the cell's picture.
    // The block runs on the main queue with the picture, or null when the project has none or it
    // cannot be read (logged with the file). These are kept apart from the whole thumbnails, within
    // kThumbnailMemoryBudget: one made for a cell at least as large is used again while its file
    // stays.
    static std::shared_ptr<ThumbnailRequest>
    requestThumbnailImageWithProjectID(std::string_view projectID, gfx::Size pixelSize,
                                       std::function<void(gfx::ImagePtr)> completionBlock);
    // That thumbnail when one is kept for the cell and its file was not replaced since (a look at
    // the file's stamp, not at its pixels), so a cell shown again has it at once; else null.
    static gfx::ImagePtr keptThumbnailImageWithProjectID(std::string_view projectID, gfx::Size pixelSize);
    static gfx::ImagePtr getBackgroundImageWithProjectID(std::string_view projectID);
    // The same picture, or why there is none, in words for a person: "File not found" (no such
    // file or project), "The image is too large" (beyond what a picture may be), or "Cannot get
    // data" (unreadable or damaged). Every failure is logged with the file.
    static core::Result<gfx::ImagePtr> loadBackgroundImageWithProjectID(std::string_view projectID);

    // Blocks until every save and duplication handed to the background queue has written its files
    // (quitting, tests). Their completion blocks still go through the main queue.
    static void waitUntilAllWritesFinish();
    // Whether a save or duplication is writing its files now (a save's design encoded already):
    // what a save that takes long waits for, the disk, or else the design still being drawn or
    // encoded.
    static bool isWritingToDisk();
};
