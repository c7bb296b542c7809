/*
 * Keeps each settings suite as a dictionary read lazily from its property-list file, with
 * registered defaults behind it, and writes changes back atomically. Suites are made once per file
 * in a process-wide registry, and one memory-only suite serves every name that gives no file.
 * setObject records each changed key's earlier value in m_before, which fileDataWithinBound uses
 * to refuse growing changes when the file would pass its bound. synchronize defers to a
 * process-wide hold count and queues the suite until the last hold's deleter calls synchronizeNow,
 * while synchronizeAll writes every file-backed suite at once.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStandardSuiteName = "Scriblo";

// Every suite made so far, by file; they live as long as the process.
struct Suites {
    std::mutex mutex;
    // Keyed by resolved path, so different names that reach the same file share one suite.
    std::map<fs::path, std::unique_ptr<UserDefaults>> byFile;
    // One shared suite for every unusable name, made on the first such request.
    std::unique_ptr<UserDefaults> inMemory;
};

Suites& suites() {
    static Suites shared;
    return shared;
}

// The write holds taken and the suites whose writes wait for the last of them to go.
struct Holds {
    std::mutex mutex;
    // Live holds; queued writes run only when this falls back to zero.
    int count = 0;
    // Suites queued by synchronize while holds exist, each at most once.
    std::vector<UserDefaults*> waiting;
};

Holds& holds() {
    static Holds shared;
    return shared;
}

// The failure logged last, forgotten when a write succeeds.
struct LoggedFailure {
    std::mutex mutex;
    // A new error with this description is not logged again; clearing it after a successful write
    // lets the next failure log.
    std::string description;
};

LoggedFailure& loggedFailure() {
    static LoggedFailure shared;
    return shared;
}

Result<Data> fileData(const Value::Dictionary& values) {
    return PropertyList::data(Value(values), PropertyList::Format::XML);
}

std::optional<Value> storedValue(const Value::Dictionary& values, const std::string& key) {
    auto stored = values.find(key);
    return stored == values.end() ? std::nullopt : std::optional<Value>(stored->second);
}

// What one entry adds to the file: the file of that entry alone less the empty one. Entries lie
// side by side in the dictionary, so this tells which changes make the file larger, and by how much.
std::size_t entryBytes(const std::string& key, const std::optional<Value>& value) {
    // Computed once. A failed serialisation counts as an empty Data of size 0.
    static const std::size_t kEmpty = fileData({}).valueOr(Data()).size();
    if (!value) return 0;
    const std::size_t alone = fileData({{key, *value}}).valueOr(Data()).size();
    // Guarded so that a failed serialisation, of size 0, yields 0 instead of wrapping around.
    return alone > kEmpty ? alone - kEmpty : 0;
}

} // namespace

UserDefaults& UserDefaults::standard() {
    return suite(kStandardSuiteName);
}

UserDefaults& UserDefaults::suite(std::string_view name, std::size_t maximumFileSize) {
    // The empty name is rejected as well, since it would still give a file named only ".plist".
    auto file = paths::childPath(paths::dataFolder() / "Preferences", std::string(name) + ".plist");
    if (!file || name.empty()) {
        Suites& all = suites();
        std::lock_guard lock(all.mutex);
        if (!all.inMemory) {
            log("User defaults suite \"", name, "\" is not a valid name; it is kept in memory only");
            // An empty path makes the suite memory-only: loadIfNeeded and synchronizeNow skip file
            // work for it, and synchronizeAll never sees it because it is not in byFile.
            all.inMemory = std::make_unique<UserDefaults>(fs::path());
        }
        return *all.inMemory;
    }
    Suites& all = suites();
    std::lock_guard lock(all.mutex);
    // operator[] inserts an empty slot on first use, which the branch below fills.
    auto& slot = all.byFile[*file];
    if (!slot) {
        slot = std::make_unique<UserDefaults>(*file, maximumFileSize);
    } else {
        // The suite's own mutex guards the bound that reload reads.
        std::lock_guard own(slot->m_mutex);
        // The bound only grows: a suite first asked for with 4 MiB and then with 8 MiB reads up to
        // 8 MiB, and a later request for 1 MiB leaves it at 8.
        slot->m_maximumFileSize = std::max(slot->m_maximumFileSize, maximumFileSize);
    }
    return *slot;
}

Result<void> UserDefaults::synchronizeAll() {
    // Pointers are gathered under the registry lock and synchronized after releasing it, so a slow
    // write does not block suite().
    std::vector<UserDefaults*> all;
    {
        std::lock_guard lock(suites().mutex);
        for (auto& [file, defaults] : suites().byFile)
            all.push_back(defaults.get());
    }
    Result<void> result;
    for (UserDefaults* defaults : all)
        if (auto synced = defaults->synchronizeNow(); !synced && result.ok()) result = synced;
    return result;
}

UserDefaults::WriteHold UserDefaults::holdWrites() {
    {
        std::lock_guard lock(holds().mutex);
        ++holds().count;
    }
    // The address of tag gives the shared_ptr a non-null pointer to own; the deleter ignores it.
    static int tag;
    return WriteHold(&tag, [](void*) {
        std::vector<UserDefaults*> waiting;
        {
            std::lock_guard lock(holds().mutex);
            // Only the last hold to go continues, and earlier releases return here.
            if (--holds().count > 0) return;
            // The queue is emptied under the lock, but the writes run after releasing it. The
            // deleter cannot return errors, so failures are only logged.
            waiting.swap(holds().waiting);
        }
        for (UserDefaults* defaults : waiting)
            if (auto written = defaults->synchronizeNow(); !written) logWriteFailure(written.error());
    });
}

UserDefaults::UserDefaults(fs::path file, std::size_t maximumFileSize)
    : m_file(std::move(file))
    , m_maximumFileSize(maximumFileSize) {}

UserDefaults::~UserDefaults() {
    std::lock_guard lock(holds().mutex);
    // Unqueues this suite so that the last hold's deleter never calls into a destroyed object.
    std::erase(holds().waiting, this);
}

void UserDefaults::loadIfNeeded() const {
    if (m_loaded) return;
    // Set before reading, so a failed or empty read is not retried on each access; only
    // synchronizeNow reads again.
    m_loaded = true;
    if (m_file.empty()) return;
    reload();
}

void UserDefaults::reload() const {
    auto values = detail::loadDictionaryFile(m_file, "user defaults", m_maximumFileSize);
    // A failed read leaves the values empty and marks the file unreadable, and synchronizeNow then
    // refuses to write over it.
    m_unreadable = !values;
    m_values = values ? std::move(*values) : Value::Dictionary();
    // The stamp lets synchronizeNow notice another process replacing the file.
    m_seen = detail::fileStamp(m_file);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    std::string name(key);
    // A stored value wins over a registered one.
    if (auto found = m_values.find(name); found != m_values.end()) return found->second;
    if (auto found = m_registered.find(name); found != m_registered.end()) return found->second;
    return Value();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto flag = value.boolean()) return *flag ? 1 : 0;
    if (auto integer = value.integer()) return *integer;
    // NaN and infinities fall through to 0.
    if (auto real = value.real(); real && std::isfinite(*real)) {
        // Reals outside the integer range saturate instead of overflowing.
        constexpr double kLimit = 9.2233720368547748e18;
        // kLimit is 2^63, the double that int64's maximum rounds to, so >= catches every real too
        // large to fit: 1e19 gives the maximum. Within range, the cast truncates toward zero, so
        // -2.7 gives -2.
        if (*real >= kLimit) return std::numeric_limits<std::int64_t>::max();
        if (*real <= -kLimit) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*real);
    }
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto flag = value.boolean()) return *flag ? 1 : 0;
    return value.real().value_or(0);
}

bool UserDefaults::boolForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto flag = value.boolean()) return *flag;
    if (auto real = value.real()) return *real != 0;
    return false;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto string = value.string()) return *string;
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto data = value.data()) return *data;
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto date = value.date()) return *date;
    return std::nullopt;
}

std::optional<Value::Array> UserDefaults::arrayForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto array = value.array()) return *array;
    return std::nullopt;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto dictionary = value.dictionary()) return *dictionary;
    return std::nullopt;
}

void UserDefaults::setObject(Value value, std::string_view key) {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    std::string name(key);
    // A key removed that is not there, or a value set that is there already, changes nothing to
    // write.
    const auto stored = m_values.find(name);
    // Setting a key to the value it already holds, or removing an absent key, returns here without
    // marking the suite changed.
    if (value.isNull() ? stored == m_values.end() : stored != m_values.end() && stored->second == value)
        return;
    // Only the first change since the last write records the earlier value, so for A, then B, then
    // C the key keeps A, and a refusal restores A.
    if (!m_before.count(name)) m_before.emplace(name, storedValue(m_values, name));
    if (value.isNull())
        m_values.erase(name);
    else
        m_values.insert_or_assign(std::move(name), std::move(value));
    m_changed = true;
}

void UserDefaults::remove(std::string_view key) {
    setObject(Value(), key);
}

// Registered values live apart from m_values, so they neither set m_changed nor reach the file.
void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : defaults)
        m_registered.insert_or_assign(key, value);
}

void UserDefaults::logWriteFailure(const Error& error) {
    LoggedFailure& logged = loggedFailure();
    std::lock_guard lock(logged.mutex);
    // Only a repeat of the last logged description is skipped; a different one logs and replaces
    // it.
    if (logged.description == error.description) return;
    logged.description = error.description;
    log("Settings could not be written: ", error.description);
}

Result<void> UserDefaults::synchronize() {
    {
        std::lock_guard held(holds().mutex);
        // The hold mutex is taken before the suite mutex; the deleter releases it before calling
        // synchronizeNow.
        if (holds().count > 0) {
            std::lock_guard lock(m_mutex);
            // Unchanged or memory-only suites fall through to synchronizeNow even under a hold,
            // which may only read the file again.
            if (m_changed && !m_file.empty()) {
                if (std::find(holds().waiting.begin(), holds().waiting.end(), this) == holds().waiting.end())
                    holds().waiting.push_back(this);
                // Reports success although the write waits for the last hold.
                return {};
            }
        }
    }
    return synchronizeNow();
}

Result<void> UserDefaults::synchronizeNow() {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    if (m_file.empty()) return {};
    if (!m_changed) {
        // Nothing of ours to write: take what another process may have written meanwhile.
        if (m_unreadable || detail::fileStamp(m_file) != m_seen) reload();
        return {};
    }
    if (m_unreadable) {
        // What was set meanwhile goes over what the file holds, once it can be read.
        Value::Dictionary changes = std::move(m_values);
        reload();
        if (m_unreadable) {
            m_values = std::move(changes);
            // The values set meanwhile are put back, so nothing set is lost while the file stays
            // unreadable.
            return platformError(31, "The user defaults file " + m_file.string() +
                                         " cannot be read; not writing over it");
        }
        // m_before is rebuilt against the freshly read file, so a refusal restores what the file
        // holds.
        m_before.clear();
        for (auto& [key, value] : changes) {
            m_before.emplace(key, storedValue(m_values, key));
            m_values.insert_or_assign(key, std::move(value));
        }
    }
    auto data = fileDataWithinBound();
    if (!data) return data.error();
    // On failure, m_changed and m_before stay as they are, so the next synchronize tries again.
    if (auto written = writeFileAtomically(m_file, *data); !written) return written;
    {
        std::lock_guard logged(loggedFailure().mutex);
        // The next failure, even an identical one, is logged again.
        loggedFailure().description.clear();
    }
    m_changed = false;
    m_before.clear();
    // Records the stamp of our own write, so the next unchanged synchronize does not read it back.
    m_seen = detail::fileStamp(m_file);
    return {};
}

Result<Data> UserDefaults::fileDataWithinBound() {
    auto data = fileData(m_values);
    // A serialisation error or data within the bound is returned as it is.
    if (!data || data->size() <= m_maximumFileSize) return data;
    const std::string bound = std::to_string(m_maximumFileSize) + " bytes";

    // The changes that make the file larger, and the values without them.
    struct Growth {
        std::string key;
        std::size_t bytes;
    };
    std::vector<Growth> growing;
    Value::Dictionary without = m_values;
    // Only keys changed since the last write can be refused.
    for (const auto& [key, before] : m_before) {
        const std::size_t now = entryBytes(key, storedValue(m_values, key));
        const std::size_t then = entryBytes(key, before);
        // Changes that keep or shrink the file's size are never refused.
        if (now <= then) continue;
        growing.push_back({key, now - then});
        // without ends up with every growing change undone: the smallest file that refusals can
        // reach.
        if (before)
            without.insert_or_assign(key, *before);
        else
            without.erase(key);
    }
    auto fitting = fileData(without);
    if (!fitting) return fitting.error();
    // If even that passes the bound, no change is refused, and the values stay in memory
    // unwritten.
    if (fitting->size() > m_maximumFileSize)
        return platformError(32, "The user defaults file " + m_file.string() + " would be larger than the " +
                                     bound + " it is read up to; not written");

    // Largest growth first. The stable sort keeps m_before's key order for ties.
    std::stable_sort(growing.begin(), growing.end(),
                     [](const Growth& a, const Growth& b) { return a.bytes > b.bytes; });
    for (const Growth& growth : growing) {
        // The earlier value is restored in m_values itself, so reads see it from now on.
        if (const auto& before = m_before[growth.key])
            m_values.insert_or_assign(growth.key, *before);
        else
            m_values.erase(growth.key);
        m_before.erase(growth.key);
        log("The setting \"", growth.key, "\" is not kept: it would make the user defaults file ",
            m_file.string(), " larger than the ", bound, " it is read up to");
        data = fileData(m_values);
        // Stops as soon as the data fits, so smaller changes survive. For example, with a bound of
        // 100, a file of 130 and growths of 40 and 10, refusing the 40-byte change leaves about
        // 90, which fits, and the 10-byte change is kept.
        if (!data || data->size() <= m_maximumFileSize) return data;
    }
    return fitting; // not reached: without every one of them the values fit
}

} // namespace core
