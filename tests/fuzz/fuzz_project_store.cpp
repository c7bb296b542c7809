// Loads arbitrary bytes as a whole project through the store, with every archive class registered
// as at start-up: the bytes become the archive of a project folder, the store lists and loads it,
// and a project that loads is archived again (what the next save would write).

#include "app/SCBArchiveClasses.h"
#include "foundation/SCBConstants.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/KeyedArchiver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path g_home;

std::filesystem::path archivePath() {
    static const std::filesystem::path path = [] {
        g_home = std::filesystem::temp_directory_path() / ("scriblo-fuzz-" + std::to_string(::getpid()));
        setenv("SCRIBLO_HOME", g_home.c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(g_home); });
        registerArchiveClasses();
        const auto folder = SCBConstants::getApplicationProjectsDirectory() / "20261214101010-FUZZ";
        std::filesystem::create_directories(folder);
        return folder / "project.SCB";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    {
        std::ofstream file(archivePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    }
    for (const auto& project : SCBProjectsManager::loadProjects())
        (void)core::KeyedArchiver::archivedData(project);
    return 0;
}
