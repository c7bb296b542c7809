/*
 * Keeps expiring entries, each a binary property list or an encoded image, in one SQLite table
 * keyed by text, with one cache per file path handed out by shared(). Each public call takes
 * m_mutex, checks through keepToItsPlace that the file is still the one opened (taking the
 * data-folder lock before writes), then steps a prepared statement and resets it. A file that
 * cannot be written, created or read is set aside and recreated, or the cache falls back to an
 * in-memory database for the rest of the run. Each query skips expired rows, and opening deletes
 * them.
 */
#include "platform/net/ObjectCache.h"

#include "platform/core/Clock.h"
#include "platform/core/DataFolderLock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/gfx/Image.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

double nowSeconds() {
    return core::Clock::current().date().timeIntervalSince1970;
}

// Extended result codes keep the primary code in their low byte, so extended corruption codes
// count as damage too.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Why the path cannot be had for `mode` (access(2)); nullopt when it can, or is not there.
std::optional<std::string> refused(const std::filesystem::path& path, int mode) {
    // A missing path is not a refusal; otherwise the reason comes from the errno that access(2)
    // left.
    if (::access(path.c_str(), mode) == 0 || errno == ENOENT) return std::nullopt;
    return path.string() + ": " + std::strerror(errno);
}

// Why a cache file that can be read cannot be written: the file, its journal files or its folder
// refuse it. nullopt when it can be written, or cannot even be read.
std::optional<std::string> whyNotWritable(const std::filesystem::path& file) {
    // An unreadable file is left to the unreadable route of open(); missing journal files pass,
    // and the folder needs write and search rights so journals can be made.
    if (refused(file, R_OK)) return std::nullopt;
    for (const char* suffix : {"", "-wal", "-shm"})
        if (auto reason = refused(file.string() + suffix, R_OK | W_OK)) return reason;
    return refused(file.parent_path(), W_OK | X_OK);
}

std::optional<std::string> whyNotReadable(const std::filesystem::path& file) {
    auto reason = refused(file, R_OK);
    if (reason) return "cannot be read (" + *reason + ")";
    return std::nullopt;
}

// Why no file can be made where there is none: the nearest folder above it that is there is not a
// folder, or refuses a new entry.
std::string whyNotCreatable(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    fs::path folder = file.parent_path();
    std::error_code missing;
    // Climbs to the nearest ancestor that is there, stopping at the root, which has no relative
    // part.
    while (folder.has_relative_path() &&
           fs::symlink_status(folder, missing).type() == fs::file_type::not_found)
        folder = folder.parent_path();
    std::error_code error;
    if (!fs::is_directory(folder, error)) return folder.string() + ": " + std::strerror(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder.string() + ": " + std::strerror(errno);
    return folder.string() + ": it takes no new entry";
}

// The device and inode of the file at `path`; none when there is none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> identityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

// Binds a key as text without copying it; the statement is reset before the key goes away.
void bindKey(sqlite3_stmt* statement, std::string_view key) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy; every caller resets
    // through StatementReset while the key is still alive.
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

struct StatementReset {
    sqlite3_stmt* statement;
    // Runs on every way out of the block, ending the step and dropping the borrowed key and blob
    // pointers.
    ~StatementReset() {
        if (statement) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    }
};

} // namespace

ObjectCache& ObjectCache::shared() {
    static std::mutex mutex;
    // One instance per path: if cachesFolder() changes, a new cache is made for the new file and
    // earlier ones stay in the map.
    static std::map<std::filesystem::path, std::unique_ptr<ObjectCache>> caches;
    const auto file = core::paths::cachesFolder() / "objects.sqlite";
    std::lock_guard lock(mutex);
    auto& cache = caches[file];
    if (!cache) cache = std::make_unique<ObjectCache>(file);
    return *cache;
}

ObjectCache::ObjectCache(std::filesystem::path file)
    : m_file(std::move(file)) {
    std::lock_guard lock(m_mutex);
    open();
}

ObjectCache::~ObjectCache() {
    std::lock_guard lock(m_mutex);
    close();
}

void ObjectCache::open() {
    const bool opened = openAt(m_file.string());
    // sqlite3_db_readonly returns 1 for a database that opened read-only; only a writable open
    // returns here.
    if (opened && sqlite3_db_readonly(m_db, "main") != 1) return;
    // A cache that can be read but not written (a read-only file, folder or file system) stays as
    // it is: this run caches in memory.
    if (auto refused = whyNotWritable(m_file)) {
        core::log("object cache: the cache file ", m_file.string(), " cannot be written (", *refused,
                  "); caching in memory for this run");
        openAt(":memory:");
        return;
    }
    // A read-only open for which no refusal was found keeps its handle.
    if (opened) return;
    // No file, and none can be made (its folder is missing and could not be made, or takes no new
    // file): there is nothing to set aside.
    std::error_code missing;
    // symlink_status does not follow links, so a dangling link counts as present and is set aside
    // below.
    if (std::filesystem::symlink_status(m_file, missing).type() == std::filesystem::file_type::not_found) {
        core::log("object cache: the cache file ", m_file.string(), " cannot be created (",
                  whyNotCreatable(m_file), "); caching in memory for this run");
        openAt(":memory:");
        return;
    }
    // Anything but a readable database: set it aside and start again.
    rebuild(whyNotReadable(m_file).value_or("is damaged"));
    // rebuild leaves m_db null when even the fresh file would not open.
    if (m_db) return;
    core::log("object cache: cannot open the cache file; caching in memory for this run");
    openAt(":memory:");
}

