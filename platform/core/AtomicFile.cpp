/*
 * Finds the target's folder, creating it and its parents when absent, and hands the write to that
 * folder's own atomic write, which is given only the file name.
 */
#include "platform/core/AtomicFile.h"

#include "platform/core/Folder.h"

namespace core {

namespace fs = std::filesystem;

Result<void> writeFileAtomically(const fs::path& path, const Data& data, fs::perms permissions) {
    // A bare file name is written into the current directory.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return platformError(kFolderErrorIO,
                             "Cannot create the folder " + folder.string() + ": " + error.message());
    auto opened = Folder::open(folder);
    if (!opened) return opened.error();
    return opened->writeFileAtomically(path.filename().string(), data, permissions);
}

} // namespace core
