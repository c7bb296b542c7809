#pragma once
// Where the application keeps its files.
//   home folder      $HOME when it is an absolute path, else the home folder the password
//                    database gives this process's user (never a shared folder such as /tmp).
//   data folder      $SCRIBLO_HOME, else $XDG_DATA_HOME/scriblo, else ~/.local/share/scriblo:
//                    user defaults, the keychain store, caches and the analytics log.
//   documents folder <data folder>/Documents: what the user made ("Scriblo/Projects",
//                    "Scriblo/Watermarks"); removing it leaves settings and keychain items.
//   config file      $XDG_CONFIG_HOME/scriblo/config.json, else ~/.config/scriblo/config.json.
// Folders are made on first use, each one made private to the user (0700); a folder that cannot
// be made is logged once, naming the folder that refused it, however often it is asked for.

#include "platform/core/Error.h"

#include <filesystem>
#include <string_view>

namespace core::paths {

// The home folder, or why there is none: $HOME unset (or not an absolute path) and no existing
// home folder for this user in the password database.
Result<std::filesystem::path> homeFolder();
// The data folder (not made here), or why there is none (no home folder to put it in). The
// application asks this first and stops on an error; dataFolder() and the folders in it end the
// process with a log line when it has none.
Result<std::filesystem::path> locateDataFolder();

std::filesystem::path dataFolder();
std::filesystem::path documentsFolder();
std::filesystem::path cachesFolder();
// Empty when neither $XDG_CONFIG_HOME nor a home folder gives one: the defaults alone hold.
std::filesystem::path configFile();
// $XDG_RUNTIME_DIR (else the data folder): the instance socket lives here.
std::filesystem::path runtimeFolder();

// folder / name, provided that name is one plain path component (no separators, not "." or "..")
// and the result stays inside folder. Identifiers read from outside become file names through this.
Result<std::filesystem::path> childPath(const std::filesystem::path& folder, std::string_view name);

// Whether path names something inside folder (not folder itself), by their names alone.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace core::paths
