#pragma once
// Folder and file handling under the application's documents folder. Each operation that can fail
// answers whether the item is there (or gone) afterwards, with the reason when it is not.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"

#include <filesystem>
#include <string_view>

class QRVFileUtils {
public:
    // core::paths::documentsFolder(): every project, watermark and share file lives below it.
    static std::filesystem::path qrv_getApplicationDocumentsDirectory();
    // Success at once when anything (even a plain file) exists at path; else makes the folder (with
    // missing parents when asked).
    static core::Result<void> qrv_createFolderAtPath(const std::filesystem::path& path,
                                                     bool withIntermediateDirectories);
    // Success when nothing is at path, or when it (with everything inside) was removed; a failed
    // removal also logs "Can't delete file".
    static core::Result<void> qrv_deleteFileWithPath(const std::filesystem::path& path);
    // documents folder / name.
    static std::filesystem::path qrv_getFullDocumentURLString(std::string_view name);
    // The data folder (settings, caches), which plays the part of the application-support folder.
    static std::filesystem::path qrv_getApplicationSupportDirectory();
    // Makes the parent folder, then writes the picture's PNG over path atomically.
    static core::Result<void> qrv_saveImageToDisk(const gfx::ImagePtr& image,
                                                  const std::filesystem::path& path);
};
