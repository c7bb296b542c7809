#pragma once
// The dictionary file behind the user defaults and the keychain store. Internal to platform/core.

#include "platform/core/Value.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace core::detail {

// What identifies one version of a file on disk, to notice that another process replaced it.
struct FileStamp {
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

// The dictionary a property-list file holds; empty when there is no file. A file that cannot be
// parsed, holds something else than a dictionary, or is larger than maximumSize bytes (it is not
// read at all) is renamed to "<name>.damaged-<seconds>" beside it with a log line naming `what`,
// and the store starts empty. A file that is there but cannot be read (permissions, not a regular
// file) gives std::nullopt: the store must not write over what it could not see. That is logged
// once for the file and its cause, however often it is read again, until it is read.
std::optional<Value::Dictionary> loadDictionaryFile(const std::filesystem::path& path, std::string_view what,
                                                    std::size_t maximumSize);

} // namespace core::detail
