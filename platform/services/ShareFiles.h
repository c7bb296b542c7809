#pragma once
// The files a share hands to another program (the picture the share sheet's viewer shows). They
// live in a private folder of the caches folder (mode 0700) under names nobody can guess, and go
// as soon as the hand-off is over; what a crash left behind goes at the next launch
// (removeLeftoverShareFiles).

#include "platform/core/Error.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace services {

// "Viewer": the share sheet's pictures for the desktop's picture viewer.
std::filesystem::path viewerFilesFolder();

// Writes `bytes` to a new file "<prefix>XXXXXX<suffix>" (the Xs random) in `folder`, which is made
// with mode 0700 when missing; a failed write leaves no file.
[[nodiscard]] core::Result<std::filesystem::path> writePrivateFile(const std::filesystem::path& folder,
                                                                   std::string_view prefix,
                                                                   std::string_view suffix,
                                                                   const std::vector<uint8_t>& bytes);

// Removes `file` when it exists; errors are ignored.
void removeShareFile(const std::filesystem::path& file);

// Empties the folder: called once at launch, before anything is shared; only by the process that
// owns the data folder (core::ownsDataFolder), as another instance may be sharing.
void removeLeftoverShareFiles();

} // namespace services
