#pragma once
// Whole-file reads and writes for the stores that must never lose what they hold.
//
// writeFileAtomically() replaces a file entirely or not at all: the bytes go to a temporary file
// in the same folder, are flushed to the disk, and the temporary file is renamed over the target;
// then the folder itself is flushed so the rename survives a power cut. When any step fails the
// previous file is left as it was, the temporary file is removed and an Error is returned.

#include "platform/core/Error.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <filesystem>

namespace core {

inline constexpr std::filesystem::perms kOwnerOnlyPermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kDefaultFilePermissions =
    kOwnerOnlyPermissions | std::filesystem::perms::group_read | std::filesystem::perms::others_read;

Result<void> writeFileAtomically(const std::filesystem::path& path, const Data& data,
                                 std::filesystem::perms permissions = kDefaultFilePermissions);

// The whole file; an Error when it cannot be read or is larger than maximumSize bytes.
Result<Data> readFileData(const std::filesystem::path& path, std::size_t maximumSize);

// For tests: while the object lives, every writeFileAtomically() of this process fails at the
// given step, as a crash or a full disk there would leave things.
class AtomicWriteFailureScope {
public:
    enum class Step { Write, Rename };
    explicit AtomicWriteFailureScope(Step step);
    ~AtomicWriteFailureScope();
    AtomicWriteFailureScope(const AtomicWriteFailureScope&) = delete;
    AtomicWriteFailureScope& operator=(const AtomicWriteFailureScope&) = delete;
};

// For tests: while the object lives and until release(), every writeFileAtomically() of this
// process into `folder` or a folder inside it stops before its first byte, as a write to a disk
// that stalls would: its temporary file is there, empty, and the call has not returned. Writes
// elsewhere go on. The held writes go on when the scope is released or ends.
class AtomicWriteHoldScope {
public:
    explicit AtomicWriteHoldScope(const std::filesystem::path& folder);
    ~AtomicWriteHoldScope();
    AtomicWriteHoldScope(const AtomicWriteHoldScope&) = delete;
    AtomicWriteHoldScope& operator=(const AtomicWriteHoldScope&) = delete;
    void release();
    // How many writes are stopped now.
    static int heldWrites();
};

} // namespace core
