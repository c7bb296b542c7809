#pragma once
// The files a share hands to another program: the picture the share sheet's viewer shows, the
// attachment of a mail. They live in private folders of the caches folder (mode 0700) under names
// nobody can guess. A viewer's picture goes once the viewer has had time to read it; a mail's
// attachment stays until the next launch, as a mail program may read it only when the mail goes.
// What is left goes at the next launch (removeLeftoverShareFiles).

#include "platform/core/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// "Viewer": the share sheet's pictures for the desktop's picture viewer.
std::filesystem::path viewerFilesFolder();
// "Mail": the attachments handed to the desktop's mail program.
std::filesystem::path mailFilesFolder();

// Writes `bytes` to a new file "<prefix>XXXXXX<suffix>" (the Xs random) in `folder`, which is made
// with mode 0700 when missing; a failed write leaves no file.
[[nodiscard]] core::Result<std::filesystem::path> writePrivateFile(const std::filesystem::path& folder,
                                                                   std::string_view prefix,
                                                                   std::string_view suffix,
                                                                   const std::vector<uint8_t>& bytes);

// Writes `bytes` to a file named exactly `name` (a plain file name) in a new folder of its own
// with a random name in `folder`, for a program that shows the name; the folders are made as
// above, and a failed write leaves neither file nor folder. The file's path.
[[nodiscard]] core::Result<std::filesystem::path> writePrivateFileNamed(const std::filesystem::path& folder,
                                                                        const std::string& name,
                                                                        const std::vector<uint8_t>& bytes);

// Removes `file` when it exists, and the folder of its own that writePrivateFileNamed made for it
// (`ownFolder`); errors are ignored.
void removeShareFile(const std::filesystem::path& file, bool ownFolder = false);

// Empties the folders: called once at launch, before anything is shared; only by the process that
// owns the data folder (core::ownsDataFolder), as another instance may be sharing.
void removeLeftoverShareFiles();

} // namespace services