bool ObjectCache::openAt(const std::string& location) {
    close();
    std::error_code ignored;
    // The folder is made so SQLITE_OPEN_CREATE can make the file; its error is ignored and shows
    // up as a failed open.
    if (location != ":memory:") std::filesystem::create_directories(m_file.parent_path(), ignored);
    if (sqlite3_open_v2(location.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    // Waits up to 2000 ms for another connection's lock before a step fails with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 2000);
    // Larger pages keep a picture in few overflow pages; mapped reads skip a copy through the page
    // cache. Page size only matters for a new file and must come before WAL is switched on.
    const char* setup = "PRAGMA page_size = 16384;"
                        "PRAGMA journal_mode = WAL;"
                        "PRAGMA synchronous = NORMAL;"
                        "PRAGMA mmap_size = 268435456;"
                        "CREATE TABLE IF NOT EXISTS objects ("
                        " key TEXT PRIMARY KEY NOT NULL,"
                        " kind INTEGER NOT NULL,"
                        " expires REAL NOT NULL,"
                        " data BLOB NOT NULL);";
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    // m_exists reads only the kind, serving both existence checks without loading the blob.
    const bool prepared =
        sqlite3_prepare_v3(m_db, "SELECT kind, data FROM objects WHERE key = ?1 AND expires > ?2", -1,
                           SQLITE_PREPARE_PERSISTENT, &m_select, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(m_db, "SELECT kind FROM objects WHERE key = ?1 AND expires > ?2", -1,
                           SQLITE_PREPARE_PERSISTENT, &m_exists, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(
            m_db, "INSERT OR REPLACE INTO objects (key, kind, expires, data) VALUES (?1, ?2, ?3, ?4)", -1,
            SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(m_db, "DELETE FROM objects WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &m_delete, nullptr) == SQLITE_OK;
    if (!prepared) {
        close();
        return false;
    }
    // Drop what expired since the last run.
    sqlite3_stmt* purge = nullptr;
    // Only damage found by the purge fails the open; other failures, such as a busy database,
    // leave the open standing.
    int result = sqlite3_prepare_v2(m_db, "DELETE FROM objects WHERE expires <= ?1", -1, &purge, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_bind_double(purge, 1, nowSeconds());
        result = sqlite3_step(purge);
    }
    sqlite3_finalize(purge);
    if (isDamage(result)) {
        close();
        return false;
    }
    // An in-memory database records no identity, so keepToItsPlace does nothing for it.
    if (location != ":memory:") m_opened = identityOf(m_file);
    return true;
}

void ObjectCache::close() {
    // Finalizing a null statement does nothing, so close() may run when nothing is open.
    for (sqlite3_stmt** statement : {&m_select, &m_exists, &m_insert, &m_delete}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_opened.reset();
}

void ObjectCache::keepToItsPlace(bool writing) {
    if (!m_opened) return;
    // A missing file gives no identity, which also differs from the recorded one, as does a
    // replaced file with a new inode.
    const bool left = identityOf(m_file) != m_opened;
    // Reads only look for a change; writes take the data-folder lock every time, even when nothing
    // moved.
    if (!left && !writing) return;
    if (!core::lockDataFolderBeforeWriting(m_file)) {
        core::log("object cache: another process took the data folder of ", m_file.string(),
                  "; caching in memory for this run");
        // The in-memory database has no recorded identity, so later calls return at once and the
        // run stays in memory.
        openAt(":memory:");
        return;
    }
    if (!left) return;
    core::log("object cache: the cache file ", m_file.string(),
              " is not the one open any more (its folder was removed or moved away, or the file removed); "
              "opening it again");
    // open() takes its whole route again, so the new file may itself be rebuilt or replaced by
    // memory.
    open();
}

void ObjectCache::rebuild(const std::string& reason) {
    close();
    core::log("object cache: the cache file ", m_file.string(), " ", reason, "; starting an empty one");
    std::error_code ignored;
    // The journals go too, so no leftover journal is applied to the new empty file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(m_file.string() + suffix, ignored);
    if (!openAt(m_file.string())) close();
}

bool ObjectCache::damaged(int resultCode) {
    // Busy, full or read-only results are left to the caller; only corruption discards the whole
    // cache.
    if (!isDamage(resultCode)) return false;
    rebuild("is damaged");
    if (!m_db) openAt(":memory:");
    return true;
}

// Callers hold m_mutex.
std::optional<ObjectCache::Row> ObjectCache::read(std::string_view key) {
    keepToItsPlace(false);
    if (!m_select) return std::nullopt;
    int result;
    Row row;
    {
        StatementReset reset{m_select};
        bindKey(m_select, key);
        sqlite3_bind_double(m_select, 2, nowSeconds());
        result = sqlite3_step(m_select);
        if (result == SQLITE_ROW) {
            row.kind = sqlite3_column_int(m_select, 0);
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_select, 1));
            const int length = sqlite3_column_bytes(m_select, 1);
            if (bytes && length > 0) row.data.assign(bytes, bytes + length);
        }
    }
    // SQLITE_DONE means no unexpired row; damaged() ignores it and any other non-damage result.
    if (result != SQLITE_ROW) {
        damaged(result);
        return std::nullopt;
    }
    return row;
}

bool ObjectCache::hasUnexpiredObjectForKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    keepToItsPlace(false);
    if (!m_exists) return false;
    int result;
    {
        StatementReset reset{m_exists};
        bindKey(m_exists, key);
        sqlite3_bind_double(m_exists, 2, nowSeconds());
        result = sqlite3_step(m_exists);
    }
    if (result == SQLITE_ROW) return true;
    damaged(result);
    return false;
}

bool ObjectCache::hasImageForKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    keepToItsPlace(false);
    if (!m_exists) return false;
    int result, kind = -1;
    {
        StatementReset reset{m_exists};
        bindKey(m_exists, key);
        sqlite3_bind_double(m_exists, 2, nowSeconds());
        result = sqlite3_step(m_exists);
        if (result == SQLITE_ROW) kind = sqlite3_column_int(m_exists, 0);
    }
    if (result != SQLITE_ROW) damaged(result);
    // kind stays -1 unless a row was read, so a miss or a failure gives false.
    return kind == kImage;
}

std::optional<core::Value> ObjectCache::objectForKey(std::string_view key) {
    std::optional<Row> row;
    {
        std::lock_guard lock(m_mutex);
        // The lock covers only the read; parsing runs after it is released.
        row = read(key);
    }
    // A row of the other kind under the same key counts as a miss.
    if (!row || row->kind != kValue) return std::nullopt;
    auto value = core::PropertyList::read(row->data);
    if (!value) return std::nullopt;
    return std::move(value).value();
}

gfx::ImagePtr ObjectCache::imageForKey(std::string_view key, const gfx::DecodeLimits& limits) {
    std::optional<Row> row;
    {
        std::lock_guard lock(m_mutex);
        row = read(key);
    }
    if (!row || row->kind != kImage) return nullptr;
    gfx::DecodeOptions options;
    options.limits = limits;
    auto image = gfx::decodeImage(row->data, options);
    return image ? *image : nullptr;
}

void ObjectCache::setObject(const core::Value& value, std::string_view key, double lifetimeSeconds) {
    if (value.isNull() || lifetimeSeconds <= 0) {
        // removeObjectForKey takes m_mutex itself, so it runs before the lock is taken here; one
        // thread cannot lock a std::mutex twice.
        removeObjectForKey(key);
        return;
    }
    auto data = core::PropertyList::data(value, core::PropertyList::Format::Binary);
    // A value with no stored form deletes any earlier entry instead of leaving it in place.
    if (!data) {
        core::log("object cache: a value has no stored form and was not cached");
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(m_mutex);
    write(kValue, *data, key, lifetimeSeconds);
}

void ObjectCache::setImageData(const core::Data& encoded, std::string_view key, double lifetimeSeconds) {
    if (encoded.empty() || lifetimeSeconds <= 0) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(m_mutex);
    write(kImage, encoded, key, lifetimeSeconds);
}

void ObjectCache::write(Kind kind, const core::Data& data, std::string_view key, double lifetimeSeconds) {
    keepToItsPlace(true);
    if (!m_insert) return;
    int result;
    {
        StatementReset reset{m_insert};
        bindKey(m_insert, key);
        sqlite3_bind_int(m_insert, 2, kind);
        // Expiry is absolute: kDiskLifetime of 604800 seconds written at time t expires at t +
        // 604800, after which read() skips the row.
        sqlite3_bind_double(m_insert, 3, nowSeconds() + lifetimeSeconds);
        // INSERT OR REPLACE overwrites any row of the same key, whatever its kind; the blob is
        // borrowed until the reset.
        sqlite3_bind_blob64(m_insert, 4, data.data(), data.size(), SQLITE_STATIC);
        result = sqlite3_step(m_insert);
    }
    if (result == SQLITE_DONE) return;
    // A damage code rebuilds the cache and the entry is lost; other failures are logged with
    // SQLite's text, never the key.
    if (!damaged(result))
        core::log("object cache: an entry could not be stored (", sqlite3_errstr(result), ")");
}

void ObjectCache::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    keepToItsPlace(true);
    if (!m_delete) return;
    int result;
    {
        StatementReset reset{m_delete};
        bindKey(m_delete, key);
        result = sqlite3_step(m_delete);
    }
    if (result != SQLITE_DONE) damaged(result);
}

void ObjectCache::removeAllObjects() {
    std::lock_guard lock(m_mutex);
    keepToItsPlace(true);
    if (!m_db) return;
    // damaged() returns false for SQLITE_OK, so only a damaged database is rebuilt.
    damaged(sqlite3_exec(m_db, "DELETE FROM objects", nullptr, nullptr, nullptr));
}

} // namespace net
