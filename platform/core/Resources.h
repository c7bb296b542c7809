#pragma once
// The application's resource files, found by name and type as in an application bundle:
// Resources::pathForResource("Filters", "plist"). Searched in order: the folders in
// $SCRIBLO_RESOURCES (colon-separated), then, for an installed program, share/scriblo/resources
// beside its bin folder alone; otherwise the build's generated resources and the source tree's
// resources/. Sub-folders are searched too; a sub-folder name narrows the search ("en.lproj").

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

class Resources {
public:
    static std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                                std::string_view subfolder = {});
    static std::vector<std::filesystem::path> pathsForResources(std::string_view type,
                                                                std::string_view subfolder = {});

    // "CFBundleVersion", "CFBundleShortVersionString", "CFBundleExecutable", "CFBundleName";
    // empty for other keys.
    static std::string infoValue(std::string_view key);

    static std::vector<std::filesystem::path> searchFolders();
    // Those of the named folders that no search folder holds at its top with anything in it: the
    // pictures a build draws into folders of their own, when the build skipped drawing them.
    static std::vector<std::string> missingFolders(const std::vector<std::string_view>& names);
    // Forgets the index, so folders and files added since are found (tests).
    static void reload();
};

} // namespace core
