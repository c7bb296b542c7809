/*
 * Thin wrappers over std::filesystem and the platform's path, image and atomic-write helpers. They
 * turn filesystem failures into store errors that carry the path and the system's message.
 * qrv_saveImageToDisk builds on qrv_createFolderAtPath, so a picture can be written into a folder
 * that does not exist yet.
 */
#include "foundation/QRVFileUtils.h"

#include "foundation/QRVErrors.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path QRVFileUtils::qrv_getApplicationDocumentsDirectory() {
    return core::paths::documentsFolder();
}

core::Result<void> QRVFileUtils::qrv_createFolderAtPath(const fs::path& path,
                                                        bool withIntermediateDirectories) {
    std::error_code error;
    // symlink_status does not follow links. A link, even a broken one, or a plain file at path
    // therefore counts as present, and nothing is created.
    if (fs::exists(fs::symlink_status(path, error))) return {};
    const bool made =
        withIntermediateDirectories ? fs::create_directories(path, error) : fs::create_directory(path, error);
    // Success needs both a created folder and no error. Anything else becomes CannotCreateFolder,
    // with the system's message appended only when there is one.
    if (made && !error) return {};
    return storeError(SCBStoreErrorCode::CannotCreateFolder,
                      "Cannot make the folder " + path.string() + (error ? ": " + error.message() : ""));
}

core::Result<void> QRVFileUtils::qrv_deleteFileWithPath(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return {};
    // remove_all deletes a folder together with its whole contents, and removes a symbolic link
    // itself rather than what it points to.
    fs::remove_all(path, error);
    if (!error) return {};
    core::log("Can't delete file");
    return storeError(SCBStoreErrorCode::CannotRemove,
                      "Cannot remove " + path.string() + ": " + error.message());
}

fs::path QRVFileUtils::qrv_getFullDocumentURLString(std::string_view name) {
    return qrv_getApplicationDocumentsDirectory() / fs::path(name);
}

fs::path QRVFileUtils::qrv_getApplicationSupportDirectory() {
    return core::paths::dataFolder();
}

core::Result<void> QRVFileUtils::qrv_saveImageToDisk(const gfx::ImagePtr& image, const fs::path& path) {
    // Each step stops at the first failure and returns its error, in this order: a null picture,
    // then the parent folder, then PNG encoding, then the write.
    if (!image) return storeError(SCBStoreErrorCode::NoPicture, "No picture to write to " + path.string());
    if (auto folder = qrv_createFolderAtPath(path.parent_path(), true); !folder) return folder;
    auto png = gfx::encodePNG(*image);
    if (!png) return png.error();
    return core::writeFileAtomically(path, *png);
}
