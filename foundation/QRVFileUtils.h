#pragma once
// Folder and file handling under the application's documents folder. Answers are plain success
// flags: the callers only need to know whether the item is there (or gone) afterwards.

#include "platform/gfx/Forward.h"

#include <filesystem>
#include <string_view>

class QRVFileUtils {
public:
    // core::paths::documentsFolder(): every project, watermark and share file lives below it.
    static std::filesystem::path qrv_getApplicationDocumentsDirectory();
    // True at once when anything (even a plain file) exists at path; else makes the folder (with
    // missing parents when asked) and tells whether that worked.
    static bool qrv_createFolderAtPath(const std::filesystem::path& path, bool withIntermediateDirectories);
    // True when nothing is at path, or when it (with everything inside) was removed; a failed removal
    // logs "Can't delete file" and answers false.
    static bool qrv_deleteFileWithPath(const std::filesystem::path& path);
    // documents folder / name.
    static std::filesystem::path qrv_getFullDocumentURLString(std::string_view name);
    // The data folder (settings, caches), which plays the part of the application-support folder.
    static std::filesystem::path qrv_getApplicationSupportDirectory();
    // Makes the parent folder, then writes the picture's PNG over path atomically.
    static bool qrv_saveImageToDisk(const gfx::ImagePtr& image, const std::filesystem::path& path);
};
