#pragma once
// One process at a time uses a data folder. The process that uses it holds an exclusive lock on
// the file "instance.lock" in it for the rest of its life (the kernel lets go of it when the
// process ends, however it ends); a second one started with the same folder (from another session,
// or where it cannot reach the first over the instance socket) is refused it.
//
// What a start removes because an earlier run left it (the folders of an interrupted save, pictures
// handed to other programs) is removed only by the process that holds the lock: in another running
// process's folder those are its work in progress. A folder whose lock cannot be taken at all (a
// read-only folder, a file system without locks) leaves the process running without it, removing
// nothing at start.
//
// The folder may be removed, moved away or made again while the process runs, or its lock file
// deleted: every write into the data folder asks lockDataFolderBeforeWriting() first, which takes
// the lock again on the folder now in its place, so that a later start is still refused it (or
// hands over), and refuses the write when another process took that folder meanwhile.

#include "platform/core/Error.h"

#include <filesystem>

namespace core {

// The lock file's name in the data folder.
inline constexpr const char* kDataFolderLockName = "instance.lock";
// Codes of the errors (platform domain).
enum : int {
    kDataFolderInUse = 120,      // another process holds the lock
    kDataFolderMissing = 121,    // the folder is not there (it could not be made)
    kDataFolderCannotLock = 122, // anything else: a read-only folder, a file system without locks
};

// Takes the lock of the data folder (paths::dataFolder()) for the rest of the process's life; at once
// when this process holds it already. An Error when another process holds it (kDataFolderInUse, the
// text naming the folder and that process) or when it cannot be taken (the other codes).
[[nodiscard]] Result<void> lockDataFolder();

// Whether this process holds the lock of the data folder, taking it when it is free. Asked before
// anything left by an earlier run is removed; when the answer is no, one line says so for the
// folder.
bool ownsDataFolder();

// Asked before anything is written at `path` (a file made, replaced, linked or removed, a folder
// made or renamed). When `path` lies in a data folder this process locked, that lock is held on
// the folder that is there now: a folder made again, or a lock file deleted, is locked again
// first (one line says so). An Error when another process took the folder meanwhile
// (kDataFolderInUse, said once in the log): nothing may be written there. Anywhere else, and where
// the folder is missing or cannot be locked at all, the write goes ahead.
[[nodiscard]] Result<void> lockDataFolderBeforeWriting(const std::filesystem::path& path);

} // namespace core
