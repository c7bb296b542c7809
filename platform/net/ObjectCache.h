#pragma once
// ObjectCache keeps values and pictures on disk, each under a string key with its own lifetime: the
// answers of cloud reads and stock-photo searches, and downloaded pictures. An entry past its
// lifetime counts as absent and is dropped when the cache is next opened.
//
// One SQLite database in WAL mode; keys are bound parameters, never file names, so any text is a
// safe key. Values are stored as binary property lists (dictionaries, arrays, strings, numbers,
// data, dates; not null); pictures as the bytes they arrived in, decoded with limits when read.
// Every method is safe from any thread. A damaged or unreadable database is replaced by an empty
// one, with a log line; one that can be read but not written (a read-only file, folder or file
// system) is left as it is, with a log line saying so, and the run caches in memory, as it does
// when no database can be opened at all.
//
// The cache keeps to its place in the data folder: when the file open is no longer the one there
// (the data folder removed, or moved away, and made again; the file removed), it is opened there
// again, and every write first asks for the data folder's lock (core/DataFolderLock.h), which is
// taken again where it was lost. When another process took the folder meanwhile, the run caches
// in memory and writes nothing more there.

#include "platform/core/Value.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/ImageDecoder.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace net {

class ObjectCache {
public:
    // "objects.sqlite" in the caches folder of the current data folder (tests move the data folder
    // and get a cache of their own).
    static ObjectCache& shared();

    explicit ObjectCache(std::filesystem::path file);
    ~ObjectCache();
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    // An unexpired value or picture.
    bool hasUnexpiredObjectForKey(std::string_view key);
    // The unexpired value; none for a picture, an expired entry or a missing key.
    std::optional<core::Value> objectForKey(std::string_view key);
    // The unexpired picture, decoded; nullptr for a value, a missing key or bytes that do not decode.
    gfx::ImagePtr imageForKey(std::string_view key, const gfx::DecodeLimits& limits = {});
    // Whether an unexpired picture is stored (without decoding it).
    bool hasImageForKey(std::string_view key);

    // Replaces the entry. A lifetime of 0 or less, or a value with no stored form (null), stores
    // nothing and removes the old entry.
    void setObject(const core::Value& value, std::string_view key, double lifetimeSeconds);
    // The encoded picture, as received.
    void setImageData(const core::Data& encoded, std::string_view key, double lifetimeSeconds);
    void removeObjectForKey(std::string_view key);
    void removeAllObjects();

    const std::filesystem::path& file() const { return m_file; }

private:
    enum Kind { kValue = 0, kImage = 1 };
    struct Row {
        int kind = 0;
        core::Data data;
    };

    void open();
    bool openAt(const std::string& location);
    void close();
    // Before the database is used (`writing` into it or not): a file no longer at its place is
    // opened again there, and a write into the data folder is asked of its lock first; when
    // another process holds the folder, the cache goes on in memory.
    void keepToItsPlace(bool writing);
    // Removes the file (with its journal files) and opens a new one; `reason` says why, in the log.
    void rebuild(const std::string& reason);
    // True when the result code says the file is damaged; the database is then rebuilt.
    bool damaged(int resultCode);
    std::optional<Row> read(std::string_view key);
    void write(Kind kind, const core::Data& data, std::string_view key, double lifetimeSeconds);

    const std::filesystem::path m_file;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    // The device and inode of the file open (none in memory), to tell when it left its place.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_opened;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_exists = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
};

} // namespace net
