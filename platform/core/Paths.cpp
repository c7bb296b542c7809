#include "platform/core/Paths.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace core::paths {

namespace fs = std::filesystem;

namespace {

fs::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
    return {};
}

// The home folder the password database gives this process's user, when it is a folder that exists
// (accounts without one name "/nonexistent" or the like).
Result<fs::path> homeFromPasswordDatabase() {
    const uid_t uid = ::geteuid();
    const std::string user = "user " + std::to_string(uid);
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0)
        return platformError(error, "HOME is not set, and the password database cannot be read for " + user +
                                        ": " + std::strerror(error));
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return platformError(ENOENT,
                             "HOME is not set, and the password database gives no home folder for " + user);
    fs::path home(found->pw_dir);
    std::error_code missing;
    if (!fs::is_directory(home, missing))
        return platformError(ENOENT, "HOME is not set, and the home folder the password database gives " +
                                         user + ", " + home.string() + ", does not exist");
    return home;
}

// Makes the folder and those above it that are missing, each private to the user (a folder that
// exists keeps its permissions). 0, or the error of the folder that could not be made, in `refused`.
int makePrivateFolder(const fs::path& folder, fs::path& refused) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return 0;
        refused = folder;
        return ENOTDIR;
    }
    // A folder above that is missing, or is not a folder, is the one to name.
    if (errno != ENOENT && errno != ENOTDIR) {
        refused = folder;
        return errno;
    }
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder)
        if (int error = makePrivateFolder(parent, refused)) return error;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        refused = folder;
        return errno;
    }
    return 0;
}

// The folder, made when missing. A folder that cannot be made is logged once for the folder that
// refused it: the data folder and every folder in it asked for later fail for one cause.
fs::path ensured(fs::path folder) {
    fs::path refused;
    if (int error = makePrivateFolder(folder, refused)) {
        static std::mutex mutex;
        static std::set<std::pair<fs::path, int>> logged;
        std::lock_guard lock(mutex);
        if (logged.emplace(refused, error).second) {
            if (refused == folder)
                log("Cannot create the folder ", folder.string(), ": ", std::strerror(error));
            else
                log("Cannot create the folder ", folder.string(), ": ", refused.string(), ": ",
                    std::strerror(error));
        }
    }
    return folder;
}

} // namespace

Result<fs::path> homeFolder() {
    if (auto path = fromEnvironment("HOME"); !path.empty()) return path;
    return homeFromPasswordDatabase();
}

Result<fs::path> locateDataFolder() {
    if (auto path = fromEnvironment("SCRIBLO_HOME"); !path.empty()) return path;
    if (auto path = fromEnvironment("XDG_DATA_HOME"); !path.empty()) return path / "scriblo";
    auto home = homeFolder();
    if (!home)
        return platformError(home.error().code, "No folder for Scriblo's data: " + home.error().description +
                                                    " (set HOME, or SCRIBLO_HOME to the data folder)");
    return *home / ".local" / "share" / "scriblo";
}

fs::path dataFolder() {
    auto folder = locateDataFolder();
    if (!folder) {
        // Never a shared folder in its place: the application checked this at start, so only a
        // program that did not gets here.
        log(folder.error().description);
        std::_Exit(1);
    }
    return ensured(std::move(*folder));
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
    auto home = homeFolder();
    return home ? *home / ".config" / "scriblo" / "config.json" : fs::path();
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

bool isInside(const fs::path& path, const fs::path& folder) {
    std::string prefix = folder.string();
    if (prefix.empty()) return false;
    if (prefix.back() != '/') prefix += '/'; // a folder may be named with its separator at the end
    const std::string name = path.string();
    return name.size() > prefix.size() && name.rfind(prefix, 0) == 0;
}

} // namespace core::paths
