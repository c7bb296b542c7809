#include "platform/core/Paths.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <system_error>

namespace core::paths {

namespace fs = std::filesystem;

namespace {

fs::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
    return {};
}

fs::path home() {
    if (auto path = fromEnvironment("HOME"); !path.empty()) return path;
    return fs::temp_directory_path();
}

fs::path ensured(fs::path folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) log("Cannot create the folder ", folder.string(), ": ", error.message());
    return folder;
}

} // namespace

fs::path dataFolder() {
    if (auto path = fromEnvironment("SCRIBLO_HOME"); !path.empty()) return ensured(path);
    if (auto path = fromEnvironment("XDG_DATA_HOME"); !path.empty()) return ensured(path / "scriblo");
    return ensured(home() / ".local" / "share" / "scriblo");
}

fs::path documentsFolder() {
    return ensured(dataFolder() / "Documents");
}

fs::path cachesFolder() {
    return ensured(dataFolder() / "Caches");
}

fs::path configFile() {
    if (auto path = fromEnvironment("XDG_CONFIG_HOME"); !path.empty())
        return path / "scriblo" / "config.json";
    return home() / ".config" / "scriblo" / "config.json";
}

fs::path runtimeFolder() {
    if (auto path = fromEnvironment("XDG_RUNTIME_DIR"); !path.empty()) return path;
    return dataFolder();
}

Result<fs::path> childPath(const fs::path& folder, std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return platformError(2, "Not a valid file name: \"" + std::string(name) + "\"");
    // One component without separators cannot leave the folder.
    return folder / fs::path(name);
}

} // namespace core::paths
