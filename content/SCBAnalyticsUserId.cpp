#include "content/SCBAnalyticsUserId.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"

#include <fstream>

std::string SCBAnalyticsUserId::installUserId(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "analytics-user-id";
    {
        std::ifstream in(file);
        std::string stored;
        if (in && std::getline(in, stored) && core::isUuidString(stored)) return stored;
    }
    const std::string id = core::uuidString();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string text = id + "\n";
    if (auto written = core::writeFileAtomically(file, core::Data(text.begin(), text.end()),
                                                 core::kOwnerOnlyPermissions);
        !written)
        core::log("analytics: the user id could not be kept: ", written.error().description);
    return id;
}
