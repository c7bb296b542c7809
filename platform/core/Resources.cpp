/*
 * Finds resource files by file name under the search folders, through an index that the first
 * lookup builds and that stays in g_index, under g_mutex, until reload() empties it. build() walks
 * each search folder recursively and records every regular file under its file name in folder
 * order, so a lookup takes the first path whose parent folder ends with the requested sub-folder.
 * searchFolders() is read afresh on each call, but the index shows the folders as they were when
 * it was built.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace core {

namespace fs = std::filesystem;

namespace {

struct Index {
    // Separates an index not built yet from one built over folders that hold no files.
    bool built = false;
    // "name.type" -> every path with that file name, in search order.
    std::unordered_map<std::string, std::vector<fs::path>> byName;
};

std::mutex g_mutex;
Index g_index;

fs::path executableFolder() {
    std::error_code error;
    // When /proc/self/exe cannot be read the result is empty, and searchFolders() leaves out the
    // installed folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

void build(Index& index) {
    index.byName.clear();
    for (const auto& folder : Resources::searchFolders()) {
        std::error_code error;
        // A missing folder is skipped, and the iterator skips sub-folders it may not open. Any
        // other error, including one reading an entry's type, ends the walk of that folder and
        // keeps what was indexed so far.
        if (!fs::is_directory(folder, error)) continue;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
            end;
        for (; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error))
                index.byName[it->path().filename().string()].push_back(it->path());
        }
    }
    index.built = true;
}

bool inSubfolder(const fs::path& path, std::string_view subfolder) {
    if (subfolder.empty()) return true;
    const std::string parent = path.parent_path().string();
    // The leading "/" matches whole folder names. For "en.lproj", /r/en.lproj/a.strings matches,
    // but /r/xen.lproj/a.strings does not.
    const std::string suffix = "/" + std::string(subfolder);
    return parent.size() >= suffix.size() &&
           parent.compare(parent.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::vector<fs::path> Resources::searchFolders() {
    std::vector<fs::path> folders;
    if (const char* env = std::getenv("SCRIBLO_RESOURCES")) {
        std::stringstream list(env);
        std::string item;
        while (std::getline(list, item, ':'))
            if (!item.empty()) folders.emplace_back(item);
    }
    // An installed program uses the resources installed with it, never those of the tree it was
    // built from (which may have changed or gone since).
    if (auto exe = executableFolder(); !exe.empty()) {
        // For a program at /usr/bin/scriblo this is /usr/share/scriblo/resources. Returning here
        // drops the build and source folders, but folders from SCRIBLO_RESOURCES stay ahead of it.
        fs::path installed = exe.parent_path() / "share/scriblo/resources";
        std::error_code error;
        if (fs::is_directory(installed, error)) {
            folders.push_back(installed);
            return folders;
        }
    }
#ifdef SCRIBLO_BUILD_RESOURCES
    folders.emplace_back(SCRIBLO_BUILD_RESOURCES);
#endif
#ifdef SCRIBLO_SOURCE_RESOURCES
    folders.emplace_back(SCRIBLO_SOURCE_RESOURCES);
#endif
    return folders;
}

std::optional<fs::path> Resources::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subfolder) {
    std::lock_guard lock(g_mutex);
    if (!g_index.built) build(g_index);
    std::string file(name);
    // With an empty type the bare name is looked up, so ("README", "") finds a file named README.
    if (!type.empty()) file += "." + std::string(type);
    auto it = g_index.byName.find(file);
    if (it == g_index.byName.end()) return std::nullopt;
    // The paths are in search-folder order, so a match in an earlier search folder wins.
    for (const auto& path : it->second)
        if (inSubfolder(path, subfolder)) return path;
    return std::nullopt;
}

std::vector<fs::path> Resources::pathsForResources(std::string_view type, std::string_view subfolder) {
    std::lock_guard lock(g_mutex);
    if (!g_index.built) build(g_index);
    std::map<std::string, fs::path> found; // first of each name, sorted by name
    const std::string suffix = "." + std::string(type);
    for (const auto& [file, paths] : g_index.byName) {
        // At least one character must come before the suffix: for type "plist", "Filters.plist" is
        // kept and a file named ".plist" is not.
        if (file.size() <= suffix.size() ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        for (const auto& path : paths)
            if (inSubfolder(path, subfolder)) {
                // byName already has one entry per name, so the map only sorts the result by file
                // name.
                found.emplace(file, path);
                break;
            }
    }
    std::vector<fs::path> result;
    for (auto& [file, path] : found)
        result.push_back(std::move(path));
    return result;
}

std::vector<std::string> Resources::missingFolders(const std::vector<std::string_view>& names) {
    // Reads the folders on disk now, not the index.
    const auto folders = searchFolders();
    std::vector<std::string> missing;
    for (auto name : names) {
        const bool found = std::any_of(folders.begin(), folders.end(), [name](const fs::path& folder) {
            std::error_code error;
            const fs::path path = folder / name;
            // is_empty runs only once is_directory has succeeded, and an error from it makes the
            // folder count as missing.
            return fs::is_directory(path, error) && !fs::is_empty(path, error) && !error;
        });
        if (!found) missing.emplace_back(name);
    }
    return missing;
}

std::string Resources::infoValue(std::string_view key) {
    // Answered from build-time macros and fixed strings, without reading any file.
    if (key == "CFBundleShortVersionString") return SCRIBLO_VERSION;
    if (key == "CFBundleVersion") return SCRIBLO_BUILD_NUMBER;
    if (key == "CFBundleExecutable") return "scriblo";
    if (key == "CFBundleName" || key == "CFBundleDisplayName") return "Scriblo";
    return {};
}

void Resources::reload() {
    std::lock_guard lock(g_mutex);
    // The next lookup rebuilds the index and calls searchFolders() again, so a changed
    // SCRIBLO_RESOURCES takes effect too.
    g_index = Index{};
}

} // namespace core
