#include "foundation/QRVFileUtils.h"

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

bool QRVFileUtils::qrv_createFolderAtPath(const fs::path& path, bool withIntermediateDirectories) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) return true;
    if (withIntermediateDirectories) return fs::create_directories(path, error) && !error;
    return fs::create_directory(path, error) && !error;
}

bool QRVFileUtils::qrv_deleteFileWithPath(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return true;
    fs::remove_all(path, error);
    if (error) {
        core::log("Can't delete file");
        return false;
    }
    return true;
}

fs::path QRVFileUtils::qrv_getFullDocumentURLString(std::string_view name) {
    return qrv_getApplicationDocumentsDirectory() / fs::path(name);
}

fs::path QRVFileUtils::qrv_getApplicationSupportDirectory() {
    return core::paths::dataFolder();
}

bool QRVFileUtils::qrv_saveImageToDisk(const gfx::ImagePtr& image, const fs::path& path) {
    if (!image || !qrv_createFolderAtPath(path.parent_path(), true)) return false;
    auto png = gfx::encodePNG(*image);
    return png && core::writeFileAtomically(path, *png).ok();
}
