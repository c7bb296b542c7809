#pragma once
// Where the application keeps its files.
//   data folder      $SCRIBLO_HOME, else $XDG_DATA_HOME/scriblo, else ~/.local/share/scriblo:
//                    user defaults, the keychain store, caches and the analytics log.
//   documents folder <data folder>/Documents: what the user made ("Scriblo/Projects",
//                    "Scriblo/Watermarks"); removing it leaves settings and keychain items.
//   config file      $XDG_CONFIG_HOME/scriblo/config.json, else ~/.config/scriblo/config.json.
// Folders are made on first use.

#include "platform/core/Error.h"

#include <filesystem>
#include <string_view>

namespace core::paths {

std::filesystem::path dataFolder();
std::filesystem::path documentsFolder();
std::filesystem::path cachesFolder();
std::filesystem::path configFile();
// $XDG_RUNTIME_DIR (else the data folder): the instance socket lives here.
std::filesystem::path runtimeFolder();

// folder / name, provided that name is one plain path component (no separators, not "." or "..")
// and the result stays inside folder. Identifiers read from outside become file names through this.
Result<std::filesystem::path> childPath(const std::filesystem::path& folder, std::string_view name);

} // namespace core::paths
