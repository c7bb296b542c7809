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

#include "platform/core/Error.h"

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

} // namespace core
