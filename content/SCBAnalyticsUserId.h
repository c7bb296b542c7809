#pragma once
// The user id analytics name the user by: a random UUID made on first use and kept in the file
// "analytics-user-id" of a folder, never a hardware or machine identifier.

#include <filesystem>
#include <string>

class SCBAnalyticsUserId {
public:
    // The id kept in the folder; a missing or damaged file is replaced by a fresh id (written
    // atomically, readable by the owner only). When it cannot be written the fresh id still serves
    // this run.
    static std::string installUserId(const std::filesystem::path& folder);
};
