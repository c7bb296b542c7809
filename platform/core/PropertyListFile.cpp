#include "platform/core/PropertyListFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Folder.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace core::detail {

namespace fs = std::filesystem;

std::optional<FileStamp> fileStamp(const fs::path& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.modified = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    stamp.size = fs::file_size(path, error);
    if (error) return std::nullopt;
    return stamp;
}

namespace {

void setAside(const fs::path& path, std::string_view what, const std::string& reason) {
    auto seconds = static_cast<long long>(std::floor(Clock::current().date().timeIntervalSince1970));
    fs::path aside = path;
    aside += ".damaged-" + std::to_string(seconds);
    std::error_code error;
    fs::rename(path, aside, error);
    if (error)
        log("The ", what, " file ", path.string(), " is damaged (", reason,
            ") and could not be set aside: ", error.message(), "; starting empty");
    else
        log("The ", what, " file ", path.string(), " is damaged (", reason, "); set aside as ",
            aside.string(), "; starting empty");
}

// Why each file that could not be read last time could not, as logged: a store reads such a file
// again at every synchronisation, and says so once until the file is read or fails otherwise.
struct UnreadableFiles {
    std::mutex mutex;
    std::map<fs::path, std::string> why;
};

UnreadableFiles& unreadableFiles() {
    static UnreadableFiles shared;
    return shared;
}

// The file could be read (or was not there): a later failure is told again.
void readable(const fs::path& path) {
    UnreadableFiles& files = unreadableFiles();
    std::lock_guard lock(files.mutex);
    files.why.erase(path);
}

} // namespace

std::optional<Value::Dictionary> loadDictionaryFile(const fs::path& path, std::string_view what,
                                                    std::size_t maximumSize) {
    std::error_code error;
    if (!fs::exists(path, error) && !error) {
        readable(path);
        return Value::Dictionary();
    }
    auto data = readFileData(path, std::min(maximumSize, PropertyList::kMaximumSize));
    if (!data && data.error().code == kFolderErrorTooLarge) {
        readable(path);
        setAside(path, what, "larger than " + std::to_string(maximumSize >> 20) + " MiB");
        return Value::Dictionary();
    }
    if (!data) {
        // Unreadable is not damaged: the file is left where it is.
        UnreadableFiles& files = unreadableFiles();
        std::lock_guard lock(files.mutex);
        if (auto& told = files.why[path]; told != data.error().description) {
            told = data.error().description;
            log("The ", what, " file cannot be read (", told, ")");
        }
        return std::nullopt;
    }
    readable(path);
    auto value = PropertyList::read(*data);
    if (!value) {
        setAside(path, what, value.error().description);
        return Value::Dictionary();
    }
    if (!value->dictionary()) {
        setAside(path, what, "not a dictionary");
        return Value::Dictionary();
    }
    return std::move(*value->dictionary());
}

} // namespace core::detail
