/*
 * Keeps the per-install analytics id in one small file. The file is read and checked first; if it
 * is missing or invalid, a fresh UUID is written atomically with owner-only permissions.
 */
#include "content/SCBAnalyticsUserId.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"

namespace {

// The read limit for the id file; anything longer counts as damaged and a fresh id is made.
constexpr std::size_t kMaximumFileSize = 4096;

} // namespace

std::string SCBAnalyticsUserId::installUserId(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "analytics-user-id";
    // A regular file of one line; anything else (a pipe, a folder, a large file) is replaced.
    if (auto data = core::readFileData(file, kMaximumFileSize)) {
        const std::string text(data->begin(), data->end());
        // Only the first line counts. With no line end, find gives npos and the whole text is
        // taken, so "x\ny" checks "x" and "x" checks "x".
        const std::string stored = text.substr(0, text.find('\n'));
        if (core::isUuidString(stored)) return stored;
    }
    const std::string id = core::uuidString();
    std::error_code error;
    // The error_code overload keeps a failure here from throwing; the write below then fails and
    // is only logged.
    std::filesystem::create_directories(folder, error);
    // The trailing line end is the one the read above cuts off.
    const std::string text = id + "\n";
    if (auto written = core::writeFileAtomically(file, core::Data(text.begin(), text.end()),
                                                 core::kOwnerOnlyPermissions);
        !written)
        core::log("analytics: the user id could not be kept: ", written.error().description);
    // The id is returned even when it was not written, so the next run would make a different one.
    return id;
}
